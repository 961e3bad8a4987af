// Shared helpers of the remowerk JavaScript tests: the addon, the stand-in's test probe,
// the record of vendor calls, window handles and waiting on conditions.
'use strict';
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const remowerk = require('./remowerk.node');
const probe = require('./slsdk_probe.node');

// The vendor calls recorded since the last call of takeCalls().
function takeCalls() {
  const calls = JSON.parse(probe.callLog());
  probe.clearCallLog();
  return calls;
}

// The one vendor call made by fn(), with fn's result: { call, result }.
function oneCall(fn) {
  takeCalls();
  const result = fn();
  const calls = takeCalls();
  assert.strictEqual(calls.length, 1, `expected one vendor call, got ${JSON.stringify(calls)}`);
  return { call: calls[0], result };
}

// Runs fn, expects it to throw TypeError(message) and to call no vendor function.
function refused(fn, message = 'Wrong arguments') {
  takeCalls();
  assert.throws(fn, (error) => error instanceof TypeError && error.message === message);
  assert.deepStrictEqual(takeCalls().map((c) => c.fn), []);
}

function hex(buffer) {
  return Buffer.from(buffer).toString('hex');
}

function windowValue(buffer) {
  return buffer.readUInt32LE(0);
}

function windowBuffer(value) {
  const buffer = Buffer.alloc(4);
  buffer.writeUInt32LE(value >>> 0, 0);
  return buffer;
}

const tick = () => new Promise((resolve) => setImmediate(resolve));
const { scaled, sleep } = require('./time_factor.js');

// Waits until condition() holds, letting the event loop run; fails after timeoutMs (scaled).
async function until(condition, what, timeoutMs = 20000) {
  const end = Date.now() + scaled(timeoutMs);
  while (!condition()) {
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await sleep(2);
  }
}

// Runs `source` as a script of its own in a child host beside the addons (for cases that
// end the process or must not meet the test runner's handlers). Its standard output and
// error go to a file, as the host cannot write to a pipe here. Returns { status, output }.
function runChild(name, source) {
  const script = path.join(__dirname, `${name}.child.js`);
  const out = path.join(__dirname, `${name}.child.txt`);
  fs.writeFileSync(script, source);
  const fd = fs.openSync(out, 'w');
  const child = childProcess.spawnSync(process.execPath, [script],
    { cwd: __dirname, stdio: ['ignore', fd, fd], timeout: scaled(60000) });
  fs.closeSync(fd);
  return { status: child.status, output: fs.readFileSync(out, 'utf8') };
}

module.exports = {
  remowerk, probe, takeCalls, oneCall, refused, hex, windowValue, windowBuffer, tick, sleep,
  scaled, until, runChild,
};
