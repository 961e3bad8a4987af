// Invariant: what the drawing surface paints on the screen follows the annotations: a
// rectangle dragged through an intermediate size shows only its final outline, undo takes it
// off the screen and redo brings it back; text typed into the text tool's box is sent with
// the capture together with the rectangle (in the tool-options strip's first colour,
// "#ff2600", chosen when the window opens).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { probe } = kit;
kit.usePattern(test, { init: true });

const RED = 0xff2600;
// The screen's colour at (x, y), 0xRRGGBB.
function screenAt(x, y) {
  return probe.screen(x, y, 1, 1).pixels.readUInt32LE(0);
}

// Waits up to 10 s for the screen at (x, y) to show `want`, then compares what it shows.
async function screenBecomes(x, y, want, what) {
  let seen;
  try {
    await kit.waitFor(() => (seen = screenAt(x, y)) === want, what, 10000);
  } catch { /* reported below */ }
  assert.strictEqual(seen.toString(16), want.toString(16), what);
}

test('the surface paints, undoes and redoes on the screen and sends what it shows', async () => {
  const capture = kit.startCapture(path.join(__dirname, 'shots'), '');
  await kit.captureShown();
  kit.drag(100, 100, 499, 399);
  await kit.chooseOption('rectangle_option');
  kit.drag(130, 130, 230, 200);  // through (180, 165)
  await screenBecomes(229, 140, RED, 'the final outline');
  // Faults: an outline of a size the drag passed through left on the screen once the mouse
  // is up, the final outline missing (GDI draws up to x = 229).
  assert.strictEqual(screenAt(180, 140), kit.patternAt(180, 140), 'no outline at the intermediate size');
  assert.strictEqual(screenAt(130, 140), RED, 'left side');
  assert.strictEqual(screenAt(229, 140), RED, 'right side');

  // Faults: a repaint after undo putting back a snapshot that still holds the rectangle, or
  // redo not painting it again.
  await kit.clickControl('undo_btn');
  await screenBecomes(130, 140, kit.patternAt(130, 140), 'undone');
  await kit.clickControl('redo_btn');
  await screenBecomes(130, 140, RED, 'redone');

  await kit.chooseOption('text_option');
  kit.drag(150, 300, 300, 360);
  await kit.sleep(300);
  for (const k of ['H', 'i']) kit.key(k);
  await kit.sleep(300);
  await kit.clickControl('send_btn');
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true);
  const image = kit.decodePng(fs.readFileSync(file));
  assert.deepStrictEqual([image.width, image.height], [400, 300]);
  const at = (x, y) => image.pixels[(y - 100) * image.width + (x - 100)];
  assert.strictEqual(at(130, 140), RED, 'the rectangle is sent');
  assert.strictEqual(at(180, 140), kit.patternAt(180, 140), 'and only its final outline');
  // Fault: the box's text lost on send (never committed) or sent as the box's own pixels
  // only while it was open. The text is drawn in red over the frame's top-left corner.
  let text = 0;
  for (let y = 300; y < 330; ++y) {
    for (let x = 150; x < 200; ++x) text += at(x, y) !== kit.patternAt(x, y) ? 1 : 0;
  }
  assert.ok(text > 10, `text pixels: ${text}`);
  await kit.captureGone();
});
