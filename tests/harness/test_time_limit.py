"""A test's time limit: its TIMEOUT times VELMO_TIME_FACTOR, for ctest and for the world
that scripts/wine-test.sh gives it. At the limit, and at any other end, the world goes with
the test: every process it started (Wine's own, Xvfb, what left the test's process group),
and its folder; its artefacts stay. A test left running or a prefix left behind would fill
the machine (one emulated run once left 16 worlds, 9.5 GB)."""
import json
import os
import shlex
import subprocess
import time
import unittest
from pathlib import Path

import winetest

WINE_TEST = winetest.SOURCE / "scripts" / "wine-test.sh"
ROOT = Path(os.environ["VELMO_TEST_ROOT"])


def world_pids(work):
    """Processes that carry the world's folder in their environment."""
    marker = f"VELMO_TEST_WORK={work}".encode()
    found = []
    for environ in Path("/proc").glob("[0-9]*/environ"):
        try:
            if marker in environ.read_bytes().split(b"\0"):
                found.append(int(environ.parent.name))
        except OSError:
            pass  # gone meanwhile, or not ours to read
    return found


def process_names(pids):
    names = []
    for pid in pids:
        try:
            names.append(Path(f"/proc/{pid}/comm").read_text().strip())
        except OSError:
            pass
    return names


def busy_world(work, seconds=30):
    """The world's process names once cmd.exe and the escaped sleep are among them (the
    programs started in the background may come up after Wine answered), or as they are
    after `seconds` (scaled)."""
    end = time.monotonic() + winetest.scaled(seconds)
    while True:
        names = process_names(world_pids(work))
        if {"cmd.exe", "sleep"} <= set(names) or time.monotonic() > end:
            return names
        time.sleep(0.2)


class WorldEnds(unittest.TestCase):
    # Each case: a test command that starts Wine (cmd.exe waiting for input, and so a wineserver),
    # a process that leaves the command's process group (setsid), writes an artefact, and
    # then either outlives its limit or ends on its own with all of that still running.
    CASES = [
        # name, seconds of TIMEOUT, what the command does once its world is up, exit code
        ("runs past its limit", 20, "sleep 100000", 124),
        ("ends leaving processes behind", 600, "exit 3", 3),
    ]

    def test_world_is_ended_and_removed(self):
        for name, seconds, then, expected_rc in self.CASES:
            with self.subTest(name):
                self.check_world_ends(name.replace(" ", "_"), seconds, then, expected_rc)

    def check_world_ends(self, tag, seconds, then, expected_rc):
        where = winetest.WORK / f"{tag}.work"
        up = winetest.WORK / f"{tag}.up"
        go = winetest.WORK / f"{tag}.go"
        script = (
            f'echo "$VELMO_TEST_WORK" > {shlex.quote(str(where))}; '
            'echo kept > "$VELMO_ARTIFACTS/kept.txt"; '
            'setsid sleep 100000 </dev/null >/dev/null 2>&1 & '
            # cmd.exe waits on a pipe that never delivers (a ping would end at once where
            # the machine refuses ICMP to unprivileged programs).
            '{ tail -f /dev/null | wine cmd /k >/dev/null 2>&1; } & '
            f'until wine cmd /c echo up >/dev/null 2>&1; do sleep 1; done; touch {shlex.quote(str(up))}; '
            # The test looks at the world before the command goes on.
            f'until [ -e {shlex.quote(str(go))} ]; do sleep 0.2; done; '
            f'{then}')
        env = dict(os.environ, VELMO_TEST_TIMEOUT=str(seconds), VELMO_TEST_ROOT=str(ROOT))
        env.pop("VELMO_KEEP_TEST_WORK", None)
        limit = winetest.scaled(seconds)
        started = time.monotonic()
        err_path = winetest.WORK / f"{tag}.stderr"
        with open(err_path, "wb") as err:
            proc = subprocess.Popen([str(WINE_TEST), f"time-limit-{tag}", "sh", "-c", script],
                                    env=env, stdout=subprocess.DEVNULL, stderr=err)
        work = winetest.wait_for(lambda: where.exists() and where.read_text().strip(), timeout=60,
                                 what="the inner world's folder")
        winetest.wait_for(up.exists, timeout=seconds, what="Wine up in the inner world")
        running = busy_world(work)
        go.touch()
        rc = proc.wait(timeout=limit + winetest.scaled(120))
        elapsed = time.monotonic() - started
        message = err_path.read_text(errors="replace")

        # The world was busy: Wine's server, its programs, and the escaped process.
        self.assertTrue(any(n.startswith("wineserver") for n in running), running)
        self.assertIn("cmd.exe", running)
        self.assertIn("sleep", running)
        self.assertEqual(rc, expected_rc, message)
        if expected_rc == 124:
            self.assertGreaterEqual(elapsed, limit)
            self.assertIn(f"ran out of its time limit of {round(limit)} s", message)
        left = world_pids(work)
        self.assertEqual(left, [], f"still running: {process_names(left)}")
        self.assertFalse(Path(work).exists(), "the world's folder is removed")
        self.assertEqual((ROOT / "artifacts" / f"time-limit-{tag}" / "kept.txt").read_text(), "kept\n")

    def test_a_world_with_nothing_left_ends_at_once(self):
        # Fault: the sweep for the world's processes found its own commands (they carry the
        # world's folder too) and went through all its rounds of SIGKILL and sleep, over 5 s,
        # before the folder went; that time came out of ctest's grace for the clean-up. On a
        # quiet machine the end takes about a second (Wine's server ended, the prefix
        # removed); the bound is the 5 s the old sweep spent on itself, as Wine's server and
        # removing the prefix take longer under load.
        ended = winetest.WORK / "nothing-left.ended"
        script = f'wine cmd /c echo up >/dev/null 2>&1 && date +%s.%N > {shlex.quote(str(ended))}'
        env = dict(os.environ, VELMO_TEST_TIMEOUT="300", VELMO_TEST_ROOT=str(ROOT))
        env.pop("VELMO_KEEP_TEST_WORK", None)
        proc = subprocess.run([str(WINE_TEST), "time-limit-nothing-left", "sh", "-c", script], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              timeout=winetest.scaled(300))
        took = time.time() - float(ended.read_text())
        print(f"a world with nothing left ended {took:.2f} s after its command")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertNotIn("outlived", proc.stderr)
        self.assertLess(took, 5.0)
        self.assertEqual(list((ROOT / "run").glob("time-limit-nothing-left.*")), [], "the world's folder is removed")


