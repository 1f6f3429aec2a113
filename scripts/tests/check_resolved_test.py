#!/usr/bin/env python3
"""The test build's link check (cmake/check-resolved) on small libraries of its own: it fails
where linking with --no-undefined fails, a symbol that only a library of a named library defines
included, and passes where that link passes, apart from the sanitizer runtime's symbols."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent.parent.parent / "cmake" / "check-resolved"
COMPILER = shutil.which("clang") or shutil.which("cc")
# The builds link with lld where it is installed.
LINKER = ["-fuse-ld=lld"] if shutil.which("ld.lld") else []

# libfar defines far(); libnear defines near() and names libfar.
BELOW = {
    "far": ("int far(void) { return 1; }\n", []),
    "near": ("int far(void);\nint near(void) { return far() + 1; }\n", ["far"]),
}

# Each case: a library's source, the libraries it names, whether it links with --no-undefined,
# and the symbol the check names as missing (None: the check passes).
CASES = {
    "defined by a named library": ("int far(void);\nint use(void) { return far(); }\n",
                                   ["far"], True, None),
    "defined only by a library of a named library": (
        "int far(void);\nint use(void) { return far(); }\n", ["near"], False, "far"),
    "defined nowhere": ("int gone(void);\nint use(void) { return gone(); }\n", ["near"], False,
                        "gone"),
    "a weak reference": ("int gone(void) __attribute__((weak));\n"
                         "int use(void) { return gone ? gone() : 0; }\n", [], True, None),
    # The program carries the sanitizer's runtime: its symbols are left to it.
    "the sanitizer runtime's": ("void __tsan_func_entry(void*);\n"
                                "void use(void) { __tsan_func_entry(0); }\n", [], False, None),
}


def link(folder, name, source, names, *options):
    (folder / f"{name}.c").write_text(source, encoding="utf-8")
    return subprocess.run(
        [COMPILER, "-shared", "-fPIC", *LINKER, *options, "-o", str(folder / f"lib{name}.so"),
         str(folder / f"{name}.c"), f"-L{folder}", *[f"-l{n}" for n in names],
         "-Wl,-rpath,$ORIGIN"], capture_output=True, text=True)


class CheckResolvedTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)
        for name, (source, names) in BELOW.items():
            built = link(self.folder, name, source, names, "-Wl,--no-undefined")
            self.assertEqual(built.returncode, 0, built.stderr)

    def test_fails_where_no_undefined_fails(self):
        for case, (source, names, links, missing) in CASES.items():
            with self.subTest(case=case):
                strict = link(self.folder, "strict", source, names, "-Wl,--no-undefined")
                self.assertEqual(strict.returncode == 0, links, strict.stderr)
                built = link(self.folder, "checked", source, names)
                self.assertEqual(built.returncode, 0, built.stderr)
                checked = subprocess.run([str(SCRIPT), str(self.folder / "libchecked.so")],
                                         capture_output=True, text=True)
                if missing is None:
                    self.assertEqual(checked.returncode, 0, checked.stderr)
                else:
                    self.assertEqual(checked.returncode, 1, checked.stderr)
                    self.assertIn(f"  {missing}\n", checked.stderr)

    def test_a_named_library_not_found_fails(self):
        built = link(self.folder, "checked", CASES["defined by a named library"][0], ["far"])
        self.assertEqual(built.returncode, 0, built.stderr)
        (self.folder / "libfar.so").unlink()
        checked = subprocess.run([str(SCRIPT), str(self.folder / "libchecked.so")],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 1, checked.stderr)
        self.assertIn("libfar.so, is not found", checked.stderr)


if __name__ == "__main__":
    unittest.main()
