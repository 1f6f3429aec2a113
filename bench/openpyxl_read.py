#!/usr/bin/python3
"""Reads a workbook with openpyxl in read-only mode, as the peer of workbook_bench.

Usage: openpyxl_read.py WORKBOOK [RUNS]; prints the best time of RUNS reads and the peak memory.
"""
import resource
import sys
import time

import openpyxl


def read(path):
    book = openpyxl.load_workbook(path, read_only=True)
    cells = 0
    for row in book.worksheets[0].iter_rows(values_only=True):
        cells += len(row)
    book.close()
    return cells


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        cells = read(path)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(f"openpyxl read-only: {cells} cells, best of {runs}: {best * 1000:.0f} ms, "
          f"peak RSS {peak:.1f} MB")


if __name__ == "__main__":
    main()
