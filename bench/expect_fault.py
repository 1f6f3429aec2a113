#!/usr/bin/env python3
"""Runs a benchmark program on the small data its environment names, once as it is and once with
a fault planted in the result of its work (ULV_BENCH_FAULT=1, or the fault --fault names). The first run must pass; the second
must end with exit code 1 and MESSAGE in its error output: the program's check caught the fault.
A first run that logs an EXCEPTION line fails as well: its figure would time work that failed.
A third run judges every goal missed (ULV_BENCH_GOALS=miss): it must end with exit code 3 and say
so, or the program judges no goal, or ends with 0 whatever it missed. A program that has no goal
(--no-goals) must then end with 0 and say nothing of goals missed.
With --slowdown NAME the program runs twice more with its goals judged, as it is and with the
fault NAME that slows its timed work: the slowed run must end with 3, a ratio at least twice the
clean run's and that goal missed, so that the slowdown falls inside the clock and is judged.

Usage: expect_fault.py --message MESSAGE [--fault NAME] [--no-goals] [--slowdown NAME]
                       -- PROGRAM [ARGS...]
"""
import argparse
import os
import re
import subprocess
import sys


def run(command, fault, goals=None):
    env = dict(os.environ, ULV_BENCH_FAULT=fault or "0")
    if goals:
        env["ULV_BENCH_GOALS"] = goals
    return subprocess.run(command, env=env, capture_output=True, text=True, errors="replace")


def logged_exceptions(output):
    """The lines the process log marked as an exception ("... EXCEPTION text")."""
    return [line for line in output.splitlines() if re.search(r"(^|[\])] )EXCEPTION ", line)]


RATIO = re.compile(r"ratio ([0-9.]+) \(target at most [0-9.]+: (met|missed)\)")


def ratios(output):
    """The judged ratio lines' figures and verdicts, in their order."""
    return [(float(m.group(1)), m.group(2)) for m in RATIO.finditer(output)]


def slowdown_judged(command, fault):
    """Whether the slowdown `fault` made a judged ratio goal missed; prints why not."""
    clean = run(command, None, goals="1")
    slow = run(command, fault, goals="1")
    if clean.returncode not in (0, 3):
        print(clean.stdout[-4000:], clean.stderr[-4000:], sep="\n")
        print(f"FAIL: judged, without a fault the program ended with {clean.returncode}")
        return False
    before, after = ratios(clean.stdout), ratios(slow.stdout)
    slowed = [(b, a) for b, a in zip(before, after) if a[0] >= 2 * b[0] and a[1] == "missed"]
    if slow.returncode != 3 or len(before) != len(after) or not slowed:
        print(clean.stdout[-2000:], slow.stdout[-4000:], slow.stderr[-2000:], sep="\n")
        print(f"FAIL: with the slowdown {fault!r} the program ended with {slow.returncode}, "
              f"ratios {before} -> {after}: expected 3 and a ratio at least doubled and missed")
        return False
    (b, _), (a, _) = slowed[0]
    print(f"the slowdown made the ratio {b} -> {a}, missed; the program ended with 3")
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--message", required=True)
    parser.add_argument("--fault", default="1")
    parser.add_argument("--no-goals", action="store_true")
    parser.add_argument("--slowdown")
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
    missed = run(args.command, None, goals="miss")
    said = re.search(r"^[0-9]+ goals? missed$", missed.stdout, re.MULTILINE)
    if args.no_goals:
        if missed.returncode != 0 or said:
            print(missed.stdout[-4000:], missed.stderr[-4000:], sep="\n")
            print(f"FAIL: a program without goals ended with {missed.returncode} when every goal "
                  "was judged missed")
            return 1
        print("no goal judged, as the program has none")
        return 0
    if missed.returncode != 3 or not said:
        print(missed.stdout[-4000:], missed.stderr[-4000:], sep="\n")
        print(f"FAIL: with every goal judged missed the program ended with {missed.returncode}, "
              "expected 3 and its line of goals missed")
        return 1
    print(f"every goal judged missed ended the program with 3: {said.group(0)}")
    if args.slowdown and not slowdown_judged(args.command, args.slowdown):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
