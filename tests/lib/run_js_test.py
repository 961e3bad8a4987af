"""Runs one JavaScript test of the addons in the Windows node.exe under Wine.

Usage: run_js_test.py <test name> <script.js> [files...]

The host is node.exe copied as velmo.exe (the client's executable name) into a fresh folder
C:\\velmo_js\\<test name>\\ of the test's prefix, beside the addons, the extra files and
time_factor.js (the scale of every wait: VELMO_TIME_FACTOR), with no
node.exe in the folder, so an addon that imports Node-API from "node.exe" fails to load.
node.exe under Wine cannot write to a pipe: its stdout and stderr go to files, which are
printed afterwards and kept in the test's artefacts. The host runs under
exit_code_launcher.exe, which writes the exit code that Windows gives the host process once it
has ended, teardown and all: that code is the test's result, whatever status Wine gives the
Unix side afterwards (it ends a lingering one with SIGKILL, under the emulator and load). A
host whose code was not recorded fails. VELMO_TEST_DPI, when set, is the screen's DPI for
the host (Wine reads it when a program starts).
"""
import os
import shutil
import signal
import subprocess
import sys
from pathlib import Path

import winetest

# The host gets the test's whole time limit but a margin to report what it printed.
TIMEOUT_S = winetest.time_limit() - winetest.scaled(20)
# Beside every script: the time factor that scales the tests' waits.
TIME_FACTOR_JS = Path(__file__).with_name("time_factor.js")
# Starts the host and records the exit code that Windows gives it.
LAUNCHER = winetest.BUILD / "test-tools" / "exit_code_launcher.exe"
# NTSTATUS values (a fault, an abort) show as such.
NTSTATUS_MIN = 0xC0000000


def place(src, folder, name=None):
    dst = folder / (name or Path(src).name)
    try:
        os.link(src, dst)  # node.exe is 75 MB: a hard link where the file system allows it
    except OSError:
        shutil.copy2(src, dst)
    return dst


def main():
    name, script, *files = sys.argv[1:]
    win_dir = f"C:\\velmo_js\\{name}"
    folder = winetest.host_path(win_dir)
    folder.mkdir(parents=True, exist_ok=True)
    place(winetest.NODE_EXE, folder, "velmo.exe")
    for f in [script, TIME_FACTOR_JS, *files]:
        place(f, folder)
    out_path = winetest.ARTIFACTS / "stdout.txt"
    err_path = winetest.ARTIFACTS / "stderr.txt"
    exit_path = winetest.WORK / f"{name}.exit-code"
    exit_path.unlink(missing_ok=True)
    env = dict(os.environ, VELMO_JS_TEST_DIR=win_dir, VELMO_EXIT_CODE_FILE=f"Z:{exit_path}".replace("/", "\\"))
    if os.environ.get("VELMO_TEST_DPI"):
        winetest.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", os.environ["VELMO_TEST_DPI"], "REG_DWORD")
    status = run_host(win_dir, script, folder, env, out_path, err_path)
    sys.stdout.write(out_path.read_bytes().decode("utf-8", "replace"))
    sys.stdout.write(err_path.read_bytes().decode("utf-8", "replace"))
    code = recorded_exit_code(exit_path, status)
    if code != 0:
        print(f"run_js_test: {name} ended with {code_text(code)}")
        return 1
    return 0


def recorded_exit_code(exit_path, status):
    """The host's exit code as Windows gave it; without a record, the launcher's Unix status
    in words (a host that was not seen to end has not passed, whatever that status says)."""
    if not exit_path.exists():
        return f"no recorded exit code (the launcher's status: {status})"
    code = int(exit_path.read_text())
    if status == -signal.SIGKILL:
        print(f"run_js_test: the host exited with {code_text(code)}; Wine then ended its Unix side (-9)")
    return code


def code_text(code):
    return f"0x{code:08X}" if isinstance(code, int) and code >= NTSTATUS_MIN else str(code)


def run_host(win_dir, script, folder, env, out_path, err_path):
    """Runs the script in velmo.exe with its output in the two files; the exit code or "timeout"."""
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        try:
            return subprocess.run(["wine", str(LAUNCHER), f"{win_dir}\\velmo.exe", Path(script).name],
                                  cwd=folder, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  env=env, timeout=TIMEOUT_S).returncode
        except subprocess.TimeoutExpired:
            return "timeout"


if __name__ == "__main__":
    sys.exit(main())
