#!/usr/bin/env python3
"""The glossary generator on a small checkout of its own."""

import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent.parent / "gen-glossary"

RECORD = """\
    ULV_PROPERTIES(TPayee, TBusinessObject) {
        ULV_PROP_ACC(XM, Str, FXM, SetXM);
        ULV_PROP(SDYF, Str);
        ULV_PROP(JNRZDWMC, Str);
        ULV_PROP_RO(UniqueID, Str);
    }
"""
FIELD_TABLE = """\
#define ULV_PAYEE_FIELDS(X) \\
    X(GH, Str, "GH")      \\
    X(ZZHM, Str, "ZZHM")  X(SFGY, Bool, "SFGY")
#define ULV_PROP(Name, Kind) props.push_back(#Name)
"""
COLUMNS = """\
<Columns>
  <Column Caption=" 姓名 " PropName="XM" FieldName="XM"/>
  <Column Caption="工号" PropName="GH" FieldName="GH"/>
  <Column Caption="证照号码" PropName="ZZHM" FieldName="ZZHM"/>
</Columns>
"""
FIXTURE_COLUMNS = """\
<Columns>
  <Column Caption="员工编号" PropName="GH" FieldName="GH"/>
  <Column Caption="备注" PropName="BZ" FieldName="BZ"/>
</Columns>
"""
TERMS = """\
# hand-kept
[words]
NSR    taxpayer (纳税人)
SDYF   income month (所得月份)
[spellings]
Vieify the person verification
"""


class GenGlossaryTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        self.write("payeecore/core/f_Payee.h", RECORD + "void Vieify();\n")
        self.write("payeecore/core/f_PayeeFields.h", FIELD_TABLE)
        # Tables of tests are not the system's own.
        self.write("payeecore/core/tests/Probe.h", "ULV_PROP(TESTONLY, Str);\n")
        self.write("data/columns/Payee.xml", COLUMNS)
        self.write("framework/tests/fixtures/columns/Sample.xml", FIXTURE_COLUMNS)
        self.write("docs/glossary-terms.txt", TERMS)

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")

    def run_script(self, *args):
        return subprocess.run([sys.executable, str(SCRIPT), "--root", str(self.root), *args],
                              capture_output=True, text=True, check=False)

    def glossary(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        return (self.root / "docs/glossary.md").read_text(encoding="utf-8")

    def test_fields_take_captions_then_words(self):
        text = self.glossary()
        rows = {
            "XM": "| XM | 姓名 | Payee.xml, TPayee |",
            "GH": "| GH | 工号 / 员工编号 | Payee.xml, Sample.xml, ULV_PAYEE_FIELDS |",
            "ZZHM": "| ZZHM | 证照号码 | Payee.xml, ULV_PAYEE_FIELDS |",
            "SFGY": "| SFGY |  | ULV_PAYEE_FIELDS |",
            "SDYF": "| SDYF | income month (所得月份) | TPayee |",
            "JNRZDWMC": "| JNRZDWMC |  | TPayee |",
            "BZ": "| BZ | 备注 | Sample.xml |",
        }
        for name, row in rows.items():
            self.assertIn(row, text, name)
        for absent in ("UniqueID", "TESTONLY", "| Name |"):
            self.assertNotIn(absent, text)
        self.assertIn("| NSR | taxpayer (纳税人) |", text)
        self.assertIn("| `Vieify` | the person verification |", text)

    def test_check_fails_on_a_stale_glossary_and_passes_on_a_fresh_one(self):
        self.glossary()
        self.assertEqual(self.run_script("--check").returncode, 0)
        self.write("payeecore/core/f_More.h", "X(XB, Int, \"XB\")\n")
        stale = self.run_script("--check")
        self.assertEqual(stale.returncode, 1)
        self.assertIn("+| XB |", stale.stdout)
        self.assertIn("stale", stale.stderr)

    def test_refuses_inputs_that_break_the_rules(self):
        cases = [
            ("a caption written again by hand",
             TERMS.replace("[spellings]", "XM  name\n[spellings]"), "remove: XM"),
            ("a kept spelling that is gone",
             TERMS + "ExprotObjects  export\n", "no longer in the sources: ExprotObjects"),
            ("a word listed twice", TERMS.replace("[spellings]", "NSR  again\n[spellings]"),
             "listed twice in [words]: NSR"),
            ("a line without meaning", TERMS.replace("[spellings]", "LONELY\n[spellings]"),
             "glossary-terms.txt:5"),
            ("no spellings section", TERMS.split("[spellings]")[0], "no [spellings] section"),
        ]
        for what, terms, message in cases:
            with self.subTest(what):
                self.write("docs/glossary-terms.txt", terms)
                result = self.run_script()
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertFalse((self.root / "docs/glossary.md").exists())

    def test_a_broken_column_file_names_itself(self):
        self.write("data/columns/Broken.xml", "<Columns><Column Caption='x'></Columns>")
        result = self.run_script()
        self.assertEqual(result.returncode, 2)
        self.assertIn("data/columns/Broken.xml", result.stderr)


if __name__ == "__main__":
    unittest.main()
