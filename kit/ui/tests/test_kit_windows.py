"""Kit windows under real input: a layout from a skin folder shows its controls where the
layout puts them, and real clicks and keys drive buttons, the edit, check boxes, option
groups, the progress bar, the slider, the combo with its drop-down list, the tab box,
visibility and input state; a control's tooltip shows once the mouse rests on it; "closebtn"
and Escape close the window with their codes. Layered (per-pixel alpha) and plain windows both
paint."""
import os
import time
import unittest
from pathlib import Path

import winetest

HOST = os.environ["VELMO_UI_TEST_HOST"]
SKIN = Path(os.environ["VELMO_SOURCE_DIR"]) / "kit" / "ui" / "tests" / "skin"


class Host:
    def __init__(self, *extra):
        self.probe, env = winetest.probe_env()
        self.events = winetest.WORK / f"events-{time.monotonic_ns()}.txt"
        self.proc = winetest.start([HOST, winetest.windows_path(SKIN), "form", "demo.xml",
                                    winetest.windows_path(self.events), *extra], env=env)
        self.window = winetest.wait_window(self.probe, "KitDemoWindow")
        winetest.wait_for(lambda: "ready" in self.lines(), what="layout ready")

    def lines(self):
        return self.events.read_text(encoding="utf-8").splitlines() if self.events.exists() else []

    def refresh(self):
        self.window = winetest.window_by_hwnd(self.probe, self.window["hwnd"]) or self.window
        return self.window

    def control(self, name):
        return winetest.control(self.refresh(), name)

    def click(self, name):
        winetest.click_control(self.refresh(), name)

    def wait_line(self, line):
        winetest.wait_for(lambda: line in self.lines(), what=line)

    def wait_control(self, name, predicate, what):
        winetest.wait_for(lambda: predicate(self.control(name)), what=what)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=winetest.scaled(30))


