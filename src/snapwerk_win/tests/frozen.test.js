// Invariant: when a capture reports its end, the temporary PNG of the frozen screen is
// complete, even on a large screen (3840 x 2160, whose PNG takes a good while to write) and
// a capture ended right after its first frame: the callback may read the file at once.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { snap, probe } = kit;
kit.usePattern(test, { init: true });

test('the frozen screen\'s PNG is complete when the capture reports its end', async () => {
  const save = path.join(__dirname, 'frozen') + '\\';
  const temp = `${save}tmp\\capture.png`;
  const screen = probe.window('ScreenPattern').rect;
  let read = null;
  const done = new Promise((resolve) => {
    snap.startCapture(save, '', (ok, file) => {
      // At once, in the callback itself: nothing may still be writing the file.
      try {
        const image = kit.decodePng(fs.readFileSync(temp));
        read = [image.width, image.height, kit.patternMismatch(image, 0, 0)];
      } catch (e) {
        read = String(e);
      }
      resolve([ok, file]);
    });
  });
  await kit.waitFor(() => {
    const w = kit.probeWindow('CaptureWindow');
    return w && w.paints > 0;
  }, 'the first frame', 60000);
  kit.key('Escape');
  assert.deepStrictEqual(await done, [false, '']);
  // Fault: the end reported before the PNG's writer has finished (the file is missing, cut
  // short or still empty when the callback reads it).
  assert.deepStrictEqual(read, [screen[2] - screen[0], screen[3] - screen[1], null]);
  await kit.captureGone();
});
