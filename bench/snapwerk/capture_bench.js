// Screen-capture benchmark (figures printed, not a test), in the Windows node.exe run as
// velmo.exe under Wine, on an Xvfb screen of the size the runner chose, over a screen-wide
// pattern:
//   shown   from the startCapture call to the frozen screen on the X screen: the first X
//           DAMAGE report covering at least 90 % of the screen whose centre pixel is the
//           darkened pattern (damage_watch, started by the runner, logs the reports). Beside
//           it the floor: frozen_floor.exe grabs the screen into a DIB section and shows it
//           in a topmost popup, from the command that asks it to until its report (centre
//           pixel: the pattern). Every round measures both, in the order opposite to
//           the round before's, so that neither always runs right after the other's work
//           (such as ours' send); one round of each warms up first and is not counted.
//           "present" is when the window's first paint handed its pixels to the display
//           (before the X server has them); "first paint" is how long that paint took
//           (drawing the frame and handing it on).
//   drag    what one repaint covers while a selection's corner follows the mouse: pixels
//           and microseconds per paint, against the whole screen;
//   send    a full-screen selection sent by a double click: from the end of the double
//           click to the JavaScript callback (crop, PNG, clipboard, window end, bridge).
//           Under Xvfb, which has no window manager, Wine waits 2 s for a full-screen
//           window to be withdrawn when it hides (it manages full-screen popups), so about
//           2000 ms of this figure is that wait, before the window's end reports the result.
'use strict';
const childProcess = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const kit = require('./testkit.js');

