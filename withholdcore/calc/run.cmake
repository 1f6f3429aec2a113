# The month run over the calculation records.
