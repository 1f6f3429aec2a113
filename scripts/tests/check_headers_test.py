#!/usr/bin/env python3
"""The header check on a small tree of its own: a header that leans on what its includer brought
fails, in any product folder (a details folder too) and although the target's precompiled header
brings what it lacks; one that includes what it uses passes, and the tests' headers are left
alone."""

import json
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent.parent / "check-headers"
# The builds are clang's, and so is the precompiled header's form below.
COMPILER = shutil.which("clang++")

FILES = {
    # Compiles alone: it includes what it uses.
    "core/Name.h": "#pragma once\n#include <string>\nstd::string Name();\n",
    "core/Name.cpp": '#include <string>\n#include "core/Name.h"\nstd::string Name() { return "n"; }\n',
    # A header without a source of its own takes its folder's target's flags (CORE_FLAG).
    "core/Flagged.h": "#pragma once\n#ifndef CORE_FLAG\n#error no flags\n#endif\n",
    # Lean on <vector> from their includer or the precompiled header: fail alone.
    "core/Rows.h": "#pragma once\nusing Rows = std::vector<int>;\n",
    "core/Rows.cpp": '#include <vector>\n#include "core/Rows.h"\n',
    "core/details/Cells.h": "#pragma once\nusing Cells = std::vector<int>;\n",
    # A test's helper may lean on its test's includes.
    "core/tests/Helper.h": "#pragma once\nusing Cells = std::vector<int>;\n",
}


# The precompiled header of the core target, as the build makes it: it brings <vector>.
PCH = "core/CMakeFiles/core.dir/cmake_pch.hxx"
# How a compile command takes it in: clang's form, which the builds use, and the driver's.
PCH_FORMS = {
    "clang": f"-Xclang -include-pch -Xclang {PCH}.pch -Xclang -include -Xclang {PCH}",
    "driver": f"-Winvalid-pch -include {PCH}",
}
LEANING = ("core/Rows.h", "core/details/Cells.h")


class CheckHeadersTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.root)
        for path, text in FILES.items():
            (self.root / path).parent.mkdir(parents=True, exist_ok=True)
            (self.root / path).write_text(text, encoding="utf-8")
        self.build = self.root / "build"
        (self.build / PCH).parent.mkdir(parents=True)
        (self.build / PCH).write_text("#include <vector>\n", encoding="utf-8")
        self.write_commands(PCH_FORMS["clang"])
        (self.build / "include-map.txt").write_text(
            f"target\tcore\tSTATIC_LIBRARY\t{self.root}/core\n"
            f"source\tcore\t{self.root}/core/Name.cpp\n"
            f"source\tcore\t{self.root}/core/Rows.cpp\n", encoding="utf-8")

    def write_commands(self, pch):
        commands = [{
            "directory": str(self.build),
            "command": f"{COMPILER} -DCORE_FLAG -I{self.root} -std=c++20 {pch} -o "
                       f"core/CMakeFiles/core.dir/{name}.o -c {self.root}/core/{name}",
            "file": f"{self.root}/core/{name}",
        } for name in ("Name.cpp", "Rows.cpp")]
        (self.build / "compile_commands.json").write_text(json.dumps(commands), encoding="utf-8")

    def run_check(self):
        return subprocess.run([sys.executable, str(SCRIPT), str(self.build), "--root",
                               str(self.root), "--jobs", "2"],
                              capture_output=True, text=True)

    def test_a_header_leaning_on_its_includer_fails_and_is_named(self):
        # The precompiled header is left out whichever form brings it in.
        for form, pch in PCH_FORMS.items():
            with self.subTest(form=form):
                self.write_commands(pch)
                result = self.run_check()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                for header in LEANING:
                    self.assertIn(f"{header} (flags of core) does not compile on its own",
                                  result.stdout)
                self.assertNotIn("Name.h", result.stdout)
                self.assertNotIn("Flagged.h", result.stdout)
                self.assertNotIn("Helper.h", result.stdout)
                self.assertIn("2 of 4 header(s)", result.stderr)

    def test_headers_that_include_what_they_use_pass(self):
        for header in LEANING:
            (self.root / header).write_text(
                "#pragma once\n#include <vector>\nusing Rows = std::vector<int>;\n",
                encoding="utf-8")
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("4 headers compile on their own", result.stdout)

    def test_a_header_no_target_compiles_beside_fails(self):
        (self.root / "lonely").mkdir()
        (self.root / "lonely/Alone.h").write_text("#pragma once\n", encoding="utf-8")
        for header in LEANING:
            (self.root / header).write_text("#pragma once\n", encoding="utf-8")
        result = self.run_check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("lonely/Alone.h: no target compiles a source", result.stdout)


if __name__ == "__main__":
    unittest.main()