const RUNS = Number(process.env.BENCH_RUNS || 5);
const DRAG_STEPS = 8;
const DAMAGE_LOG = 'Z:' + process.env.BENCH_DAMAGE_LOG.replace(/\//g, '\\');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const range = (values) => `median ${median(values)}, min ${Math.min(...values)}, max ${Math.max(...values)}`;

async function nextPaint(after, timeoutMs = 10000) {
  return kit.waitFor(() => {
    const w = kit.probeWindow('CaptureWindow');
    return w && w.paints > after ? w : null;
  }, 'a repaint', timeoutMs);
}

// The damage reports logged so far: { at (Unix ms), share, pixel (0xRRGGBB) }.
function damageReports() {
  return fs.readFileSync(DAMAGE_LOG, 'utf8').split('\n').slice(1).filter((line) => line.trim()).map((line) => {
    const [at, share, pixel] = line.trim().split(/\s+/);
    return { at: Number(at), share: Number(share), pixel: Number(pixel) };
  });
}

// The first report after `after` whose centre pixel is `pixel` (each channel within 1).
async function screenShows(after, pixel, what, timeoutMs = 30000) {
  const near = (p, q) => [16, 8, 0].every((shift) => Math.abs(((p >> shift) & 0xff) - ((q >> shift) & 0xff)) <= 1);
  return kit.waitFor(() => damageReports().find((r) => r.at > after && near(r.pixel, pixel)), what, timeoutMs);
}

// What the capture's darkening panels (#80000000 over the screen) make of a pixel.
function darkened(pixel) {
  return [16, 8, 0].reduce((out, shift) => out | ((((pixel >> shift) & 0xff) * 127 + 127) / 255 | 0) << shift, 0);
}

// The floor program and the pipe that commands it.
async function startFloor() {
  const pipe = `\\\\.\\pipe\\frozen_floor_${process.pid}`;
  const child = childProcess.spawn(path.join(__dirname, 'frozen_floor.exe'), [pipe], { stdio: 'ignore' });
  let socket = null;
  for (const end = Date.now() + 30000; !socket; await kit.sleep(100)) {
    if (Date.now() > end) throw new Error('timed out waiting for the floor program');
    socket = await new Promise((resolve) => {
      const s = net.connect(pipe, () => resolve(s));
      s.on('error', () => resolve(null));
    });
  }
  let answers = '';
  socket.on('data', (data) => { answers += data; });
  const command = async (text) => {
    const before = answers.length;
    socket.write(`${text}\n`);
    await kit.waitFor(() => answers.length > before, `the floor's answer to ${text}`, 30000);
  };
  return { child, socket, command };
}

async function ourCapture(width, height, centrePixel, figures) {
  const before = Date.now();
  const capture = kit.startCapture(path.join(__dirname, 'bench-shots'), '');
  const shown = await screenShows(before, darkened(centrePixel), 'the frozen screen');
  const window = await kit.waitFor(() => {
    const w = kit.probeWindow('CaptureWindow');
    return w && w.first_present_ms > 0 && w.rect[2] - w.rect[0] === width ? w : null;
  }, 'the capture window', 60000);
  if (!figures) {  // the warm-up: end it at once
    kit.key('Escape');
    await capture.done;
    await kit.captureGone();
    return;
  }
  figures.shown.push(Math.round(shown.at - before));
  figures.present.push(window.first_present_ms - before);
  figures.firstPaint.push(Math.round(window.first_paint_us / 1000));
  await kit.sleep(500);

  // A drag: the corner follows the mouse step by step; each step's repaint is measured.
  kit.xdo('mousemove', 100, 100, 'sleep', 0.1, 'mousedown', 1, 'sleep', 0.1, 'mousemove', 110, 110);
  let last = (await nextPaint(0)).paints;
  for (let step = 1; step <= DRAG_STEPS; step++) {
    kit.xdo('mousemove', 110 + step * Math.floor(width / 40), 110 + step * Math.floor(height / 40));
    // A step whose motion Wine merged into the next one brings no paint of its own.
    const painted = await nextPaint(last, 5000).catch(() => null);
    if (!painted) continue;
    last = painted.paints;
    figures.dragPixels.push(painted.last_paint_pixels);
    figures.dragMicroseconds.push(painted.last_paint_us);
  }
  kit.xdo('mouseup', 1, 'sleep', 0.2, 'click', 3);  // the right click drops that selection

  // A full-screen selection, sent by a double click inside it.
  await kit.sleep(300);
  kit.drag(0, 0, width - 1, height - 1);
  await kit.sleep(500);
  const clicked = kit.doubleClick(Math.floor(width / 2), Math.floor(height / 3));
  await capture.done;
  figures.sends.push(Math.round(capture.times[0] - clicked));
  await kit.captureGone();
}

async function floorCapture(floor, centrePixel, figures) {
  const before = Date.now();
  await floor.command('show');
  const shown = await screenShows(before, centrePixel, 'the floor\'s frozen screen');
  if (figures) figures.floor.push(Math.round(shown.at - before));
  await floor.command('hide');
}

// The pattern back on the screen's centre after a window above it went, and a moment for
// the rest of it.
async function patternBack(width, height, centrePixel) {
  const centre = [Math.floor(width / 2), Math.floor(height / 2)];
  await kit.waitFor(() => {
    const shot = kit.probe.screen(...centre, 1, 1);
    return shot && shot.pixels.readUInt32LE(0) === centrePixel;
  }, 'the pattern back', 30000);
  await kit.sleep(300);
}

(async () => {
  const pattern = kit.startPattern();
  await kit.patternShown(pattern);
  const screen = kit.probe.window('ScreenPattern').rect;
  const width = screen[2] - screen[0];
  const height = screen[3] - screen[1];
  const centrePixel = kit.patternAt(Math.floor(width / 2), Math.floor(height / 2));
  kit.snap.initCapture(kit.THEMES, kit.LANG);
  const floor = await startFloor();
  const figures = { shown: [], present: [], firstPaint: [], floor: [], dragPixels: [], dragMicroseconds: [], sends: [] };
  for (let run = -1; run < RUNS; run++) {
    const counted = run >= 0 ? figures : null;
    const ours = () => ourCapture(width, height, centrePixel, counted);
    const theFloor = () => floorCapture(floor, centrePixel, counted);
    for (const measure of run % 2 === 0 ? [ours, theFloor] : [theFloor, ours]) {
      await measure();
      await patternBack(width, height, centrePixel);
    }
  }
  await floor.command('quit').catch(() => null);
  floor.child.kill();
  floor.socket.destroy();
  kit.snap.cleanupCapture();
  pattern.child.kill();
  const whole = width * height;
  const ratios = figures.shown.map((ours, i) => ours / figures.floor[i]);
  console.log(`screen ${width} x ${height}, ${RUNS} rounds after one of warm-up, ours and the floor each ` +
              'round in the order opposite to the last (ours first in the first)');
  console.log(`shown: frozen screen on the X screen after startCapture, ms: ${range(figures.shown)}`);
  console.log(`shown: the floor (grab into a DIB section, topmost popup), ms: ${range(figures.floor)}`);
  console.log(`shown: ours / floor: ${(median(figures.shown) / median(figures.floor)).toFixed(2)} (medians), ` +
              `per round ${range(ratios.map((r) => Number(r.toFixed(2))))} (goal: within 1.40` +
              `${width * height >= 3840 * 2160 ? ', and within 250 ms' : ''})`);
  console.log(`present: the first paint handed to the display after startCapture, ms: ${range(figures.present)}`);
  console.log(`first paint: the first frame drawn and handed on, ms: ${range(figures.firstPaint)}`);
  console.log(`drag: pixels repainted per mouse step: ${range(figures.dragPixels)} ` +
              `(${(100 * median(figures.dragPixels) / whole).toFixed(2)} % of the screen)`);
  console.log(`drag: microseconds per repaint: ${range(figures.dragMicroseconds)}`);
  console.log(`send: full-screen selection, double click to callback, ms: ${range(figures.sends)}`);
})().catch((error) => {
  console.error(error);
  process.exit(1);  // the floor program and its pipe would keep the process alive
});
