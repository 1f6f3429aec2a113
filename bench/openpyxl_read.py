#!/usr/bin/python3
"""Reads a workbook with openpyxl in read-only mode, as the peer of workbook_bench.

Usage: openpyxl_read.py WORKBOOK [RUNS]; prints the cells read, the seconds of every read
("run_seconds S", one line a run, for workbook_bench), then the median and the peak memory.
Exits with 3 when openpyxl is not installed.
"""
import resource
import statistics
import sys
import time

try:
    import openpyxl
except ImportError:
    print("openpyxl is not installed", file=sys.stderr)
    sys.exit(3)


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
    times = []
    cells = 0
    for _ in range(runs):
        start = time.perf_counter()
        cells = read(path)
        times.append(time.perf_counter() - start)
        print(f"run_seconds {times[-1]:.6f}", flush=True)
    print(f"cells {cells}")
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(f"openpyxl read-only: {cells} cells, median of {runs}: "
          f"{statistics.median_low(times) * 1000:.0f} ms, peak RSS {peak:.1f} MB")


if __name__ == "__main__":
    main()
