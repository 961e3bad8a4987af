"""uninstall.exe end to end under Wine, driven through its windows with real clicks.

Invariants: after a silent install, a removal confirmed in both windows deletes the install
folder's contents, the shortcuts and the App Paths, uninstall and velmo-protocol keys,
keeps the Run value and the log (in the local application-data folder), and the
executable is gone within seconds after the program ends; every way out before the
removal starts (close button, Escape, cancel, a declined client prompt, the box about
another running installer) removes nothing and leaves the executable; a running client is
ended only after the user agrees; a folder named by App Paths that is not an installation
is never emptied, while the registry step and the completed page still follow; a file in
use stays while everything else goes and the progress reaches 100; a removal window closed
by the system while the files go leaves the removal to finish without it: no window call,
no registry step, the main window usable again.
"""
import os
import shutil
import time
import unittest
from pathlib import Path

import pe_file
import winetest
from installation import (APP_PATHS, PROTOCOL, RUN, UNINSTALL_KEY, public_desktop_link, read_log, start_menu,
                          user_desktop_link)

SETUP = Path(os.environ["VELMO_SETUP_EXE"])
UNINSTALL = Path(os.environ["VELMO_UNINSTALL_EXE"])
HELPER = Path(os.environ["UNINSTALL_TEST_HELPER"])
HOLD_MUTEX = Path(os.environ["VELMO_HOLD_MUTEX_EXE"])

PERSISTED = (r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags"
             r"\Compatibility Assistant\Persisted")
REMOVED_KEYS = (APP_PATHS, UNINSTALL_KEY, PROTOCOL)
INSTALL_DIR = r"C:\apps\velmo"
MUTEX = "RunOnlyOneVIDIdodaInstance"

CLIENT_PROMPT = "检测到Pelaro正在运行，需要结束程序进行卸载，单击“确认”结束程序。"
RUNNING_TIP = "Pelaro会议安装程序正在运行"
CONFIRM_TEXT = "您确认要完全移除Pelaro，及其所有组件？"

WAIT = 60  # seconds for anything a window or process does; the CI machine may be loaded


def shortcuts():
    return [start_menu() + "\\Pelaro", start_menu() + "\\Pelaro.lnk", public_desktop_link(), user_desktop_link()]


def log_text():
    return read_log(winetest.local_appdata())


def tree(win_dir):
    """Relative paths of everything under a folder of drive C: (sorted), None when there is no
    such folder. Read while a removal runs, too: a folder that goes during the walk is left out."""
    root = winetest.host_path(win_dir)
    if not root.exists():
        return None
    found = []
    for folder, folders, files in os.walk(root):
        found += [str(Path(folder, name).relative_to(root)) for name in folders + files]
    return sorted(found)


def world():
    """What a removal would change: the install folder, the shortcuts and the registry."""
    return {"files": tree(INSTALL_DIR),
            "shortcuts": [s for s in shortcuts() if winetest.host_path(s).exists()],
            "keys": [k for k in REMOVED_KEYS if winetest.reg_query(k)],
            "run": winetest.reg_query(RUN, "redovodu")}


def install():
    """A silent install into INSTALL_DIR (left by an earlier case: removed first), as a
    user would run it."""
    shutil.rmtree(winetest.host_path(INSTALL_DIR), ignore_errors=True)
    setup = winetest.copy_into_prefix(SETUP, r"C:\setup")
    proc = winetest.wine([setup, "/S", f"/D={INSTALL_DIR}"], timeout=300)
    assert proc.returncode == 0, f"silent install failed: {proc.returncode}\n{proc.stdout}"
    winetest.wait_idle()
    setup_log = read_log(r"C:\setup")
    assert winetest.host_path(INSTALL_DIR + r"\uninstall.exe").exists(), (tree(INSTALL_DIR), setup_log)


def add_data_files(count):
    """A folder of `count` small files in the installation: more names than one page of
    the removal's listing output."""
    data = winetest.host_path(INSTALL_DIR + r"\data")
    data.mkdir()
    for i in range(count):
        (data / f"f{i:05}.bin").write_bytes(b"x")


def wait_gone(path, timeout=20.0):
    winetest.wait_for(lambda: not winetest.host_path(path).exists(), timeout=timeout, what=f"{path} deleted")


