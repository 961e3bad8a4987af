// Invariant: a sent capture lands in the save folder as given: without a trailing backslash,
// in nested folders that did not exist, with a trailing backslash (the path then carries a
// doubled one, as reported), in a Chinese folder name (the clipboard's file list still
// names the file); the frozen screen itself is written as the temporary PNG, pixel for
// pixel, while the capture is still open; an empty save folder writes nothing anywhere,
// puts the picture on the clipboard without a file list and calls back (false, ""). The
// save dialog writes the selection to the typed file and ends the capture with (false, "");
// cancelling it leaves the capture open, and so does a file that cannot be written, with a
// message box that says so.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { snap, probe } = kit;
kit.usePattern(test, { init: true });

const { SAVE_FAILED } = kit;

async function sendSelection(saveDir) {
  const capture = kit.startCapture(saveDir, '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  await kit.clickControl('send_btn');
  const result = await capture.done;
  await kit.sleep(300);
  assert.strictEqual(capture.calls.length, 1);
  await kit.captureGone();
  return result;
}

test('save folders', async () => {
  const base = __dirname;
  const table = [
    ['no trailing backslash', `${base}\\shots`, `${base}\\shots\\`, `${base}\\shotstmp\\capture.png`],
    ['missing nested folders', `${base}\\a\\b\\c`, `${base}\\a\\b\\c\\`, `${base}\\a\\b\\ctmp\\capture.png`],
    ['trailing backslash', `${base}\\slash\\`, `${base}\\slash\\\\`, `${base}\\slash\\tmp\\capture.png`],
    ['a Chinese folder name', `${base}\\截图目录`, `${base}\\截图目录\\`, `${base}\\截图目录tmp\\capture.png`],
  ];
  for (const [label, saveDir, prefix, temp] of table) {
    const [ok, file] = await sendSelection(saveDir);
    // Faults: a separator added or dropped, nested folders not created, a non-ASCII path
    // mangled in the callback or on the clipboard.
    assert.strictEqual(ok, true, label);
    assert.ok(file.startsWith(prefix) && /^[0-9a-f]{32}\.png$/.test(file.slice(prefix.length)), `${label}: ${file}`);
    assert.ok(fs.existsSync(file), `${label}: the file`);
    assert.ok(fs.existsSync(temp), `${label}: the frozen screen at ${temp}`);
    const image = kit.decodePng(fs.readFileSync(file));
    assert.deepStrictEqual([image.width, image.height], [200, 100], label);
    const clip = probe.clipboard();
    assert.deepStrictEqual(clip.files, [file], `${label}: the clipboard's file list`);
  }
});

test('the frozen screen is written as the temporary PNG while the capture is open', async () => {
  const temp = path.join(__dirname, 'frozen', 'tmp', 'capture.png');
  const capture = kit.startCapture(path.join(__dirname, 'frozen') + '\\', '');
  await kit.captureShown();
  // The encoder may still be writing: a file that does not decode yet is waited for.
  const image = await kit.waitFor(() => {
    try {
      return kit.decodePng(fs.readFileSync(temp));
    } catch (e) {
      return null;
    }
  }, 'the temporary PNG', 30000);
  // Faults: the file left until the window goes, pixels other than the screen's, the grab's
  // top byte (0) written as an alpha channel (a transparent picture), another size.
  assert.strictEqual(snap.isCaptureTracking(), true, 'written while the capture is open');
  const screen = probe.window('ScreenPattern').rect;
  assert.deepStrictEqual([image.width, image.height, image.channels], [screen[2] - screen[0], screen[3] - screen[1], 3]);
  assert.strictEqual(kit.patternMismatch(image, 0, 0), null);
  kit.key('Escape');
  await kit.expectOneCall(capture, [false, ''], 'ended by Escape');
  await kit.captureGone();
});

test('an empty save folder writes nothing and still fills the clipboard', async () => {
  const rootBefore = fs.readdirSync('C:\\').sort();
  const [ok, file] = await sendSelection('');
  // Faults: a file in the root of the current drive ("\" + name), a path reported, a file
  // list without a file, no picture.
  assert.deepStrictEqual([ok, file], [false, '']);
  assert.deepStrictEqual(fs.readdirSync('C:\\').sort(), rootBefore);
  const clip = probe.clipboard();
  assert.ok(clip.bitmap);
  assert.deepStrictEqual([clip.bitmap.width, clip.bitmap.height], [200, 100]);
  assert.strictEqual(clip.dropFiles, null);
});

test('save as: the typed file gets the selection; cancel keeps the capture open', async () => {
  const typed = path.join(__dirname, 'saved-as.png');
  probe.setClipboardText('marker');
  const capture = kit.startCapture(path.join(__dirname, 'save-as'), '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);

  // Cancel first: the window, its selection and the capture stay.
  await kit.clickControl('save_btn');
  let dialog = await kit.dialogShown();
  kit.xdo('mousemove', ...kit.centre(dialog.rect), 'sleep', 0.2, 'key', 'Escape');
  await kit.dialogGone();
  assert.strictEqual(capture.calls.length, 0);
  assert.strictEqual(snap.isCaptureTracking(), true);
  assert.ok(kit.control(kit.probeWindow('CaptureWindow'), 'toolbar').shown, 'the selection stands');

  // Then a typed path.
  await kit.clickControl('save_btn');
  dialog = await kit.dialogShown();
  kit.typeIntoDialog(dialog, typed);
  // Faults: nothing written, another size, a path reported for a save-as, the clipboard
  // touched, the window left open.
  await kit.expectOneCall(capture, [false, ''], 'save as');
  const image = kit.decodePng(fs.readFileSync(typed));
  assert.deepStrictEqual([image.width, image.height], [200, 100]);
  assert.strictEqual(kit.patternMismatch(image, 100, 100), null);
  assert.strictEqual(probe.clipboardText(), 'marker');
  await kit.captureGone();
});

test('a save-as that cannot write keeps the capture and its annotations, and says so', async () => {
  const typed = 'C:\\no such folder\\saved.png';
  const capture = kit.startCapture(path.join(__dirname, 'save-failed'), '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  await kit.chooseOption('rectangle_option');
  kit.drag(130, 130, 230, 170);
  await kit.clickControl('save_btn');
  const dialog = await kit.dialogShown();
  kit.typeIntoDialog(dialog, typed);
  // Faults: the failed write ignored: the window closed as if cancelled, (false, "") called
  // back, the picture gone, and no word to the user.
  await kit.waitFor(() => probe.dialogText() === SAVE_FAILED, 'the message box');
  assert.strictEqual(capture.calls.length, 0, 'no end of the capture');
  assert.strictEqual(snap.isCaptureTracking(), true);
  await kit.closeMessageBox(SAVE_FAILED);
  assert.strictEqual(fs.existsSync(typed), false);
  // The selection and the rectangle are still there to be sent.
  await kit.clickControl('send_btn');
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true);
  const image = kit.decodePng(fs.readFileSync(file));
  assert.deepStrictEqual([image.width, image.height], [200, 100]);
  assert.strictEqual(image.pixels[(140 - 100) * image.width + (130 - 100)], 0xff2600, 'the rectangle');
  await kit.captureGone();
});
