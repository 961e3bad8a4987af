"""velmo_setup.exe /S end to end under Wine.

Invariants: a silent install puts exactly the payload's files into the install folder
(/D= or the default folder, or the earlier installation's), writes the App Paths,
uninstall, Run and velmo-protocol entries and the shortcuts only after the payload is in
place, logs its steps, ends a running client first and starts none; a failed install
exits with a non-zero code (README lists them) and one that cannot make its folder
touches nothing.
"""
import os
import shutil
import time
import unittest
from pathlib import Path

import archives as A
import winetest
from installation import (RUN, InstallationChecks, client_started, copy_installer, default_install_dir,
                          payload_tree, public_desktop_link, read_log, reset_machine, start_client)

SETUP = Path(os.environ["VELMO_SETUP_EXE"])
PAYLOAD = Path(os.environ["VELMO_PAYLOAD_ARCHIVE"])
PAYLOAD_TOOL = Path(os.environ["PAYLOAD_TOOL"])
SAMPLE_CLIENT = Path(os.environ["SAMPLE_CLIENT"])

EXIT_NO_FOLDER, EXIT_CLIENT_RUNNING, EXIT_NO_PAYLOAD, EXIT_EXTRACT_FAILED = 2, 3, 4, 5


class Installer:
    """A copy of velmo_setup.exe in its own folder of drive C: (its log lies beside it)."""

    def __init__(self, folder="C:\\setup", payload=None, remove_payload=False):
        self.folder = folder
        self.exe = copy_installer(SETUP, folder, PAYLOAD_TOOL, payload, remove_payload)

    def run(self, *args):
        start = time.monotonic()
        proc = winetest.wine([self.exe, "/S", *args], timeout=300)
        proc.seconds = time.monotonic() - start
        return proc

    def log(self):
        return read_log(self.folder)


def installed_tree(install_dir):
    return A.read_tree(winetest.host_path(install_dir))


