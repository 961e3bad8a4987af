// Invariant: a host whose only work is an open capture stays alive until the capture's
// result is delivered and ends by itself right after, also with the UI thread still
// running; a capture dropped for want of a UI thread or refused while another is open
// keeps nothing alive; the addon lets go of every callback and receiver it held. Run in a
// child process: the host's own end is what is checked.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

test('the host waits for its capture\'s result and no longer', async () => {
  const pattern = kit.startPattern();
  await kit.patternShown(pattern);
  const report = path.join(__dirname, 'alive-report.txt');
  const outputPath = path.join(__dirname, 'alive-child.out.txt');
  const output = fs.openSync(outputPath, 'w');
  const child = childProcess.spawn(process.execPath, [path.join(__dirname, 'alive_child.js'), report],
    { stdio: ['ignore', output, output], env: process.env });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const childOutput = () => fs.readFileSync(outputPath, 'utf8');
  try {
    // Fault: nothing holds the host's event loop while a result is pending (it ends).
    const ended = () => assert.fail(`the host ended with its capture pending\n${childOutput()}`);
    await Promise.race([kit.captureShown(), exited.then(ended)]);
    await kit.sleep(1500);
    if (child.exitCode !== null) ended();
    kit.key('Escape');
    // Faults: the host held after the result (a hold or reference never let go, such as
    // the refused capture's), or stuck in its teardown with the UI thread running.
    const code = await kit.within(exited, 30000, 'still running');
    assert.strictEqual(code, 0, childOutput());
    const lines = fs.readFileSync(report, 'utf8').trim().split('\n');
    // Faults: a dropped or refused capture called back; the first not called on its
    // receiver; a callback or receiver never released.
    assert.deepStrictEqual(lines, ['first false "" this=true', 'released dropped first receiver refused'],
                           childOutput());
  } finally {
    child.kill();
    fs.closeSync(output);
    pattern.child.kill();
  }
});
