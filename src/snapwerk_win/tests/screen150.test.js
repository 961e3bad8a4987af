// Invariant: on a screen of 144 DPI (150 %), in a DPI-aware host as the client is, a capture's
// picture holds the screen's own pixels, unscaled. The kit's scale, 150, applies from the UI
// thread's next start (the first capture window switches the DPI adaption on); from then the
// capture window's gaps and sizes follow it: the toolbar 18 pixels from the selection, the
// size tip 113 x 60 pixels, 15 pixels from the cursor and inside the screen, and the send-info
// bar 45 pixels high, 6 above what it must not cover; a text box sits where it was dragged,
// and its text is sent there. The tests run in this order: the first needs a host whose UI
// thread has not started.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { probe } = kit;

kit.usePattern(test);

const SAVE = path.join(__dirname, 'shots-150');

// Runs `body` in a capture on a UI thread started for it; the thread ends with the capture.
async function onFreshThread(sendInfo, body) {
  kit.snap.initCapture(kit.THEMES, kit.LANG);
  try {
    const capture = kit.startCapture(SAVE, sendInfo);
    await kit.captureShown();
    await body(capture);
    await kit.captureGone();
  } finally {
    kit.snap.cleanupCapture();
  }
}

// The smallest rectangle [l, t, r, b] (r and b excluded) holding every screen pixel within
// `area` whose colour (`colourAt`(x, y), 0xRRGGBB) differs from the screen pattern; null when
// none does.
function inkBounds(colourAt, area) {
  let bounds = null;
  for (let y = area[1]; y < area[3]; y++) {
    for (let x = area[0]; x < area[2]; x++) {
      if (colourAt(x, y) === kit.patternAt(x, y)) continue;
      bounds = bounds ? [Math.min(bounds[0], x), Math.min(bounds[1], y), Math.max(bounds[2], x + 1), Math.max(bounds[3], y + 1)]
        : [x, y, x + 1, y + 1];
    }
  }
  return bounds;
}

function within(inner, outer) {
  return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[2] <= outer[2] && inner[3] <= outer[3];
}

test('the picture is the screen\'s own pixels; the kit\'s scale applies from the next start', async () => {
  for (const [start, gap] of [['the first start', 8], ['the next start', 18]]) {
    await onFreshThread('', async (capture) => {
      kit.drag(100, 100, 500, 400);
      // Faults: the kit's scale not applied when the thread starts again (the gap stays 8),
      // or applied to the grab of an aware host (a picture of 1.5 times the pixels).
      const toolbar = await kit.settledControl('toolbar');
      assert.strictEqual(toolbar.rect[1] - 400, gap, `${start}: the toolbar's gap below the selection`);
      kit.doubleClick(300, 250);
      const [ok, file] = await capture.done;
      assert.strictEqual(ok, true, start);
      const image = kit.decodePng(fs.readFileSync(file));
      assert.deepStrictEqual([image.width, image.height], [401, 301], start);
      assert.strictEqual(kit.patternMismatch(image, 100, 100), null, start);
    });
  }
});

test('at 150 the size tip and both bars keep their scaled sizes on the screen', () => onFreshThread('张三', async (capture) => {
  // The tip while the bottom-right corner is dragged: below and right of the cursor, and above
  // and left of it where it would cross the screen's far edges.
  const drags = [[[100, 100], [300, 200], '(201*101)', [315, 215]], [[900, 700], [1200, 1000], '(301*301)', [1072, 925]]];
  for (const [[x1, y1], [x2, y2], text, [left, top]] of drags) {
    kit.xdo('mousemove', x1, y1, 'sleep', 0.15, 'mousedown', 1, 'sleep', 0.15, 'mousemove', (x1 + x2) >> 1,
        (y1 + y2) >> 1, 'sleep', 0.15, 'mousemove', x2, y2);
    const tip = await kit.waitFor(() => {
      const window = kit.probeWindow('CaptureWindow');
      const size = window && window.controls.find((c) => c.name === 'tip_size');
      return size && size.shown && size.text === text ? kit.control(window, 'size_tip') : null;
    }, `the size tip ${text}`);
    // Faults: sizes or distance not scaled, or a flip near the edge computed with the sizes
    // at 100 (the tip crossing the screen's edge).
    assert.deepStrictEqual(tip.rect, [left, top, left + 113, top + 60], text);
    kit.xdo('mouseup', 1);
    await kit.settledControl('toolbar');
    kit.click(x2, y2, 3);  // a right click drops the selection for the next drag
    await kit.waitFor(() => !kit.control(kit.probeWindow('CaptureWindow'), 'toolbar').shown, 'the selection dropped');
  }

  // No room below the selection: the toolbar above it, the send-info bar above the toolbar.
  kit.drag(100, 700, 399, 1010);
  const toolbar = await kit.settledControl('toolbar');
  const bar = await kit.settledControl('toolbar2');
  assert.deepStrictEqual(toolbar.rect, [0, 700 - 18 - 42, 574, 700 - 18], 'the toolbar');
  // Fault: the bar over the toolbar, or as high as at 100.
  assert.deepStrictEqual([bar.rect[1], bar.rect[3]], [toolbar.rect[1] - 6 - 45, toolbar.rect[1] - 6], 'the send-info bar');
  kit.screenshot('bars_150', [0, 520, 700, 1024]);
  kit.key('Escape');
  assert.deepStrictEqual(await capture.done, [false, '']);
}));

test('at 150 a text box sits where it was dragged, and its text is sent there', () => onFreshThread('', async (capture) => {
  kit.drag(100, 100, 599, 499);
  await kit.chooseOption('text_option');
  const frame = [150, 300, 291, 341];  // dragged from (150, 300) to (290, 340), both included
  kit.drag(frame[0], frame[1], frame[2] - 1, frame[3] - 1);
  await kit.sleep(300);
  for (const letter of 'HHHH') kit.key(letter);
  // Inside the selection, clear of its edges and handles, the screen shows the frozen
  // pattern: what differs is the box's frame and its text. Fault: the box's place and size
  // scaled by the kit (at 1.5 times its offset in the layout, 212 x 62), so the text shows
  // away from where the box was dragged and from where it is sent.
  const interior = [108, 108, 592, 492];
  const insideFrame = [frame[0] + 2, frame[1] + 2, frame[2] - 2, frame[3] - 2];
  // Once the four letters show in the frame, or anything shows outside it.
  const onScreen = await kit.waitFor(() => {
    const shot = probe.screen(0, 0, 600, 500);
    const colourAt = (x, y) => shot.pixels.readUInt32LE(4 * (y * shot.width + x));
    const typed = inkBounds(colourAt, insideFrame);
    const ink = inkBounds(colourAt, interior);
    return (typed && typed[2] - typed[0] > 20) || (ink && !within(ink, frame)) ? ink : null;
  }, 'the typed text on the screen');
  kit.screenshot('text_150', [0, 0, 700, 600]);
  assert.ok(within(onScreen, frame), `the box and its text ${onScreen} within the dragged frame ${frame}`);
  await kit.clickControl('send_btn');
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true);
  const image = kit.decodePng(fs.readFileSync(file));
  const sent = inkBounds((x, y) => image.pixels[(y - 100) * image.width + (x - 100)], interior);
  assert.ok(sent && within(sent, frame), `the sent text ${sent} within the dragged frame ${frame}`);
}));
