// Helpers of the snapwerk tests: the addon and the probe addon, the skin beside the addon,
// the screen pattern, real input through xdotool, screenshots, the kit's window probe, PNG
// decoding and waiting for a capture's callback.
'use strict';
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const snap = require('./snapwerk.node');
const probe = require('./capture_probe.node');

// The kit windows describe themselves in this folder (read once by the kit: set before the
// first window).
const PROBE_DIR = path.join(__dirname, 'probe');
fs.mkdirSync(PROBE_DIR, { recursive: true });
process.env.KIT_UI_PROBE_DIR = PROBE_DIR;

// The skin as the client ships it, copied beside the addon: themes\ and lang\.
function windowsPath(linuxPath) {
  return 'Z:' + linuxPath.replace(/\//g, '\\');
}
const THEMES = path.join(__dirname, 'themes') + '\\';
const LANG = path.join(__dirname, 'lang') + '\\';
if (!fs.existsSync(THEMES)) {
  const dist = windowsPath(process.env.VELMO_DIST_DIR);
  fs.cpSync(path.join(dist, 'themes'), THEMES, { recursive: true });
  fs.cpSync(path.join(dist, 'lang'), LANG, { recursive: true });
}

const { scaled, sleep } = require('./time_factor.js');

// What `promise` gives, or `fallback` once `ms` (scaled) have passed. The timer ends with the
// race: a timer left pending would hold the host that long after its last test.
async function within(promise, ms, fallback) {
  let timer;
  const timeout = new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), scaled(ms)); });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

async function waitFor(predicate, what, timeoutMs = 20000) {
  const end = Date.now() + scaled(timeoutMs);
  for (;;) {
    const value = predicate();
    if (value) return value;
    if (Date.now() > end) {
      keepScreen(`timed-out ${what}`);
      throw new Error(`timed out waiting for ${what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));  // polling: not a wait to scale
  }
}

// Real input: xdotool on the Linux side of Wine, one gesture per call. Arguments are
// xdotool's own, several commands chained. Wine's "start /unix" does not wait for the Linux
// program, so the call waits for a file that the shell writes when xdotool has ended: one
// gesture never overlaps the next.
const WORK = process.env.VELMO_TEST_WORK;  // the test's scratch folder (Linux path)
let gestures = 0;
function blockFor(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}
function shellQuote(a) {
  return `'${String(a).replace(/'/g, "'\\''")}'`;
}
// Runs a shell command on the Linux side and waits for its end; returns when it ended.
function unixShell(command, what) {
  const done = `${WORK}/xdo-${process.pid}-${++gestures}`;
  const result = childProcess.spawnSync('C:\\windows\\system32\\start.exe',
    ['/unix', '/bin/sh', '-c', `${command}; echo $? > '${done}'`], { timeout: scaled(60000), windowsHide: true });
  assert.strictEqual(result.status, 0, `start ${what}`);
  const end = Date.now() + scaled(30000);
  const doneWindows = windowsPath(done);
  while (!fs.existsSync(doneWindows)) {
    if (Date.now() > end) throw new Error(`${what} did not end`);
    blockFor(20);
  }
  blockFor(20);  // the shell has written the status by now
  assert.strictEqual(fs.readFileSync(doneWindows, 'utf8').trim(), '0', what);
  return fs.statSync(doneWindows).mtimeMs;  // when the command ended (wall clock)
}
function xdo(...args) {
  return unixShell(`xdotool ${args.map(shellQuote).join(' ')}`, `xdotool ${args.join(' ')}`);
}

// Keeps what the X screen shows (within `rect` [l, t, r, b] when given) as <name>.png in the
// test's artefacts.
function screenshot(name, rect) {
  const crop = rect ? `-crop ${rect[2] - rect[0]}x${rect[3] - rect[1]}+${rect[0]}+${rect[1]} +repage` : '';
  const target = `${process.env.VELMO_ARTIFACTS}/${name}.png`;
  unixShell(`xwd -root -silent | convert xwd:- ${crop} ${shellQuote(target)}`, `screenshot ${name}`);
}

// What the screen showed when a wait ran out, kept in the artefacts (best effort: the wait's
// own error is what the test reports).
function keepScreen(what) {
  try {
    screenshot(what.replace(/[^A-Za-z0-9_-]+/g, '_'));
  } catch { /* the error below says what was missing */ }
}

function drag(x1, y1, x2, y2) {
  const mx = Math.round((x1 + x2) / 2);
  const my = Math.round((y1 + y2) / 2);
  return xdo('mousemove', x1, y1, 'sleep', 0.15, 'mousedown', 1, 'sleep', 0.15, 'mousemove', mx, my, 'sleep', 0.15,
      'mousemove', x2, y2, 'sleep', 0.15, 'mouseup', 1, 'sleep', 0.1);
}

function doubleClick(x, y) {
  return xdo('mousemove', x, y, 'sleep', 0.15, 'click', '--repeat', 2, '--delay', 80, 1);
}

function click(x, y, button = 1) {
  xdo('mousemove', x, y, 'sleep', 0.15, 'click', button);
}

function key(name) {
  xdo('key', name);
}

// The screen pattern painter (a window under the capture window) and the colour it paints
// at screen (x, y).
function startPattern() {
  const ready = path.join(__dirname, `pattern-ready-${process.pid}-${Date.now()}`);
  const child = childProcess.spawn(path.join(__dirname, 'screen_pattern.exe'), [ready], { stdio: 'ignore' });
  return { child, ready };
}
async function patternShown(pattern) {
  await waitFor(() => fs.existsSync(pattern.ready), 'the screen pattern');
}
function patternAt(x, y) {
  return ((x & 0xff) << 16) | ((y & 0xff) << 8) | ((Math.floor(x / 256) * 40 + Math.floor(y / 256) * 7) & 0xff);
}

// The newest live probe record of a kit window of class `cls`, or null.
function probeWindow(cls) {
  let best = null;
  for (const name of fs.readdirSync(PROBE_DIR)) {
    if (!name.endsWith('.json')) continue;
    let record;
    try {
      record = JSON.parse(fs.readFileSync(path.join(PROBE_DIR, name), 'utf8'));
    } catch (e) {
      continue;  // being replaced
    }
    if (record.class === cls && record.alive && record.visible && (!best || record.hwnd > best.hwnd)) best = record;
  }
  return best;
}

function control(window, name) {
  const found = window.controls.find((c) => c.name === name);
  assert.ok(found, `control ${name}`);
  return found;
}

function centre(rect) {
  return [Math.floor((rect[0] + rect[2]) / 2), Math.floor((rect[1] + rect[3]) / 2)];
}

// How long a wait for a capture's callback lasts (scaled). A request the addon refused
// (another capture still open) is never called back, and a wait without end would hold the
// test, and with it the host, until the harness's limit.
const CALLBACK_LIMIT_MS = 60000;

// The first call that `called` gives, or an error once the limit has passed. The timer does
// not hold the host by itself: with nothing else pending the wait cannot end, and node:test
// then fails the test at once.
function callbackWithin(called) {
  let timer;
  const limit = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`no callback from startCapture within ${scaled(CALLBACK_LIMIT_MS) / 1000} s`)),
                       scaled(CALLBACK_LIMIT_MS));
    timer.unref();
  });
  return Promise.race([called, limit]).finally(() => clearTimeout(timer));
}

