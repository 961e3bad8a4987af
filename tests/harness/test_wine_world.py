"""Each test runs in a world of its own: a fresh prefix whose profile folders stay inside
it (a test that deletes desktop shortcuts must never reach the Linux home), a private
HOME and its own X display; and each suite tests what it says it tests: the i686 suite
32-bit programs in a 32-bit world, the x86_64 suite 64-bit ones under wine64."""
import os
import struct
import subprocess
import time
import unittest
from pathlib import Path

import winetest

# Per suite: the Wine world's processor architecture as Windows reports it, and the PE
# machine of every built program and addon.
SUITES = {"i686": ("x86", 0x014C), "x86_64": ("AMD64", 0x8664)}


def pe_machine(path):
    data = path.read_bytes()[:4096]
    if data[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


class WineWorld(unittest.TestCase):
    def test_profile_folders_are_inside_the_prefix(self):
        user = winetest.PREFIX / "drive_c" / "users" / winetest.user_name()
        for name in ("Desktop", "Documents"):
            folder = user / name
            self.assertTrue(folder.is_dir(), folder)
            self.assertFalse(folder.is_symlink(), f"{folder} links outside the prefix")

    def test_home_and_prefix_are_private(self):
        work = Path(os.environ["VELMO_TEST_WORK"])
        self.assertEqual(Path(os.environ["HOME"]), work / "home")
        self.assertEqual(winetest.PREFIX, work / "prefix")
        self.assertTrue(os.environ["DISPLAY"].startswith(":"))

    def test_windows_program_runs(self):
        proc = winetest.wine(["cmd", "/c", "echo", "hello"])
        self.assertEqual(proc.returncode, 0)
        self.assertIn("hello", proc.stdout)

    def test_the_suite_runs_its_own_architecture(self):
        # Catches a suite that silently tests the other build (a wrong toolchain, dist
        # folder or loader), and 64-bit files among the 32-bit deliverables.
        arch = os.environ["VELMO_ARCH"]
        windows_arch, machine = SUITES[arch]
        proc = winetest.wine(["cmd", "/c", "echo", "%PROCESSOR_ARCHITECTURE%"])
        self.assertEqual(proc.stdout.strip(), windows_arch)
        delivered = sorted(p for p in winetest.DIST.iterdir() if p.suffix in (".exe", ".node", ".dll"))
        self.assertTrue(delivered, winetest.DIST)
        for path in delivered:
            self.assertEqual(pe_machine(path), machine, path.name)

    def test_a_key_held_up_types_once(self):
        # Fault: the display repeated a key whose release came late (xdotool held up on a
        # loaded machine for more than the repeat delay), and typed text got extra letters.
        log = winetest.WORK / "xev.txt"
        with open(log, "wb") as out:
            xev = subprocess.Popen(["xev", "-geometry", "200x200+0+0"], stdout=out, stderr=subprocess.STDOUT)
        try:
            winetest.wait_for(lambda: b"MapNotify" in log.read_bytes(), timeout=30, what="the event window")
            winetest.xdotool("mousemove", "100", "100", "keydown", "a", "sleep", "1.5", "keyup", "a")
            time.sleep(0.5)
        finally:
            xev.terminate()
            xev.wait(timeout=30)
        self.assertEqual(log.read_text(errors="replace").count("KeyPress event"), 1)


if __name__ == "__main__":
    unittest.main()
