"""Helpers for black-box tests that drive our Windows binaries under Wine.

Every test process runs inside scripts/wine-test.sh, which gives it a throw-away
WINEPREFIX, HOME and Xvfb display. Paths handed to Windows programs are Windows
paths on drive C: of that prefix; `host_path` maps them back for checks.
"""
import fcntl
import os
import shutil
import signal
import subprocess
import termios
import threading
import time
from pathlib import Path, PureWindowsPath

PREFIX = Path(os.environ.get("WINEPREFIX", ""))
DIST = Path(os.environ.get("VELMO_DIST_DIR", ""))
BUILD = Path(os.environ.get("VELMO_BUILD_DIR", ""))
SOURCE = Path(os.environ.get("VELMO_SOURCE_DIR", ""))
WORK = Path(os.environ.get("VELMO_TEST_WORK", "/tmp"))
ARTIFACTS = Path(os.environ.get("VELMO_ARTIFACTS", "/tmp"))
NODE_EXE = Path(os.environ.get("VELMO_NODE_EXE", ""))


def _time_factor():
    text = os.environ.get("VELMO_TIME_FACTOR", "") or "1"
    try:
        factor = float(text)
    except ValueError:
        factor = 0
    if factor < 1:
        raise SystemExit(f"VELMO_TIME_FACTOR must be a number such as 1, 2.5 or 3, not {text!r}")
    return factor


# How much slower programs run here than on a native machine (scripts/test.sh sets it when
# 32-bit code runs under the emulator). Every wait of the helpers is scaled by it; a test
# scales its own waits with `scaled` and `pause`.
TIME_FACTOR = _time_factor()


def scaled(seconds):
    """A wait of `seconds` on a native machine, scaled to this one."""
    return seconds * TIME_FACTOR


def pause(seconds):
    """Sleeps for a settling time of `seconds` on a native machine, scaled to this one."""
    time.sleep(scaled(seconds))


def time_limit():
    """The seconds this test has in all (its ctest TIMEOUT, scaled), as scripts/wine-test.sh
    enforces it."""
    return scaled(float(os.environ.get("VELMO_TEST_TIMEOUT", "1500")))


def host_path(win_path):
    """Linux path of a Windows path on drive C: of the test prefix."""
    p = PureWindowsPath(win_path)
    if p.drive.upper() != "C:":
        raise ValueError(f"only drive C: is mapped: {win_path}")
    return PREFIX.joinpath("drive_c", *p.parts[1:])


def user_name():
    users = [d.name for d in (PREFIX / "drive_c" / "users").iterdir()
             if d.name not in ("Public",)]
    return users[0]


def local_appdata():
    return f"C:\\users\\{user_name()}\\AppData\\Local"


def wine(args, timeout=120, check=False, env=None, cwd=None):
    """Runs `wine args...` and returns the CompletedProcess (stdout/stderr as text).

    Output goes through files: some Windows programs fail writing to a pipe."""
    out_path = WORK / f"out-{time.monotonic_ns()}.txt"
    err_path = WORK / f"err-{time.monotonic_ns()}.txt"
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.run(["wine", *map(str, args)], stdout=out, stderr=err,
                              timeout=scaled(timeout), env=full_env, cwd=cwd)
    proc.stdout = out_path.read_bytes().decode("utf-8", "replace")
    proc.stderr = err_path.read_bytes().decode("utf-8", "replace")
    if check and proc.returncode != 0:
        raise AssertionError(f"wine {args} exited {proc.returncode}\n{proc.stdout}\n{proc.stderr}")
    return proc


def start(args, env=None, stdout_path=None, stdout=None):
    """Starts `wine args...` without waiting; returns the Popen. With `stdout_path`, the
    program's standard output goes to that file (a pipe fails some Windows programs); with
    `stdout` (a HeldOutput), into that held pipe."""
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    if stdout is not None:
        return stdout.start(["wine", *map(str, args)], env=full_env)
    if stdout_path is None:
        return subprocess.Popen(["wine", *map(str, args)], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=full_env)
    with open(stdout_path, "wb") as out:
        return subprocess.Popen(["wine", *map(str, args)], stdout=out, stderr=subprocess.DEVNULL,
                                env=full_env)


class HeldOutput:
    """A program's standard output through a one-page pipe that nobody reads until
    `release`: once the program has written a page, its next write blocks, so a step that
    prints as it goes stops there until the test lets it go on (a lever to catch a long
    step in the middle, however fast the machine)."""

    PAGE = 4096

    def __init__(self):
        self._read_fd = None
        self.text = bytearray()

    def start(self, command, env):
        read_fd, write_fd = os.pipe()
        fcntl.fcntl(write_fd, fcntl.F_SETPIPE_SZ, self.PAGE)
        try:
            process = subprocess.Popen(command, stdout=write_fd, stderr=subprocess.DEVNULL, env=env)
        finally:
            os.close(write_fd)
        self._read_fd = read_fd
        return process

    def wait_full(self, timeout=60.0):
        """Waits until the program's writes block (the pipe holds a page)."""
        def full():
            if self._read_fd is None:
                return True
            pending = bytearray(4)
            fcntl.ioctl(self._read_fd, termios.FIONREAD, pending)
            return int.from_bytes(pending, "little") >= self.PAGE
        wait_for(full, timeout=timeout, what="the program's output to fill its pipe")

    def release(self):
        """Reads the output from now on (in the background, until the pipe closes). A
        second call does nothing."""
        if self._read_fd is None:
            return
        read_fd, self._read_fd = self._read_fd, None

        def drain():
            with os.fdopen(read_fd, "rb", buffering=0) as pipe:
                while chunk := pipe.read(65536):
                    self.text += chunk
        threading.Thread(target=drain, daemon=True).start()


