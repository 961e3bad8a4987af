"""The installer's start: its switches choose the silent or the windowed run, the log
beside the executable is trimmed and written in the fixed line format, a windowed run
holds its compatibility entry while it is up and leaves none behind, and a second start
while another installer holds
the single-instance mutex shows only the box that says so and ends with exit code 0 once the
box closes, however it is closed."""
import os
import re
import time
import unittest

import winetest

LOG_NAME = "vuz_oruzu_zad.txt"
MUTEX = "RunOnlyOneVIDIdodaInstance"
PERSISTED = (r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags"
             r"\Compatibility Assistant\Persisted")
LINE = re.compile(rb"\[(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d) (\d+)/(\d+) ([^ :]+):(\d+) (LV_[A-Z]+)\] (.*)\r\n")

_folders = 0


def fresh_setup():
    """Copies velmo_setup.exe into a new folder on C: and returns its Windows path."""
    global _folders
    _folders += 1
    return winetest.copy_into_prefix(winetest.DIST / "velmo_setup.exe", rf"C:\setup{_folders}")


def log_of(exe):
    return winetest.host_path(exe).parent / LOG_NAME


def lines_of(data):
    """(source, line, message) of every log line; fails on a line out of format."""
    found = []
    pos = 0
    while pos < len(data):
        m = LINE.match(data, pos)
        if not m:
            raise AssertionError(f"line out of format at byte {pos}: {data[pos:pos + 120]!r}")
        found.append((m.group(9).decode(), int(m.group(10)), m.group(12)))
        pos = m.end()
    return found


def run_windowed(exe, args=(), while_up=None):
    """Runs a windowed installer until its main window shows, calls `while_up()`, closes
    the window with its close button and returns (exit code, standard output)."""
    probe, env = winetest.probe_env()
    out = winetest.WORK / f"stdout-{time.monotonic_ns()}.txt"
    proc = winetest.start([exe, *args], env=env, stdout_path=out)
    try:
        form = winetest.wait_window(probe, "SetupForm", timeout=120)
        if while_up:
            while_up()
        winetest.click_control(form, "closebtn")
        proc.wait(timeout=winetest.scaled(120))
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=winetest.scaled(60))
    return proc.returncode, out.read_bytes().decode("gbk", "replace")


WINDOWED_LINES = [("setup.cpp", 171, b"------- start setup -------"),
                  ("setup.cpp", 172, b"app: run message loop"),
                  ("setup.cpp", 180, b"app: leave message loop")]


class Switches(unittest.TestCase):
    def test_switches_choose_the_silent_or_the_windowed_run(self):
        # Faults: /S=1 or /SILENT start a silent install; /s does not; other switches
        # (/a, /All, /D...) change the kind of run.
        cases = [("/s", True), ("/S", True), ("/S=1", False), ("/SILENT", False),
                 ("/a", False), ("/All", False), (r"/DC:\x", False), ("/D=", False), ("/D", False),
                 (r"/D=C:\a /D=C:\b /S", True)]
        for args, silent in cases:
            with self.subTest(args=args):
                exe = fresh_setup()
                if silent:  # the silent install's exit code tells how the install went
                    stdout = winetest.wine([exe, *args.split()], timeout=300).stdout
                else:  # a windowed run stays until its window is closed
                    code, stdout = run_windowed(exe, args.split())
                    self.assertEqual(code, 0)
                self.assertIn(f"cmd string:\r\n{args}\r\n", stdout)
                entries = [(s, n, m) for s, n, m in lines_of(log_of(exe).read_bytes()[3:])
                           if n in (171, 172, 180)]
                self.assertEqual(entries, [] if silent else WINDOWED_LINES)


