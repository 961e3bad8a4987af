"""Runs one JavaScript test of the addons in the Windows node.exe under Wine.

Usage: run_js_test.py <test name> <script.js> [files...]

The host is node.exe copied as velmo.exe (the client's executable name) into a fresh folder
C:\\velmo_js\\<test name>\\ of the test's prefix, beside the addons, the extra files and
time_factor.js (the scale of every wait: VELMO_TIME_FACTOR), with no
node.exe in the folder, so an addon that imports Node-API from "node.exe" fails to load.
node.exe under Wine cannot write to a pipe: its stdout and stderr go to files, which are
printed afterwards and kept in the test's artefacts. The exit code is the script's: where
Wine killed the host's Unix side after the host had exited (status -9), the code that
exit_record.js wrote as the host exited.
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
# Loaded before the script: the exit code, kept where the Unix side's status loses it.
EXIT_RECORD_JS = Path(__file__).with_name("exit_record.js")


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
    for f in [script, TIME_FACTOR_JS, EXIT_RECORD_JS, *files]:
        place(f, folder)
    out_path = winetest.ARTIFACTS / "stdout.txt"
    err_path = winetest.ARTIFACTS / "stderr.txt"
    exit_path = folder / "exit-code.txt"
    env = dict(os.environ, VELMO_JS_TEST_DIR=win_dir, VELMO_JS_EXIT_FILE=f"{win_dir}\\exit-code.txt")
    rc = run_host(win_dir, script, folder, env, out_path, err_path)
    if rc == -signal.SIGKILL and exit_path.exists():
        recorded = int(exit_path.read_text())
        print(f"run_js_test: the host exited with {recorded}; Wine then ended its Unix side (-9)")
        rc = recorded
    sys.stdout.write(out_path.read_bytes().decode("utf-8", "replace"))
    sys.stdout.write(err_path.read_bytes().decode("utf-8", "replace"))
    if rc != 0:
        print(f"run_js_test: {name} ended with {rc}")
        return 1
    return 0


def run_host(win_dir, script, folder, env, out_path, err_path):
    """Runs the script in velmo.exe with its output in the two files; the exit code or "timeout"."""
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        try:
            return subprocess.run(["wine", f"{win_dir}\\velmo.exe", "--require", f"{win_dir}\\{EXIT_RECORD_JS.name}",
                                   Path(script).name],
                                  cwd=folder, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  env=env, timeout=TIMEOUT_S).returncode
        except subprocess.TimeoutExpired:
            return "timeout"


if __name__ == "__main__":
    sys.exit(main())
