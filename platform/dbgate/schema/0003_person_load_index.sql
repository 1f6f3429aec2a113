-- The loader's first pass selects one certificate type of a company, latest update first; this
-- index answers it without scanning the company's other persons.
CREATE INDEX IF NOT EXISTS IX_NSRJCXXZB_KJYWRID_ZZLX_GXSJ ON NSRJCXXZB (KJYWRID, ZZLX, GXSJ);