// Starts a capture and returns { calls, times, done }: the callback's calls, when each came
// (wall clock), and `done`, a wait for the first call (a thenable: each wait is bounded from
// when it begins, so a capture that stays open long before its end is not cut short).
function startCapture(saveDir, sendInfo = '') {
  const calls = [];
  const times = [];
  let resolveCalled;
  const called = new Promise((resolve) => { resolveCalled = resolve; });
  snap.startCapture(saveDir, sendInfo, (ok, file) => {
    times.push(Date.now());
    calls.push([ok, file]);
    resolveCalled([ok, file]);
  });
  const done = { then: (onCalled, onFailed) => callbackWithin(called).then(onCalled, onFailed) };
  return { calls, times, done };
}

async function captureShown() {
  const window = await waitFor(() => {
    const w = probeWindow('CaptureWindow');
    return w && w.paints > 0 && w.rect[2] - w.rect[0] > 100 ? w : null;
  }, 'the capture window');
  await sleep(300);  // its pixels reach the X screen a moment after the paint
  return window;
}

async function captureGone() {
  await waitFor(() => !probe.window('CaptureWindow'), 'the capture window gone');
}

// A minimal PNG decoder for what GDI+ writes: 8-bit RGB or RGBA, not interlaced.
function decodePng(buffer) {
  assert.strictEqual(buffer.toString('latin1', 1, 4), 'PNG');
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.strictEqual(body[8], 8, 'bit depth');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `colour type ${body[9]}`);
      assert.strictEqual(body[12], 0, 'interlace');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 0xff;
    }
    prev = out;
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < width * height; i++) {
    pixels[i] = (rows[i * channels] << 16) | (rows[i * channels + 1] << 8) | rows[i * channels + 2];
  }
  return { width, height, channels, pixels };
}

// The first pixel of `image` (at screen offset left, top) that differs from the pattern.
function patternMismatch(image, left, top) {
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) {
      const want = patternAt(left + x, top + y);
      const got = image.pixels[y * image.width + x];
      if (got !== want) return `(${x}, ${y}): ${got.toString(16)} instead of ${want.toString(16)}`;
    }
  }
  return null;
}

module.exports = {
  snap, probe, THEMES, LANG, PROBE_DIR, sleep, scaled, within, waitFor, xdo, screenshot, drag, doubleClick, click,
  key, startPattern, patternShown, patternAt, probeWindow, control, centre, startCapture, captureShown, captureGone,
  decodePng, patternMismatch,
};

// Files directly in `folder` (no sub-folders), or [] when it does not exist.
function filesIn(folder) {
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder).filter((name) => fs.statSync(path.join(folder, name)).isFile());
}

