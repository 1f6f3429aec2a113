-- The special additional deduction amounts of the deduction module: one row per company, person,
-- reporting year, kind and validity period, with its amount. The module writes them; the wage
-- rows' automatic fill reads them. BSND is "YYYY", the validity dates "yyyy-mm-dd", money two
-- decimals; YDBZ 0 counts the amount once, 1 counts it per month of validity.
CREATE TABLE IF NOT EXISTS Ulv_ZXFJKC_KCJEB (
    KJYWRID     INTEGER NOT NULL,
    NSRID       TEXT NOT NULL,
    BSND        TEXT NOT NULL,
    KCLX        TEXT NOT NULL,
    KCYXQQ      TEXT NOT NULL DEFAULT '',
    KCYXQZ      TEXT NOT NULL DEFAULT '',
    KCJE        NUMERIC NOT NULL DEFAULT 0,
    YDBZ        INTEGER NOT NULL DEFAULT 1
);
-- The fill reads a company's rows of one year per person.
CREATE INDEX IF NOT EXISTS IX_Ulv_ZXFJKC_KCJEB_NSR ON Ulv_ZXFJKC_KCJEB (KJYWRID, NSRID, BSND);
