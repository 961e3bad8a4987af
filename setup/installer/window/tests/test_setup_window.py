"""velmo_setup.exe's main window under real mouse and keyboard input (Xvfb, xdotool at the
places the kit's test probe reports).

Invariants: Install is enabled only for a folder on an existing drive without forbidden
characters; an install started from the window puts the payload, the registry entries and
the shortcuts in place, logs its steps in order and ends on the completed page, whose run
button starts the installed client; nothing closes the window while it installs; every
failure (folder that cannot be made, running client, payload without the client, no
payload at all, Windows XP) shows its message and leaves the machine as the message says.
"""
import os
import shutil
import time
import unittest
from pathlib import Path

import archives as A
import winetest
from installation import (APP_PATHS, InstallationChecks, client_started, copy_installer, default_install_dir,
                          payload_tree, read_log, reset_machine, start_client)

SETUP = Path(os.environ["VELMO_SETUP_EXE"])
PAYLOAD = Path(os.environ["VELMO_PAYLOAD_ARCHIVE"])
PAYLOAD_TOOL = Path(os.environ["PAYLOAD_TOOL"])
SAMPLE_CLIENT = Path(os.environ["SAMPLE_CLIENT"])

WINE_VERSION = r"HKCU\Software\Wine"
SLOW = 120  # seconds for anything that waits on the installer (a loaded 2-core machine)

INSTALL_STEP_LINES = [
    ("setup_misc.cpp", 365, "DeleteRegList begin"),
    ("setup_misc.cpp", 372, "DeleteRegList end"),
    ("setup_misc.cpp", 13, "DelFile begin"),
    ("setup_misc.cpp", 23, "DelFile end"),
    ("setup_misc.cpp", 59, "BeginUnzip"),
    ("setup_misc.cpp", 36, "unzip OnCompletedCallback success"),
    ("setup_misc.cpp", 324, "EndUnzip tip:, res 0"),
    ("setup_misc.cpp", 349, "CreateLink begin"),
    ("setup_misc.cpp", 353, "CreateLink end"),
    ("setup_misc.cpp", 381, "WriteRegList begin"),
    ("setup_misc.cpp", 390, "WriteRegList end"),
]


def pack_payload(name, files):
    """A 7z payload of `files` (name -> bytes or a source path), made on the Linux side."""
    folder = Path(winetest.WORK) / f"{name}-tree"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for rel, content in files.items():
        target = folder / rel
        target.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, Path):
            shutil.copy(content, target)
        else:
            target.write_bytes(content)
    archive = Path(winetest.WORK) / f"{name}.7z"
    archive.unlink(missing_ok=True)
    A.pack(archive, folder, "-mx=1")
    return archive


def log_entries(text):
    """(source, line, message) of the log lines in `text`."""
    entries = []
    for line in text.split("\r\n"):
        if not line.startswith("["):
            continue
        head, _, message = line.partition("] ")
        where = head.split(" ")[3]
        source, _, number = where.rpartition(":")
        entries.append((source, int(number), message))
    return entries


class Setup:
    """A copy of velmo_setup.exe (optionally with another payload) running with its window."""

    def __init__(self, *args, payload=None, remove_payload=False, folder="C:\\setup"):
        self.folder = folder
        self.exe = copy_installer(SETUP, folder, PAYLOAD_TOOL, payload, remove_payload)
        self.probe, env = winetest.probe_env()
        self.proc = winetest.start([self.exe, *args], env=env)
        self.hwnd = winetest.wait_window(self.probe, "SetupForm", timeout=SLOW)["hwnd"]

    def form(self):
        return winetest.window_by_hwnd(self.probe, self.hwnd)

    def control(self, name):
        return winetest.control(self.form(), name)

    def click(self, name):
        winetest.click_control(self.form(), name)

    def wait_control(self, name, predicate, what, timeout=SLOW):
        return winetest.wait_for(lambda: predicate(self.control(name)), timeout=timeout, what=what)

    def wait_page(self, page, timeout=SLOW):
        self.wait_control(page, lambda c: c["shown"], f"{page} shown", timeout)

    def shown_page(self):
        for page in ("page_installing", "page_install_completed", "page_install_init"):
            if self.control(page)["shown"]:
                return page
        return None

    def type_folder(self, text):
        """Replaces the folder text by real typing."""
        self.click("edit_path")
        self.wait_control("edit_path", lambda c: c.get("focused", True), "edit focused")
        winetest.key("ctrl+a", "BackSpace")
        self.wait_control("edit_path", lambda c: c["text"] == "", "edit emptied")
        winetest.type_text(text)
        self.wait_control("edit_path", lambda c: c["text"] == text, f"folder text {text}")

    def box(self, content=None, timeout=SLOW):
        """The live message box (with `content` in its "information" label)."""
        return winetest.wait_window(
            self.probe, "MsgForm", timeout=timeout,
            predicate=lambda w: content is None or winetest.control(w, "information")["text"] == content)

    def answer(self, box, button):
        winetest.click_control(box, button)
        winetest.wait_window_gone(self.probe, box["hwnd"], timeout=SLOW)

    def live_boxes(self):
        return [w for w in winetest.probe_windows(self.probe) if w.get("class") == "MsgForm" and w.get("alive")]

    def wait_exit(self, timeout=SLOW):
        self.proc.wait(timeout=winetest.scaled(timeout))
        return self.proc.returncode

    def log(self):
        return read_log(self.folder)

    def shot(self, name):
        shot = winetest.screenshot(name + "_screen")
        return winetest.crop(shot, self.form()["rect"], name), shot

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=winetest.scaled(60))


