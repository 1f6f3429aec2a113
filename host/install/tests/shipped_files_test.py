#!/usr/bin/env python3
"""Every file the build writes into its installation layout (build/install) is made by a build of
a program that lays out installations alone: scripts/run builds target `host` only, and the host
copies that layout into every installation.

    shipped_files_test.py NINJA BUILD_DIR TARGET...
"""
import re
import subprocess
import sys


def ninja(program, build, *args):
    return subprocess.run([program, "-C", build, "-t", *args], check=True,
                          capture_output=True, text=True).stdout


def main():
    program, build, *targets = sys.argv[1:]
    shipped = []
    for line in ninja(program, build, "targets", "all").splitlines():
        path = line.rsplit(": ", 1)[0]
        if path.startswith("install/"):
            shipped.append(path)
    if not shipped:
        print("the build ships no file into install/: the test looks in the wrong place")
        return 1
    failed = False
    for target in targets:
        # Every file a build of the target makes, order-only steps included.
        made = set(re.findall(r'label="([^"]*)"', ninja(program, build, "graph", target)))
        for path in shipped:
            if path not in made:
                print(f"a build of {target} alone does not make {path}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
