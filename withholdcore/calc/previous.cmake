# The previous-period summaries the run reads.
