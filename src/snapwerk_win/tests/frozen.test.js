// Invariant: when a capture reports its end, the temporary PNG of the frozen screen is
// complete, also when the file is slow to write (a slow disk, emulated: the writing waits
// until the test lets it go, well after the window has gone): the callback may read the file
// at once.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { snap, probe } = kit;
kit.usePattern(test, { init: true });

// Whether the capture window has had its last message (its probe record says so).
function windowGone() {
  return fs.readdirSync(kit.PROBE_DIR).some((name) => {
    try {
      const record = JSON.parse(fs.readFileSync(path.join(kit.PROBE_DIR, name), 'utf8'));
      return record.class === 'CaptureWindow' && !record.alive;
    } catch (e) {
      return false;  // being replaced
    }
  });
}

test('the frozen screen\'s PNG is complete when the capture reports its end', async () => {
  const save = path.join(__dirname, 'frozen') + '\\';
  const temp = `${save}tmp\\capture.png`;
  const screen = probe.window('ScreenPattern').rect;
  assert.strictEqual(probe.holdImageWrites(true), true, 'the addon\'s import of GdipSaveImageToFile');
  let read = null;
  const capture = kit.startCapture(save, '');
  capture.done.then(() => {
    // At once, in the callback's turn: nothing may still be writing the file.
    try {
      const image = kit.decodePng(fs.readFileSync(temp));
      read = [image.width, image.height, kit.patternMismatch(image, 0, 0)];
    } catch (e) {
      read = String(e);
    }
  });
  try {
    await kit.captureShown();
    kit.key('Escape');
    await kit.waitFor(windowGone, 'the window\'s last message');
    await kit.sleep(1000);  // an end reported meanwhile would have been called back by now
  } finally {
    probe.holdImageWrites(false);
  }
  // Fault: the end reported before the PNG's writer has finished (the file is missing, cut
  // short or still empty when the callback reads it).
  await kit.expectOneCall(capture, [false, ''], 'ended by Escape');
  assert.deepStrictEqual(read, [screen[2] - screen[0], screen[3] - screen[1], null]);
  await kit.captureGone();
});
