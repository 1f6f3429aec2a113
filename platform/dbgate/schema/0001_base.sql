-- Companies, their declaring units, parameters, per-company settings, rule sets and USB-key PINs.
-- Tables may already exist in a database brought from an earlier installation.

-- One main row per company, keyed by the agent code. The columns are those the company store
-- writes, followed by every further property of the withholding-agent record under its own
-- name, so that rows can fill a record by name.
CREATE TABLE IF NOT EXISTS KJYWRXXB (
    KJYWRID          INTEGER,
    KJYWRBM          TEXT NOT NULL UNIQUE,
    SBMS             INTEGER DEFAULT 0,
    YXBZ             INTEGER DEFAULT 1,
    KJYWRMC          TEXT,
    DZBSZH           TEXT,
    NSRSBH           TEXT,
    ZGSWJG           TEXT,
    ZGSWJGMC         TEXT,
    DJXH             TEXT,
    XJHZBZ           TEXT,
    DZ               TEXT,
    DH               TEXT,
    YZBM             TEXT,
    DZXX             TEXT,
    CWFZR            TEXT,
    FRDB             TEXT,
    HY               TEXT,
    HYMC             TEXT,
    DJZCLX           TEXT,
    JJLXMC           TEXT,
    GSGBZE           NUMERIC DEFAULT 0,
    BSRXM            TEXT,
    SFTDHY           INTEGER DEFAULT 0,
    XSJGDM           TEXT,
    DWLSGX_DM        TEXT,
    ZGSWSKFJ_DM      TEXT,
    SSGLY_DM         TEXT,
    NJBABZ           INTEGER DEFAULT 1,
    NJLQBABZ         INTEGER DEFAULT 1,
    GXBZ             INTEGER DEFAULT 0,
    DLB_LXR          TEXT,
    DLB_QQ           TEXT,
    DLB_DLFWDQSJ     TEXT,
    SFZDGS           INTEGER DEFAULT 0,
    DJXHGHBZ         INTEGER DEFAULT 0,
    FBMSBBABZ        INTEGER DEFAULT 0,
    KJYWRBM_OLD      TEXT,
    SWGLM            TEXT,
    SFTFDW           INTEGER DEFAULT 0,
    ZGSWSKFJ_MC      TEXT,
    KZZTDJLX_DM      TEXT,
    KZZTDJLX_MC      TEXT,
    DJRQ             TEXT,
    JDXZDM           TEXT,
    YHM              TEXT,
    ZCLY             INTEGER DEFAULT 0,
    GXSJ             TEXT,
    SFSSGS           INTEGER DEFAULT 0,
    REGISTETIME      TEXT,
    DJXHGXBZ         INTEGER DEFAULT 0,
    SWDJZH           TEXT,
    LXDZ             TEXT,
    LXDH             TEXT,
    HYDM             TEXT,
    JJLX             TEXT,
    SFSS             INTEGER DEFAULT 0,
    XZQH             TEXT,
    IsTemp           INTEGER DEFAULT 0,
    SFZC             INTEGER DEFAULT 0,
    LXR              TEXT,
    QQHM             TEXT,
    GSFWDQSJ         TEXT,
    DLFWDQSJ         TEXT,
    BZ               TEXT,
    DLMKDQSJ         TEXT,
    NeedDownLoad     INTEGER DEFAULT 1,
    BMBH             TEXT,
    BMMC             TEXT,
    FBMSBSFQY        INTEGER DEFAULT 0,
    IsAdminInstitute INTEGER DEFAULT 0,
    BTFDWList        TEXT,
    NSRZTMC          TEXT
);
CREATE INDEX IF NOT EXISTS IX_KJYWRXXB_KJYWRID ON KJYWRXXB (KJYWRID);
CREATE INDEX IF NOT EXISTS IX_KJYWRXXB_DJXH ON KJYWRXXB (DJXH);

-- One row per declaring unit (the company itself or one of its departments).
CREATE TABLE IF NOT EXISTS KJYWRXXBMFB (
    KJYWRID   INTEGER NOT NULL UNIQUE,
    KJYWRBM   TEXT NOT NULL,
    SBMS      INTEGER DEFAULT 0,
    YXBZ      INTEGER DEFAULT 1,
    FBMSBSFQY INTEGER DEFAULT 0,
    BMBH      TEXT,
    BMMC      TEXT,
    BZ        TEXT
);
CREATE INDEX IF NOT EXISTS IX_KJYWRXXBMFB_KJYWRBM ON KJYWRXXBMFB (KJYWRBM);

-- Parameters: kind and name (trimmed, upper case) identify a row.
CREATE TABLE IF NOT EXISTS CSB (
    CSLX TEXT NOT NULL,
    CSM  TEXT NOT NULL,
    CSZ  TEXT,
    GXSJ TEXT,
    BZ   TEXT,
    UNIQUE (CSLX, CSM)
);

-- Per-company settings: company, name and type identify a row.
CREATE TABLE IF NOT EXISTS USERPZB (
    KJYWRID INTEGER NOT NULL,
    PZMC    TEXT NOT NULL,
    PZMS    TEXT,
    PZLX    TEXT NOT NULL,
    PZVALUE TEXT,
    YXBZ    INTEGER DEFAULT 1,
    UNIQUE (KJYWRID, PZMC, PZLX)
);

-- Downloaded rule sets: at most one row per company and rule-set name; GXSJ orders the saves.
CREATE TABLE IF NOT EXISTS PZB_NEW (
    KJYWRID INTEGER NOT NULL,
    LXID    TEXT NOT NULL,
    GZXX    TEXT,
    MD5BM   TEXT,
    GXSJ    TEXT,
    UNIQUE (KJYWRID, LXID)
);
CREATE INDEX IF NOT EXISTS IX_PZB_NEW_LXID_GXSJ ON PZB_NEW (LXID, GXSJ);

-- Older XML rule files; they arrive with a database from outside, several per type and company.
CREATE TABLE IF NOT EXISTS PZB (
    LxID    TEXT NOT NULL,
    Kjywrid INTEGER,
    Xmlwj   TEXT,
    Gxsj    TEXT
);
CREATE INDEX IF NOT EXISTS IX_PZB_LXID ON PZB (LxID, Kjywrid, Gxsj);

-- The USB-key PIN and certificate number, one row per company.
CREATE TABLE IF NOT EXISTS SHCAXXB (
    KJYWRID INTEGER NOT NULL UNIQUE,
    CAPSD   TEXT,
    CAXLH   TEXT
);
