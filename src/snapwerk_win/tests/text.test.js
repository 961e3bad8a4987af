// Invariant: text typed near the selection's bottom is sent whole. A text box dragged along
// the bottom of the selection scrolls while four lines are typed into it; the committed text
// moves up within the selection and the picture shows every line, at scale 100 and, in a
// process that is not DPI-aware (emulated), at 125.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { probe } = kit;
kit.usePattern(test);

// The bands of rows of `image` (at device offset `left`, `top`) whose pixels between the
// device columns `from` and `to` differ from the screen: one band for each line of text.
function textBands(image, left, top, from, to) {
  let bands = 0;
  let inked = false;
  for (let y = 0; y < image.height; y++) {
    let ink = false;
    for (let x = from - left; x <= to - left && !ink; x++) {
      ink = image.pixels[y * image.width + x] !== kit.patternAt(left + x, top + y);
    }
    if (ink && !inked) bands++;
    inked = ink;
  }
  return bands;
}

test('four lines typed along the selection\'s bottom are all sent', async () => {
  for (const scale of [100, 125]) {
    const label = `scale ${scale}`;
    assert.strictEqual(probe.emulateUnaware(96 * scale / 100), true, 'the addon\'s imports');
    kit.snap.initCapture(kit.THEMES, kit.LANG);
    try {
      const capture = kit.startCapture(path.join(__dirname, `shots-${scale}`), '');
      await kit.captureShown();
      kit.drag(100, 100, 599, 499);
      await kit.chooseOption('text_option');
      kit.drag(150, 449, 290, 499);
      await kit.sleep(300);
      for (const line of ['H', 'HH', 'HHH', 'HHHH']) {
        if (line !== 'H') kit.key('Return');
        for (const letter of line) kit.key(letter);
      }
      await kit.sleep(300);
      kit.screenshot(`typed-${scale}`);
      await kit.clickControl('send_btn');
      const [ok, file] = await capture.done;
      assert.strictEqual(ok, true, label);
      // Faults: the text committed in the box's frame, or grown downward only: the box had
      // scrolled, and the picture shows the first lines that fit (two at 100, three at 125).
      const device = (v) => Math.floor(v * scale / 100);
      const image = kit.decodePng(fs.readFileSync(file));
      assert.strictEqual(textBands(image, device(100), device(100), device(150), device(290)), 4, label);
      await kit.captureGone();
    } finally {
      kit.snap.cleanupCapture();
    }
  }
});
