-- The operator (tax clerk) of the client: one row. MM holds the local login password only as a
-- salted slow hash; GW the post code; GXSJ "yyyy-mm-dd hh:nn:ss".
CREATE TABLE IF NOT EXISTS CZYXXB (
    XM      TEXT NOT NULL DEFAULT '',
    SJ      TEXT NOT NULL DEFAULT '',
    GDDH    TEXT NOT NULL DEFAULT '',
    GW      TEXT NOT NULL DEFAULT '',
    LXDZ    TEXT NOT NULL DEFAULT '',
    MM      TEXT,
    SFQY    INTEGER NOT NULL DEFAULT 0,
    SFJZMM  INTEGER NOT NULL DEFAULT 0,
    GXBZ    INTEGER NOT NULL DEFAULT 0,
    GXSJ    TEXT NOT NULL DEFAULT '',
    WYSBH   TEXT NOT NULL DEFAULT ''
);
