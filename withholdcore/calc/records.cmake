# The calculation records, their list and filter, and the per-item tax formulas.
