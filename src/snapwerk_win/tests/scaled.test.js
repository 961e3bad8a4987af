// Invariant: in a process that is not DPI-aware (emulated: Wine reports every process as
// aware), the picture of a capture reaches the screen's last device pixel: the frozen screen
// holds every device pixel, and a selection dragged to the right and bottom edges is sent up
// to the screen's last column and row, with nothing from beyond it, however the system
// rounded the window's size (at 125 the client area is 1024 x 819 of a 1280 x 1024 screen, at
// 250 it is 512 x 410). Only at 175 do both sides round (731 x 585): at 125 and 250 the width
// divides evenly, so a fault in the columns alone shows there only.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { probe } = kit;
kit.usePattern(test);

test('at scales 125, 175 and 250 the last device pixel is in the picture', async () => {
  const screen = probe.window('ScreenPattern').rect;
  const device = [screen[2] - screen[0], screen[3] - screen[1]];
  for (const scale of [125, 175, 250]) {
    const label = `scale ${scale}`;
    assert.strictEqual(probe.emulateUnaware(96 * scale / 100), true, 'the addon\'s imports');
    kit.snap.initCapture(kit.THEMES, kit.LANG);
    try {
      const save = path.join(__dirname, `shots-${scale}`) + '\\';
      const capture = kit.startCapture(save, '');
      await kit.captureShown();
      const window = kit.probeWindow('CaptureWindow').rect;
      assert.ok(window[2] < device[0], `${label}: a client area smaller than the screen (${window})`);
      // To the screen's last pixel, past the client area's.
      const from = 100;
      kit.drag(from, from, device[0] - 1, device[1] - 1);
      kit.doubleClick(from + 50, from + 50);
      const [ok, file] = await capture.done;
      assert.strictEqual(ok, true, label);
      // Faults: the client area's size scaled back and truncated (the grab a row short at
      // 125: 1023 of 1024 rows), the selection's left and width scaled apart (its right a
      // column short), or the last client row scaled past the screen (a black row at 250).
      const frozen = kit.decodePng(fs.readFileSync(`${save}tmp\\capture.png`));
      assert.deepStrictEqual([frozen.width, frozen.height], device, `${label}: the frozen screen`);
      const start = Math.floor(from * scale / 100);
      const image = kit.decodePng(fs.readFileSync(file));
      assert.deepStrictEqual([image.width, image.height], [device[0] - start, device[1] - start], label);
      assert.strictEqual(kit.patternMismatch(image, start, start), null, label);
      await kit.captureGone();
    } finally {
      kit.snap.cleanupCapture();
    }
  }
});
