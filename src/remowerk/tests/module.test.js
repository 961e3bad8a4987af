// Invariant: loading remowerk prints "init begin." and "init end." around setting its 42
// functions in their fixed order, and every function with a fixed argument count refuses a
// wrong count or a wrong kind with a TypeError before any vendor call.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { remowerk, probe, takeCalls, refused } = require('./testkit.js');

// name, then the kind of each argument in checking order as [index, kind], or 'any'.
// Kinds: h handle (string), s session (uint32), i int32, u uint32, t text (string),
// b bool, B buffer, W buffer holding a window, f function.
const FUNCTIONS = [
  ['createClient', 'any'],
  ['destroyClient', 'h'],
  ['openClientLog', 'ht'],
  ['setClientCallback', 'hf'],
  ['clientLoginWithOpenID', 'htttb'],
  ['clientLoginWithLicense', 'htt'],
  ['clientLogout', 'h'],
  ['clientIsOnLoginned', 'h'],
  ['getClientAddress', 'h'],
  ['createClientSession', 'hi'],
  ['destroyClientSession', 'hs'],
  ['getClientSessionName', 'hs'],
  ['getClientSessionOpt', 'hsiBu'],
  ['setClientSessionOpt', 'hsiBu', [0, 1, 2, 4, 3]],  // the size before the value
  ['clientStartChat', 'hsb'],
  ['createRemote', 'any'],
  ['destroyRemote', 'h'],
  ['openRemoteLog', 'ht'],
  ['setRemoteCallback', 'hf'],
  ['createRemoteSession', 'hitt'],
  ['createRemoteEmptySession', 'hi'],
  ['connectRemoteSession', 'hstt'],
  ['destroyRemoteSession', 'hs'],
  ['getRemoteSessionOpt', 'hsiBu'],
  ['setRemoteSessionOpt', 'hsiBu', [0, 1, 2, 4, 3]],
  ['setDesktopSessionPos', 'hsiiii'],
  ['setDesktopSessionVisible', 'hsW'],
  ['getDesktopSessionOriginSize', 'hs'],
  ['remoteDesktopStartRecord', 'hst'],
  ['remoteDesktopStopRecord', 'hs'],
  ['hideRemoteDesktopToolbarItem', 'hsi'],
  ['getRemoteDesktopDevList', 'hsiBu'],
  ['sendRemoteDesktopCommand', 'hsiu'],
  ['getRemoteDesktopCurState', 'hsiB'],
  ['remoteDesktopScreenShot', 'hst'],
  ['initialize', 'any'],
  ['uninitialize', 'any'],
  ['getLastError', 'any'],
  ['setLastError', 'i'],
  ['getErrorDesc', 'i'],
  ['setGlobalConfig', 'any'],
  ['setLanguage', 'i'],
];

// A real window: a parent of 0 would be refused whatever the other arguments are.
const GOOD = {
  h: '1', s: 1, i: 5, u: 4, t: 'x', b: true, B: Buffer.alloc(16), W: probe.createWindow(0), f: () => {},
};
const BAD = {
  h: [5, new String('1'), null, undefined],
  s: [-1, 1.5, 4294967296, '1', NaN, Infinity, true],
  u: [-1, 0.5, 4294967296, '4'],
  i: [2147483648, -2147483649, 1.5, '5', NaN],
  t: [5, new String('x'), null, {}],
  b: [1, 'true', null],
  B: ['abcd', [1, 2, 3, 4], new ArrayBuffer(16), null],
  W: ['abcd', [1, 2, 3, 4], new ArrayBuffer(16), null],
  f: ['f', {}, null],
};

test('loading prints the two lines around setting the functions', () => {
  // Catches missing or misplaced lines, CR LF from a text-mode runtime, and output that
  // stays in a buffer behind the host's own output.
  const out = path.join(__dirname, 'load-output.txt');
  const fd = fs.openSync(out, 'w');
  const script = "process.stdout.write('before\\n');" +
    "const m = require('./remowerk.node');" +
    "process.stdout.write(Object.keys(m).length + '\\n');";
  const child = childProcess.spawnSync(process.execPath, ['-e', script],
    { cwd: __dirname, stdio: ['ignore', fd, fd] });
  fs.closeSync(fd);
  assert.strictEqual(child.status, 0);
  assert.strictEqual(fs.readFileSync(out, 'latin1'), 'before\ninit begin.\ninit end.\n42\n');
});

test('the 42 functions in their order, and loading calls no vendor function', () => {
  // Catches a renamed, missing or reordered function and vendor work at load time.
  assert.deepStrictEqual(Object.keys(remowerk), FUNCTIONS.map(([name]) => name));
  for (const name of Object.keys(remowerk)) assert.strictEqual(typeof remowerk[name], 'function');
  assert.deepStrictEqual(takeCalls(), []);
});

test('argument checks of every function', () => {
  // Catches a function that skips its count check, accepts a wrong kind (a String object,
  // a non-integer, a number out of range, a non-buffer), or calls the vendor before
  // refusing.
  for (const [name, kinds, order] of FUNCTIONS) {
    if (kinds === 'any') continue;
    const fn = remowerk[name];
    const good = [...kinds].map((kind) => GOOD[kind]);
    refused(() => fn(), 'Wrong number of arguments');
    refused(() => fn(...good.slice(1)), 'Wrong number of arguments');
    refused(() => fn(...good, 1), 'Wrong number of arguments');
    for (const index of order || [...Array(kinds.length).keys()]) {
      for (const bad of BAD[kinds[index]]) {
        const args = good.slice();
        args[index] = bad;
        refused(() => fn(...args), 'Wrong arguments');
      }
    }
  }
});

test('values at the edges of the kinds are accepted', () => {
  // Catches a uint32 check that stops at 2^31 and an int32 check that refuses its minimum.
  remowerk.initialize();
  takeCalls();
  remowerk.destroyClientSession('1', 4294967295);
  remowerk.setLastError(-2147483648);
  remowerk.setLastError(-0);
  const calls = takeCalls();
  assert.deepStrictEqual(calls.map((c) => [c.fn, c.args]), [
    ['SLDestroyClientSession', [1, 4294967295]],
    ['SLSetLastError', [-2147483648]],
    ['SLSetLastError', [0]],
  ]);
  remowerk.uninitialize();
});

test('the set...SessionOpt value is checked by option', () => {
  // Catches a value kind taken from the wrong option and a size check skipped for options
  // that do not use the size.
  for (const name of ['setClientSessionOpt', 'setRemoteSessionOpt']) {
    const fn = remowerk[name];
    refused(() => fn('1', 1, 2, 'not a function', 8));
    refused(() => fn('1', 1, 2, () => {}, '8'));
    refused(() => fn('1', 1, 7, Buffer.from('abc'), 8));
    refused(() => fn('1', 1, 5, 'a string', 8));
  }
  refused(() => remowerk.setRemoteSessionOpt('1', 1, 6, Buffer.from('abc'), 4));
  refused(() => remowerk.setRemoteSessionOpt('1', 1, 1, 1234, 4));
});

test('functions without a count ignore their arguments', () => {
  // Catches a count check on createClient and vendor work in setGlobalConfig.
  remowerk.initialize();
  takeCalls();
  const client = remowerk.createClient(1, 2, 3);
  assert.match(client, /^[1-9][0-9]*$/);
  assert.strictEqual(remowerk.setGlobalConfig({ any: 'thing' }, 5), undefined);
  assert.deepStrictEqual(takeCalls().map((c) => c.fn), ['SLCreateClient']);
  assert.strictEqual(typeof remowerk.getLastError('ignored'), 'number');
  remowerk.uninitialize();
});
