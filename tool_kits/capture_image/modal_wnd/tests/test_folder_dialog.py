"""The folder browser runs on a thread of its own while the UI thread keeps going: choosing a
folder posts (1, the folder) and cancelling posts (0, "") to thread 1, once per dialog; the
finished runner is removed from the manager; and ending the program while a dialog is open
closes the dialog and waits for its thread, with the result never delivered."""
import time
import unittest

import winetest
from window_host import WindowHost

TITLE = "Browse for Folder"  # Wine's caption of the shell's folder browser


class FolderDialog(unittest.TestCase):
    def setUp(self):
        self.host = WindowHost("embedded", "idle", "uninstall_form.xml")
        self.addCleanup(self.host.close)
        self.owner = self.host.window("TestOwner")

    def open_dialog(self):
        count = len(self.host.lines_starting("folder started"))
        self.host.command(r"folder C:\\")
        winetest.wait_for(lambda: len(self.host.lines_starting("folder started")) > count, what="dialog start")
        self.assertEqual(self.host.lines_starting("folder started")[-1], "folder started 1")
        rect = winetest.x_window(TITLE)
        # The dialog takes keys once it has drawn its folder tree.
        winetest.wait_for(lambda: winetest.distinct_colours(winetest.screenshot("dialog", winetest.WORK), rect) > 20,
                          interval=0.2, what="folder tree drawn")
        winetest.pause(0.5)
        return rect

    def runners(self):
        count = len(self.host.lines_starting("runners"))
        self.host.command("runners")
        winetest.wait_for(lambda: len(self.host.lines_starting("runners")) > count, what="runner count")
        return int(self.host.lines_starting("runners")[-1].split()[1])

    def test_choose_then_cancel_each_posts_one_result_to_thread_1(self):
        # Faults: the result delivered on the runner's thread, twice, or not at all; a
        # cancel reported as a choice; a finished runner kept for ever.
        dialog = self.open_dialog()
        self.assertTrue(self.host.refresh(self.owner)["visible"])
        winetest.key("Return", window=dialog)  # the shell's first folder (the desktop) is chosen
        line = self.host.wait_line("folder 1")
        self.assertRegex(line, r"^folder 1 thread 1 path C:\\users\\[^\\]+\\Desktop$")
        winetest.wait_for(lambda: self.runners() == 0, what="runner removed")

        dialog = self.open_dialog()
        winetest.key("Escape", window=dialog)
        self.assertEqual(self.host.wait_line("folder 0"), "folder 0 thread 1 path ")
        winetest.wait_for(lambda: self.runners() == 0, what="runner removed")
        self.assertEqual(len(self.host.lines_starting("folder 1")), 1)
        self.assertEqual(len(self.host.lines_starting("folder 0")), 1)

    def test_exit_while_open_closes_the_dialog_and_waits_for_it(self):
        # Faults: the program hangs at exit on the open dialog, kills it unjoined, or runs
        # the dialog's result after the UI loop has ended.
        self.open_dialog()
        self.assertEqual(self.runners(), 1)
        self.host.command("quit")
        self.assertEqual(self.host.wait_exit(timeout=30), 0)
        lines = self.host.lines()
        self.assertEqual(lines[-2:], ["loop ended", "exit clean"])
        self.assertEqual([l for l in lines if l.startswith("folder ") and "started" not in l], [])


if __name__ == "__main__":
    unittest.main()