class Log(unittest.TestCase):
    def test_new_log_has_byte_order_mark_and_fixed_lines(self):
        # Faults: no byte-order mark; compiler paths or __LINE__ values instead of the
        # program's source names and line numbers; missing CR LF or ids.
        exe = fresh_setup()
        self.assertEqual(run_windowed(exe)[0], 0)
        data = log_of(exe).read_bytes()
        self.assertEqual(data[:3], b"\xef\xbb\xbf")
        entries = lines_of(data[3:])
        self.assertEqual([e for e in entries if e[1] in (171, 172, 180)], WINDOWED_LINES)
        first = LINE.match(data, 3)
        year = int(first.group(1))
        self.assertGreaterEqual(year, 2000)

    def test_log_is_trimmed_at_two_mebibytes(self):
        # Faults: the trim is off by one byte, keeps the head instead of the tail, or works
        # on a file other than the one beside the executable.
        for size, trimmed in [(2097152, True), (2097151, False)]:
            with self.subTest(size=size):
                exe = fresh_setup()
                old = bytes((i * 7 + i // 251) & 0xFF for i in range(size))
                log_of(exe).write_bytes(old)
                winetest.wine([exe, "/S"], timeout=300)
                data = log_of(exe).read_bytes()
                kept = old[-1048576:] if trimmed else old
                self.assertEqual(data[:len(kept)], kept)
                self.assertTrue(data[len(kept):].startswith(b"["))
                lines_of(data[len(kept):])
                self.assertFalse((log_of(exe).parent / (LOG_NAME + ".old")).exists())


class CompatibilityEntry(unittest.TestCase):
    def test_windowed_run_holds_the_entry_while_up_and_silent_run_writes_none(self):
        # Faults: the value missing while the installer runs (the assistant would treat
        # the installer specially), or staying after the run; the key created when missing;
        # a silent run writing it.
        exe = fresh_setup()
        winetest.wine(["reg", "delete", PERSISTED, "/f"])
        self.assertEqual(run_windowed(exe)[0], 0)
        winetest.wait_idle()
        self.assertIsNone(winetest.reg_query(PERSISTED), "the key must not be created")

        winetest.reg_add(PERSISTED)
        seen_while_up = []
        code, _ = run_windowed(exe, while_up=lambda: seen_while_up.append(winetest.reg_query(PERSISTED, exe)))
        self.assertEqual(code, 0)
        self.assertEqual(seen_while_up, ["0x1"])
        winetest.wait_idle()
        self.assertIsNone(winetest.reg_query(PERSISTED, exe))
        self.assertTrue(winetest.reg_query(PERSISTED))

        winetest.wine([exe, "/S"], timeout=300)
        winetest.wait_idle()
        self.assertIsNone(winetest.reg_query(PERSISTED, exe))


class SingleInstance(unittest.TestCase):
    def test_second_start_while_the_mutex_is_held_shows_only_the_box_and_ends_with_0(self):
        # Faults: the installer runs beside another installer, opens its main window, hangs
        # once the box is closed by some way, or reports a failure exit code.
        exe = fresh_setup()
        work = winetest.host_path(r"C:\mutex")
        work.mkdir(parents=True, exist_ok=True)
        holder = winetest.start([os.environ["VELMO_HOLD_MUTEX_EXE"], MUTEX,
                                 r"C:\mutex\ready", r"C:\mutex\release"])
        try:
            winetest.wait_for(lambda: (work / "ready").exists(), timeout=60, what="mutex held")
            ways = [("button", lambda box: winetest.click_control(box, "button_1")),
                    ("close button", lambda box: winetest.click_control(box, "closebtn")),
                    ("escape", lambda box: winetest.key("Escape", window=box)),
                    ("alt+f4", lambda box: winetest.key("alt+F4", window=box))]
            for index, (way, close) in enumerate(ways):
                with self.subTest(way=way):
                    probe, env = winetest.probe_env()
                    proc = winetest.start([exe], env=env)
                    box = winetest.wait_window(probe, "MsgForm")
                    self.assertEqual([w["class"] for w in winetest.probe_windows(probe) if w["alive"]], ["MsgForm"])
                    self.assertEqual(box["title"], "安装提示")
                    self.assertEqual(winetest.control(box, "information")["text"], "Pelaro安装程序正在运行")
                    self.assertEqual(winetest.control(box, "button_1")["text"], "确 定")
                    self.assertFalse(winetest.control(box, "button_2")["shown"])
                    if index == 0:
                        info = winetest.control(box, "information")["rect"]
                        shot = winetest.screenshot_when(
                            "already_running", lambda s: winetest.distinct_colours(s, info) > 8)
                        winetest.crop(shot, box["rect"], "already_running_box")
                    close(box)
                    proc.wait(timeout=winetest.scaled(60))
                    self.assertEqual(proc.returncode, 0)
        finally:
            (work / "release").touch()
            holder.wait(timeout=winetest.scaled(60))
        self.assertEqual(holder.returncode, 0)
        # Once the holder is gone, the installer runs normally again: its main window opens.
        self.assertEqual(run_windowed(fresh_setup())[0], 0)


if __name__ == "__main__":
    unittest.main()
