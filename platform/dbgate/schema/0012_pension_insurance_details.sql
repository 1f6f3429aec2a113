-- The tax-deferred pension insurance schedule of a company's month: one row per pension account
-- (SYYLZHBH), person and income month. A person's rows of a month are replaced as a whole. Money
-- is stored with two decimals, months as "YYYYMM". The table existed with the three columns the
-- person delete probes; it is rebuilt with its real columns, keeping any rows it held.
CREATE TABLE Ulv_YKYJ_SYYLBXMXB_NEW (
    KJYWRID     INTEGER NOT NULL,
    NSRID       TEXT NOT NULL,
    SDYF        TEXT NOT NULL,
    SYYLZHBH    TEXT NOT NULL DEFAULT '',
    SBKCYF_Q    TEXT NOT NULL DEFAULT '',
    SBKCYF_Z    TEXT NOT NULL DEFAULT '',
    BSJYM       TEXT NOT NULL DEFAULT '',
    NDBF        NUMERIC NOT NULL DEFAULT 0,
    YDBF        NUMERIC NOT NULL DEFAULT 0,
    BQKCJE      NUMERIC NOT NULL DEFAULT 0,
    SJLY        INTEGER NOT NULL DEFAULT 0,
    LSID        TEXT NOT NULL DEFAULT ''
);
INSERT INTO Ulv_YKYJ_SYYLBXMXB_NEW (KJYWRID, NSRID, SDYF)
    SELECT KJYWRID, NSRID, SDYF FROM Ulv_YKYJ_SYYLBXMXB
    WHERE KJYWRID IS NOT NULL AND NSRID IS NOT NULL AND SDYF IS NOT NULL;
DROP TABLE Ulv_YKYJ_SYYLBXMXB;
ALTER TABLE Ulv_YKYJ_SYYLBXMXB_NEW RENAME TO Ulv_YKYJ_SYYLBXMXB;
-- Loads, saves and the carry-forward look a person's month up within a company.
CREATE INDEX IF NOT EXISTS IX_Ulv_YKYJ_SYYLBXMXB_NSR ON Ulv_YKYJ_SYYLBXMXB (KJYWRID, NSRID, SDYF);
CREATE INDEX IF NOT EXISTS IX_Ulv_YKYJ_SYYLBXMXB_MONTH ON Ulv_YKYJ_SYYLBXMXB (KJYWRID, SDYF);
