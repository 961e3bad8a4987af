// Invariant: a failed test leaves nothing behind that stalls the rest. A test that fails with
// its capture open does not keep the next test from a capture of its own; a test that waits
// for a callback that never comes (a request refused while another capture was open) fails
// instead of holding the host; the host then ends at once, with a failure code. Run in a
// child process: the child's own end and exit code are what is checked.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

test('after a failed test the next one runs, and the host ends at once with a failure', async (t) => {
  const outputPath = path.join(__dirname, 'failure-child.out.txt');
  const output = fs.openSync(outputPath, 'w');
  const started = Date.now();
  const child = childProcess.spawn(process.execPath, [path.join(__dirname, 'failure_child.js')],
    { stdio: ['ignore', output, output], env: process.env });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  try {
    // Fault: the host held after a failure (a wait that never ends, a capture left open)
    // until the harness's limit.
    const code = await kit.within(exited, 150000, 'still running');
    const report = fs.readFileSync(outputPath, 'utf8');
    assert.notStrictEqual(code, 'still running', `the host still runs after ${kit.scaled(150)} s\n${report}`);
    t.diagnostic(`the child host ended after ${((Date.now() - started) / 1000).toFixed(1)} s`);
    // Faults: the next test's capture refused (the old window still open), the refused
    // request's wait never ending, the failures missing from the exit code.
    assert.deepStrictEqual(report.match(/^(not )?ok \d+ - .*$/gm), [
      'not ok 1 - fails with its capture open',
      'ok 2 - has a capture of its own',
      'not ok 3 - waits for the callback of a refused request',
    ], report);
    assert.strictEqual(code, 1, report);
  } finally {
    child.kill();
    fs.closeSync(output);
  }
});
