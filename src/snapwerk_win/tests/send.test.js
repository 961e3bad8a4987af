// Invariant: a selection dragged from (100, 100) to (299, 199) and sent by a double click
// inside it reaches the callback exactly once as (true, <save folder>\<32 hex digits>.png);
// the PNG holds exactly the screen's 200 x 100 pixels there, the clipboard the same bitmap
// and the file, put there by the capture window as the clipboard's owner; afterwards the
// window is gone and isCaptureTracking is false. A drag the other way round gives the same
// picture.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { snap, probe } = kit;

test('a double click inside the selection sends it', async () => {
  const pattern = kit.startPattern();
  try {
    await kit.patternShown(pattern);
    snap.initCapture(kit.THEMES, kit.LANG);
    const drags = [['top-left to bottom-right', [100, 100], [299, 199]], ['reversed', [299, 199], [100, 100]]];
    for (const [label, from, to] of drags) {
      const save = path.join(__dirname, `shots-${label.replace(/\W+/g, '-')}`);
      const capture = kit.startCapture(save, '');
      const window = await kit.captureShown();
      assert.strictEqual(snap.isCaptureTracking(), true);
      assert.strictEqual(probe.watchClipboardOwner(), true, 'the addon\'s import of SetClipboardData');
      kit.drag(...from, ...to);
      kit.doubleClick(200, 150);
      const [ok, file] = await capture.done;
      await kit.sleep(300);  // a second call would have arrived by now
      // Faults: no callback or two; a path not in the save folder or not a GUID name.
      assert.deepStrictEqual(capture.calls.length, 1, label);
      assert.strictEqual(ok, true, label);
      assert.match(file, /^(.*)\\([0-9a-f]{32})\.png$/, label);
      assert.strictEqual(path.dirname(file), save, label);
      // Fault: the crop off by one (inclusive right and bottom), scaled, or from the wrong place.
      const image = kit.decodePng(fs.readFileSync(file));
      assert.deepStrictEqual([image.width, image.height], [200, 100], label);
      assert.strictEqual(kit.patternMismatch(image, 100, 100), null, label);
      // Fault: the clipboard without the picture or the file, or with another picture.
      const clip = probe.clipboard();
      assert.ok(clip.bitmap, `${label}: a bitmap on the clipboard`);
      assert.deepStrictEqual([clip.bitmap.width, clip.bitmap.height], [200, 100], label);
      assert.ok(Buffer.from(image.pixels.buffer).equals(clip.bitmap.pixels), `${label}: clipboard pixels`);
      assert.deepStrictEqual(clip.files, [file], label);
      // Fault: the clipboard opened without an owner window: emptied, it has no owner, and
      // Windows refuses the data (Wine accepts it).
      assert.strictEqual(probe.clipboardOwnerSeen(), window.hwnd, `${label}: the clipboard's owner`);
      // Fault: the window left open or the capture still marked as tracking.
      await kit.captureGone();
      assert.strictEqual(snap.isCaptureTracking(), false, label);
    }
  } finally {
    snap.cleanupCapture();
    pattern.child.kill();
  }
});