class CtestTimeouts(unittest.TestCase):
    def show(self, factor):
        env = dict(os.environ, VELMO_TIME_FACTOR=factor)
        return subprocess.run(["ctest", "--show-only=json-v1"], cwd=winetest.BUILD, env=env,
                              capture_output=True, text=True, timeout=120)

    def test_every_timeout_scales_with_the_factor(self):
        # Catches a test whose ctest TIMEOUT stays fixed when the factor grows (ctest would end
        # it, and leave its world, before the harness's own limit).
        for factor, percent in (("1", 100), ("2.5", 250), ("3", 300)):
            with self.subTest(factor=factor):
                out = self.show(factor)
                self.assertEqual(out.returncode, 0, out.stderr)
                tests = json.loads(out.stdout)["tests"]
                self.assertGreater(len(tests), 20)
                for test in tests:
                    props = {p["name"]: p["value"] for p in test.get("properties", [])}
                    env = dict(item.split("=", 1) for item in props["ENVIRONMENT"])
                    base = int(env["VELMO_TEST_TIMEOUT"])
                    self.assertEqual(props["TIMEOUT"], base * percent // 100 + 60, test["name"])

    def test_a_malformed_factor_is_refused(self):
        out = self.show("fast")
        self.assertNotEqual(out.returncode, 0)
        self.assertIn('VELMO_TIME_FACTOR must be a number such as 1, 2.5 or 3, not "fast"', out.stdout + out.stderr)


class RunMinutes(unittest.TestCase):
    """VELMO_TEST_MINUTES, the time the whole run has, is a whole number of minutes; anything
    else is refused before anything is built. Fault: "85m" or "ninety" read as no time at all,
    so the x86_64 suite was dropped with no reason given and the run passed."""

    def run_tests_script(self, minutes):
        # No target: a run that took the setting would end at once, without a build, and pass.
        env = dict(os.environ, VELMO_TEST_MINUTES=minutes, VELMO_ARCHS="none")
        return subprocess.run(["bash", str(winetest.SOURCE / "scripts" / "test.sh")], env=env,
                              capture_output=True, text=True, timeout=120)

    def test_a_malformed_budget_is_refused(self):
        for minutes in ("85m", "1h", "ninety", "0", "-5", "8 5"):
            with self.subTest(minutes=minutes):
                out = self.run_tests_script(minutes)
                self.assertEqual(out.returncode, 2, out.stdout + out.stderr)
                self.assertIn(f'VELMO_TEST_MINUTES must be a whole number of minutes, at least 1, such as 85, '
                              f'not "{minutes}"', out.stderr)
                self.assertNotIn("suite", out.stdout)

    def test_a_whole_number_is_taken(self):
        for minutes in ("85", "085"):
            with self.subTest(minutes=minutes):
                out = self.run_tests_script(minutes)
                self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
                self.assertIn('x86_64 suite: not run (VELMO_ARCHS="none")', out.stdout)


if __name__ == "__main__":
    unittest.main()
