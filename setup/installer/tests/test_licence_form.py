"""The licence viewer shows the skin's whole licence text (streamed in through several
buffers), closes on its button, its close button and Escape, and stays single: a second
request brings the open viewer forward (restoring it when minimised), and once a viewer has
gone, a request opens a new one with the full text again."""
import os
import re
import unittest
from pathlib import Path

import winetest
from window_host import WindowHost

HEAD = "Pelaro 软件许可及服务协议\n"
TAIL = "Corvane 保留对本协议的最终解释权。\n"


STREAM_BUFFER = 4096  # bytes the rich edit asks for per stream callback


def rtf_text(rtf):
    """The text of the skin's licence RTF as a rich edit shows it: each paragraph ends in a
    line feed, Unicode escapes are their characters, the font and colour tables and the
    formatting show nothing."""
    text, i = [], 0
    depth, hidden_depth = 0, None
    while i < len(rtf):
        c = rtf[i]
        if c == "{":
            depth += 1
            if hidden_depth is None and rtf.startswith(("{\\fonttbl", "{\\colortbl"), i):
                hidden_depth = depth
            i += 1
        elif c == "}":
            if hidden_depth == depth:
                hidden_depth = None
            depth -= 1
            i += 1
        elif c == "\\":
            word = re.match(r"\\([a-z]+)(-?\d+)? ?|\\(.)", rtf[i:])
            i += word.end()
            if hidden_depth is not None:
                continue
            if word.group(3):
                text.append(word.group(3))
            elif word.group(1) == "par":
                text.append("\n")
            elif word.group(1) == "u":
                text.append(chr(int(word.group(2)) % 65536))
                i += 1  # the replacement character for readers without Unicode (\uc1)
        elif c in "\r\n":
            i += 1
        else:
            if hidden_depth is None:
                text.append(c)
            i += 1
    return "".join(text)


class LicenceViewer(unittest.TestCase):
    def setUp(self):
        self.host = WindowHost("embedded", "idle", "-")
        self.addCleanup(self.host.close)

    def request(self):
        count = len(self.host.lines_starting("licence "))
        self.host.command("licence")
        winetest.wait_for(lambda: len(self.host.lines_starting("licence ")) > count, what="viewer request")
        hwnd = int(self.host.lines_starting("licence ")[-1].split()[1])
        self.assertNotEqual(hwnd, 0)
        return hwnd

    def viewer(self, hwnd):
        return winetest.wait_window(self.host.probe, "LicenceForm", predicate=lambda w: w["hwnd"] == hwnd)

    def alive_viewers(self):
        return [w for w in winetest.probe_windows(self.host.probe) if w.get("class") == "LicenceForm" and w["alive"]]

    def test_full_text_and_every_way_of_closing(self):
        ways = [("button", lambda v: winetest.click_control(v, "button_1")),
                ("close button", lambda v: winetest.click_control(v, "closebtn")),
                ("escape", lambda v: winetest.key("Escape", window=v))]
        for index, (way, close) in enumerate(ways):
            with self.subTest(way=way):
                # Faults: only the first buffer of the text shown, RTF shown as source, a
                # viewer that was closed still taken for the open one (nothing opens again).
                viewer = self.viewer(self.request())
                text = winetest.control(viewer, "info")["text"]
                self.assertTrue(text.startswith(HEAD), text[:80])
                self.assertTrue(text.endswith(TAIL), text[-80:])
                self.assertNotIn("\\rtf", text)
                if index == 0:
                    info = winetest.control(viewer, "info")["rect"]
                    shot = winetest.screenshot_when("licence", lambda s: winetest.distinct_colours(s, info) > 8)
                    winetest.crop(shot, viewer["rect"], "licence_window")
                close(viewer)
                winetest.wait_window_gone(self.host.probe, viewer["hwnd"])
                self.assertEqual(self.alive_viewers(), [])

    def test_whole_text_arrives_across_stream_buffers(self):
        # Fault: the stream callback handing over only its first buffer (or losing or
        # repeating a piece at a buffer's edge) of a licence longer than one buffer.
        rtf = (Path(os.environ["VELMO_SKIN_DIR"]) / "licence.rtf").read_text(encoding="ascii")
        self.assertGreater(len(rtf), STREAM_BUFFER, "the licence must span more than one buffer")
        expected = rtf_text(rtf)
        self.assertTrue(expected.startswith(HEAD) and expected.endswith(TAIL), expected[:80])
        viewer = self.viewer(self.request())
        self.assertEqual(winetest.control(viewer, "info")["text"], expected)

    def test_second_request_brings_the_open_viewer_forward(self):
        # Faults: a second viewer opened, a minimised viewer left minimised.
        first = self.request()
        self.viewer(first)
        self.assertEqual(self.request(), first)
        self.assertEqual(len(self.alive_viewers()), 1)
        self.host.command("minimise LicenceForm")
        winetest.wait_for(lambda: winetest.window_by_hwnd(self.host.probe, first)["iconic"], what="minimised")
        self.assertEqual(self.request(), first)
        winetest.wait_for(lambda: not winetest.window_by_hwnd(self.host.probe, first)["iconic"], what="restored")
        self.assertEqual(len(self.alive_viewers()), 1)


if __name__ == "__main__":
    unittest.main()
