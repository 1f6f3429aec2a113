-- The previous-period cumulative figures the tax authority gave for a company's persons: one row
-- per company, income month, person and income item, replaced by each download of that company
-- and month. Money is stored with two decimals, months as "YYYYMM"; GXBZ 1 marks figures that
-- are new or changed since the person was last calculated.
CREATE TABLE IF NOT EXISTS Ulv_YKYJ_WYLJB (
    KJYWRID     INTEGER NOT NULL,
    SDYF        TEXT NOT NULL,
    NSRID       TEXT NOT NULL,
    SDXM        TEXT NOT NULL,
    SRE         NUMERIC NOT NULL DEFAULT 0,
    MSSR        NUMERIC NOT NULL DEFAULT 0,
    ZXKC        NUMERIC NOT NULL DEFAULT 0,
    ZXFJKC      NUMERIC NOT NULL DEFAULT 0,
    QTKC        NUMERIC NOT NULL DEFAULT 0,
    JMSE        NUMERIC NOT NULL DEFAULT 0,
    YKJSE       NUMERIC NOT NULL DEFAULT 0,
    GXBZ        INTEGER NOT NULL DEFAULT 0,
    ZNJYZC      NUMERIC NOT NULL DEFAULT 0,
    SYLRZC      NUMERIC NOT NULL DEFAULT 0,
    ZFDKLXZC    NUMERIC NOT NULL DEFAULT 0,
    ZFZJZC      NUMERIC NOT NULL DEFAULT 0,
    JXJYZC      NUMERIC NOT NULL DEFAULT 0,
    ZYKCDJZE    NUMERIC NOT NULL DEFAULT 0,
    PRIMARY KEY (KJYWRID, SDYF, NSRID, SDXM)
);
-- The calculation run looks up the flagged persons of a company and month.
CREATE INDEX IF NOT EXISTS Ulv_YKYJ_WYLJB_GXBZ ON Ulv_YKYJ_WYLJB (KJYWRID, SDYF, GXBZ);