class WindowTest(InstallationChecks, unittest.TestCase):
    def setUp(self):
        """Each case starts on a clean machine: no installation, shortcut or running client,
        and the Windows version Wine reports by default."""
        winetest.wine(["reg", "delete", WINE_VERSION, "/v", "Version", "/f"])
        reset_machine()

    def start(self, *args, **kwargs):
        setup = Setup(*args, **kwargs)
        self.addCleanup(setup.close)
        return setup

    def assert_steps_logged_in_order(self, log, chosen):
        entries = log_entries(log)
        expected = [("setup_wnd.cpp", 337, f"new_setup_path: {chosen}")] + INSTALL_STEP_LINES
        steps = [e for e in entries if e[0] in ("setup_wnd.cpp", "setup_misc.cpp")]
        self.assertEqual(steps, expected)


class Install(WindowTest):
    def test_install_into_a_typed_folder_then_run_the_client(self):
        # Faults: a default folder other than the local application data's; the typed
        # folder not used (or without its "velmo" sub-folder); a missing file, registry
        # value, shortcut or step line; pages in the wrong order; the run button not
        # starting the installed client or not ending the installer.
        setup = self.start()
        self.assertEqual(setup.shown_page(), "page_install_init")
        self.assertEqual(setup.control("edit_path")["text"], default_install_dir())
        self.assertTrue(setup.control("setup")["enabled"])
        setup.shot("setup_page0_folder")

        setup.type_folder("C:\\Apps\\Pelaro")
        setup.wait_control("setup", lambda c: c["enabled"], "Install enabled")
        setup.click("setup")
        setup.wait_page("page_installing")
        self.assertFalse(setup.control("closebtn")["enabled"])
        setup.shot("setup_page1_progress")
        setup.wait_page("page_install_completed")
        self.assertFalse(setup.control("page_installing")["shown"])
        self.assertEqual(setup.control("progress_pos")["text"], "100%")
        setup.shot("setup_page2_completed")

        install_dir = "C:\\Apps\\Pelaro\\velmo\\"
        self.assertEqual(A.read_tree(winetest.host_path(install_dir)), payload_tree(PAYLOAD))
        self.assert_registered(install_dir)
        self.assert_shortcuts()
        self.assert_steps_logged_in_order(setup.log(), "C:\\Apps\\Pelaro\\")

        started = winetest.host_path(install_dir + "velmo_started.txt")
        self.assertFalse(started.exists(), "the client runs only from the run button")
        setup.click("btn_run")
        self.assertEqual(setup.wait_exit(), 0)
        winetest.wait_for(started.exists, timeout=SLOW, what="client started")
        command_line, _, current = started.read_text(encoding="utf-8").splitlines()[0].partition("\t")
        self.assertIn("velmo.exe", command_line)
        self.assertTrue(any(m.startswith("start_run ") and install_dir + "velmo.exe" in m
                            for _, _, m in log_entries(setup.log())))

    def test_folder_dialog_fills_the_folder_and_survives_a_long_text(self):
        # Faults: the chosen folder not reaching the edit; a folder text longer than the
        # dialog's path buffer overrunning it (a crash) or being cut into another folder.
        setup = self.start()
        long_text = "C:\\" + "\\".join(["a" * 60] * 5)  # 308 characters
        setup.type_folder(long_text)
        dialog = open_folder_dialog(setup)
        press_in(dialog, "Escape")
        wait_x_window_gone(dialog)
        winetest.pause(0.5)  # a cancelled dialog posts its (ignored) result
        self.assertEqual(setup.control("edit_path")["text"], long_text)
        self.assertIsNone(setup.proc.poll())

        dialog = open_folder_dialog(setup)
        press_in(dialog, "Return")
        wait_x_window_gone(dialog)
        setup.wait_control("edit_path", lambda c: c["text"] != long_text, "chosen folder")
        chosen = setup.control("edit_path")["text"]
        self.assertRegex(chosen, r"^[A-Z]:\\")
        self.assertTrue(setup.control("setup")["enabled"])


