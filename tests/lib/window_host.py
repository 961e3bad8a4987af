"""Drives setup_window_host.exe (setup/installer/tests/window_host.cpp): the programs'
windows in a host of their own, with the programs' embedded skin or a skin folder.

The host writes events to a file and follows commands that the test appends to another."""
import os
import subprocess
import time

import winetest

HOST = os.environ.get("VELMO_SETUP_WINDOW_HOST", "")


class WindowHost:
    def __init__(self, skin, *scenario):
        """`skin` is "embedded" or a Linux folder; `scenario` the host's scenario words."""
        stamp = time.monotonic_ns()
        self.events = winetest.WORK / f"host-events-{stamp}.txt"
        self.commands = winetest.WORK / f"host-commands-{stamp}.txt"
        self.commands.write_text("")
        self.probe, env = winetest.probe_env()
        skin_arg = skin if skin == "embedded" else winetest.windows_path(skin)
        self.proc = winetest.start([HOST, winetest.windows_path(self.events), winetest.windows_path(self.commands),
                                    skin_arg, *scenario], env=env)
        self.wait_line("ready")

    def lines(self):
        return self.events.read_text(encoding="utf-8").splitlines() if self.events.exists() else []

    def lines_starting(self, prefix):
        return [line for line in self.lines() if line.startswith(prefix)]

    def wait_line(self, prefix, timeout=30.0):
        return winetest.wait_for(lambda: next((l for l in self.lines() if l.startswith(prefix)), None),
                                 timeout=timeout, what=f"host event {prefix!r}")

    def command(self, line):
        with open(self.commands, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def window(self, cls, predicate=None, timeout=30.0):
        return winetest.wait_window(self.probe, cls, timeout=timeout, predicate=predicate)

    def refresh(self, window):
        return winetest.window_by_hwnd(self.probe, window["hwnd"]) or window

    def wait_exit(self, timeout=60.0):
        try:
            self.proc.wait(timeout=winetest.scaled(timeout))
        except subprocess.TimeoutExpired:
            # What the host last did and what the screen shows, to tell a hang from a slow exit.
            shot = winetest.screenshot(f"host-still-running-{time.monotonic_ns()}")
            raise AssertionError(f"the host did not end within {timeout} s; its events: {self.lines()}; "
                                 f"screen: {shot}") from None
        return self.proc.returncode

    def close(self):
        if self.proc.poll() is None:
            self.command("quit")
            try:
                self.proc.wait(timeout=winetest.scaled(15))
            except Exception:
                self.proc.kill()
                self.proc.wait(timeout=winetest.scaled(15))
