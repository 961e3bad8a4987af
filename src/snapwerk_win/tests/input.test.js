// Invariants of the capture window's mouse: a double click outside the selection does not
// send (one inside does); a right click with a selection drops every annotation and the redo
// list, so neither a new selection nor the redo button brings them back into the picture.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { probe } = kit;
kit.usePattern(test, { init: true });

const RED = 0xff2600;  // the tool-options strip's first colour, chosen when the window opens

function screenAt(x, y) {
  return probe.screen(x, y, 1, 1).pixels.readUInt32LE(0);
}

// The frame's right and bottom lines as last painted, or null.
function frameCorner() {
  const window = kit.probeWindow('CaptureWindow');
  if (!window) return null;
  return [kit.control(window, 'track_right_line').rect[0], kit.control(window, 'track_bottom_line').rect[1]];
}

test('a double click outside the selection does not send', async () => {
  const capture = kit.startCapture(path.join(__dirname, 'shots-double'), '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  kit.doubleClick(700, 600);
  // Input is handled in order: once the frame follows the next drag, the double click has
  // had its effect.
  kit.drag(299, 199, 349, 249);
  await kit.waitFor(() => {
    const corner = frameCorner();
    return corner && corner[0] === 349 && corner[1] === 249;
  }, 'the frame at its new corner');
  // Fault: the double click sending wherever it falls.
  assert.deepStrictEqual(capture.calls, [], 'no callback after the double click outside');
  kit.doubleClick(200, 150);
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true);
  const image = kit.decodePng(fs.readFileSync(file));
  assert.deepStrictEqual([image.width, image.height], [250, 150]);
  await kit.captureGone();
});

test('a right click with a selection drops the annotations and the redo list', async () => {
  const capture = kit.startCapture(path.join(__dirname, 'shots-reset'), '');
  await kit.captureShown();
  kit.drag(100, 100, 499, 399);
  await kit.chooseOption('rectangle_option');
  kit.drag(130, 130, 230, 200);
  kit.drag(260, 130, 360, 200);
  await kit.waitFor(() => screenAt(260, 150) === RED, 'the second rectangle');
  await kit.clickControl('undo_btn');
  await kit.waitFor(() => screenAt(260, 150) === kit.patternAt(260, 150), 'the second rectangle undone');
  assert.strictEqual(screenAt(130, 150), RED, 'the first rectangle stays');

  kit.click(450, 350, 3);
  await kit.waitFor(() => {
    const window = kit.probeWindow('CaptureWindow');
    return window && !kit.control(window, 'toolbar').shown;
  }, 'the selection dropped');
  kit.drag(100, 100, 499, 399);
  await kit.clickControl('redo_btn');
  await kit.clickControl('send_btn');
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true);
  // Faults: the first rectangle kept (annotations not dropped), the second one brought back by
  // the redo button (redo list kept).
  const image = kit.decodePng(fs.readFileSync(file));
  assert.deepStrictEqual([image.width, image.height], [400, 300]);
  assert.strictEqual(kit.patternMismatch(image, 100, 100), null);
  await kit.captureGone();
});
