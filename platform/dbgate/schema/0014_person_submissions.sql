-- The registration submissions of persons (one row per request; SBZT 1 sent, 3 applied, 4
-- rejected as a whole; dates "yyyy-mm-dd hh:nn:ss") and the files of persons from abroad:
-- per person its certificate images and its exemption vouchers (one row, PZXX a JSON list).
CREATE TABLE IF NOT EXISTS NSRJCXXSBB (
    KJYWRID INTEGER NOT NULL,
    YBLSH   TEXT NOT NULL,
    SBZT    INTEGER NOT NULL DEFAULT 1,
    SBSJ    TEXT NOT NULL DEFAULT '',
    FKSJ    TEXT NOT NULL DEFAULT '',
    FKXX    TEXT NOT NULL DEFAULT '',
    WYSBH   TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (KJYWRID, YBLSH)
);

CREATE TABLE IF NOT EXISTS CQWJR_RYPZXXB (
    NSRID TEXT NOT NULL PRIMARY KEY,
    PZXX  TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS CQWJR_MSPZXXB (
    NSRID TEXT NOT NULL,
    SDYF  TEXT NOT NULL,
    PZXX  TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (NSRID, SDYF)
);