class FolderChecks(WindowTest):
    def test_invalid_folders_leave_install_disabled_and_create_nothing(self):
        # Faults: a folder on a missing drive, with forbidden characters or without a
        # drive accepted; an Install press on a disabled button doing anything.
        setup = self.start("/D=Q:\\velmo")
        self.assertEqual(setup.control("edit_path")["text"], "Q:\\velmo")
        self.assertFalse(setup.control("setup")["enabled"])
        for text in ("C:\\a?b", "C:\\x|y", "C:\\a*b\\c", "C:\\bad<name>", "velmo", "C:\\ok:no"):
            with self.subTest(text=text):
                setup.type_folder(text)
                setup.wait_control("setup", lambda c: not c["enabled"], "Install disabled")
                setup.click("setup")
        winetest.pause(1.0)  # a click that went through would create the folder at once
        self.assertEqual(setup.shown_page(), "page_install_init")
        self.assertEqual(setup.live_boxes(), [])
        drive_c = winetest.PREFIX / "drive_c"
        self.assertEqual(sorted(p.name for p in drive_c.iterdir()),
                         sorted(["windows", "users", "Program Files", "ProgramData", "setup"]))
        # The check is not blind: a good folder enables the button again.
        setup.type_folder("C:")
        setup.wait_control("setup", lambda c: c["enabled"], "Install enabled for C:")
        self.assertNotIn("new_setup_path", setup.log())

    def test_disabled_install_button_looks_disabled(self):
        # Fault: the disabled look painted over an opaque normal look (or not at all), so
        # that a button that does nothing looks exactly like one that installs; only its
        # text would change. The points lie on the button's face, clear of its text and
        # rounded corners; the screenshot pair is kept with the artefacts.
        setup = self.start("/D=C:\\Apps\\bad|name")
        self.assertFalse(setup.control("setup")["enabled"])
        l, t, r, b = setup.control("setup")["rect"]
        face = [(l + 12, (t + b) // 2), (r - 13, (t + b) // 2), ((l + r) // 2, t + 4), ((l + r) // 2, b - 5)]
        _, screen = setup.shot("setup_install_disabled")
        disabled = winetest.pixels(screen, face)

        def apart(colours):
            return all(max(abs(a - b) for a, b in zip(one, other)) >= 40
                       for one, other in zip(colours, disabled))

        setup.type_folder("C:\\Apps\\Pelaro")
        setup.wait_control("setup", lambda c: c["enabled"], "Install enabled")
        shot = winetest.screenshot_when("setup_install_enabled_screen",
                                        lambda png: apart(winetest.pixels(png, face)))
        winetest.crop(shot, setup.form()["rect"], "setup_install_enabled")
        enabled = winetest.pixels(shot, face)
        self.assertTrue(apart(enabled), f"enabled {enabled}, disabled {disabled}")

    def test_earlier_installation_folder_is_proposed(self):
        # Fault: the earlier installation (App Paths) ignored in favour of the default.
        winetest.reg_add(APP_PATHS, "", "C:\\Old\\velmo\\velmo.exe")
        setup = self.start()
        self.assertEqual(setup.control("edit_path")["text"], "C:\\Old\\velmo\\")
        # Before any install, Escape closes the window at once.
        winetest.key("Escape", window=setup.form())
        self.assertEqual(setup.wait_exit(), 0)

    def test_folder_that_cannot_be_made_shows_the_message(self):
        # Faults: the install going on without its folder; the message missing or naming
        # another folder; the first page left.
        winetest.host_path("C:\\blocker").write_bytes(b"a file where a folder should go")
        setup = self.start()
        setup.type_folder("C:\\blocker\\sub")
        setup.wait_control("setup", lambda c: c["enabled"], "Install enabled")
        setup.click("setup")
        box = setup.box("创建目录：C:\\blocker\\sub\\ 失败，请更换目录")
        setup.shot("setup_box_folder_failed")
        setup.answer(box, "button_1")
        self.assertEqual(setup.shown_page(), "page_install_init")
        self.assertTrue(winetest.host_path("C:\\blocker").is_file())
        self.assert_not_registered()
        self.assertNotIn("DelFile begin", setup.log())


class RunningClient(WindowTest):
    def run_client(self):
        client = start_client(SAMPLE_CLIENT, "C:\\running")
        self.addCleanup(lambda: client.poll() is None and client.kill())
        winetest.wait_for(lambda: client_started("C:\\running"), timeout=SLOW, what="client started")
        return client

    PROMPT = "检测到Pelaro正在运行，需要结束程序进行安装，单击“确认”结束程序。"

    def test_declining_the_prompt_ends_the_installer_and_keeps_the_client(self):
        # Faults: the install going on beside a running client; declining ending the
        # client anyway or leaving the installer running.
        client = self.run_client()
        setup = self.start()
        setup.click("setup")
        box = setup.box(self.PROMPT)
        winetest.click_control(box, "closebtn")
        self.assertEqual(setup.wait_exit(), 0)
        self.assertIsNone(client.poll(), "the client was ended")
        self.assertFalse(winetest.host_path(default_install_dir()).exists())
        self.assert_not_registered()

    def test_accepting_the_prompt_ends_the_client_and_installs(self):
        # Faults: the client not ended, or the install not started again once it has.
        client = self.run_client()
        setup = self.start()
        setup.click("setup")
        box = setup.box(self.PROMPT)
        setup.answer(box, "button_1")
        winetest.wait_for(lambda: client.poll() is not None, timeout=SLOW, what="client ended")
        setup.wait_page("page_install_completed")
        self.assert_registered(default_install_dir())


class DuringInstall(WindowTest):
    # Many small files: their extraction takes several seconds even on a fast machine.
    PARTS = 3000

    def test_closing_while_installing_keeps_the_window_and_the_install_finishes(self):
        # Faults: the close button, Escape or Alt+F4 closing the window (and ending the
        # process) in the middle of the extraction; a half-installed client; a slideshow
        # that does not advance on the progress page or goes on after it.
        files = {"velmo.exe": SAMPLE_CLIENT}
        files.update({f"resources/part{i:04}.bin": A.random_bytes(1024, i) for i in range(self.PARTS)})
        setup = self.start(payload=pack_payload("big", files))
        setup.type_folder("C:\\Big")
        setup.click("setup")
        setup.wait_page("page_installing")
        started = time.monotonic()
        form = setup.form()
        winetest.click_control(form, "closebtn")
        winetest.key("Escape", window=form)
        winetest.key("alt+F4", window=form)
        winetest.pause(0.5)
        self.assertIsNone(setup.proc.poll(), "the installer ended during the install")
        self.assertEqual(setup.shown_page(), "page_installing",
                         "the install ended before the close attempts; make the payload bigger")
        self.assertEqual(setup.live_boxes(), [])

        slides = []  # (seconds since the progress page showed, slide) while it shows
        def completed():
            form = setup.form()
            if winetest.control(form, "page_installing")["shown"]:
                slides.append((time.monotonic() - started, winetest.control(form, "image_list")["page"]))
            return winetest.control(form, "page_install_completed")["shown"]
        winetest.wait_for(completed, timeout=600, interval=0.25, what="completed page")
        self.assertEqual(len(list(winetest.host_path("C:\\Big\\velmo\\resources").iterdir())), self.PARTS)
        self.assert_registered("C:\\Big\\velmo\\")
        advances = sum(1 for (_, a), (_, b) in zip(slides, slides[1:]) if a != b)
        shown_for = slides[-1][0] if slides else 0
        self.assertLessEqual(advances, shown_for // 5 + 1, slides)
        if shown_for > 6:
            self.assertGreaterEqual(advances, 1, slides)
        last_slide = setup.control("image_list")["page"]
        winetest.pause(6)
        self.assertEqual(setup.control("image_list")["page"], last_slide, "the slideshow goes on")

        # On the completed page the window closes at once (so the keys above did reach it).
        winetest.key("alt+F4", window=setup.form())
        self.assertEqual(setup.wait_exit(), 0)

    def test_payload_without_the_client_fails_back_to_the_first_page(self):
        # Faults: an install without velmo.exe reported as done; the first page not shown
        # again; the stop prompt missing, shown twice, or closing on "继续安装".
        setup = self.start(payload=pack_payload("no_client", {"readme.txt": b"no client here\r\n"}))
        setup.click("setup")
        box = setup.box("程序安装失败！请重试！")
        setup.shot("setup_box_install_failed")
        setup.answer(box, "button_1")
        setup.wait_page("page_install_init")
        self.assertTrue(setup.control("closebtn")["enabled"])
        self.assert_not_registered()
        entries = log_entries(setup.log())
        self.assertIn(("setup_misc.cpp", 45, "install failed 启动exe程序不存在"), entries)
        self.assertIn(("setup_misc.cpp", 324, "EndUnzip tip:程序安装失败！, res -1"), entries)

        setup.click("closebtn")
        stop = setup.box("是否终止安装？")
        winetest.pause(1.0)
        self.assertEqual(len(setup.live_boxes()), 1, "one close, one prompt")
        setup.answer(stop, "button_2")  # 继续安装
        self.assertIsNone(setup.proc.poll())
        self.assertEqual(setup.shown_page(), "page_install_init")
        setup.click("closebtn")
        stop = setup.box("是否终止安装？")
        setup.answer(stop, "button_1")  # 终止安装
        self.assertEqual(setup.wait_exit(), 0)


class NoPayload(WindowTest):
    def test_installer_without_payload_ends_deletes_and_creates_nothing(self):
        # Faults: an installer that has nothing to install ending the running client,
        # deleting the earlier installation's files and shortcuts, or creating the new
        # folder before it finds that out.
        earlier = copy_installer(SETUP, "C:\\first")
        self.assertEqual(winetest.wine([earlier, "/S", "/D=C:\\Apps"], timeout=300).returncode, 0)
        install_dir = "C:\\Apps\\velmo\\"
        client = winetest.start([install_dir + "velmo.exe", "--stay"])
        self.addCleanup(lambda: client.poll() is None and client.kill())
        winetest.wait_for(lambda: client_started(install_dir), timeout=SLOW, what="client started")
        before = A.read_tree(winetest.host_path(install_dir))

        setup = self.start(remove_payload=True)
        self.assertEqual(setup.control("edit_path")["text"], install_dir)
        setup.type_folder("C:\\Fresh")
        setup.wait_control("setup", lambda c: c["enabled"], "Install enabled")
        setup.click("setup")
        box = setup.box()
        self.assertEqual(winetest.control(box, "information")["text"], "程序安装失败！请重试！")
        setup.answer(box, "button_1")
        setup.wait_page("page_install_init")
        self.assertIsNone(client.poll(), "the client was ended")
        self.assertEqual(A.read_tree(winetest.host_path(install_dir)), before)
        self.assert_registered(install_dir)
        self.assert_shortcuts()
        self.assertFalse(winetest.host_path("C:\\Fresh").exists())
        self.assertIn(("setup_misc.cpp", 61, "install failed: no payload"), log_entries(setup.log()))
        self.assertNotIn("DelFile begin", setup.log())
        setup.click("closebtn")
        self.assertEqual(setup.wait_exit(), 0)


class OldWindows(WindowTest):
    def test_windows_xp_is_refused(self):
        # Faults: the installer going on under Windows XP, or not ending after the box.
        winetest.reg_add(WINE_VERSION, "Version", "winxp")
        setup = self.start()
        box = setup.box("暂不支持xp系统")
        setup.answer(box, "button_1")
        self.assertEqual(setup.wait_exit(), 0)
        self.assertNotIn("new_setup_path", setup.log())


# --- Windows that are not kit windows (the system's folder browser) -------------------------

def x_windows():
    out = winetest.xdotool("search", "--onlyvisible", "--name", ".")
    return set(out.stdout.split())


def open_folder_dialog(setup):
    """Clicks the browse button; returns the X window of the system's folder browser that
    appears (the one visible window that was not there before)."""
    before = x_windows()
    setup.click("custom_path")
    return winetest.wait_for(lambda: (new := x_windows() - before) and sorted(new)[0], timeout=SLOW,
                             what="folder browser")


def wait_x_window_gone(window):
    winetest.wait_for(lambda: window not in x_windows(), timeout=SLOW, what="folder browser closed")


def press_in(window, key_name):
    winetest.xdotool("windowactivate", "--sync", window)
    winetest.xdotool("windowfocus", "--sync", window)
    winetest.xdotool("key", "--window", window, "--clearmodifiers", key_name)


if __name__ == "__main__":
    unittest.main()
