-- Ulv_YKYJ_GZXJFCB holds one split row per wage row: two rows of one person and income item in
-- a month (different periods) give two split rows, which the key of (company, month, person,
-- item) refused. The split row keeps its wage row's period (QSRQ, ZZRQ; empty for a row of
-- previous-period figures only), and the key takes it in. A stored row takes the period of the
-- first wage row of its item; the amendment's backup gets the columns as well.
CREATE TABLE Ulv_YKYJ_GZXJFCB_NEW (
    KJYWRID     INTEGER NOT NULL,
    SDYF        TEXT NOT NULL,
    NSRID       TEXT NOT NULL,
    SDXM        TEXT NOT NULL,
    SRE         NUMERIC NOT NULL DEFAULT 0,
    MSSR        NUMERIC NOT NULL DEFAULT 0,
    ZXKC        NUMERIC NOT NULL DEFAULT 0,
    ZXFJKC      NUMERIC NOT NULL DEFAULT 0,
    QTKC        NUMERIC NOT NULL DEFAULT 0,
    JCFY        NUMERIC NOT NULL DEFAULT 0,
    YNSSDE      NUMERIC NOT NULL DEFAULT 0,
    SL          NUMERIC NOT NULL DEFAULT 0,
    SSKCS       NUMERIC NOT NULL DEFAULT 0,
    YNSE        NUMERIC NOT NULL DEFAULT 0,
    JMSE        NUMERIC NOT NULL DEFAULT 0,
    YINGKJSE    NUMERIC NOT NULL DEFAULT 0,
    YKJSE       NUMERIC NOT NULL DEFAULT 0,
    YBTSE       NUMERIC NOT NULL DEFAULT 0,
    SBSJBZ      INTEGER NOT NULL DEFAULT 0,
    ZYKCDJZE    NUMERIC NOT NULL DEFAULT 0,
    QSRQ        TEXT NOT NULL DEFAULT '',
    ZZRQ        TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (KJYWRID, SDYF, NSRID, SDXM, QSRQ, ZZRQ)
);
INSERT INTO Ulv_YKYJ_GZXJFCB_NEW
SELECT A.*, COALESCE(B.QSRQ, ''), COALESCE(B.ZZRQ, '') FROM Ulv_YKYJ_GZXJFCB A
LEFT JOIN Ulv_YKYJ_GZXJB B ON A.SBSJBZ = 0 AND B.rowid = (SELECT C.rowid FROM Ulv_YKYJ_GZXJB C
    WHERE C.KJYWRID = A.KJYWRID AND C.SDYF = A.SDYF AND C.NSRID = A.NSRID AND C.SDXM = A.SDXM
    ORDER BY C.QSRQ, C.ZZRQ LIMIT 1);
DROP TABLE Ulv_YKYJ_GZXJFCB;
ALTER TABLE Ulv_YKYJ_GZXJFCB_NEW RENAME TO Ulv_YKYJ_GZXJFCB;
ALTER TABLE Ulv_YKYJ_GZXJFCBGB ADD COLUMN QSRQ TEXT NOT NULL DEFAULT '';
ALTER TABLE Ulv_YKYJ_GZXJFCBGB ADD COLUMN ZZRQ TEXT NOT NULL DEFAULT '';