class Run:
    """One start of an uninstaller with its own probe folder."""

    def __init__(self, exe, *args, held=None):
        """With `held` (a winetest.HeldOutput), the program's standard output goes into it:
        the removal prints every name it lists, so it stops on its progress page until
        the test releases the output."""
        self.exe = exe
        self.probe, env = winetest.probe_env()
        self.process = winetest.start([exe, *args], env=env, stdout=held)

    def window(self, cls, predicate=None, timeout=WAIT):
        return winetest.wait_window(self.probe, cls, timeout=timeout, predicate=predicate)

    def main_window(self):
        return self.window("SetupForm")

    def click(self, cls, name, predicate=None):
        window = self.window(cls, predicate)
        winetest.click_control(window, name)
        return window

    def wait_exit(self, timeout=WAIT):
        return self.process.wait(timeout=winetest.scaled(timeout))

    def end(self, output=None):
        """After a failed case: lets a held output go and ends the program if it still
        runs, so the next case's install does not wait for it."""
        if output is not None:
            output.release()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=winetest.scaled(WAIT))

    def classes_seen(self):
        return {w.get("class") for w in winetest.probe_windows(self.probe)}

    def shot(self, name, window, text_label=None):
        """Screenshot of the screen once `window` shows, and the window's part of it. With
        `text_label`, the named label must show its text (a box that lays its text out
        into no room shows one colour there)."""
        def ready(png):
            if winetest.distinct_colours(png, window["root"]) <= 4:
                return False
            if text_label is None:
                return True
            rect = winetest.control(window, text_label)["rect"]
            return rect[3] > rect[1] and winetest.distinct_colours(png, rect) > 4
        shot = winetest.screenshot_when(name, ready)
        winetest.crop(shot, window["rect"], name + "-window")
        if text_label is not None:
            assert ready(shot), f"{text_label} shows no text in {name}"


def shown(name):
    return lambda w: winetest.control(w, name)["shown"]


