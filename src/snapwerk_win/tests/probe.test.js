// Invariant: the kit's record of the capture window follows the window while a reader holds
// the record open, as the tests' polling does many times a second (Wine refuses to replace a
// file that is open): a record refused meanwhile is written once the reader lets go, the
// window's last record too. A wait for a control in place then sees what the screen shows.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

kit.usePattern(test, { init: true });

const recordOf = (window) => path.join(kit.PROBE_DIR, `${window.hwnd}.json`);

// The record that the window could not put in place (its temporary file), or null.
function refusedRecord(window) {
  try {
    return JSON.parse(fs.readFileSync(`${recordOf(window)}.tmp`, 'utf8'));
  } catch (e) {
    return null;  // none yet, or being written
  }
}

// Holds the window's record open, sends `change`, and lets go once the window has tried to
// write a record that `shows` accepts (and was refused).
async function holdingRecord(window, change, shows, what) {
  const held = fs.openSync(recordOf(window), 'r');
  try {
    change();
    await kit.waitFor(() => {
      const record = refusedRecord(window);
      return record && shows(record);
    }, `a refused record with ${what}`);
  } finally {
    fs.closeSync(held);
  }
}

test('a record refused while a reader holds it is written once the reader lets go', async () => {
  const capture = kit.startCapture(path.join(__dirname, 'held'), '');
  const window = await kit.captureShown();
  const toolbarShown = (record) => record.controls.some((c) => c.name === 'send_btn' && c.shown);
  await holdingRecord(window, () => kit.drag(100, 100, 299, 199), toolbarShown, 'the toolbar');
  // Fault: the record that shows the toolbar never written again: the wait for the button
  // runs out while the screen shows it.
  await kit.clickControl('send_btn');
  const [ok] = await capture.done;
  assert.strictEqual(ok, true);
  await kit.captureGone();
});

test('the window\'s last record is written once the reader lets go', async () => {
  const capture = kit.startCapture(path.join(__dirname, 'held-last'), '');
  const window = await kit.captureShown();
  await holdingRecord(window, () => kit.key('Escape'), (record) => !record.alive, 'the window gone');
  await kit.expectOneCall(capture, [false, ''], 'ended by Escape');
  // Fault: the last record lost: the window stays "alive" in the probe, where a later wait
  // may take it for the open window.
  assert.strictEqual(JSON.parse(fs.readFileSync(recordOf(window), 'utf8')).alive, false);
});
