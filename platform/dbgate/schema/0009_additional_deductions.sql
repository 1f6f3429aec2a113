-- The special additional deduction amounts of the deduction module: rows of a company, person,
-- reporting year and kind, each with its validity and amount (one kind may have several rows, one
-- per child for instance, so no key). The module writes them; the wage rows' automatic fill reads
-- them. BSND is "YYYY", the validity dates "yyyy-mm-dd", money two decimals; YDBZ 0 counts the
-- amount once, 1 counts it per month of validity.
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
-- The fill reads a company's rows of one year.
CREATE INDEX IF NOT EXISTS IX_Ulv_ZXFJKC_KCJEB_BSND ON Ulv_ZXFJKC_KCJEB (KJYWRID, BSND, NSRID);
