// Invariant: a capture ends exactly once however it ends. cleanupCapture during a capture
// calls back (false, "") on a later turn, with tracking false at once and the window gone;
// startCapture then cleanupCapture in the same tick leaves no window, no stuck flag and one
// callback; a second startCapture while one is open is refused and never calls back, while
// the open one still does; cleanupCapture also ends an open save dialog; the UI thread can
// be started again after cleanup; an initCapture while the thread runs changes nothing for
// it (the skin and texts of the first stay); a layout the window cannot work with, or a
// missing skin, ends the capture with (false, "") and the host lives on.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { snap, probe } = kit;
kit.usePattern(test);

// A copy of the shipped themes named `name`, its window layout changed by `edit`.
function broken(name, edit) {
  const folder = path.join(__dirname, `themes-${name}`) + '\\';
  fs.cpSync(kit.THEMES, folder, { recursive: true });
  const layout = path.join(folder, 'capture_image', 'capture_wnd.xml');
  fs.writeFileSync(layout, edit(fs.readFileSync(layout, 'utf8')));
  return folder;
}

test('cleanupCapture during a capture ends it once, on a later turn', async () => {
  snap.initCapture(kit.THEMES, kit.LANG);
  const capture = kit.startCapture(path.join(__dirname, 'during'), '');
  await kit.captureShown();
  snap.cleanupCapture();
  // Faults: the flag left set, the callback run inside cleanupCapture, the window left open.
  assert.strictEqual(snap.isCaptureTracking(), false);
  assert.strictEqual(capture.calls.length, 0);
  assert.strictEqual(probe.window('CaptureWindow'), null);
  await kit.expectOneCall(capture, [false, ''], 'cleanup during a capture');
});

test('startCapture then cleanupCapture in the same tick', async () => {
  snap.initCapture(kit.THEMES, kit.LANG);
  const capture = kit.startCapture(path.join(__dirname, 'same-tick'), '');
  snap.cleanupCapture();
  // Faults: a window opened after the stop, a flag stuck at true, no callback or two (the
  // window's end and the cleanup both calling back).
  assert.strictEqual(probe.window('CaptureWindow'), null);
  assert.strictEqual(snap.isCaptureTracking(), false);
  await kit.expectOneCall(capture, [false, ''], 'same tick', 1000);
});

test('a second startCapture while one is open is refused; the first still ends once', async () => {
  snap.initCapture(kit.THEMES, kit.LANG);
  const first = kit.startCapture(path.join(__dirname, 'first'), '');
  await kit.captureShown();
  const second = kit.startCapture(path.join(__dirname, 'second'), '');
  await kit.sleep(1000);
  assert.strictEqual(second.calls.length, 0);
  assert.strictEqual(snap.isCaptureTracking(), true);
  kit.key('Escape');
  await kit.expectOneCall(first, [false, ''], 'the first capture');
  await kit.captureGone();
  // Fault: the refused capture's callback called (or the first one's twice).
  assert.strictEqual(second.calls.length, 0);
  snap.cleanupCapture();
  assert.strictEqual(second.calls.length, 0);
});

test('cleanupCapture ends an open save dialog too', async () => {
  snap.initCapture(kit.THEMES, kit.LANG);
  const capture = kit.startCapture(path.join(__dirname, 'dialog'), '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  await kit.clickControl('save_btn');
  await kit.dialogShown();
  snap.cleanupCapture();
  // Faults: the dialog's thread left running (its window stays), a hang waiting for it.
  assert.strictEqual(probe.dialogCount(), 0);
  assert.strictEqual(probe.window('CaptureWindow'), null);
  await kit.expectOneCall(capture, [false, ''], 'cleanup with the save dialog open');
});

test('the UI thread starts again after cleanup', async () => {
  snap.initCapture(kit.THEMES, kit.LANG);
  snap.cleanupCapture();
  snap.initCapture(kit.THEMES, kit.LANG);
  const capture = kit.startCapture(path.join(__dirname, 'again'), '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  kit.doubleClick(200, 150);
  const [ok, file] = await capture.done;
  // Fault: the second start without skin, thread 0 or GDI+ (no window, or a blank picture).
  assert.strictEqual(ok, true);
  const image = kit.decodePng(fs.readFileSync(file));
  assert.strictEqual(kit.patternMismatch(image, 100, 100), null);
  snap.cleanupCapture();
});

test('a second initCapture while the thread runs keeps the first folders', async () => {
  // The second folders would show: their layout lacks the drawing surface (the capture
  // would end at once), their language table names the size tip otherwise.
  const themes = broken('second', (xml) => xml.replace(/<CaptureEdit[^>]*\/>/, ''));
  const lang = path.join(__dirname, 'lang-second') + '\\';
  fs.mkdirSync(path.join(lang, 'zh_CN'), { recursive: true });
  fs.writeFileSync(path.join(lang, 'zh_CN', 'gdstrings.ini'), 'STRID_CAPTUREFORM_SIZEINFO=second table\n');
  const firstTable = fs.readFileSync(path.join(kit.LANG, 'zh_CN', 'gdstrings.ini'), 'utf8');
  const sizeInfo = firstTable.match(/^STRID_CAPTUREFORM_SIZEINFO=(.*)$/m)[1];

  snap.initCapture(kit.THEMES, kit.LANG);
  snap.initCapture(themes, lang);
  const capture = kit.startCapture(path.join(__dirname, 'kept'), '');
  // Faults: the thread restarted, or the kit pointed at the second folders while it runs.
  const window = await Promise.race([kit.captureShown(), capture.done.then((result) => ({ endedAtOnce: result }))]);
  assert.ok(!window.endedAtOnce, `the capture ended at once: ${JSON.stringify(window.endedAtOnce)}`);
  assert.strictEqual(kit.control(window, 'tip_head').text, sizeInfo);
  kit.drag(100, 100, 299, 199);
  kit.doubleClick(200, 150);
  const [ok, file] = await capture.done;
  assert.strictEqual(ok, true);
  assert.strictEqual(kit.patternMismatch(kit.decodePng(fs.readFileSync(file)), 100, 100), null);
  snap.cleanupCapture();
});

test('a layout without its drawing surface or toolbar, or no skin, ends the capture', async () => {
  const skins = [
    ['no capture_edit', broken('edit', (xml) => xml.replace(/<CaptureEdit[^>]*\/>/, ''))],
    ['no toolbar_button', broken('toolbar', (xml) => xml.replace('name="toolbar_button"', 'name="elsewhere"'))],
    ['no skin at all', path.join(__dirname, 'no-such-themes') + '\\'],
  ];
  for (const [label, themes] of skins) {
    snap.initCapture(themes, kit.LANG);
    const capture = kit.startCapture(path.join(__dirname, 'broken'), '');
    // Faults: a crash of the host, a window left open, a capture that never ends.
    await kit.expectOneCall(capture, [false, ''], label);
    assert.strictEqual(snap.isCaptureTracking(), false, label);
    assert.strictEqual(probe.window('CaptureWindow'), null, label);
    snap.cleanupCapture();
  }
});
