// Invariant: an exception thrown by a capture's callback is not swallowed by the addon: it
// reaches the host's uncaught-exception handling (process 'uncaughtException'), and the next
// capture works. Run in a child process: node:test fails a test on any uncaught exception.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { scaled } = require('./time_factor.js');

test('a throwing callback reaches uncaughtException and the next capture works', () => {
  const report = path.join(__dirname, 'throw-report.txt');
  const output = fs.openSync(path.join(__dirname, 'throw-child.out.txt'), 'w');
  const result = childProcess.spawnSync(process.execPath, [path.join(__dirname, 'throw_child.js'), report],
    { stdio: ['ignore', output, output], timeout: scaled(200000), env: process.env });
  fs.closeSync(output);
  const lines = fs.existsSync(report) ? fs.readFileSync(report, 'utf8').trim().split('\n') : [];
  // Faults: the exception swallowed (no 'uncaught' line) or ending the host, the bridge
  // stuck after it (no second result), the first callback called twice.
  assert.deepStrictEqual(lines, ['first false ""', 'uncaught thrown by the callback', 'second true true'],
                         fs.readFileSync(path.join(__dirname, 'throw-child.out.txt'), 'utf8'));
  assert.strictEqual(result.status, 0);
});
