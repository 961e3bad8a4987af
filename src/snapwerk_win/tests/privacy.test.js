// Invariant: a capture never leaves the window with a clear picture of what the user hid or
// of what lies beyond the screen. When a blur stroke cannot be drawn onto the picture (its
// blur cannot get memory), a save-as writes no file and keeps the window open with a
// message, and a send ends with (false, "") with no file and the clipboard untouched. A
// selection moved past the screen's right and bottom edges is framed and sent up to the
// screen's last pixel.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { probe } = kit;
kit.usePattern(test, { init: true });

test('a blur stroke that cannot be drawn is neither saved nor sent', async () => {
  const save = path.join(__dirname, 'shots-refused');
  const typed = path.join(__dirname, 'refused-save-as.png');
  probe.setClipboardText('marker');
  const capture = kit.startCapture(save, '');
  await kit.captureShown();
  kit.drag(100, 100, 499, 399);
  await kit.chooseOption('gauss_option');
  // The window keeps the blur's work memory from its first blur on, and the picture's blur
  // at scale 100 needs no more: refused from the start, the stroke can be blurred neither
  // on the screen nor onto the picture. Input arrives in order: the stroke ends before the
  // click on the button.
  assert.strictEqual(probe.refuseAlignedMemory(true), true, 'the addon\'s import of _aligned_malloc');
  try {
    kit.drag(150, 250, 450, 250);
    await kit.clickControl('save_btn');
    const dialog = await kit.dialogShown();
    kit.typeIntoDialog(dialog, typed);
    // The save-as wrote nothing and says so; the window stays.
    await kit.closeMessageBox(kit.SAVE_FAILED);
    assert.strictEqual(capture.calls.length, 0, 'the capture stays open');
    await kit.clickControl('send_btn');
    // Faults: the window building its picture without heeding that the stroke could not be
    // drawn: the save-as writes the clear picture (and closes the window), the send writes
    // it, reports it and puts it on the clipboard.
    await kit.expectOneCall(capture, [false, ''], 'the send');
    assert.strictEqual(fs.existsSync(typed), false, 'a file written by the save-as');
    assert.deepStrictEqual(kit.filesIn(save), [], 'files written by the send');
    assert.strictEqual(probe.clipboardText(), 'marker', 'the clipboard');
    await kit.captureGone();
  } finally {
    probe.refuseAlignedMemory(false);
  }
});

test('a selection moved past the right and bottom edges ends at the screen\'s last pixel', async () => {
  const capture = kit.startCapture(path.join(__dirname, 'shots-edge'), '');
  const window = await kit.captureShown();
  const width = window.rect[2] - window.rect[0];
  const height = window.rect[3] - window.rect[1];
  kit.drag(100, 100, 299, 199);
  // Dragged by its inside to the screen's last pixel, the selection (200 x 100) runs past it.
  kit.drag(200, 150, width - 1, height - 1);
  const left = width - 101;
  const top = height - 51;
  let seen;
  try {
    await kit.waitFor(() => {
      const w = kit.probeWindow('CaptureWindow');
      if (!w) return false;
      const right = kit.control(w, 'track_right_line');
      const bottom = kit.control(w, 'track_bottom_line');
      seen = { right: right.rect[0], bottom: bottom.rect[1], left: right.shown && kit.control(w, 'track_left_line').rect[0] };
      return seen.left === left;
    }, 'the moved selection\'s frame', 10000);
  } catch { /* reported below */ }
  // Fault: the frame's right and bottom lines drawn one pixel beyond the screen.
  assert.deepStrictEqual(seen, { right: width - 1, bottom: height - 1, left }, 'the frame');
  kit.doubleClick(width - 50, height - 25);
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true);
  // Fault: a column and a row from beyond the screen (black) in the picture.
  const image = kit.decodePng(fs.readFileSync(file));
  assert.deepStrictEqual([image.width, image.height], [101, 51]);
  assert.strictEqual(kit.patternMismatch(image, left, top), null);
  await kit.captureGone();
});
