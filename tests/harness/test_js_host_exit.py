"""The exit code of a JavaScript test's host, as run_js_test.py reports it, when Wine ends
the host's Unix side with SIGKILL after the Windows process has exited (it does when that
side lingers, under the emulator and load): the code the host exited with counts, and a
host that never reached its exit still fails."""
import os
import shutil
import stat
import subprocess
import sys
import unittest

import winetest

RUN_JS_TEST = winetest.SOURCE / "tests" / "lib" / "run_js_test.py"


class KilledAfterExit(unittest.TestCase):
    CASES = [
        # name, script, exit code of run_js_test.py, a line it prints
        ("exits 0", "process.exitCode = 0;", 0, "the host exited with 0; Wine then ended its Unix side (-9)"),
        ("exits 3", "process.exitCode = 3;", 1, "ended with 3"),
        ("ends without its exit", "process.reallyExit(0);", 1, "ended with -9"),
    ]

    @classmethod
    def setUpClass(cls):
        # A "wine" that runs the real one and then ends its own process as Wine's server does.
        cls.bin = winetest.WORK / "killing-wine"
        cls.bin.mkdir(exist_ok=True)
        fake = cls.bin / "wine"
        fake.write_text(f'#!/bin/sh\n"{shutil.which("wine")}" "$@"\nkill -9 $$\n')
        fake.chmod(fake.stat().st_mode | stat.S_IEXEC)

    def test_the_exit_code_is_the_hosts(self):
        for name, body, expected_rc, line in self.CASES:
            with self.subTest(name):
                script = winetest.WORK / f"{name.replace(' ', '_')}.js"
                script.write_text(body + "\n")
                env = dict(os.environ, PATH=f"{self.bin}:{os.environ['PATH']}")
                proc = subprocess.run([sys.executable, str(RUN_JS_TEST), f"killed_{script.stem}", str(script)],
                                      env=env, capture_output=True, text=True, timeout=winetest.scaled(120))
                self.assertEqual(proc.returncode, expected_rc, proc.stdout + proc.stderr)
                self.assertIn(line, proc.stdout)


if __name__ == "__main__":
    unittest.main()