// Waits `ms` more and checks that the callback was called exactly once with `expected`.
async function expectOneCall(capture, expected, what, ms = 400) {
  const first = await within(capture.done, 30000, 'no callback');
  await sleep(ms);
  assert.deepStrictEqual(first, expected, what);
  assert.strictEqual(capture.calls.length, 1, `${what}: calls ${JSON.stringify(capture.calls)}`);
}

// A named control of the capture window once it shows and stays put (the same rectangle in
// two records in a row): the probe describes the window as it was last painted, and a control
// placed by the input just before moves only with the next paint.
async function settledControl(name) {
  let last = null;
  return waitFor(() => {
    const window = probeWindow('CaptureWindow');
    const found = window && window.controls.find((c) => c.name === name && c.shown);
    const now = found ? JSON.stringify(found.rect) : null;
    const stable = now && now === last;
    last = now;
    return stable ? found : null;
  }, `the control ${name} in place`);
}

// Clicks the centre of a named control of the capture window once it stays put.
async function clickControl(name) {
  const { rect } = await settledControl(name);
  const [x, y] = centre(rect);
  click(x, y);
}

// Clicks a tool's option and waits until the window shows it chosen: a click reaches the
// window a while after xdotool sends it, and a drag sent before then would move the selection.
async function chooseOption(name) {
  await clickControl(name);
  await waitFor(() => {
    const window = probeWindow('CaptureWindow');
    const found = window && window.controls.find((c) => c.name === name);
    return found && found.selected;
  }, `the option ${name} chosen`);
}

// The visible dialog box once it takes the keyboard's input, or null: a window comes to the
// front a while after it shows, and keys sent before then go elsewhere.
function dialogInFront() {
  const dialog = probe.dialog();
  return dialog && dialog.foreground ? dialog : null;
}

// The visible save dialog, once it is up and in front.
async function dialogShown() {
  const dialog = await waitFor(dialogInFront, 'the save dialog in front');
  await sleep(500);
  return dialog;
}

// What the capture window says when a save-as cannot write its picture (the shipped string
// table's).
const SAVE_FAILED = '图片保存失败，请选择其他位置保存';

// Closes the message box that shows `text` with the Return key, once the box takes the
// keyboard's input, and waits until it has gone. The text tells the box from a save dialog
// that is still closing (it has texts of its own).
async function closeMessageBox(text) {
  const box = await waitFor(() => probe.dialogText() === text && dialogInFront(),
                            `the message box "${text}" in front`);
  xdo('mousemove', ...centre(box.rect), 'sleep', 0.2, 'key', 'Return');
  await dialogGone();
}

// Types `typed` as the file name into the visible save dialog and presses Return. "type"
// takes every argument after it as text: the Return key is a call of its own.
function typeIntoDialog(dialog, typed) {
  xdo('mousemove', ...centre(dialog.rect), 'sleep', 0.2, 'key', 'ctrl+a', 'sleep', 0.1, 'type', '--delay', 30, typed);
  xdo('sleep', 0.3, 'key', 'Return');
}

// Waits until the save dialog has gone for good. Under Wine a closed dialog stays, hidden
// and in the foreground, until its thread lets go of it; meanwhile clicks do not reach the
// capture window.
async function dialogGone() {
  await waitFor(() => probe.dialogCount() === 0, 'the save dialog gone');
}

// Registers node:test hooks around a test file: the screen pattern before its first test
// (and, with `init`, the UI thread), after a failed test the end of what it left open, and
// after the last one cleanup and the pattern's end.
function usePattern(test, { init = false } = {}) {
  let pattern;
  test.before(async () => {
    pattern = startPattern();
    // The painter does not hold the host: a test stuck waiting for what never comes fails
    // when nothing else is pending, rather than at the harness's limit.
    pattern.child.unref();
    process.on('exit', () => pattern.child.kill());
    await patternShown(pattern);
    if (init) snap.initCapture(THEMES, LANG);
  });
  test.afterEach(async (t) => {
    if (!t.passed) await endWhatFailedLeft(init);
  });
  test.after(() => {
    snap.cleanupCapture();
    pattern.child.kill();
  });
}

// A failed test may leave its capture open, with a save dialog or message box over it: the
// next test's startCapture would be refused (never called back) and its input would reach
// the old window. cleanupCapture ends them all with the UI thread, which starts again for the
// next test where the file started it once for all.
async function endWhatFailedLeft(init) {
  snap.cleanupCapture();
  if (init) snap.initCapture(THEMES, LANG);
  await captureGone();
  await dialogGone();
}

module.exports.usePattern = usePattern;
module.exports.dialogGone = dialogGone;
module.exports.filesIn = filesIn;
module.exports.expectOneCall = expectOneCall;
module.exports.settledControl = settledControl;
module.exports.clickControl = clickControl;
module.exports.chooseOption = chooseOption;
module.exports.dialogShown = dialogShown;
module.exports.closeMessageBox = closeMessageBox;
module.exports.SAVE_FAILED = SAVE_FAILED;
module.exports.typeIntoDialog = typeIntoDialog;