class SilentInstall(InstallationChecks, unittest.TestCase):
    def setUp(self):
        reset_machine()

    def test_default_folder(self):
        # Catches: a wrong default folder, missing or altered files, a missing registry
        # value, shortcut or log line, the old autorun value kept, the client started.
        winetest.reg_add(RUN, "cvim", "old client")
        setup = Installer()
        proc = setup.run()
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        install_dir = default_install_dir()
        self.assertEqual(installed_tree(install_dir), payload_tree(PAYLOAD))
        self.assert_registered(install_dir)
        self.assert_shortcuts()
        self.assertIsNone(winetest.reg_query(RUN, "cvim"))
        self.assertFalse(winetest.host_path(install_dir + "velmo_started.txt").exists(),
                         "the silent install must not start the client")
        log = setup.log()
        for line in ("setup_data.cpp:647 LV_APP] new_setup_path: \r\n",
                     f"setup_data.cpp:652 LV_APP] create dir {install_dir} : ",
                     "setup_data.cpp:670 LV_APP] DeleteRegList begin\r\n",
                     "setup_data.cpp:452 LV_APP] CSetupData::CreateLnkList\r\n",
                     "CSetupData::CreateLnkList 1 public dir: C:\\users\\Public\\Desktop\\\r\n"):
            self.assertIn(line, log)
        self.assertLess(log.index("DeleteRegList begin"), log.index("CSetupData::CreateLnkList"))
        self.assertGreaterEqual(proc.seconds, 3.0, "three attempts to end the client, 1 s each")

    def test_folder_from_command_line_then_again_over_it(self):
        # Catches: /D= ignored or resolved wrongly, a second install that keeps stale
        # files, fails on existing files or goes elsewhere than the first.
        setup = Installer()
        proc = setup.run("/D=C:\\Apps")
        self.assertEqual(proc.returncode, 0, proc.stdout)
        install_dir = "C:\\Apps\\velmo\\"
        self.assertEqual(installed_tree(install_dir), payload_tree(PAYLOAD))
        self.assert_registered(install_dir)
        self.assert_shortcuts()
        self.assertIn("new_setup_path: C:\\Apps\r\n", setup.log())

        stale = winetest.host_path(install_dir + "stale.dll")
        stale.write_bytes(b"left by an older version")
        (winetest.host_path(install_dir) / "velmo.exe").write_bytes(b"damaged")
        proc = setup.run()  # no /D: the earlier installation's folder
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertEqual(installed_tree(install_dir), payload_tree(PAYLOAD))
        self.assertFalse(stale.exists())
        self.assert_registered(install_dir)
        self.assertFalse(winetest.host_path(default_install_dir()).exists())

    def test_running_client_is_ended_first(self):
        # Catches: files of a running client left in use (the extraction then fails) or
        # the install going on with the client still running.
        install_dir = "C:\\Apps\\velmo\\"
        clients = []
        for folder, name in (("C:\\elsewhere", "velmo.exe"), (install_dir.rstrip("\\"), "velmo.exe"),
                             ("C:\\elsewhere", "redovodu.exe")):
            clients.append(start_client(SAMPLE_CLIENT, folder, name))
        winetest.wait_for(lambda: client_started(install_dir), what="dummy client started")
        proc = Installer().run(f"/D={install_dir}")
        self.assertEqual(proc.returncode, 0, proc.stdout)
        for client in clients:
            self.assertIsNotNone(client.poll(), "a client process still runs")
        self.assertEqual(installed_tree(install_dir), payload_tree(PAYLOAD))
        self.assert_registered(install_dir)

    def test_folder_that_cannot_be_made_touches_nothing(self):
        # Catches: the client ended and the old installation deleted for an install that
        # cannot take place; a failure reported with exit code 0.
        setup = Installer()
        self.assertEqual(setup.run("/D=C:\\Apps").returncode, 0)
        old = installed_tree("C:\\Apps\\velmo\\")
        client = winetest.start(["C:\\Apps\\velmo\\velmo.exe", "--stay"])
        winetest.wait_for(lambda: winetest.host_path("C:\\Apps\\velmo\\velmo_started.txt").exists(),
                          what="client started")
        winetest.host_path("C:\\blocker").write_bytes(b"a file where a folder should go")
        proc = setup.run("/D=C:\\blocker\\velmo")
        self.assertEqual(proc.returncode, EXIT_NO_FOLDER, proc.stdout)
        self.assertIsNone(client.poll(), "the client was ended")
        old_now = installed_tree("C:\\Apps\\velmo\\")
        old_now.pop("velmo_started.txt", None)
        old.pop("velmo_started.txt", None)
        self.assertEqual(old_now, old)
        self.assertIn("create dir C:\\blocker\\velmo\\ : ", setup.log())
        client.kill()

    def test_failed_installs_exit_non_zero_and_register_nothing(self):
        # Catches: a damaged, hostile or missing payload, or one without the client,
        # reported as a success (exit 0), or registered although its files are not in
        # place; a payload whose header 7-Zip reports as broken, or whose items land on
        # one target (the client replaced by another item), installed and registered;
        # one whose later item reaches an earlier item's file through its 8.3 name (Wine's
        # for LongFileName1.txt) registered as installed; a missing payload leaving a new,
        # empty install folder behind.
        good = PAYLOAD.read_bytes()
        work = Path(winetest.WORK)
        A.make_tree(work / "no_client", {"readme.txt": b"no client here\r\n"})
        no_client = A.pack(work / "no_client.7z", work / "no_client", "-t7z")
        damaged = work / "damaged.7z"
        flipped = bytearray(good)
        flipped[40] ^= 0x10
        damaged.write_bytes(flipped)
        hostile = work / "hostile.7z"
        shutil.copy(PAYLOAD, hostile)
        A.rename_items(hostile, "velmo.exe", "../velmo.exe")
        client = SAMPLE_CLIENT.read_bytes()
        headers_error = A.make_7z_items(work / "headers_error.7z", [("velmo.exe", client)], filler=b"\x01")
        same_target = A.make_7z_items(work / "same_target.7z", [("velmo.exe", client), ("VELMO.EXE", b"MZ")])
        not_on_disk = A.make_7z_items(work / "not_on_disk.7z", [("velmo.exe", client), ("LongFileName1.txt", b"1"),
                                                                ("LONG~J3C.TXT", b"2")])
        cases = [("damaged", damaged, EXIT_EXTRACT_FAILED), ("hostile", hostile, EXIT_EXTRACT_FAILED),
                 ("headers_error", headers_error, EXIT_EXTRACT_FAILED),
                 ("same_target", same_target, EXIT_EXTRACT_FAILED),
                 ("not_on_disk", not_on_disk, EXIT_EXTRACT_FAILED),
                 ("no_client", no_client, EXIT_EXTRACT_FAILED), ("missing", None, EXIT_NO_PAYLOAD)]
        for name, payload, code in cases:
            with self.subTest(payload=name):
                reset_machine()
                setup = Installer(f"C:\\setup-{name}", payload=payload, remove_payload=payload is None)
                proc = setup.run(f"/D=C:\\{name}")
                self.assertEqual(proc.returncode, code, proc.stdout)
                self.assert_not_registered()
                self.assertFalse(winetest.host_path(public_desktop_link()).exists())
                self.assertFalse(winetest.host_path(f"C:\\velmo.exe").exists())
                if payload is not not_on_disk:  # that failure shows once the items before it are written
                    self.assertFalse(winetest.host_path(f"C:\\{name}\\velmo.exe").exists())
                if payload is None:
                    self.assertFalse(winetest.host_path(f"C:\\{name}").exists(), "an empty install folder made")
                if payload is no_client:
                    self.assertIn("setup_data.cpp:676 LV_APP] install failed 启动exe程序不存在", setup.log())


if __name__ == "__main__":
    unittest.main()