class Removal(unittest.TestCase):
    """One installation per test; each test removes it."""

    def setUp(self):
        install()

    def test_full_removal_through_both_windows(self):
        # Faults: something of the installation left (files, shortcuts, one of the three
        # keys); the Run value or the log deleted; the executable left after the exit;
        # the main window closable once the removal window is open; the compatibility
        # entry left behind; the log not in the local application-data folder.
        winetest.reg_add(PERSISTED)
        uninstall_string = winetest.reg_query(UNINSTALL_KEY, "UninstallString")
        self.assertEqual(uninstall_string, INSTALL_DIR + r"\uninstall.exe")
        before = world()
        self.assertEqual(len(before["shortcuts"]), 3, before)
        self.assertEqual(len(before["keys"]), 3, before)

        run = Run(uninstall_string)
        main = run.main_window()
        self.assertEqual(main["title"], "velmo.exe安装程序")
        self.assertEqual(winetest.control(main, "btn_uninstall")["text"], "卸载")
        run.shot("main-window", main)
        self.assertEqual(winetest.reg_query(PERSISTED, uninstall_string), "0x1")

        winetest.click_control(main, "btn_uninstall")
        confirm = run.window("CUninstallForm")
        self.assertEqual(winetest.control(confirm, "information")["text"], CONFIRM_TEXT)
        self.assertFalse(winetest.window_by_hwnd(run.probe, main["hwnd"])["enabled"])
        run.shot("removal-confirm", confirm, "information")

        # The taskbar's close request no longer closes the main window.
        self.assertEqual(winetest.wine([HELPER, "post-close", main["hwnd"]]).returncode, 0)
        winetest.click_control(confirm, "btn_remove")
        done = run.window("CUninstallForm", shown("page_completed"))
        self.assertFalse(winetest.control(done, "page_progress")["shown"])
        self.assertEqual(winetest.control(done, "progress")["value"], 100)
        self.assertTrue(winetest.control(done, "closebtn")["enabled"])
        run.shot("removal-completed", done)
        self.assertTrue(winetest.window_by_hwnd(run.probe, main["hwnd"])["alive"])

        winetest.click_control(done, "btn_know")
        self.assertEqual(run.wait_exit(), 0)
        wait_gone(uninstall_string, timeout=20)
        winetest.wait_idle()
        after = world()
        self.assertEqual(after["files"], [])
        self.assertEqual(after["shortcuts"], [])
        self.assertEqual(after["keys"], [])
        self.assertEqual(after["run"], before["run"])
        self.assertIsNone(winetest.reg_query(PERSISTED, uninstall_string))
        log = log_text()
        for line in ("setup.cpp:171 LV_APP] ------- start setup -------",
                     "uninstall_form.cpp:95 LV_APP] DelFile begin",
                     "uninstall_form.cpp:150 LV_APP] DeleteRegList begin",
                     "uninstall_form.cpp:158 LV_APP] DeleteRegList end",
                     "setup.cpp:180 LV_APP] app: leave message loop"):
            self.assertIn(line, log)
        self.assertTrue(winetest.host_path(r"C:\setup\vuz_oruzu_zad.txt").exists(), "installer's log kept")

    def test_file_in_use_stays_and_the_progress_reaches_100(self):
        # Faults: a file that cannot be deleted stops the removal or the progress; the
        # close button usable while the removal runs.
        add_data_files(400)
        locked = INSTALL_DIR + r"\crashwerk.node"
        ready, release = winetest.WORK / "held", winetest.WORK / "release"
        holder = winetest.start([HELPER, "hold-file", locked, winetest.windows_path(ready),
                                 winetest.windows_path(release)])
        self.addCleanup(release.write_text, "go")
        winetest.wait_for(ready.exists, timeout=WAIT, what="file held")

        output = winetest.HeldOutput()
        run = Run(INSTALL_DIR + r"\uninstall.exe", held=output)
        self.addCleanup(run.end, output)
        run.click("SetupForm", "btn_uninstall")
        run.click("CUninstallForm", "btn_remove")
        output.wait_full()  # the removal is listing the folder, and stays there
        progress = run.window("CUninstallForm", shown("page_progress"))
        self.assertFalse(winetest.control(progress, "closebtn")["enabled"])
        run.shot("removal-progress", progress)
        output.release()
        done = run.window("CUninstallForm", shown("page_completed"))
        self.assertEqual(winetest.control(done, "progress")["value"], 100)
        self.assertEqual(winetest.control(done, "label_progress")["text"], "已卸载100%")
        self.assertEqual(tree(INSTALL_DIR), ["crashwerk.node", "uninstall.exe"])
        self.assertEqual(world()["keys"], [])

        winetest.click_control(done, "closebtn")
        self.assertEqual(run.wait_exit(), 0)
        wait_gone(INSTALL_DIR + r"\uninstall.exe")
        self.assertEqual(tree(INSTALL_DIR), ["crashwerk.node"])
        release.write_text("go")
        holder.wait(timeout=winetest.scaled(WAIT))

    def test_removal_window_closed_while_files_are_removed(self):
        # Faults: progress or the registry step reaching the removal window after it went
        # (a deleted window in use: a crash, or the keys deleted for a window that is no
        # more); the removal stopped half-way; the main window left disabled, or the
        # program unable to end afterwards.
        add_data_files(400)
        before = world()
        output = winetest.HeldOutput()
        exe = INSTALL_DIR + r"\uninstall.exe"
        run = Run(exe, held=output)
        self.addCleanup(run.end, output)
        main = run.click("SetupForm", "btn_uninstall")
        run.click("CUninstallForm", "btn_remove")
        output.wait_full()
        removal = run.window("CUninstallForm", shown("page_progress"))
        self.assertEqual(winetest.wine([HELPER, "post-close", removal["hwnd"]]).returncode, 0)
        winetest.wait_window_gone(run.probe, removal["hwnd"], timeout=WAIT)
        output.release()  # the removal goes on without its window

        winetest.wait_for(lambda: tree(INSTALL_DIR) == ["uninstall.exe"] and world()["shortcuts"] == [],
                          timeout=WAIT, what="files and shortcuts removed")
        winetest.pause(2)  # the removal's last tasks have reached the UI thread by now
        self.assertIsNone(run.process.poll(), "the uninstaller ended")
        main = run.window("SetupForm", lambda w: w["hwnd"] == main["hwnd"] and w["enabled"])
        self.assertEqual(world()["keys"], before["keys"], "the registry step ran without its window")
        self.assertEqual(winetest.reg_query(APP_PATHS, ""), INSTALL_DIR + r"\velmo.exe")

        winetest.click_control(main, "btn_uninstall")
        second = run.window("CUninstallForm", lambda w: w["hwnd"] != removal["hwnd"])
        winetest.click_control(second, "btn_cancel")
        self.assertEqual(run.wait_exit(), 0)
        wait_gone(exe)  # a removal was started: the executable deletes itself


