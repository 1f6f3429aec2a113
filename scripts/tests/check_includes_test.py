#!/usr/bin/env python3
"""The include check on a small tree of its own, with a planted include per case."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent.parent / "check-includes"

# path -> text. framework/ holds two targets, as the common units and the global services do:
# f_Common.* is framework's, f_Root.* is globalsvc_core's, f_RootIntf.h is globalsvc_api's.
FILES = {
    "rtl/Text.h": "#pragma once\n",
    "rtl/Text.cpp": '#include "rtl/Text.h"\n',
    "framework/f_Common.h": '#pragma once\n#include "rtl/Text.h"\n#include "framework/f_RootIntf.h"\n',
    "framework/f_Common.cpp": '#include "framework/f_Common.h"\n#include <string>\n',
    "framework/f_RootIntf.h": '#pragma once\n#include "rtl/Text.h"\n',
    "framework/f_Root.h": '#pragma once\n#include "framework/f_RootIntf.h"\n',
    "framework/f_Root.cpp": '#include "framework/f_Root.h"\n#include "framework/f_Common.h"\n',
    "payee/core/f_Payee.h": '#pragma once\n#include "framework/f_Common.h"\n',
    "payee/core/f_Payee.cpp": '#include "payee/core/f_Payee.h"\n#include "f_Local.h"\n',
    "payee/core/f_Local.h": "#pragma once\n",
    "payee/core/tests/PayeeEnv.h": '#pragma once\n#include "payee/core/f_Payee.h"\n',
    "payee/core/tests/PayeeTest.cpp": '#include "PayeeEnv.h"\n#include "framework/f_Root.h"\n',
    "admin/f_Admin.h": "#pragma once\n",
    "admin/f_Admin.cpp": '#include "admin/f_Admin.h"\n',
    # A plug-in with its interface; the framework's test program links it (as a fake would).
    "payee/api/f_PayeeIntf.h": '#pragma once\n#include "framework/f_Common.h"\n',
    "payee/shell/Payee.cpp": '#include "payee/core/f_Payee.h"\n',
    "framework/tests/CommonTest.cpp": '#include "framework/f_Common.h"\n',
    # A stand-in under platform/, a program at the top, viewlib and two view plug-ins over it.
    "platform/win/f_Win.h": "#pragma once\n",
    "platform/win/f_Win.cpp": '#include "platform/win/f_Win.h"\n',
    "host/shell/Shell.h": "#pragma once\n",
    "host/shell/Shell.cpp": '#include "host/shell/Shell.h"\n#include "platform/win/f_Win.h"\n',
    "viewlib/f_Grid.h": "#pragma once\n",
    "viewlib/f_Grid.cpp": '#include "viewlib/f_Grid.h"\n',
    "viewa/f_A.h": '#pragma once\n#include "viewlib/f_Grid.h"\n',
    "viewa/f_A.cpp": '#include "viewa/f_A.h"\n',
    "viewa/shell/ViewA.cpp": '#include "viewa/f_A.h"\n',
    "viewb/f_B.h": '#pragma once\n#include "viewlib/f_Grid.h"\n',
    "viewb/f_B.cpp": '#include "viewb/f_B.h"\n',
    "viewb/shell/ViewB.cpp": '#include "viewb/f_B.h"\n',
    # A test of the stand-in, and the tests' own support.
    "platform/win/tests/WinTest.cpp": '#include "platform/win/f_Win.h"\n',
    "testing/Fake.h": "#pragma once\n",
    "testing/Fake.cpp": '#include "testing/Fake.h"\n',
}

# (kind, target, folder or file); folders and files are relative to the tree.
MAP = [
    ("target", "rtl", "STATIC_LIBRARY", "rtl"),
    ("source", "rtl", "rtl/Text.cpp"),
    ("target", "framework", "STATIC_LIBRARY", "framework"),
    ("source", "framework", "framework/f_Common.cpp"),
    ("dep", "framework", "rtl"),
    ("dep", "framework", "globalsvc_api"),
    ("target", "globalsvc_api", "INTERFACE_LIBRARY", "framework"),
    ("api", "globalsvc_api", "framework/f_RootIntf.h"),
    ("dep", "globalsvc_api", "framework"),
    ("target", "globalsvc_core", "STATIC_LIBRARY", "framework"),
    ("source", "globalsvc_core", "framework/f_Root.cpp"),
    ("dep", "globalsvc_core", "framework"),
    ("target", "payee_core", "STATIC_LIBRARY", "payee/core"),
    ("source", "payee_core", "payee/core/f_Payee.cpp"),
    ("dep", "payee_core", "framework"),
    ("target", "payee_tests", "EXECUTABLE", "payee/core"),
    ("source", "payee_tests", "payee/core/tests/PayeeTest.cpp"),
    ("dep", "payee_tests", "payee_core"),
    ("dep", "payee_tests", "globalsvc_core"),
    ("target", "admin", "STATIC_LIBRARY", "admin"),
    ("source", "admin", "admin/f_Admin.cpp"),
    ("dep", "admin", "framework"),
    ("target", "payee_api", "INTERFACE_LIBRARY", "payee"),
    ("api", "payee_api", "payee/api/f_PayeeIntf.h"),
    ("dep", "payee_api", "framework"),
    ("dep", "payee_core", "payee_api"),
    ("target", "payee", "SHARED_LIBRARY", "payee/shell"),
    ("source", "payee", "payee/shell/Payee.cpp"),
    ("dep", "payee", "payee_core"),
    ("target", "framework_tests", "EXECUTABLE", "framework"),
    ("source", "framework_tests", "framework/tests/CommonTest.cpp"),
    ("dep", "framework_tests", "framework"),
    ("dep", "framework_tests", "payee_api"),
    # The stand-in links a program and a view plug-in's core, and the second view plug-in links
    # the first: the floors hold all the same.
    ("target", "win", "STATIC_LIBRARY", "platform/win"),
    ("source", "win", "platform/win/f_Win.cpp"),
    ("dep", "win", "host_shell"),
    ("dep", "win", "viewa_core"),
    ("target", "host_shell", "STATIC_LIBRARY", "host/shell"),
    ("source", "host_shell", "host/shell/Shell.cpp"),
    ("dep", "host_shell", "win"),
    ("target", "viewlib", "STATIC_LIBRARY", "viewlib"),
    ("source", "viewlib", "viewlib/f_Grid.cpp"),
    ("target", "viewa_core", "STATIC_LIBRARY", "viewa"),
    ("source", "viewa_core", "viewa/f_A.cpp"),
    ("dep", "viewa_core", "viewlib"),
    ("target", "viewa", "SHARED_LIBRARY", "viewa/shell"),
    ("source", "viewa", "viewa/shell/ViewA.cpp"),
    ("dep", "viewa", "viewa_core"),
    ("target", "viewb_core", "STATIC_LIBRARY", "viewb"),
    ("source", "viewb_core", "viewb/f_B.cpp"),
    ("dep", "viewb_core", "viewlib"),
    ("dep", "viewb_core", "viewa_core"),
    ("target", "viewb", "SHARED_LIBRARY", "viewb/shell"),
    ("source", "viewb", "viewb/shell/ViewB.cpp"),
    ("dep", "viewb", "viewb_core"),
    ("dep", "win", "framework"),
    ("target", "win_tests", "EXECUTABLE", "platform/win"),
    ("source", "win_tests", "platform/win/tests/WinTest.cpp"),
    ("dep", "win_tests", "win"),
    ("target", "testing_support", "STATIC_LIBRARY", "testing"),
    ("source", "testing_support", "testing/Fake.cpp"),
    ("dep", "viewa_core", "testing_support"),
    ("dep", "payee_tests", "testing_support"),
]


class CheckIncludesTest(unittest.TestCase):
    def make_tree(self, plant=None):
        """Writes the tree and its map; plant = (file, include text) adds one include."""
        root = Path(self.enterContext(tempfile.TemporaryDirectory()))
        files = dict(FILES)
        if plant:
            path, include = plant
            files[path] = files[path] + f'#include "{include}"\n'
        for path, text in files.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text)
        build = root / "build"
        build.mkdir()
        lines = []
        for row in MAP:
            if row[0] == "target":
                lines.append("\t".join(row[:3] + (str(root / row[3]),)))
            elif row[0] in ("source", "api"):
                lines.append("\t".join(row[:2] + (str(root / row[2]),)))
            else:
                lines.append("\t".join(row))
        (build / "include-map.txt").write_text("\n".join(lines) + "\n")
        return root, build

    def run_check(self, root, build):
        return subprocess.run([sys.executable, str(SCRIPT), str(build), "--root", str(root)],
                              capture_output=True, text=True)

    def test_includes_within_the_declared_dependencies_pass(self):
        cases = [
            ("the tree as it is", None),
            ("an interface of the global services through the framework",
             ("payee/core/f_Payee.cpp", "framework/f_RootIntf.h")),
            ("a header of a dependency's dependency", ("payee/core/f_Payee.cpp", "rtl/Text.h")),
            ("a header that is not in the tree", ("payee/core/f_Payee.cpp", "gtest/gtest.h")),
            ("a test helper reaching what its test program links",
             ("payee/core/tests/PayeeEnv.h", "framework/f_Root.h")),
            ("a plug-in's interface from the plug-in",
             ("payee/core/f_Payee.cpp", "payee/api/f_PayeeIntf.h")),
            ("viewlib from a view plug-in", ("viewb/f_B.cpp", "viewlib/f_Grid.h")),
            ("a view plug-in's own header from its shell", ("viewb/shell/ViewB.cpp", "viewb/f_B.h")),
            ("the framework from a test of platform/",
             ("platform/win/tests/WinTest.cpp", "framework/f_Common.h")),
            ("the tests' support from a test", ("payee/core/tests/PayeeTest.cpp", "testing/Fake.h")),
        ]
        for name, plant in cases:
            with self.subTest(name):
                result = self.run_check(*self.make_tree(plant))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(result.stdout, "")

    def test_an_include_outside_the_dependencies_fails_naming_file_line_and_owner(self):
        cases = [
            ("the global services' implementation from a plug-in",
             ("payee/core/f_Payee.cpp", "framework/f_Root.h"),
             'payee/core/f_Payee.cpp:3: "framework/f_Root.h" belongs to globalsvc_core, '
             "which payee_core does not depend on"),
            ("a module that is no dependency", ("payee/core/f_Payee.cpp", "admin/f_Admin.h"),
             'payee/core/f_Payee.cpp:3: "admin/f_Admin.h" belongs to admin'),
            ("the same, from a header the source includes",
             ("payee/core/f_Payee.h", "admin/f_Admin.h"),
             'payee/core/f_Payee.h:3: "admin/f_Admin.h" belongs to admin'),
            ("a library reaching its dependent", ("framework/f_Common.cpp", "payee/core/f_Payee.h"),
             'framework/f_Common.cpp:3: "payee/core/f_Payee.h" belongs to payee_core'),
            ("an interface header reaching an implementation",
             ("framework/f_RootIntf.h", "framework/f_Root.h"),
             'framework/f_RootIntf.h:3: "framework/f_Root.h" belongs to globalsvc_core, '
             "which globalsvc_api does not depend on"),
            ("a test helper reaching what its test program does not link",
             ("payee/core/tests/PayeeEnv.h", "admin/f_Admin.h"),
             'payee/core/tests/PayeeEnv.h:3: "admin/f_Admin.h" belongs to admin, '
             "which payee_tests does not depend on"),
        ]
        for name, plant, message in cases:
            with self.subTest(name):
                result = self.run_check(*self.make_tree(plant))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(message, result.stdout)
                self.assertIn("1 include(s) outside the declared dependencies", result.stderr)

    def test_the_framework_includes_no_plugin_interface_even_when_it_links_one(self):
        refused = ("is the interface of a plug-in (payee_api); the framework knows no plug-in")
        cases = [
            ("from a framework test that links the interface",
             ("framework/tests/CommonTest.cpp", "payee/api/f_PayeeIntf.h"),
             'framework/tests/CommonTest.cpp:2: "payee/api/f_PayeeIntf.h" ' + refused),
            ("from an interface header of the global services",
             ("framework/f_RootIntf.h", "payee/api/f_PayeeIntf.h"),
             'framework/f_RootIntf.h:3: "payee/api/f_PayeeIntf.h" ' + refused),
        ]
        for name, plant, message in cases:
            with self.subTest(name):
                result = self.run_check(*self.make_tree(plant))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(message, result.stdout)

    def test_the_floors_hold_even_where_a_dependency_is_declared(self):
        cases = [
            ("a program from platform/", ("platform/win/f_Win.cpp", "host/shell/Shell.h"),
             'platform/win/f_Win.cpp:2: "host/shell/Shell.h" is a file of host/; '
             "platform/ is the ground floor and includes nothing above it"),
            ("a plug-in from a header under platform/", ("platform/win/f_Win.h", "viewa/f_A.h"),
             'platform/win/f_Win.h:2: "viewa/f_A.h" is a file of viewa/; '
             "platform/ is the ground floor and includes nothing above it"),
            ("the framework from platform/", ("platform/win/f_Win.cpp", "framework/f_Common.h"),
             'platform/win/f_Win.cpp:2: "framework/f_Common.h" is a file of framework/; '
             "platform/ is the ground floor and includes nothing above it"),
            ("a program from a test of platform/",
             ("platform/win/tests/WinTest.cpp", "host/shell/Shell.h"),
             'platform/win/tests/WinTest.cpp:2: "host/shell/Shell.h" is a file of a program '
             "(host/); platform/ includes no plug-in and no program"),
            ("the tests' support from a plug-in", ("viewa/f_A.cpp", "testing/Fake.h"),
             'viewa/f_A.cpp:2: "testing/Fake.h" is a file of testing/; only tests include it'),
            ("another view plug-in's header", ("viewb/f_B.cpp", "viewa/f_A.h"),
             'viewb/f_B.cpp:2: "viewa/f_A.h" is a file of the view plug-in viewa/; a view '
             "plug-in includes no other view plug-in"),
            ("the same from a view plug-in's shell", ("viewb/shell/ViewB.cpp", "viewa/f_A.h"),
             'viewb/shell/ViewB.cpp:2: "viewa/f_A.h" is a file of the view plug-in viewa/'),
        ]
        for name, plant, message in cases:
            with self.subTest(name):
                result = self.run_check(*self.make_tree(plant))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(message, result.stdout)
                self.assertIn("1 include(s) outside the declared dependencies", result.stderr)

    def test_a_build_folder_without_a_map_is_an_error(self):
        root, build = self.make_tree()
        (build / "include-map.txt").unlink()
        result = self.run_check(root, build)
        self.assertEqual(result.returncode, 2)
        self.assertIn("configure the build first", result.stderr)


if __name__ == "__main__":
    unittest.main()
