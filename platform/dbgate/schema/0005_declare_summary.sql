-- The declaration summary: one row of totals per company, income month and income item, written
-- by the item managers whenever their rows change. Money is stored with two decimals, months as
-- "YYYYMM"; GXBZ 1 marks a row made for a month without data.
CREATE TABLE IF NOT EXISTS Ulv_YKYJ_SBCB (
    KJYWRID     INTEGER NOT NULL,
    SDYF        TEXT NOT NULL,
    SDXM        TEXT NOT NULL,
    KJYF        TEXT NOT NULL DEFAULT '',
    SBRS        INTEGER NOT NULL DEFAULT 0,
    SBRC        INTEGER NOT NULL DEFAULT 0,
    SRE         NUMERIC NOT NULL DEFAULT 0,
    KCJJCHJ     NUMERIC NOT NULL DEFAULT 0,
    MSSD        NUMERIC NOT NULL DEFAULT 0,
    YBTSE       NUMERIC NOT NULL DEFAULT 0,
    GXBZ        INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (KJYWRID, SDYF, SDXM)
);
