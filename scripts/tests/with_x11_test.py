#!/usr/bin/env python3
"""scripts/with-x11: the program runs on a display of its own with a window manager, its exit
code is the wrapper's, nothing is left running or on disk, and a machine without the server
skips instead of failing."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
WRAPPER = ROOT / "scripts" / "with-x11"
HAVE_X = all(shutil.which(t) for t in ("Xvfb", "openbox", "xauth", "mcookie"))

# Run under the wrapper: writes what it sees (its display, platform and the processes its parent
# started next to it) to argv[1], then sleeps argv[2] seconds and exits with argv[3].
PROBE = r"""
import json, os, sys, time
parent = os.getppid()
siblings = {}
for entry in os.listdir("/proc"):
    if not entry.isdigit():
        continue
    try:
        stat = open(f"/proc/{entry}/stat").read()
    except OSError:
        continue
    name = stat[stat.index("(") + 1:stat.rindex(")")]
    ppid = int(stat[stat.rindex(")") + 2:].split()[1])
    if ppid == parent and int(entry) != os.getpid():
        siblings[name] = int(entry)
json.dump({"display": os.environ.get("DISPLAY"), "platform": os.environ.get("QT_QPA_PLATFORM"),
           "xauthority": os.environ.get("XAUTHORITY"), "siblings": siblings,
           "pid": os.getpid()}, open(sys.argv[1] + ".tmp", "w"))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
time.sleep(float(sys.argv[2]))
sys.exit(int(sys.argv[3]))
"""


def alive(pid):
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


class WithX11Test(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="with-x11-test."))
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.env = dict(os.environ, TMPDIR=str(self.tmp / "t"))
        (self.tmp / "t").mkdir()

    def start(self, report, sleep=0.0, code=0):
        return subprocess.Popen(
            [str(WRAPPER), sys.executable, "-c", PROBE, str(report), str(sleep), str(code)],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def wait_for(self, path, process):
        deadline = time.monotonic() + 120
        while not path.exists():
            if process.poll() is not None:
                self.fail(f"the wrapper ended first: {process.returncode} {process.stderr.read()}")
            if time.monotonic() > deadline:
                process.kill()
                self.fail("the program never ran")
            time.sleep(0.05)
        return json.loads(path.read_text())

    def assert_all_stopped(self, seen):
        for name, pid in seen["siblings"].items():
            self.assertFalse(alive(pid), f"{name} ({pid}) still running")
        self.assertFalse(alive(seen["pid"]), "the program still running")
        self.assertEqual(list((self.tmp / "t").iterdir()), [], "the wrapper's files are left")

    def test_without_the_server_the_run_is_skipped_with_its_reason(self):
        # A PATH with a shell and nothing else: none of the four tools is found.
        bare = self.tmp / "bin"
        bare.mkdir()
        (bare / "bash").symlink_to(shutil.which("bash"))
        run = subprocess.run([str(WRAPPER), "true"], env=dict(self.env, PATH=str(bare)),
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 77, run.stderr)
        self.assertIn("skipped: Xvfb openbox xauth mcookie not installed", run.stderr)
        self.assertIn("scripts/install-deps", run.stderr)

    @unittest.skipUnless(HAVE_X, "Xvfb, openbox or xauth not installed")
    def test_program_runs_on_its_own_display_with_the_window_manager(self):
        for code in (0, 3):
            with self.subTest(code=code):
                report = self.tmp / f"seen-{code}.json"
                process = self.start(report, code=code)
                seen = self.wait_for(report, process)
                process.communicate(timeout=120)
                self.assertEqual(process.returncode, code, "the program's exit code")
                self.assertRegex(seen["display"], r"^:\d+$")
                self.assertEqual(seen["platform"], "xcb")
                self.assertTrue(seen["xauthority"].startswith(str(self.tmp / "t")))
                self.assertIn("Xvfb", seen["siblings"])
                self.assertIn("openbox", seen["siblings"])
                self.assert_all_stopped(seen)

    @unittest.skipUnless(HAVE_X, "Xvfb, openbox or xauth not installed")
    def test_runs_side_by_side_get_displays_of_their_own(self):
        reports = [self.tmp / f"side-{i}.json" for i in range(3)]
        # Each sleeps until it is stopped, so that the three overlap.
        processes = [self.start(r, sleep=30) for r in reports]
        seen = [self.wait_for(r, p) for r, p in zip(reports, processes)]
        for p in processes:
            p.send_signal(signal.SIGTERM)
        for p in processes:
            p.communicate(timeout=120)
        self.assertEqual(len({s["display"] for s in seen}), 3, seen)
        for s in seen:
            self.assert_all_stopped(s)

    @unittest.skipUnless(HAVE_X, "Xvfb, openbox or xauth not installed")
    def test_a_stopped_run_stops_the_program_the_server_and_the_window_manager(self):
        report = self.tmp / "stopped.json"
        process = self.start(report, sleep=600)
        seen = self.wait_for(report, process)
        process.send_signal(signal.SIGTERM)
        process.communicate(timeout=120)
        self.assertEqual(process.returncode, 143)
        self.assert_all_stopped(seen)


if __name__ == "__main__":
    unittest.main()