class KitWindow(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.close)

    def test_controls_follow_real_input(self):
        h = self.host
        # Fault: typed characters not reaching the focused edit, or no text-change events.
        h.click("edit_main")
        winetest.type_text("abc")
        winetest.key("BackSpace")
        h.wait_control("edit_main", lambda c: c["text"] == "ab", "typed text")
        # The probe may show the text before the host has written the last event.
        winetest.wait_for(lambda: h.lines().count("event 32 edit_main") >= 4, what="four text changes")
        self.assertEqual(h.lines().count("event 32 edit_main"), 4)

        # Fault: SetLabelText / ReadEditText not wired, or the click not raised once.
        h.click("do_label")
        h.wait_control("label_target", lambda c: c["text"] == "ab", "label text")
        self.assertEqual(h.lines().count("event 29 do_label"), 1)

        # Fault: SetProgressValue, ShowTabPage, SetShown or SetInputEnabled without effect.
        h.click("do_progress")
        h.wait_control("progress", lambda c: float(c["value"]) == 50.0, "progress 50")
        h.click("do_tab")
        h.wait_control("page_1", lambda c: c["shown"], "page 1 shown")
        self.assertFalse(h.control("page_0")["shown"])
        h.click("do_hide")
        h.wait_control("hide_target", lambda c: not c["shown"], "hidden")
        h.click("do_disable")
        h.wait_control("disable_target", lambda c: not c["enabled"], "disabled")
        # Fault: a disabled button still raising clicks.
        h.click("disable_target")
        h.click("do_lookup")
        h.wait_line("lookup missing null")
        self.assertNotIn("event 29 disable_target", h.lines())

    def test_check_box_and_option_group(self):
        h = self.host
        # Faults: a check box not toggling with select/unselect; options of a group not
        # excluding each other; an already chosen option raising select again.
        h.click("check")
        h.wait_control("check", lambda c: c["selected"], "checked")
        h.click("check")
        h.wait_control("check", lambda c: not c["selected"], "unchecked")
        h.click("opt_a")
        h.click("opt_b")
        h.wait_control("opt_b", lambda c: c["selected"], "option b")
        self.assertFalse(h.control("opt_a")["selected"])
        lines = [l for l in h.lines() if l.startswith("event") and "edit_main" not in l]
        self.assertEqual(lines, ["event 30 check", "event 29 check", "event 31 check", "event 29 check",
                                 "event 29 opt_a", "event 31 opt_a", "event 30 opt_b", "event 29 opt_b"])

    def test_slider_follows_presses_and_drags(self):
        h = self.host
        r = h.control("slider")["rect"]
        y = (r[1] + r[3]) // 2
        travel = (r[2] - r[0]) - 10  # the thumb is 10 wide; value = share of the travel

        def x_of(value):
            return r[0] + 5 + travel * value // 10

        # Faults: a press on the track not moving the value there, or moving it silently.
        winetest.click(x_of(8), y)
        h.wait_control("slider", lambda c: float(c["value"]) == 8.0, "slider at 8")
        # Faults: a drag lost once the pointer leaves the window (no capture), or the value
        # not following the thumb back.
        left_of_window = h.refresh()["rect"][0] - 30
        winetest.xdotool("mousemove", x_of(8), y, "sleep", "0.1", "mousedown", "1", "sleep", "0.1",
                         "mousemove", left_of_window, y, "sleep", "0.2", "mousemove", x_of(3), y,
                         "sleep", "0.2", "mouseup", "1")
        h.wait_control("slider", lambda c: float(c["value"]) == 3.0, "slider dragged to 3")
        changes = h.lines().count("event 23 slider")
        self.assertGreaterEqual(changes, 3)  # 8, then 0 outside the window, then 3

    def test_combo_drops_its_list_and_takes_the_chosen_item(self):
        h = self.host
        self.assertEqual(h.control("combo")["text"], "10 px")
        # Faults: no list dropping; the chosen item not becoming current, or more than one
        # select event; Escape choosing something.
        h.click("combo")
        drop = winetest.wait_window(h.probe, "KitComboDrop")
        winetest.click_control(drop, "14")
        h.wait_control("combo", lambda c: c["current"] == 2 and not c["dropped"], "item 14 chosen")
        self.assertEqual(h.control("combo")["text"], "14 px")
        h.click("combo")
        drop = winetest.wait_window(h.probe, "KitComboDrop", predicate=lambda w: w["hwnd"] != drop["hwnd"])
        winetest.key("Escape", window=drop)
        h.wait_control("combo", lambda c: not c["dropped"], "list closed by Escape")
        self.assertEqual(h.control("combo")["current"], 2)
        self.assertEqual(h.lines().count("event 30 combo"), 1)

    def test_close_button_posts_code_1_before_the_root_sees_the_click(self):
        h = self.host
        # Faults: the built-in close button not closing, or the root handler running first.
        h.click("closebtn")
        h.proc.wait(timeout=winetest.scaled(30))
        lines = h.lines()
        self.assertEqual(h.proc.returncode, 0)
        self.assertIn("close 1", lines)
        self.assertLess(lines.index("event 29 closebtn"), lines.index("close 1"))
        self.assertEqual(lines[-1], "gone")

    def test_close_can_be_refused_and_minimise_button_works(self):
        h = self.host
        # Faults: the handled flag of OnWmClose ignored (the window closes anyway); the
        # built-in minimise button doing nothing.
        h.click("keep_open")
        h.wait_control("keep_open", lambda c: c["selected"], "keep open ticked")
        winetest.key("Escape", window=h.refresh())
        h.wait_line("close refused")
        self.assertTrue(h.refresh()["alive"])
        h.click("minbtn")
        winetest.wait_for(lambda: h.refresh()["iconic"], what="minimised")
        self.assertIsNone(h.proc.poll())

    def test_tooltip_shows_after_the_mouse_rests_on_a_control(self):
        h = self.host
        # Faults: a control's tooltip text stored and never shown, shown for the wrong control,
        # or still shown over a control without one.
        for name, text in (("do_write", "Writes a text by code"), ("do_progress", "你好，世界")):
            winetest.hover(h.control(name)["rect"])
            tip = winetest.wait_for(
                lambda: (t := h.refresh().get("tooltip")) and t["shown"] and t["text"] == text and t,
                what=f"the tooltip {text!r}")
            self.assertGreater(tip["rect"][2] - tip["rect"][0], 10)
        shot = winetest.screenshot_when(
            "kit_tooltip", lambda s: winetest.distinct_colours(s, tuple(tip["rect"])) > 4)
        winetest.crop(shot, (tip["rect"][0] - 60, tip["rect"][1] - 50, tip["rect"][2] + 20, tip["rect"][3] + 10),
                      "kit_tooltip_shown")
        winetest.hover(h.control("label_target")["rect"])
        winetest.wait_for(lambda: (t := h.refresh()["tooltip"]) and not t["shown"] and t["text"] == "",
                          what="no tooltip over the label")

    def test_layout_places_controls_and_text_renders(self):
        h = self.host
        w = h.refresh()
        # Faults: controls outside the window's root, the caption area or texts missing.
        root = w["root"]
        for c in w["controls"]:
            if c["shown"]:
                self.assertTrue(root[0] <= c["rect"][0] <= c["rect"][2] <= root[2], c)
                self.assertTrue(root[1] <= c["rect"][1] <= c["rect"][3] <= root[3], c)
        self.assertEqual(h.control("label_target")["text"], "你好，世界")
        label = h.control("label_target")["rect"]
        shot = winetest.screenshot_when("kit_demo_layered", lambda s: winetest.distinct_colours(s, label) > 8)
        winetest.crop(shot, w["rect"], "kit_demo_window")
        self.assertGreater(winetest.distinct_colours(shot, label), 8)
        self.assertGreater(winetest.distinct_colours(shot, h.control("title")["rect"]), 8)


class PlainWindow(unittest.TestCase):
    def test_plain_window_paints_and_escape_closes(self):
        # Faults: a window that is not layered showing nothing (WM_PAINT path), or keys
        # not reaching the window.
        h = Host("plain")
        self.addCleanup(h.close)
        button = h.control("do_tab")["rect"]
        shot = winetest.screenshot_when("kit_demo_plain", lambda s: winetest.distinct_colours(s, button) > 8)
        self.assertGreater(winetest.distinct_colours(shot, button), 8)
        h.click("check")
        h.wait_control("check", lambda c: c["selected"], "checked")
        winetest.key("Escape", window=h.refresh())
        h.proc.wait(timeout=winetest.scaled(30))
        self.assertIn("close 1", h.lines())


if __name__ == "__main__":
    unittest.main()