# Wine's own processes, which the world's lasting wineserver keeps for its whole life
# (scripts/wine-test.sh).
WINE_SERVICES = {"services.exe", "plugplay.exe", "winedevice.exe", "svchost.exe", "rpcss.exe", "explorer.exe"}


def windows_programs():
    """{pid: name} of the Windows programs running in this world, Wine's services aside."""
    marker = f"VELMO_TEST_WORK={WORK}".encode()
    found = {}
    for environ in Path("/proc").glob("[0-9]*/environ"):
        proc = environ.parent
        try:
            if marker not in environ.read_bytes().split(b"\0"):
                continue
            loader = os.path.basename(os.readlink(proc / "exe"))
            name = (proc / "comm").read_text().strip()
        except OSError:
            continue  # ended meanwhile
        # A Windows program runs in Wine's loader, or in the emulator of 32-bit code.
        windows = (loader.startswith("wine") and not loader.startswith("wineserver")) or loader.startswith("qemu-")
        if windows and name.lower() not in WINE_SERVICES:
            found[int(proc.name)] = name
    return found


def wait_idle():
    """Waits until no Windows program runs in this world any more (Wine's services stay)."""
    wait_for(lambda: not windows_programs(), timeout=120, interval=0.2, what="the world's programs to end")


def end_programs():
    """Ends every Windows program of this world at once (Wine's services stay)."""
    def ended():
        for pid in windows_programs():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        return not windows_programs()
    wait_for(ended, timeout=60, interval=0.2, what="the world's programs ended")


def copy_into_prefix(src, win_dir):
    """Copies a Linux file into a folder of drive C: and returns its Windows path."""
    dst_dir = host_path(win_dir)
    dst_dir.mkdir(parents=True, exist_ok=True)
    shutil.copy2(src, dst_dir / Path(src).name)
    return str(PureWindowsPath(win_dir) / Path(src).name)


def reg_query(key, value=None):
    """Returns the data of a registry value as `reg query` prints it, or None when absent.

    With value None, returns True/None for the key's existence."""
    args = ["reg", "query", key]
    if value is not None:
        args += (["/ve"] if value == "" else ["/v", value])
    proc = wine(args)
    if proc.returncode != 0:
        return None
    if value is None:
        return True
    for line in proc.stdout.splitlines():
        parts = line.strip().split(None, 2) if value == "" else None
        if value == "" and line.strip().startswith("(Default)"):
            fields = line.strip().split("    ")
            return fields[-1].strip() if len(fields) >= 3 else ""
        if value != "" and line.strip().lower().startswith(value.lower() + "    "):
            fields = [f for f in line.strip().split("    ") if f != ""]
            return fields[2].strip() if len(fields) >= 3 else ""
    return None


def reg_add(key, value=None, data=None, kind="REG_SZ"):
    args = ["reg", "add", key, "/f"]
    if value is not None:
        args += (["/ve"] if value == "" else ["/v", value])
        args += ["/t", kind]
        if data is not None:
            args += ["/d", data]
    wine(args, check=True)


def screenshot(name, folder=None):
    """Saves the whole Xvfb screen as ARTIFACTS/<name>.png (or in `folder`) and returns its path."""
    folder = ARTIFACTS if folder is None else Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / f"{name}.png"
    xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, timeout=30)
    subprocess.run(["convert", "xwd:-", str(target)], input=xwd.stdout, timeout=30, check=True)
    return target


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=30)


def click(x, y):
    xdotool("mousemove", "--sync", x, y)
    pause(0.1)
    xdotool("click", "1")


def wait_for(predicate, timeout=20.0, interval=0.1, what="condition"):
    """Polls `predicate` until it returns something true (returned) or `timeout` seconds
    (scaled) have passed."""
    end = time.monotonic() + scaled(timeout)
    while time.monotonic() < end:
        result = predicate()
        if result:
            return result
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


# --- Kit windows: the test probe and real input -------------------------------------------
# Kit windows write "<hwnd>.json" into the folder named by KIT_UI_PROBE_DIR (see
# kit/ui/window/control_probe.h): where each named control is on the screen and what it shows.

import json


def windows_path(linux_path):
    """The Windows path (drive Z:) of a Linux path, for files a program writes for a test."""
    return "Z:" + str(linux_path).replace("/", "\\")


