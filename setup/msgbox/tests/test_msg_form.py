"""The message box answers exactly once, and with the right value, however it is closed:
0 by its close button, Escape, Alt+F4, the system menu's close or a WM_CLOSE from outside;
1, 2 and 4 by its three buttons; plus 0x40 when the layout's check box is ticked. Its owner
is disabled while it is open and enabled again when the answer arrives, on the UI thread
(thread 1). Its texts are string-table ids or literal text, and its buttons look as asked."""
import unittest
from pathlib import Path

import winetest
from window_host import WindowHost

CHECKBOX_SKIN = Path(__file__).resolve().parent / "skin"
THREE_BUTTONS = ["STRING_SETUP_STOP", "STRING_SETUP_AG", "STRING_OK"]


def open_box(skin="embedded", owner="uninstall_form.xml", title="STRING_TIPS", content="STRING_STOP_SETUP_TIP",
             content_is_id="1", buttons=THREE_BUTTONS):
    host = WindowHost(skin, "msgbox", owner, title, content, content_is_id, *buttons)
    box = host.window("MsgForm")
    return host, box


class Results(unittest.TestCase):
    def close_and_check(self, act, expected, skin="embedded", before=None):
        host, box = open_box(skin=skin, owner="owner.xml" if skin != "embedded" else "uninstall_form.xml")
        self.addCleanup(host.close)
        owner = host.window("TestOwner")
        # Fault: the owner stays usable while the box is open.
        self.assertFalse(owner["enabled"])
        if before:
            before(host, box)
        act(host, box)
        line = host.wait_line("result ")
        self.assertEqual(host.wait_exit(), 0)
        # Faults: no answer, a second answer, the wrong value, the answer on another thread,
        # the owner still disabled when the answer arrives.
        self.assertEqual(host.lines_starting("result "), [f"result {expected} thread 1 owner-enabled 1"], line)

    def test_buttons_answer_1_2_4(self):
        for name, expected in [("button_1", 1), ("button_2", 2), ("button_3", 4)]:
            with self.subTest(name=name):
                self.close_and_check(lambda h, b, n=name: winetest.click_control(b, n), expected)

    def test_closing_without_a_button_answers_0_once(self):
        # The close button and Escape answer 0; Alt+F4, the system menu and an outside
        # WM_CLOSE also answer 0, once (they closed the box without any answer before).
        ways = {
            "close button": lambda h, b: winetest.click_control(b, "closebtn"),
            "escape": lambda h, b: winetest.key("Escape", window=b),
            "escape twice": lambda h, b: winetest.key("Escape", "Escape", window=b),
            "alt+f4": lambda h, b: winetest.key("alt+F4", window=b),
            "system menu close": lambda h, b: h.command("syscommand-close MsgForm"),
            "outside WM_CLOSE": lambda h, b: h.command("close MsgForm"),
        }
        for way, act in ways.items():
            with self.subTest(way=way):
                self.close_and_check(act, 0)

    def test_double_click_answers_once(self):
        # Fault: each click of a quick double click answering.
        def double_click(h, b):
            r = winetest.control(b, "button_2")["rect"]
            winetest.xdotool("mousemove", "--sync", (r[0] + r[2]) // 2, (r[1] + r[3]) // 2)
            winetest.xdotool("click", "--repeat", "2", "--delay", "30", "1")
        self.close_and_check(double_click, 2)

    def test_ticked_check_box_adds_0x40(self):
        tick = lambda h, b: winetest.click_control(b, "checkbox")
        cases = [("button_1", lambda h, b: winetest.click_control(b, "button_1"), 0x41),
                 ("escape", lambda h, b: winetest.key("Escape", window=b), 0x40),
                 ("outside WM_CLOSE", lambda h, b: h.command("close MsgForm"), 0x40)]
        for way, act, expected in cases:
            with self.subTest(way=way):
                def checked_then(h, b, act=act):
                    winetest.wait_for(lambda: winetest.control(h.refresh(b), "checkbox")["selected"],
                                      what="check box ticked")
                    act(h, b)
                self.close_and_check(checked_then, expected, skin=CHECKBOX_SKIN, before=tick)
        # Fault: an unticked check box adding 0x40 anyway.
        self.close_and_check(lambda h, b: winetest.click_control(b, "button_2"), 2, skin=CHECKBOX_SKIN)


class Looks(unittest.TestCase):
    def test_texts_and_buttons(self):
        # Faults: an id shown untranslated, a literal text translated, extra buttons shown,
        # highlighted buttons not white with the dark text colour.
        host, box = open_box(content="STRING_STOP_SETUP_TIP", buttons=["*STRING_SETUP_STOP", "STRING_SETUP_AG"])
        self.addCleanup(host.close)
        self.assertEqual(box["title"], "安装提示")
        self.assertEqual(winetest.control(box, "information")["text"], "是否终止安装？")
        b1, b2, b3 = (winetest.control(box, f"button_{i}") for i in (1, 2, 3))
        self.assertEqual((b1["text"], b1["bkimage"], b1["textcolor"]), ("终止安装", "btn_bk_white.png", "#FF333333"))
        self.assertEqual((b2["text"], b2["bkimage"], b2["textcolor"]), ("继续安装", "btn_bk_blue.png", "#FFFFFFFF"))
        self.assertFalse(b3["shown"])
        shot = winetest.screenshot_when(
            "msgbox", lambda s: winetest.distinct_colours(s, winetest.control(box, "information")["rect"]) > 8)
        winetest.crop(shot, box["rect"], "msgbox_window")

        host2, box2 = open_box(content="STRING_STOP_SETUP_TIP", content_is_id="0", buttons=["STRING_OK"])
        self.addCleanup(host2.close)
        self.assertEqual(winetest.control(box2, "information")["text"], "STRING_STOP_SETUP_TIP")
        self.assertEqual(winetest.control(box2, "button_1")["text"], "确 定")
        self.assertFalse(winetest.control(box2, "button_2")["shown"])
        self.assertFalse(winetest.control(box2, "button_3")["shown"])

    def test_missing_id_gives_empty_title_and_content_but_keeps_button_text(self):
        host, box = open_box(title="NO_SUCH_TITLE", content="NO_SUCH_TEXT", buttons=["Literal"])
        self.addCleanup(host.close)
        self.assertEqual(box["title"], "")
        self.assertEqual(winetest.control(box, "information")["text"], "")
        self.assertEqual(winetest.control(box, "button_1")["text"], "Literal")


if __name__ == "__main__":
    unittest.main()
