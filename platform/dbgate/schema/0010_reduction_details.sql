-- The reduction schedule of a company's month: the rows that explain the tax reduction (JMFS 0)
-- and the tax-exempt income (JMFS 1) of a person's income item, one row per reduction item and
-- nature. A person's rows of one income item and manner are replaced as a whole. Money is
-- stored with two decimals, months as "YYYYMM". The table existed with the three columns the
-- person delete probes; it is rebuilt with its real columns, keeping any rows it held.
CREATE TABLE Ulv_YKYJ_JMMXB_NEW (
    KJYWRID     INTEGER NOT NULL,
    NSRID       TEXT NOT NULL,
    SDYF        TEXT NOT NULL,
    SDXM        TEXT NOT NULL DEFAULT '',
    JMSX        TEXT NOT NULL DEFAULT '',
    JMXZ        TEXT NOT NULL DEFAULT '',
    JMJE        NUMERIC NOT NULL DEFAULT 0,
    JMFS        INTEGER NOT NULL DEFAULT 0,
    SJLY        INTEGER NOT NULL DEFAULT 0
);
INSERT INTO Ulv_YKYJ_JMMXB_NEW (KJYWRID, NSRID, SDYF)
    SELECT KJYWRID, NSRID, SDYF FROM Ulv_YKYJ_JMMXB
    WHERE KJYWRID IS NOT NULL AND NSRID IS NOT NULL AND SDYF IS NOT NULL;
DROP TABLE Ulv_YKYJ_JMMXB;
ALTER TABLE Ulv_YKYJ_JMMXB_NEW RENAME TO Ulv_YKYJ_JMMXB;
CREATE INDEX IF NOT EXISTS IX_Ulv_YKYJ_JMMXB_NSR ON Ulv_YKYJ_JMMXB (KJYWRID, NSRID, SDYF);
-- A month's schedule is read whole; one person's item and manner is replaced.
CREATE INDEX IF NOT EXISTS IX_Ulv_YKYJ_JMMXB_MONTH ON Ulv_YKYJ_JMMXB (KJYWRID, SDYF, SDXM, NSRID, JMFS);
