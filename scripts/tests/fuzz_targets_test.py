#!/usr/bin/env python3
"""scripts/fuzz knows every libFuzzer target of the tree, and each starts from seeds of its own."""

import re
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent


def declared_targets():
    """NAME -> the folder of the CMake file that declares ulv_fuzz(NAME ...)."""
    targets = {}
    for cmake in list(ROOT.glob("**/CMakeLists.txt")) + list(ROOT.glob("**/*.cmake")):
        if "build" in cmake.relative_to(ROOT).parts[:1]:
            continue
        for name in re.findall(r"^\s*ulv_fuzz\((\w+)", cmake.read_text(encoding="utf-8"), re.M):
            targets[name] = cmake.parent
    return targets


def listed_targets():
    """NAME -> folder of its source, as the script lists them."""
    text = (ROOT / "scripts" / "fuzz").read_text(encoding="utf-8")
    block = re.search(r"^targets=\((.*?)^\)", text, re.M | re.S).group(1)
    return {m.group(1): ROOT / m.group(2) for m in re.finditer(r'"(\w+) (\S+) \S+ \S+(?: [^"]*)?"', block)}


class FuzzTargetsTest(unittest.TestCase):
    def test_every_declared_target_is_listed_with_its_folder(self):
        declared, listed = declared_targets(), listed_targets()
        self.assertGreater(len(declared), 10)
        self.assertEqual(sorted(declared), sorted(listed))
        for name, folder in listed.items():
            sources = [p for p in folder.glob("*.cpp")]
            self.assertTrue(sources, f"{name}: no source in {folder}")

    def test_every_listed_target_has_seeds(self):
        for name, folder in listed_targets().items():
            seeds = [p for p in (folder / "corpus" / name).glob("*") if p.is_file()]
            self.assertTrue(seeds, f"{name}: no seed in {folder}/corpus/{name}")


if __name__ == "__main__":
    unittest.main()
