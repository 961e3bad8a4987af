// Invariant: what the capture window tells the user can be seen. A toolbar button shows its
// tooltip once the mouse rests on it; the colour swatches stand out from the light strip and
// the chosen one is marked, the white one too; with no room below the selection the send-info
// bar and the toolbar both show, neither under the other; the size tip names the size of the
// selection being dragged; and a capture that ends fades out for 300 ms before the window
// closes. Screenshots of the tooltip, the chosen colours and the two bars are kept in the
// test's artefacts.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const fs = require('node:fs');
const util = require('node:util');
const kit = require('./testkit.js');

const { probe } = kit;
kit.usePattern(test, { init: true });

const SAVE = path.join(__dirname, 'shots-visible');

function overlap(a, b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// Runs `body` in a capture that it leaves open; Escape ends the capture afterwards, also when
// the body failed (the next test then starts with no window).
async function inCapture(sendInfo, body) {
  const capture = kit.startCapture(SAVE, sendInfo);
  try {
    await kit.captureShown();
    await body();
  } finally {
    kit.xdo('mouseup', 1, 'mousemove', 640, 20);
    kit.key('Escape');
    await capture.done;
    await kit.captureGone();
  }
}

const TOOLTIPS = [['rectangle_option', '矩形工具', 'tooltip_rectangle'], ['send_btn', '完成', null]];

test('a toolbar button shows its tooltip when the mouse rests on it', () => inCapture('', async () => {
  kit.drag(300, 200, 699, 499);
  for (const [button, text, shot] of TOOLTIPS) {
    const [x, y] = kit.centre((await kit.settledControl(button)).rect);
    kit.xdo('mousemove', x, y);
    // Faults: the tooltip text stored and never shown; shown for the wrong button.
    const tip = await kit.waitFor(() => {
      const t = kit.probeWindow('CaptureWindow').tooltip;
      return t && t.shown && t.text === text ? t : null;
    }, `the tooltip "${text}"`);
    const shown = probe.window('tooltips_class32');
    assert.ok(shown && shown.visible, 'a tooltip window shows');
    assert.ok(tip.rect[2] - tip.rect[0] > 10 && Math.abs(tip.rect[1] - y) < 100,
        `the tooltip by the pointer: ${tip.rect}`);
    if (shot) kit.screenshot(shot, [x - 120, y - 60, x + 200, y + 80]);
  }
}));

// The luma (0-255) of the screen's pixel at (x, y).
function lumaAt(x, y) {
  const p = probe.screen(x, y, 1, 1).pixels.readUInt32LE(0);
  return Math.round(0.299 * ((p >> 16) & 0xff) + 0.587 * ((p >> 8) & 0xff) + 0.114 * (p & 0xff));
}

test('the swatches stand out from the strip and the chosen one is marked', () => inCapture('', async () => {
  kit.drag(300, 200, 699, 499);
  await kit.chooseOption('rectangle_option');
  for (const [swatch, shot] of [['color9', 'colour_white_chosen'], ['color4', 'colour_blue_chosen']]) {
    await kit.clickControl(swatch);
    await kit.waitFor(() => kit.control(kit.probeWindow('CaptureWindow'), swatch).selected, `${swatch} chosen`);
    kit.xdo('mousemove', 350, 300);  // away from the strip: no hover look
    const window = kit.probeWindow('CaptureWindow');
    const [l, t, , b] = kit.control(window, swatch).rect;
    const white = kit.control(window, 'color9').rect;
    // Across the middle row: the strip left of the white swatch and the white swatch, then the
    // strip left of the chosen one, its frame and what lies just inside the frame.
    const look = () => ({
      stripByWhite: lumaAt(white[0] - 1, (white[1] + white[3]) >> 1) < 100,
      white: lumaAt(white[0] + 8, (white[1] + white[3]) >> 1) > 200,
      stripByChosen: lumaAt(l - 1, (t + b) >> 1) < 100,
      frame: lumaAt(l, (t + b) >> 1) > 200,
      darkRingInside: lumaAt(l + 1, (t + b) >> 1) < 80,
    });
    const want = { stripByWhite: true, white: true, stripByChosen: true, frame: true, darkRingInside: true };
    // The screen shows a paint a moment after it: wait for the whole look, then compare the
    // last seen. Faults: the white frame and the white swatch on a near-white strip (nothing
    // to see), or a chosen white swatch that looks like the others.
    let seen = null;
    try {
      await kit.waitFor(() => util.isDeepStrictEqual(seen = look(), want), `the look of ${swatch} chosen`, 10000);
    } catch { /* reported below */ }
    assert.deepStrictEqual(seen, want, swatch);
    const strip = kit.control(window, 'color1').rect;
    kit.screenshot(shot, [strip[0] - 40, strip[1] - 16, white[2] + 40, white[3] + 16]);
  }
}));

test('with no room below the selection both bars are seen', () => inCapture('张三', async () => {
  kit.drag(100, 700, 399, 1010);
  // The toolbar alone, then with the tool-options strip under it (it grows upward).
  for (const [option, shot] of [[null, 'bars_no_room_below'], ['mosaic_option', 'bars_no_room_below_strip']]) {
    if (option) await kit.chooseOption(option);
    const bar = await kit.settledControl('toolbar2');
    const toolbar = await kit.settledControl('toolbar_button');
    if (option) assert.strictEqual(toolbar.rect[3] - toolbar.rect[1], 84, 'the strip shows');
    // Fault: both above the selection, the send-info bar under the toolbar.
    assert.ok(!overlap(bar.rect, toolbar.rect), `bar ${bar.rect} apart from toolbar ${toolbar.rect}`);
    for (const rect of [bar.rect, toolbar.rect]) {
      assert.ok(rect[1] >= 0 && rect[3] <= 1024, `on the screen: ${rect}`);
    }
    assert.strictEqual(kit.control(kit.probeWindow('CaptureWindow'), 'send_info2').text, '发送给张三');
    kit.screenshot(shot, [0, 520, 700, 1024]);
  }
}));

test('the size tip names the size of the selection being dragged', () => inCapture('', async () => {
  // Drags held before the button is let go: down-right, and up-left (the tip counts the
  // normalised selection, both ends included).
  const drags = [[[10, 20], [110, 70], '(101*51)'], [[400, 300], [250, 200], '(151*101)']];
  for (const [[x1, y1], [x2, y2], text] of drags) {
    kit.xdo('mousemove', x1, y1, 'sleep', 0.15, 'mousedown', 1, 'sleep', 0.15, 'mousemove', (x1 + x2) >> 1,
        (y1 + y2) >> 1, 'sleep', 0.15, 'mousemove', x2, y2);
    // Faults: the size without the end pixels, width and height swapped, a reversed drag
    // giving negative sizes, the text not following the drag.
    const window = await kit.waitFor(() => {
      const w = kit.probeWindow('CaptureWindow');
      const tip = w && w.controls.find((c) => c.name === 'tip_size');
      return tip && tip.shown && tip.text === text ? w : null;
    }, `the size tip ${text}`);
    assert.strictEqual(kit.control(window, 'tip_head').text, '矩形大小');
    kit.xdo('mouseup', 1);
    await kit.settledControl('toolbar_button');
    kit.click(x2, y2, 3);  // a right click drops the selection for the next drag
    await kit.waitFor(() => !kit.control(kit.probeWindow('CaptureWindow'), 'toolbar_button').shown,
        'the selection dropped');
  }
}));

test('an ended capture fades out for 300 ms before its window closes', async () => {
  const capture = kit.startCapture(SAVE, '');
  const { hwnd } = await kit.captureShown();
  kit.key('Escape');
  assert.deepStrictEqual(await capture.done, [false, '']);
  const gone = JSON.parse(fs.readFileSync(path.join(kit.PROBE_DIR, `${hwnd}.json`), 'utf8'));
  // Fault: the window closed as soon as it was asked to.
  assert.strictEqual(gone.alive, false);
  assert.ok(gone.close_requested_ms > 0, 'the close was requested');
  assert.ok(gone.gone_ms - gone.close_requested_ms >= 300,
      `closed ${gone.gone_ms - gone.close_requested_ms} ms after the request`);
});
