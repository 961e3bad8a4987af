"""The exit code of a JavaScript test's host, as run_js_test.py reports it, is the code that
Windows gives the host process once it has ended, whatever Wine does to its Unix side after
that (it ends a lingering one with SIGKILL, under the emulator and load): a failure in the
host's last moments (an 'exit' listener after the others, a native fault in the teardown)
fails the test, and a host that was not seen to end fails too."""
import os
import shutil
import stat
import subprocess
import sys
import unittest
from pathlib import Path

import winetest

RUN_JS_TEST = winetest.SOURCE / "tests" / "lib" / "run_js_test.py"
# The test addon that writes through a null pointer (given on the command line).
CRASH_TRIGGER = None
# A null write ends a process with an access violation; the i386 emulator reports an illegal
# instruction for it.
FAULT_CODE = "0xC000001D" if os.environ.get("VELMO_I386_EMULATED") else "0xC0000005"

LATE_EXIT_LISTENER = """
process.on('exit', () => {});
process.on('exit', () => { require('node:assert').fail('a check in the last exit listener'); });
"""
FAULT_IN_TEARDOWN = """
const trigger = require('./crash_trigger.node');
process.on('exit', () => trigger.crashOnJsThread(`${__dirname}\\\\thread.txt`));
"""


class KilledAfterExit(unittest.TestCase):
    CASES = [
        # name, script, how "wine" ends, exit code of run_js_test.py, a line it prints
        ("exits 0", "process.exitCode = 0;", "after", 0,
         "the host exited with 0; Wine then ended its Unix side (-9)"),
        ("exits 3", "process.exitCode = 3;", "after", 1, "ended with 3"),
        # Faults: the code taken from the first 'exit' listener, or from anything but the
        # ended process.
        ("a late exit listener fails", LATE_EXIT_LISTENER, "after", 1, "ended with 1"),
        ("a native fault in the teardown", FAULT_IN_TEARDOWN, "after", 1, f"ended with {FAULT_CODE}"),
        # Fault: a missing record read as success.
        ("killed before the host ran", "process.exitCode = 0;", "before", 1,
         "ended with no recorded exit code (the launcher's status: -9)"),
    ]

    @classmethod
    def setUpClass(cls):
        # "wine"s that end their own process as Wine's server does: after the real one, or
        # before it could run anything.
        real = shutil.which("wine")
        cls.bins = {}
        for when, body in (("after", f'"{real}" "$@"\nkill -9 $$\n'), ("before", "kill -9 $$\n")):
            folder = winetest.WORK / f"killing-wine-{when}"
            folder.mkdir(exist_ok=True)
            fake = folder / "wine"
            fake.write_text("#!/bin/sh\n" + body)
            fake.chmod(fake.stat().st_mode | stat.S_IEXEC)
            cls.bins[when] = folder

    def test_the_exit_code_is_the_one_windows_gives(self):
        for name, body, when, expected_rc, line in self.CASES:
            with self.subTest(name):
                script = winetest.WORK / f"{name.replace(' ', '_')}.js"
                script.write_text(body + "\n")
                env = dict(os.environ, PATH=f"{self.bins[when]}:{os.environ['PATH']}")
                proc = subprocess.run([sys.executable, str(RUN_JS_TEST), f"killed_{script.stem}", str(script),
                                       str(CRASH_TRIGGER)],
                                      env=env, capture_output=True, text=True, timeout=winetest.scaled(120))
                self.assertEqual(proc.returncode, expected_rc, proc.stdout + proc.stderr)
                self.assertIn(line, proc.stdout)


if __name__ == "__main__":
    CRASH_TRIGGER = Path(sys.argv.pop(1))
    unittest.main()
