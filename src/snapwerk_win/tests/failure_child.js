// Child of failure.test.js: a test file whose first test fails with its capture open (a
// selection drawn, as when a wait for a control runs out), whose second needs a capture of
// its own, and whose third waits for the callback of a request that the addon refused while
// another capture was open. Its standard output is node:test's report.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const kit = require('./testkit.js');

kit.usePattern(test, { init: true });

test('fails with its capture open', async () => {
  kit.startCapture(path.join(__dirname, 'failed'), '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  throw new Error('failed on purpose with the capture open');
});

test('has a capture of its own', async () => {
  const capture = kit.startCapture(path.join(__dirname, 'own'), '');
  await kit.captureShown();
  kit.key('Escape');
  assert.deepStrictEqual(await capture.done, [false, '']);
  await kit.captureGone();
});

test('waits for the callback of a refused request', async () => {
  const open = kit.startCapture(path.join(__dirname, 'open'), '');
  await kit.captureShown();
  const refused = kit.startCapture(path.join(__dirname, 'refused'), '');
  await kit.sleep(1000);  // the UI thread has refused it by now
  kit.key('Escape');
  await open.done;
  await refused.done;
});
