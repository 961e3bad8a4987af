"""What an installation of the client leaves in a test prefix, for the black-box tests of
the installer and the uninstaller: its registry keys, the user's folders it writes into,
its shortcuts and its log; a clean machine to start each case from; the sample client
started as a running client; and the checks that an installation is (or is not) in place.
"""
import shutil
import subprocess
import tempfile

import archives
import winetest

APP_PATHS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\velmo.exe"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelaro"
RUN = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
PROTOCOL = r"HKCR\velmo"
PROTOCOL_CLASSES = r"HKLM\SOFTWARE\Classes\velmo"
LOG_NAME = "vuz_oruzu_zad.txt"


def user_folder(*parts):
    return "\\".join([f"C:\\users\\{winetest.user_name()}", *parts])


def start_menu():
    return user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")


def default_install_dir():
    return user_folder("AppData", "Local", "corvane", "velmo") + "\\"


def public_desktop_link():
    return "C:\\users\\Public\\Desktop\\Pelaro.lnk"


def user_desktop_link():
    return user_folder("Desktop", "Pelaro.lnk")


def read_log(win_folder):
    """The program log in `win_folder` (a Windows folder on C:), "" when there is none."""
    path = winetest.host_path(win_folder.rstrip("\\") + "\\" + LOG_NAME)
    return path.read_bytes().decode("utf-8", "replace") if path.exists() else ""


def payload_tree(payload):
    """{relative path: bytes} of what the 7z `payload` holds, extracted on the Linux side."""
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([archives.seven_zip_command(), "x", "-y", f"-o{tmp}", str(payload)], check=True,
                       stdout=subprocess.DEVNULL)
        return archives.read_tree(tmp)


def copy_installer(setup_exe, win_folder, payload_tool=None, payload=None, remove_payload=False):
    """Copies velmo_setup.exe into `win_folder` and returns its Windows path. With
    `payload` (a Linux path) it carries that archive instead of its own, with
    `remove_payload` none at all (both through payload_tool.exe)."""
    exe = winetest.copy_into_prefix(setup_exe, win_folder)
    if payload is not None or remove_payload:
        args = [payload_tool, exe]
        if payload is not None:
            args.append(winetest.copy_into_prefix(payload, win_folder))
        proc = winetest.wine(args)
        assert proc.returncode == 0, f"payload_tool failed: {proc.returncode}"
    return exe


def reset_machine():
    """Removes what an earlier case installed or started: no registration, shortcut,
    running program or folder of its own on drive C:."""
    for key in (APP_PATHS, UNINSTALL_KEY, PROTOCOL, PROTOCOL_CLASSES):
        winetest.wine(["reg", "delete", key, "/f"])
    winetest.wine(["reg", "delete", RUN, "/v", "redovodu", "/f"])
    winetest.end_programs()  # left running by a case
    drive_c = winetest.PREFIX / "drive_c"
    links = [winetest.host_path(start_menu()) / "Pelaro", winetest.host_path(start_menu()) / "Pelaro.lnk",
             winetest.host_path(public_desktop_link()), winetest.host_path(user_desktop_link())]
    own_folders = [p for p in drive_c.iterdir() if p.name not in ("windows", "users", "Program Files", "ProgramData")]
    for path in [winetest.host_path(default_install_dir()).parent, *links, *own_folders]:
        if path.is_dir():
            shutil.rmtree(path)
        elif path.exists():
            path.unlink()


def start_client(sample_client, win_folder, name="velmo.exe"):
    """Copies the sample client into `win_folder` as `name` and starts it so that it stays
    up; returns its Popen. It writes velmo_started.txt into its folder once it runs."""
    target = winetest.host_path(win_folder) / name
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy(sample_client, target)
    return winetest.start([f"{win_folder}\\{name}", "--stay"])


def client_started(win_folder):
    """Whether a client started from `win_folder` has run (its velmo_started.txt)."""
    return winetest.host_path(win_folder.rstrip("\\") + "\\velmo_started.txt").exists()


class InstallationChecks:
    """Assertions on the registration and the shortcuts, mixed into a unittest.TestCase."""

    def assert_registered(self, install_dir):
        exe = install_dir + "velmo.exe"
        self.assertEqual(winetest.reg_query(APP_PATHS, ""), exe)
        self.assertEqual(winetest.reg_query(UNINSTALL_KEY, "DisplayName"), "Pelaro")
        self.assertEqual(winetest.reg_query(UNINSTALL_KEY, "UninstallString"), install_dir + "uninstall.exe")
        self.assertEqual(winetest.reg_query(UNINSTALL_KEY, "DisplayIcon"), exe)
        self.assertEqual(winetest.reg_query(UNINSTALL_KEY, "DisplayVersion"), "1.0.0.0")
        self.assertEqual(winetest.reg_query(UNINSTALL_KEY, "Publisher"), "Corvane")
        self.assertEqual(winetest.reg_query(RUN, "redovodu"), f'"{exe}" \\autorun 1')
        self.assertEqual(winetest.reg_query(PROTOCOL, ""), "URL Protocol")
        self.assertEqual(winetest.reg_query(PROTOCOL, "URL Protocol"), exe)
        self.assertEqual(winetest.reg_query(PROTOCOL + r"\shell\open\command", ""), f'"{exe}" "%1"')
        self.assertEqual(winetest.reg_query(PROTOCOL_CLASSES + r"\shell\open\command", ""), f'"{exe}" "%1"')

    def assert_shortcuts(self):
        for lnk in (start_menu() + "\\Pelaro\\卸载Pelaro.lnk", start_menu() + "\\Pelaro\\Pelaro.lnk",
                    start_menu() + "\\Pelaro.lnk", public_desktop_link()):
            self.assertTrue(winetest.host_path(lnk).is_file(), lnk)
        # The public desktop took the shortcut: none on the user's own desktop.
        self.assertFalse(winetest.host_path(user_desktop_link()).exists())

    def assert_not_registered(self):
        self.assertIsNone(winetest.reg_query(APP_PATHS, ""))
        self.assertIsNone(winetest.reg_query(UNINSTALL_KEY))
        self.assertIsNone(winetest.reg_query(RUN, "redovodu"))
        self.assertFalse(winetest.host_path(start_menu() + "\\Pelaro.lnk").exists())