def probe_env():
    """A fresh probe folder; returns (folder, environment for the program)."""
    folder = WORK / f"probe-{time.monotonic_ns()}"
    folder.mkdir(parents=True)
    return folder, {"KIT_UI_PROBE_DIR": windows_path(folder)}


def probe_windows(folder):
    """Every window the probe folder describes (dicts), newest file last."""
    found = []
    for path in sorted(Path(folder).glob("*.json"), key=lambda p: p.stat().st_mtime):
        try:
            found.append(json.loads(path.read_text(encoding="utf-8")))
        except (ValueError, OSError):
            pass  # being replaced right now
    return found


def wait_window(folder, cls, timeout=30.0, predicate=None, on_screen=True):
    """The probe record of a live, visible window of class `cls` (that satisfies
    `predicate`); with `on_screen`, also waits until the X screen shows it, so that real
    input reaches it."""
    def find():
        for w in probe_windows(folder):
            if (w.get("class") == cls and w.get("alive") and w.get("visible")
                    and (predicate is None or predicate(w))):
                return w
        return None
    window = wait_for(find, timeout=timeout, what=f"window {cls}")
    if on_screen:
        wait_for(lambda: distinct_colours(screenshot("on-screen", WORK), window["root"]) > 4,
                 timeout=timeout, interval=0.2, what=f"window {cls} on screen")
    return window


def window_by_hwnd(folder, hwnd):
    path = Path(folder) / f"{hwnd}.json"
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (ValueError, OSError):
        return None


def wait_window_gone(folder, hwnd, timeout=30.0):
    return wait_for(lambda: (w := window_by_hwnd(folder, hwnd)) is not None and not w["alive"],
                    timeout=timeout, what=f"window {hwnd} gone")


def control(window, name):
    for c in window["controls"]:
        if c["name"] == name:
            return c
    raise AssertionError(f"no control {name} in {window.get('class')}")


def click_control(window, name):
    r = control(window, name)["rect"]
    click((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)


def hover(rect):
    """Moves the mouse into `rect` (l, t, r, b), near its top-left corner and clear of the
    controls there. Under Xvfb without a window manager the keyboard follows the mouse:
    keys reach the window under the pointer."""
    x, y = rect[0] + 6, rect[1] + 6
    # "--sync" waits for a motion event, which never comes when the pointer is there already.
    here = xdotool("getmouselocation", "--shell").stdout
    if f"X={x}\n" in here and f"Y={y}\n" in here:
        return
    xdotool("mousemove", "--sync", x, y)
    pause(0.05)


def key(*names, window=None):
    """Real key presses (xdotool key names, e.g. "Escape", "alt+F4"); with `window` (a probe
    record or a rectangle) the mouse first moves onto it, so the keys reach it."""
    if window is not None:
        hover(window["rect"] if isinstance(window, dict) else window)
    for name in names:
        xdotool("key", "--clearmodifiers", name)
        pause(0.05)


def x_window(name, timeout=30.0):
    """The rectangle (l, t, r, b) of the X window whose title is `name` (dialogs of the
    system that have no probe), once it exists."""
    def find():
        ids = xdotool("search", "--name", f"^{name}$").stdout.split()
        for wid in ids:
            geo = xdotool("getwindowgeometry", "--shell", wid).stdout
            values = dict(line.split("=", 1) for line in geo.splitlines() if "=" in line)
            if int(values.get("WIDTH", 0)) > 1:
                x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                return (x, y, x + w, y + h)
        return None
    return wait_for(find, timeout=timeout, what=f"X window {name}")


def type_text(text):
    xdotool("type", "--delay", "40", text)


def crop(png, rect, name):
    """Saves the part `rect` (l, t, r, b) of a screenshot as ARTIFACTS/<name>.png."""
    target = ARTIFACTS / f"{name}.png"
    l, t, r, b = rect
    subprocess.run(["convert", str(png), "-crop", f"{r - l}x{b - t}+{l}+{t}", "+repage", str(target)],
                   timeout=30, check=True)
    return target


def distinct_colours(png, rect):
    """How many different colours the area `rect` of a screenshot holds (text shows many)."""
    l, t, r, b = rect
    out = subprocess.run(["convert", str(png), "-crop", f"{r - l}x{b - t}+{l}+{t}", "+repage",
                          "-format", "%k", "info:"], capture_output=True, text=True, timeout=30, check=True)
    return int(out.stdout.strip() or 0)


def pixels(png, points):
    """The (r, g, b) colours of a screenshot at `points` ((x, y) pairs)."""
    colours = []
    for x, y in points:
        out = subprocess.run(["convert", str(png), "-crop", f"1x1+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                             capture_output=True, timeout=30, check=True)
        colours.append(tuple(out.stdout[:3]))
    return colours


def screenshot_when(name, predicate, timeout=10.0):
    """Screenshots until `predicate(png path)` holds (Wine puts window contents on the X
    screen a moment after the program painted them); returns the last screenshot."""
    end = time.monotonic() + scaled(timeout)
    while True:
        shot = screenshot(name)
        if predicate(shot) or time.monotonic() > end:
            return shot
        time.sleep(0.2)
