// Invariant: every way out of a capture without sending it (Escape, a right click with
// nothing selected, the cancel button, a right click that drops the selection and then
// Escape) calls back exactly once with (false, ""), writes no image and leaves the clipboard
// as it was; the window is gone afterwards.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const kit = require('./testkit.js');

const { snap, probe } = kit;

const WAYS_OUT = [
  ['Escape with nothing selected', () => kit.key('Escape')],
  ['a right click with nothing selected', () => kit.click(640, 500, 3)],
  ['the cancel button', async () => {
    kit.drag(100, 100, 299, 199);
    await kit.clickControl('cancel_btn');
  }],
  ['a right click that drops the selection, then Escape', async () => {
    kit.drag(100, 100, 299, 199);
    kit.click(400, 400, 3);
    await kit.sleep(500);
    // Fault: the right click closing the window instead of dropping the selection.
    assert.ok(probe.window('CaptureWindow'), 'the window stays after the right click');
    assert.strictEqual(snap.isCaptureTracking(), true);
    kit.key('Escape');
  }],
];

test('the ways out', async () => {
  const pattern = kit.startPattern();
  await kit.patternShown(pattern);
  snap.initCapture(kit.THEMES, kit.LANG);
  try {
    for (const [label, wayOut] of WAYS_OUT) {
      const save = path.join(__dirname, `out-${label.replace(/\W+/g, '-')}`);
      probe.setClipboardText(`marker ${label}`);
      const capture = kit.startCapture(save, 'someone');
      await kit.captureShown();
      await wayOut();
      // Faults: no callback or two, a path reported, the clipboard replaced, an image
      // written, the window left open.
      await kit.expectOneCall(capture, [false, ''], label);
      assert.strictEqual(probe.clipboardText(), `marker ${label}`, label);
      assert.deepStrictEqual(kit.filesIn(save), [], label);
      await kit.captureGone();
      assert.strictEqual(snap.isCaptureTracking(), false, label);
    }
  } finally {
    snap.cleanupCapture();
    pattern.child.kill();
  }
});
