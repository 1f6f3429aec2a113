-- The declaration's report kind keeps the name the layout's data has always used, and the
-- feedback mark that the Shanghai repair of 201706 sets beside the unique identification number.
ALTER TABLE SBZB RENAME COLUMN BBLX TO BBLB;
ALTER TABLE SBZB ADD COLUMN SBFKBZ INTEGER NOT NULL DEFAULT 0;
