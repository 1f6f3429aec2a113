#!/usr/bin/env python3
"""A build of a test program makes every file of the build its tests name by place
(ulv_built_file_paths: a library, a program): a rebuilt test never runs against a stale one.

    built_files_test.py NINJA BUILD_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

# A place named at compile time: -DULV_..._SO=\"lib/libsvcloader.so\"
NAMED = re.compile(r'-DULV_\w+=\\"([^"\\]+)\\"')


def ninja(program, build, *args):
    return subprocess.run([program, "-C", build, "-t", *args], check=True,
                          capture_output=True, text=True).stdout


def statements(build):
    """(outputs, rule, inputs, variables) of each build statement of build.ninja."""
    current = None
    for line in (Path(build) / "build.ninja").read_text(encoding="utf-8").splitlines():
        if line.startswith("build "):
            if current:
                yield current
            head, _, rest = line[len("build "):].partition(": ")
            rule, *inputs = rest.split()
            current = (head.split(), rule, [i for i in inputs if i not in ("|", "||")], {})
        elif current and line.startswith("  ") and " = " in line:
            name, _, value = line.strip().partition(" = ")
            current[3][name] = value
        elif current and not line.startswith("  "):
            yield current
            current = None
    if current:
        yield current


def main():
    program, build = sys.argv[1:]
    made, named, programs = set(), {}, {}
    for outputs, rule, inputs, variables in statements(build):
        made.update(outputs)
        if "_COMPILER__" in rule:
            for output in outputs:
                named[output] = set(NAMED.findall(variables.get("DEFINES", "")))
        elif "_EXECUTABLE_LINKER__" in rule:
            programs[outputs[0]] = inputs
    checked = 0
    failed = False
    for target, inputs in sorted(programs.items()):
        needed = set()
        for source in inputs:
            needed |= {path for path in named.get(source, ()) if path in made}
        # The host names its own file, which the link makes.
        needed.discard(target)
        if not needed:
            continue
        checked += 1
        # Every file a build of the program makes, order-only steps included.
        rebuilt = set(re.findall(r'label="([^"]*)"', ninja(program, build, "graph", target)))
        for path in sorted(needed - rebuilt):
            print(f"a build of {target} does not make {path}, which its tests use")
            failed = True
    if checked == 0:
        print("no program names a built file: the test looks in the wrong place")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
