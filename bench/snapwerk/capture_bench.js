// Screen-capture benchmark (figures printed, not a test), in the Windows node.exe run as
// velmo.exe under Wine, on an Xvfb screen of the size the runner chose, over a screen-wide
// pattern:
//   shown   from the startCapture call to the frozen screen's first present on the screen
//           (the window's first paint blitted to the display), median of the runs;
//   drag    what one repaint covers while a selection's corner follows the mouse: pixels
//           and microseconds per paint, against the whole screen;
//   send    a full-screen selection sent by a double click: from the end of the double
//           click to the JavaScript callback (crop, PNG, clipboard, window end, bridge).
//           Under Xvfb, which has no window manager, Wine waits 2 s for a full-screen
//           window to be withdrawn when it hides (it manages full-screen popups), so about
//           2000 ms of this figure is that wait, before the window's end reports the result.
'use strict';
const path = require('node:path');
const kit = require('./testkit.js');

const RUNS = Number(process.env.BENCH_RUNS || 5);
const DRAG_STEPS = 8;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const range = (values) => `median ${median(values)}, min ${Math.min(...values)}, max ${Math.max(...values)}`;

async function nextPaint(after) {
  return kit.waitFor(() => {
    const w = kit.probeWindow('CaptureWindow');
    return w && w.paints > after ? w : null;
  }, 'a repaint', 10000);
}

(async () => {
  const pattern = kit.startPattern();
  await kit.patternShown(pattern);
  const screen = kit.probe.window('ScreenPattern').rect;
  const width = screen[2] - screen[0];
  const height = screen[3] - screen[1];
  kit.snap.initCapture(kit.THEMES, kit.LANG);
  const shown = [];
  const dragPixels = [];
  const dragMicroseconds = [];
  const sends = [];
  for (let run = 0; run < RUNS; run++) {
    const before = Date.now();
    const capture = kit.startCapture(path.join(__dirname, 'bench-shots'), '');
    const window = await kit.waitFor(() => {
      const w = kit.probeWindow('CaptureWindow');
      return w && w.first_present_ms > 0 && w.rect[2] - w.rect[0] === width ? w : null;
    }, 'the capture window', 60000);
    shown.push(window.first_present_ms - before);
    await kit.sleep(500);

    // A drag: the corner follows the mouse step by step; each step's repaint is measured.
    kit.xdo('mousemove', 100, 100, 'sleep', 0.1, 'mousedown', 1, 'sleep', 0.1, 'mousemove', 110, 110);
    let last = (await nextPaint(0)).paints;
    for (let step = 1; step <= DRAG_STEPS; step++) {
      kit.xdo('mousemove', 110 + step * Math.floor(width / 40), 110 + step * Math.floor(height / 40));
      const painted = await nextPaint(last);
      last = painted.paints;
      dragPixels.push(painted.last_paint_pixels);
      dragMicroseconds.push(painted.last_paint_us);
    }
    kit.xdo('mouseup', 1, 'sleep', 0.2, 'click', 3);  // the right click drops that selection

    // A full-screen selection, sent by a double click inside it.
    await kit.sleep(300);
    kit.drag(0, 0, width - 1, height - 1);
    await kit.sleep(500);
    const clicked = kit.doubleClick(Math.floor(width / 2), Math.floor(height / 3));
    await capture.done;
    sends.push(Math.round(capture.times[0] - clicked));
    await kit.captureGone();
  }
  kit.snap.cleanupCapture();
  pattern.child.kill();
  const whole = width * height;
  console.log(`screen ${width} x ${height}, ${RUNS} runs`);
  console.log(`shown: frozen screen on the display after startCapture, ms: ${range(shown)} (goal: 250)`);
  console.log(`drag: pixels repainted per mouse step: ${range(dragPixels)} ` +
              `(${(100 * median(dragPixels) / whole).toFixed(2)} % of the screen)`);
  console.log(`drag: microseconds per repaint: ${range(dragMicroseconds)}`);
  console.log(`send: full-screen selection, double click to callback, ms: ${range(sends)}`);
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