class WaysOut(unittest.TestCase):
    """Leaving before the removal starts; one installation for all cases."""

    @classmethod
    def setUpClass(cls):
        install()
        cls.before = world()

    def assert_nothing_removed(self):
        winetest.wait_idle()
        self.assertEqual(world(), self.before)
        self.assertIn("app: leave message loop", log_text())

    def test_close_escape_and_cancel_remove_nothing(self):
        # Faults: a way out deletes something or arms the self-deletion; the switch (in
        # any letter case) changes what the program does.
        exe = INSTALL_DIR + r"\uninstall.exe"

        def close_main(run):
            run.click("SetupForm", "closebtn")

        def escape_main(run):
            main = run.main_window()
            # A click on the window's footer (outside the caption band) gives it the keyboard.
            left, top, right, bottom = main["root"]
            winetest.click(left + 40, bottom - 30)
            winetest.key("Escape")

        def cancel_confirm(run):
            run.click("SetupForm", "btn_uninstall")
            run.click("CUninstallForm", "btn_cancel")

        def close_confirm(run):
            run.click("SetupForm", "btn_uninstall")
            run.click("CUninstallForm", "closebtn")

        cases = [([], close_main), (["/zaz-erudaz=true"], escape_main), (["/ZAZ-ERUDAZ=TRUE"], cancel_confirm),
                 (["/Zaz-Erudaz=True", "other"], close_confirm), (["/zaz-erudaz=true"], close_main)]
        for args, leave in cases:
            with self.subTest(args=args, way=leave.__name__):
                run = Run(exe, *args)
                leave(run)
                self.assertEqual(run.wait_exit(), 0)
                winetest.pause(2)  # a self-deletion would have run by now
                self.assertTrue(winetest.host_path(exe).exists())
                self.assert_nothing_removed()

    def test_removal_window_closed_by_the_system_gives_back_the_main_window(self):
        # Faults: the main window stays disabled (the program can no longer be used or
        # left) after the removal window went by a system close; that close ends the
        # program or starts a removal; the main window closes once a removal window opened.
        run = Run(INSTALL_DIR + r"\uninstall.exe")
        main = run.click("SetupForm", "btn_uninstall")
        confirm = run.window("CUninstallForm")
        self.assertEqual(winetest.wine([HELPER, "post-close", confirm["hwnd"]]).returncode, 0)
        winetest.wait_window_gone(run.probe, confirm["hwnd"], timeout=WAIT)
        main = run.window("SetupForm", lambda w: w["hwnd"] == main["hwnd"] and w["enabled"])
        winetest.click_control(main, "closebtn")
        winetest.key("Escape")
        winetest.click_control(main, "btn_uninstall")
        second = run.window("CUninstallForm", lambda w: w["hwnd"] != confirm["hwnd"])
        self.assertIsNone(run.process.poll(), "the main window closed")
        winetest.click_control(second, "btn_cancel")
        self.assertEqual(run.wait_exit(), 0)
        self.assertTrue(winetest.host_path(INSTALL_DIR + r"\uninstall.exe").exists())
        self.assert_nothing_removed()

    def test_running_client_is_ended_only_after_the_user_agrees(self):
        # Faults: the removal window opens while the client runs; the client is ended
        # without asking; closing the prompt goes on; after ending the client the removal
        # window opens by itself instead of on the next press.
        exe = INSTALL_DIR + r"\uninstall.exe"
        started = winetest.host_path(INSTALL_DIR + r"\velmo_started.txt")
        for agree in (False, True):
            with self.subTest(agree=agree):
                started.unlink(missing_ok=True)
                client = winetest.start([INSTALL_DIR + r"\velmo.exe", "--stay"])
                self.addCleanup(client.kill)
                winetest.wait_for(started.exists, timeout=WAIT, what="client started")
                run = Run(exe)
                run.click("SetupForm", "btn_uninstall")
                prompt = run.window("MsgForm")
                self.assertEqual(winetest.control(prompt, "information")["text"], CLIENT_PROMPT)
                self.assertEqual(winetest.control(prompt, "button_1")["text"], "确 定")
                if not agree:
                    run.shot("client-prompt", prompt, "information")
                    winetest.click_control(prompt, "closebtn")
                    self.assertEqual(run.wait_exit(), 0)
                    self.assertIsNone(client.poll(), "client ended without consent")
                    self.assertNotIn("CUninstallForm", run.classes_seen())
                    client.kill()
                    client.wait(timeout=winetest.scaled(WAIT))
                else:
                    winetest.click_control(prompt, "button_1")
                    client.wait(timeout=winetest.scaled(WAIT))
                    # Back at the main window; only the next press opens the removal window.
                    main = run.main_window()
                    winetest.pause(1)
                    self.assertNotIn("CUninstallForm", run.classes_seen())
                    winetest.click_control(main, "btn_uninstall")
                    run.click("CUninstallForm", "btn_cancel")
                    self.assertEqual(run.wait_exit(), 0)
                started.unlink(missing_ok=True)
                self.assert_nothing_removed()

    def test_another_installer_holds_the_uninstaller_off(self):
        # Faults: a second installer or uninstaller opens its main window beside the first;
        # the box does not end the program; the first one is disturbed.
        exe = INSTALL_DIR + r"\uninstall.exe"
        ready, release = winetest.WORK / "mutex-held", winetest.WORK / "mutex-release"
        holder = winetest.start([HOLD_MUTEX, MUTEX, winetest.windows_path(ready), winetest.windows_path(release)])
        self.addCleanup(release.write_text, "go")
        winetest.wait_for(ready.exists, timeout=WAIT, what="mutex held")
        run = Run(exe)
        box = run.window("MsgForm")
        self.assertEqual(winetest.control(box, "information")["text"], RUNNING_TIP)
        self.assertEqual(box["title"], "安装提示")
        run.shot("another-installer-box", box, "information")
        winetest.click_control(box, "button_1")
        self.assertEqual(run.wait_exit(), 0)
        self.assertNotIn("SetupForm", run.classes_seen())
        release.write_text("go")
        self.assertEqual(holder.wait(timeout=winetest.scaled(WAIT)), 0)

        # A second uninstaller beside a first one: the box closed by its close button.
        first = Run(exe)
        first_main = first.main_window()
        second = Run(exe)
        second.click("MsgForm", "closebtn")
        self.assertEqual(second.wait_exit(), 0)
        self.assertIsNone(first.process.poll())
        self.assertTrue(winetest.window_by_hwnd(first.probe, first_main["hwnd"])["alive"])
        first.click("SetupForm", "closebtn")
        self.assertEqual(first.wait_exit(), 0)
        self.assert_nothing_removed()


