"""Each test runs in a world of its own: a fresh prefix whose profile folders stay inside
it (a test that deletes desktop shortcuts must never reach the Linux home), a private
HOME and its own X display."""
import os
import unittest
from pathlib import Path

import winetest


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


if __name__ == "__main__":
    unittest.main()
