#!/usr/bin/env python3
"""Runs a benchmark program on the small data its environment names, once as it is and once with
a fault planted in the result of its work (ULV_BENCH_FAULT=1, or the fault --fault names). The first run must pass; the second
must end with exit code 1 and MESSAGE in its error output: the program's check caught the fault.
A first run that logs an EXCEPTION line fails as well: its figure would time work that failed.

Usage: expect_fault.py --message MESSAGE [--fault NAME] -- PROGRAM [ARGS...]
"""
import argparse
import os
import re
import subprocess
import sys


def run(command, fault):
    env = dict(os.environ, ULV_BENCH_FAULT=fault or "0")
    return subprocess.run(command, env=env, capture_output=True, text=True, errors="replace")


def logged_exceptions(output):
    """The lines the process log marked as an exception ("... EXCEPTION text")."""
    return [line for line in output.splitlines() if re.search(r"(^|[\])] )EXCEPTION ", line)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--message", required=True)
    parser.add_argument("--fault", default="1")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    clean = run(args.command, None)
    if clean.returncode != 0:
        print(clean.stdout[-4000:], clean.stderr[-4000:], sep="\n")
        print(f"FAIL: without a fault the program ended with {clean.returncode}")
        return 1
    # A run that logged an exception timed work that went wrong, whatever its check counted.
    exceptions = logged_exceptions(clean.stdout + clean.stderr)
    if exceptions:
        print("\n".join(exceptions[:10]))
        print(f"FAIL: without a fault the program logged {len(exceptions)} EXCEPTION line(s)")
        return 1
    faulty = run(args.command, args.fault)
    if faulty.returncode != 1 or args.message not in faulty.stderr:
        print(faulty.stdout[-4000:], faulty.stderr[-4000:], sep="\n")
        print(f"FAIL: with the planted fault the program ended with {faulty.returncode}, "
              f"expected 1 and {args.message!r} in its error output")
        return 1
    print(f"the planted fault stopped the program: {faulty.stderr.strip().splitlines()[-1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