class Resources(unittest.TestCase):
    def test_version_manifest_icon_and_skin(self):
        # Faults: the program misdescribes itself (version block), asks for elevation or
        # the old common controls, lacks its icon sizes, or carries the skin under another
        # language or id (then the windows have no layouts).
        exe = winetest.copy_into_prefix(UNINSTALL, r"C:\tools")
        proc = winetest.wine([HELPER, "resources", exe])
        self.assertEqual(proc.returncode, 0)
        facts = set(proc.stdout.splitlines())
        expected = {"version CompanyName=Corvane", "version FileDescription=卸载程序",
                    "version ProductName=卸载程序", "version FileVersion=1.0.0.1",
                    "version ProductVersion=1.0.0.1", "version InternalName=uninstall.exe",
                    "version OriginalFilename=uninstall.exe", "manifest asInvoker=1",
                    "manifest common-controls-6=1", "icon images=7", "skin language=2052"}
        self.assertEqual(expected - facts, set(), proc.stdout)


    def test_both_programs_load_without_known_folders(self):
        # Fault: SHGetKnownFolderPath imported directly (the uninstaller's log folder): the
        # program would not even load on a system before version 6, whose shell lacks it.
        for exe in (UNINSTALL, SETUP):
            with self.subTest(exe=exe.name):
                imports = pe_file.imported_functions(exe)
                self.assertIn(("shell32.dll", "SHGetFolderPathW"), imports)  # the table was read
                self.assertEqual([f"{dll}!{name}" for dll, name in imports if name == "SHGetKnownFolderPath"], [])


class GuardedFolder(unittest.TestCase):
    def test_app_paths_naming_no_installation_is_not_emptied(self):
        # Faults: the folder that App Paths names is emptied although it holds neither
        # velmo.exe nor uninstall.exe, or is a drive root; the registry step or the
        # completed page skipped because the folder was refused.
        stranger = r"C:\stranger"
        for name in ("canary.txt", r"sub\deep.txt"):
            path = winetest.host_path(stranger + "\\" + name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("canary")
        root_canary = winetest.host_path(r"C:\canary.txt")
        root_canary.write_text("canary")
        for app_paths in (stranger + r"\velmo.exe", r"C:\velmo.exe"):
            with self.subTest(app_paths=app_paths):
                winetest.reg_add(APP_PATHS, "", app_paths)
                winetest.reg_add(UNINSTALL_KEY, "DisplayName", "Pelaro")
                winetest.reg_add(PROTOCOL + r"\shell\open\command", "", "x")
                exe = winetest.copy_into_prefix(UNINSTALL, r"C:\tools")
                run = Run(exe)
                run.click("SetupForm", "btn_uninstall")
                run.click("CUninstallForm", "btn_remove")
                done = run.window("CUninstallForm", shown("page_completed"))
                winetest.click_control(done, "btn_know")
                self.assertEqual(run.wait_exit(), 0)
                wait_gone(exe)
                self.assertEqual(tree(stranger), ["canary.txt", "sub", r"sub/deep.txt"])
                self.assertTrue(root_canary.exists())
                self.assertTrue(winetest.host_path(r"C:\windows\system32\cmd.exe").exists())
                winetest.wait_idle()
                self.assertEqual(world()["keys"], [])
                self.assertIn("skip emptying", log_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
