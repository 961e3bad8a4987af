// Invariant: the four functions keep their argument contract. A wrong number of arguments
// throws a TypeError "参数数量错误" and does nothing else; an argument of the wrong kind gives
// undefined silently, opens nothing and never calls back; cleanupCapture takes any number of
// arguments and is harmless without a UI thread or twice; a capture started before
// initCapture never calls back and does not keep the host alive.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const kit = require('./testkit.js');

const { snap, probe } = kit;
const noop = () => {};

test('wrong counts throw the TypeError; cleanup takes any count', () => {
  const table = [
    ['initCapture', []], ['initCapture', ['a']], ['initCapture', ['a', 'b', 'c']],
    ['startCapture', []], ['startCapture', ['a', 'b']], ['startCapture', ['a', 'b', noop, 'x']],
    ['isCaptureTracking', [1]], ['isCaptureTracking', [undefined]],
  ];
  for (const [name, args] of table) {
    // Faults: a missing or different error, or the function going on after it.
    assert.throws(() => snap[name](...args), (e) => e instanceof TypeError && e.message === '参数数量错误',
                  `${name} with ${args.length}`);
  }
  assert.strictEqual(snap.isCaptureTracking(), false);
  assert.strictEqual(snap.cleanupCapture(1, 2, 3), undefined);
  assert.strictEqual(snap.cleanupCapture(), undefined);  // twice, without a UI thread
});

test('a capture started before initCapture never calls back', async () => {
  const capture = kit.startCapture('C:\\never', '');
  await kit.sleep(1500);
  // Faults: a callback, a window, or a tracking flag left set (the task must be dropped).
  assert.strictEqual(capture.calls.length, 0);
  assert.strictEqual(snap.isCaptureTracking(), false);
  assert.strictEqual(probe.window('CaptureWindow'), null);
});

test('arguments of the wrong kind give undefined and open nothing', async () => {
  const called = [];
  const cb = (...args) => called.push(args);
  // initCapture with a non-string starts no thread: a good start afterwards is dropped.
  for (const args of [[1, kit.LANG], [kit.THEMES, {}], [null, undefined]]) {
    assert.strictEqual(snap.initCapture(...args), undefined);
  }
  assert.strictEqual(snap.startCapture('C:\\x', '', cb), undefined);
  await kit.sleep(800);
  assert.strictEqual(probe.window('CaptureWindow'), null, 'no UI thread after bad initCapture calls');

  snap.initCapture(kit.THEMES, kit.LANG);
  try {
    const bad = [[1, '', cb], ['C:\\x', 2, cb], ['C:\\x', '', 'not a function'], ['C:\\x', '', {}],
                 [new String('C:\\x'), '', cb]];
    for (const args of bad) {
      // Fault: a TypeError, or a capture opened for a bad argument.
      assert.strictEqual(snap.startCapture(...args), undefined, JSON.stringify(args));
    }
    await kit.sleep(1000);
    assert.strictEqual(snap.isCaptureTracking(), false);
    assert.strictEqual(probe.window('CaptureWindow'), null);
    assert.deepStrictEqual(called, []);
  } finally {
    snap.cleanupCapture();
    snap.cleanupCapture();  // a second cleanup: no effect, no exception
  }
  assert.deepStrictEqual(called, []);
});
