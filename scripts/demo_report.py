"""Runs `velmo_setup.exe /S` in the current Wine world and reports what it installed.

Used by scripts/demo.sh inside scripts/wine-test.sh (which sets up the prefix)."""
import re
import sys
import time

import winetest
from installation import APP_PATHS, PROTOCOL, PROTOCOL_CLASSES, RUN, UNINSTALL_KEY

REGISTRY = [
    (APP_PATHS, ""),
    (UNINSTALL_KEY, "DisplayName"),
    (UNINSTALL_KEY, "UninstallString"),
    (UNINSTALL_KEY, "DisplayIcon"),
    (UNINSTALL_KEY, "DisplayVersion"),
    (UNINSTALL_KEY, "Publisher"),
    (RUN, "redovodu"),
    (PROTOCOL, ""),
    (PROTOCOL, "URL Protocol"),
    (PROTOCOL + r"\shell\open\command", ""),
    (PROTOCOL_CLASSES + r"\shell\open\command", ""),
]


def section(title):
    print(f"\n== {title}")


def shortcut_target(lnk):
    """The target path stored in a .lnk file (its first path ending in .exe)."""
    data = lnk.read_bytes()
    wide = re.search(rb"(?:[A-Za-z]\x00:\x00\\\x00(?:[^\x00]\x00)+?\.\x00e\x00x\x00e\x00)", data)
    if wide:
        return wide.group(0).decode("utf-16-le")
    narrow = re.search(rb"[A-Za-z]:\\[^\x00]+?\.exe", data)
    return narrow.group(0).decode("latin-1") if narrow else "?"


def main():
    setup = winetest.copy_into_prefix(sys.argv[1], "C:\\velmo_setup")
    print(f"Wine prefix: {winetest.PREFIX}")
    print(f"running: {setup} /S")
    start = time.monotonic()
    proc = winetest.wine([setup, "/S"], timeout=600)
    print(f"exit code {proc.returncode} after {time.monotonic() - start:.1f} s")

    install_dir = winetest.reg_query(APP_PATHS, "")
    section("files")
    if install_dir:
        folder = winetest.host_path(install_dir).parent
        print(f"install folder: {install_dir.rsplit(chr(92), 1)[0]}\\")
        for path in sorted(folder.rglob("*")):
            if path.is_file():
                print(f"  {path.stat().st_size:>12,}  {path.relative_to(folder).as_posix()}")
    else:
        print("  (no App Paths entry: nothing was registered)")

    section("registry")
    for key, value in REGISTRY:
        data = winetest.reg_query(key, value)
        print(f"  {key} [{value or '(default)'}] = {data if data is not None else '(missing)'}")

    section("shortcuts")
    users = winetest.PREFIX / "drive_c" / "users"
    for lnk in sorted(users.rglob("*.lnk")):
        print(f"  {lnk.relative_to(winetest.PREFIX / 'drive_c')} -> {shortcut_target(lnk)}")

    section("log (last lines of vuz_oruzu_zad.txt beside the installer)")
    log = winetest.host_path("C:\\velmo_setup\\vuz_oruzu_zad.txt")
    lines = log.read_text("utf-8-sig", "replace").splitlines() if log.exists() else ["(no log)"]
    for line in lines[-15:]:
        print(f"  {line}")
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
