-- The commercial health insurance schedule of a company's month: one row per policy code
-- (SYSBM), person and income month. A person's rows of a month are replaced as a whole. Money is
-- stored with two decimals, months as "YYYYMM", dates as "yyyy-mm-dd". The table existed with the
-- three columns the person delete probes; it is rebuilt with its real columns, keeping any rows
-- it held.
CREATE TABLE Ulv_YKYJ_SYJKBXMXB_NEW (
    KJYWRID     INTEGER NOT NULL,
    SYSBM       TEXT NOT NULL DEFAULT '',
    SDYF        TEXT NOT NULL,
    NSRID       TEXT NOT NULL,
    QSRQ        TEXT NOT NULL DEFAULT '',
    ZZRQ        TEXT NOT NULL DEFAULT '',
    BZ          TEXT NOT NULL DEFAULT '',
    NDBF        NUMERIC NOT NULL DEFAULT 0,
    YDBF        NUMERIC NOT NULL DEFAULT 0,
    BQKCJE      NUMERIC NOT NULL DEFAULT 0,
    BDSXRQ      TEXT NOT NULL DEFAULT '',
    SJLY        INTEGER NOT NULL DEFAULT 0,
    LSID        TEXT NOT NULL DEFAULT ''
);
INSERT INTO Ulv_YKYJ_SYJKBXMXB_NEW (KJYWRID, NSRID, SDYF)
    SELECT KJYWRID, NSRID, SDYF FROM Ulv_YKYJ_SYJKBXMXB
    WHERE KJYWRID IS NOT NULL AND NSRID IS NOT NULL AND SDYF IS NOT NULL;
DROP TABLE Ulv_YKYJ_SYJKBXMXB;
ALTER TABLE Ulv_YKYJ_SYJKBXMXB_NEW RENAME TO Ulv_YKYJ_SYJKBXMXB;
CREATE INDEX IF NOT EXISTS IX_Ulv_YKYJ_SYJKBXMXB_NSR ON Ulv_YKYJ_SYJKBXMXB (KJYWRID, NSRID, SDYF);
-- The duplicate check looks a code up in a month across companies.
CREATE INDEX IF NOT EXISTS IX_Ulv_YKYJ_SYJKBXMXB_CODE ON Ulv_YKYJ_SYJKBXMXB (SYSBM, SDYF);
