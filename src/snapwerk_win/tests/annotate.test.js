// Invariant: what the user draws with real input is what the sent PNG shows. With a
// selection made, a rectangle in a chosen (not the first) colour and width, an arrow, a text
// and a mosaic stroke over the screen pattern, then two undos and two redos, the sent
// picture holds the rectangle's edges in that colour with the pattern inside, the arrow, the
// text in that colour, and under the mosaic no two neighbouring pixels of the pattern. On
// the way, the tool-options strip under the toolbar shows the parts each tool uses.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const util = require('node:util');
const kit = require('./testkit.js');

const { snap } = kit;

kit.usePattern(test, { init: true });

const CHOSEN = 0x00b4ff;  // "color4" of the shipped palette
const SELECTION = { left: 100, top: 100, right: 499, bottom: 399 };

// The shown state of the strip's parts and the toolbar's height, as last painted.
function stripState() {
  const window = kit.probeWindow('CaptureWindow');
  if (!window) return null;
  const shown = (name) => {
    const found = window.controls.find((c) => c.name === name);
    return Boolean(found && found.shown);
  };
  const toolbar = kit.control(window, 'toolbar_button').rect;
  return {
    range: shown('range_box'), colours: shown('color_block'), widths: shown('brush3'),
    height: toolbar[3] - toolbar[1],
  };
}

async function chooseTool(option, expect) {
  await kit.clickControl(option);
  // The click reaches the window some time after it is sent: wait for the whole expected
  // state, then compare what was seen last, so that a wrong state fails with its difference.
  const want = { ...expect, widths: true, height: 84 };
  let seen = null;
  try {
    await kit.waitFor(() => util.isDeepStrictEqual(seen = stripState(), want), `the strip for ${option}`, 10000);
  } catch { /* reported below */ }
  // Faults: the strip not shown with a tool, the wrong parts for the tool, or the toolbar not
  // growing by the strip's 42 pixels.
  assert.deepStrictEqual(seen, want, option);
}

function pixel(image, x, y) {
  return image.pixels[(y - SELECTION.top) * image.width + (x - SELECTION.left)];
}

function hex(v) {
  return v.toString(16).padStart(6, '0');
}

test('rectangle, arrow, text and mosaic reach the sent picture after undo and redo', async () => {
  const save = path.join(__dirname, 'shots-annotate');
  const capture = kit.startCapture(save, '');
  await kit.captureShown();
  kit.drag(SELECTION.left, SELECTION.top, SELECTION.right, SELECTION.bottom);

  await chooseTool('rectangle_option', { range: false, colours: true });
  await kit.clickControl('color4');
  await kit.clickControl('brush3');  // pen 8, blur stroke 30
  // Fault: the strip laid out without room, so clicks pass through its blocks.
  await kit.waitFor(() => {
    const window = kit.probeWindow('CaptureWindow');
    const chosen = (name) => kit.control(window, name).selected;
    return chosen('color4') && !chosen('color1') && chosen('brush3') && !chosen('brush1');
  }, 'color4 and brush3 chosen by the clicks');
  kit.drag(120, 120, 220, 200);

  await chooseTool('arrow_option', { range: false, colours: true });
  kit.drag(250, 130, 400, 130);

  await chooseTool('text_option', { range: false, colours: true });
  kit.drag(130, 220, 330, 270);
  await kit.sleep(300);
  kit.xdo('mousemove', 140, 235, 'sleep', 0.1, 'type', '--delay', 120, 'HHHH');

  await chooseTool('mosaic_option', { range: true, colours: false });
  kit.drag(150, 340, 450, 340);

  for (const button of ['undo_btn', 'undo_btn', 'redo_btn', 'redo_btn']) {
    await kit.clickControl(button);
    await kit.sleep(200);
  }
  await kit.clickControl('send_btn');
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true, 'the capture was sent');
  const image = kit.decodePng(fs.readFileSync(file));
  assert.deepStrictEqual([image.width, image.height], [400, 300]);

  // The rectangle: its edges in the chosen colour, the pattern inside and outside.
  for (const [x, y] of [[120, 160], [220, 160], [170, 120], [170, 200]]) {
    assert.strictEqual(hex(pixel(image, x, y)), hex(CHOSEN), `rectangle edge at (${x}, ${y})`);
  }
  for (const [x, y] of [[170, 160], [110, 160], [240, 210]]) {
    assert.strictEqual(hex(pixel(image, x, y)), hex(kit.patternAt(x, y)), `pattern at (${x}, ${y})`);
  }
  // The arrow: its shaft in the chosen colour.
  assert.strictEqual(hex(pixel(image, 320, 130)), hex(CHOSEN), 'the arrow\'s shaft');
  // The text: pixels of the chosen colour inside its frame (the pattern has none there).
  let textPixels = 0;
  for (let y = 222; y < 268; y++) {
    for (let x = 132; x < 328; x++) if (pixel(image, x, y) === CHOSEN) textPixels++;
  }
  assert.ok(textPixels >= 20, `the text shows: ${textPixels} pixels of its colour`);
  // The mosaic: blocks of one colour, so no two neighbours keep the pattern's pixels.
  const kept = [];
  let changed = 0;
  for (let y = 332; y <= 348; y++) {
    for (let x = 160; x < 440; x++) {
      const here = pixel(image, x, y) === kit.patternAt(x, y);
      if (!here) changed++;
      if (here && pixel(image, x + 1, y) === kit.patternAt(x + 1, y)) kept.push(`(${x}, ${y})`);
    }
  }
  assert.deepStrictEqual(kept.slice(0, 5), [], 'pattern pixels left under the mosaic');
  assert.ok(changed > 0.9 * 17 * 280, `the mosaic covers its stroke: ${changed} pixels changed`);
  // Outside every annotation the picture is the screen.
  assert.strictEqual(hex(pixel(image, 480, 380)), hex(kit.patternAt(480, 380)), 'untouched corner');
  await kit.captureGone();
  assert.strictEqual(snap.isCaptureTracking(), false);
});
