// Invariant: each remowerk function hands the vendor exactly the values JavaScript gave it
// (handles above 2^31, UTF-8 texts, option data and sizes) and turns the vendor's answer
// into the documented result; a buffer or window that the vendor could not use safely is
// refused before any vendor call.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const {
  remowerk: rw, probe, takeCalls, oneCall, refused, hex, windowValue, windowBuffer, until,
} = require('./testkit.js');

const SL_ERR_INVALID_HANDLE = 2;
// Option 2's record is two pointers (callback, user value): 8 bytes in the 32-bit build
// that ships, 16 in the x86_64 test build.
const POINTER = process.arch === 'ia32' ? 4 : 8;
const readPointer = (buffer, offset) =>
  (POINTER === 4 ? buffer.readUInt32LE(offset) : Number(buffer.readBigUInt64LE(offset)));
const SL_ERR_NOT_LOGGED_IN = 5;
const WS_CLIPSIBLINGS = 0x04000000;
const WS_CLIPCHILDREN = 0x02000000;

const dir = path.join(__dirname, 'files 文件');
fs.mkdirSync(dir, { recursive: true });

test.before(() => {
  assert.strictEqual(rw.initialize(), true);
});
test.after(() => rw.uninitialize());
// Low session numbers unless a test asks otherwise (the library skips those in use).
test.beforeEach(() => probe.setNextSession(0x101));

test('handles travel as unsigned decimal text, also above 2^31', () => {
  // Catches handles rendered or parsed as signed 32-bit values and a handle text parser
  // that differs from the client's (blanks, trailing text, signs).
  probe.setNextHandle(0xFFFFFFF0);
  const { call, result } = oneCall(() => rw.createClient());
  assert.strictEqual(result, '4294967280');
  assert.deepStrictEqual([call.fn, call.ret], ['SLCreateClient', 4294967280]);
  probe.setNextHandle(0x80000000);
  assert.strictEqual(rw.createRemote(), '2147483648');

  const cases = [
    ['4294967280', 4294967280, true], [' 42abc', 42, false], ['abc', 0, false],
    ['-1', 4294967295, false], ['99999999999', 4294967295, false],
  ];
  for (const [text, handle, destroyed] of cases) {
    const { call: destroy, result: ok } = oneCall(() => rw.destroyClient(text));
    assert.deepStrictEqual(destroy.args, [handle], text);
    assert.strictEqual(ok, destroyed, text);
  }
  assert.strictEqual(rw.getLastError(), SL_ERR_INVALID_HANDLE);
  assert.strictEqual(rw.getErrorDesc(SL_ERR_INVALID_HANDLE), 'Unknown or destroyed handle');
  assert.strictEqual(rw.destroyRemote('2147483648'), true);
});

test('client functions pass their texts as UTF-8 and their flags as 0 or 1', async () => {
  // Catches texts in the wrong order or encoding, a flag passed as its JavaScript value,
  // and a null vendor text not turned into "".
  const client = rw.createClient();
  const h = Number(client);
  const logPath = path.join(dir, 'client-日志.log');
  let r = oneCall(() => rw.openClientLog(client, logPath));
  assert.deepStrictEqual(r.call.args, [h, logPath, 0]);
  assert.strictEqual(r.result, true);
  assert.match(fs.readFileSync(logPath, 'utf8'), new RegExp(`client ${h} log opened`));

  r = oneCall(() => rw.setClientCallback(client, () => {}));
  assert.deepStrictEqual([r.call.args[0], r.call.args[2], r.result], [h, 0, true]);
  assert.notStrictEqual(r.call.args[1], 0);  // the bridge's own function

  r = oneCall(() => rw.getClientAddress(client));
  assert.deepStrictEqual([r.call.ret, r.result], [null, '']);
  assert.strictEqual(rw.getLastError(), SL_ERR_NOT_LOGGED_IN);

  r = oneCall(() => rw.clientLoginWithOpenID(client, '用户😀', 'tök', 'relay.example', false));
  assert.deepStrictEqual(r.call.args, [h, '用户😀', 'tök', 'relay.example', 0]);
  assert.strictEqual(r.result, true);
  await until(() => rw.clientIsOnLoginned(client), 'the login');
  assert.strictEqual(rw.getClientAddress(client), 'slsdk://用户😀@relay.example');
  r = oneCall(() => rw.clientIsOnLoginned(client));
  assert.deepStrictEqual([r.call.args, r.call.ret, r.result], [[h], 1, true]);
  r = oneCall(() => rw.clientLogout(client));
  assert.deepStrictEqual([r.call.args, r.result], [[h], true]);

  const other = rw.createClient();
  r = oneCall(() => rw.clientLoginWithOpenID(other, 'a', 'b', 'c', true));
  assert.strictEqual(r.call.args[4], 1);
  r = oneCall(() => rw.clientLoginWithLicense(other, 'LIC-1', '秘密'));
  assert.deepStrictEqual(r.call.args, [Number(other), 'LIC-1', '秘密']);
  assert.strictEqual(r.result, false);  // already logging in
  assert.strictEqual(rw.clientIsOnLoginned(client), false);
});

test('client sessions: numbers, names, options and chat', async () => {
  // Catches sessions above 2^31 not read as signed, option data or sizes altered on the
  // way, option 7 widened byte by byte, and short buffers handed to the vendor.
  const client = rw.createClient();
  const h = Number(client);
  probe.setNextSession(0x80000002);
  let r = oneCall(() => rw.createClientSession(client, 3));
  assert.deepStrictEqual([r.call.args, r.call.ret, r.result], [[h, 3], 0x80000002, -2147483646]);
  refused(() => rw.getClientSessionName(client, r.result));  // negative: not a uint32
  const s = r.result >>> 0;
  r = oneCall(() => rw.getClientSessionName(client, s));
  assert.deepStrictEqual([r.call.args, r.result], [[h, s], 'Chat session 2147483650']);
  assert.strictEqual(rw.setLanguage(1), undefined);
  assert.strictEqual(rw.getClientSessionName(client, s), '聊天会话 2147483650');
  r = oneCall(() => rw.setLanguage(7));  // refused by the vendor: still undefined
  assert.deepStrictEqual([r.call.ret, r.result], [0, undefined]);
  rw.setLanguage(0);

  // Reading an option: the vendor fills the buffer, up to the size given.
  const quality = Buffer.alloc(8, 0xEE);
  r = oneCall(() => rw.getClientSessionOpt(client, s, 3, quality, 4));
  assert.deepStrictEqual(r.call.args, [h, s, 3, 'out', 4]);
  assert.strictEqual(r.result, true);
  assert.strictEqual(hex(quality), '50000000eeeeeeee');
  refused(() => rw.getClientSessionOpt(client, s, 3, Buffer.alloc(3), 4));

  // Setting options: [option, value, size] -> [data the vendor saw, size, result]
  const callbackAddress = (c) => readPointer(Buffer.from(c.args[3].hex, 'hex'), 0);
  const cases = [
    [5, Buffer.from('hello!'), 5, '68656c6c6f', 5, true],
    [3, Buffer.from([0x28, 0, 0, 0]), 4, '28000000', 4, true],
    [7, 'abc', 99, '610062006300' + '0000', 8, true],
    [7, '中文', 0, '2d4e8765' + '0000', 6, true],
    [7, 'x'.repeat(259), 0, '7800'.repeat(259) + '0000', 520, true],
    [7, 'x'.repeat(260), 0, '0000', 2, true],
    [7, '', 4, '0000', 2, true],
  ];
  for (const [option, value, size, data, sentSize, result] of cases) {
    r = oneCall(() => rw.setClientSessionOpt(client, s, option, value, size));
    assert.deepStrictEqual([r.call.args[3].hex, r.call.args[4], r.result], [data, sentSize, result],
      `option ${option} ${String(value).slice(0, 10)}`);
  }
  refused(() => rw.setClientSessionOpt(client, s, 5, Buffer.alloc(3), 4));

  r = oneCall(() => rw.setClientSessionOpt(client, s, 2, () => {}, 0));
  assert.strictEqual(r.call.args[4], 2 * POINTER);
  assert.notStrictEqual(callbackAddress(r.call), 0);
  assert.strictEqual(readPointer(Buffer.from(r.call.args[3].hex, 'hex'), POINTER), h);  // user value
  assert.strictEqual(r.result, true);

  r = oneCall(() => rw.clientStartChat(client, s, true));
  assert.deepStrictEqual([r.call.args, r.result], [[h, s, 1], false]);  // not logged in
  r = oneCall(() => rw.destroyClientSession(client, s));
  assert.deepStrictEqual([r.call.args, r.result], [[h, s], true]);
  assert.strictEqual(rw.destroyClientSession(client, s), false);
});

async function connectedDesktop(remote) {
  const session = rw.createRemoteSession(remote, 1, 'peer.example', 'secret');
  await until(() => {
    const state = Buffer.alloc(4);
    rw.getRemoteDesktopCurState(remote, session, 0, state);
    return state.readUInt32LE(0) === 2;
  }, 'the desktop session to connect');
  return session;
}

test('remote sessions and their options', async () => {
  // Catches the window handle of option 1 sent as an address, option 6 sizes that read
  // past the text, a buffer not cleared before the vendor fills it, and short buffers.
  const remote = rw.createRemote();
  const h = Number(remote);
  const logPath = path.join(dir, 'remote.log');
  let r = oneCall(() => rw.openRemoteLog(remote, logPath));
  assert.deepStrictEqual([r.call.args, r.result], [[h, logPath, 0], true]);

  r = oneCall(() => rw.setRemoteCallback(remote, () => {}));
  assert.deepStrictEqual([r.call.args[0], r.call.args[2], r.result], [h, 0, true]);
  assert.notStrictEqual(r.call.args[1], 0);
  probe.failCalls('SLSetRemoteCallback', 2, 1);
  assert.strictEqual(rw.setRemoteCallback(remote, () => {}), false);

  r = oneCall(() => rw.createRemoteSession(remote, 1, '对端.example', 'pw'));
  assert.deepStrictEqual(r.call.args, [h, 1, '对端.example', 'pw']);
  const desktop = r.result;
  assert.strictEqual(r.call.ret, desktop);
  r = oneCall(() => rw.createRemoteEmptySession(remote, 2));
  const transfer = r.result;
  assert.deepStrictEqual([r.call.args, r.call.ret], [[h, 2], transfer]);
  r = oneCall(() => rw.connectRemoteSession(remote, transfer, 'peer', ''));
  assert.deepStrictEqual([r.call.args, r.result], [[h, transfer, 'peer', ''], true]);

  // Option 1 of a desktop session names its window; the buffer is cleared first.
  const window = Buffer.alloc(8, 0xFF);
  r = oneCall(() => rw.getRemoteSessionOpt(remote, desktop, 1, window, 4));
  assert.deepStrictEqual([r.call.args[3].hex, r.call.args[4], r.result], ['00000000', 4, true]);
  assert.ok(probe.windowInfo(window).exists);
  assert.strictEqual(hex(window.subarray(4)), 'ffffffff');
  const noWindow = Buffer.alloc(4, 0xFF);
  assert.strictEqual(rw.getRemoteSessionOpt(remote, transfer, 1, noWindow, 4), false);
  assert.strictEqual(hex(noWindow), '00000000');
  refused(() => rw.getRemoteSessionOpt(remote, desktop, 1, Buffer.alloc(3), 3));
  refused(() => rw.getRemoteSessionOpt(remote, desktop, 5, Buffer.alloc(4), 8));

  // Option 1: the 32-bit value in the buffer is the data, the size goes as given.
  r = oneCall(() => rw.setRemoteSessionOpt(remote, desktop, 1, Buffer.from([0x34, 0x12, 0, 0]), 4));
  assert.deepStrictEqual([r.call.args[3], r.call.args[4], r.result], [0x1234, 4, false]);
  const parent = probe.createWindow(0);
  r = oneCall(() => rw.setRemoteSessionOpt(remote, desktop, 1, parent, 7));
  assert.deepStrictEqual([r.call.args[3], r.call.args[4], r.result], [windowValue(parent), 7, true]);
  refused(() => rw.setRemoteSessionOpt(remote, desktop, 1, Buffer.alloc(3), 4));

  // Option 6: UTF-8 text with the size as given, never past the terminator.
  const cases = [
    [6, 'abc', 4, '61626300', 4, true],
    [6, 'abc', 2, '6162', 2, false],  // no terminator within the size: the vendor refuses
    [6, '中', 4, 'e4b8ad00', 4, true],
    [7, 'Ünï', 0, 'dc006e00ef00' + '0000', 8, true],
    [4, Buffer.from([25, 0, 0, 0, 9]), 4, '19000000', 4, true],
  ];
  for (const [option, value, size, data, sentSize, result] of cases) {
    r = oneCall(() => rw.setRemoteSessionOpt(remote, desktop, option, value, size));
    assert.deepStrictEqual([r.call.args[3].hex, r.call.args[4], r.result], [data, sentSize, result],
      `option ${option} ${value}`);
  }
  assert.strictEqual(probe.windowInfo(window).text, 'Ünï');  // option 7 captions the window
  refused(() => rw.setRemoteSessionOpt(remote, desktop, 6, 'abc', 5));
  refused(() => rw.setRemoteSessionOpt(remote, desktop, 4, Buffer.alloc(2), 4));

  r = oneCall(() => rw.setRemoteSessionOpt(remote, desktop, 2, () => {}, 123));
  const record = Buffer.from(r.call.args[3].hex, 'hex');
  assert.deepStrictEqual([r.call.args[4], readPointer(record, POINTER), r.result],
    [2 * POINTER, h, true]);

  r = oneCall(() => rw.destroyRemoteSession(remote, transfer));
  assert.deepStrictEqual([r.call.args, r.result], [[h, transfer], true]);
  r = oneCall(() => rw.destroyRemote(remote));
  assert.deepStrictEqual([r.call.args, r.result], [[h], true]);
  assert.strictEqual(rw.destroyRemote(remote), false);
  probe.destroyWindow(parent);
});

test('desktop sessions: position, size, record, toolbar, devices, commands, state, screenshot',
  async () => {
    // Catches arguments out of order, results read from the wrong place, the stop-record
    // result leaking out, the state not written on failure, and files not where asked.
    const remote = rw.createRemote();
    const h = Number(remote);
    const early = rw.createRemoteEmptySession(remote, 1);
    let r = oneCall(() => rw.getDesktopSessionOriginSize(remote, early));
    assert.deepStrictEqual([r.call.ret, r.result], [0, [0, 0]]);  // not connected yet
    const s = await connectedDesktop(remote);

    r = oneCall(() => rw.setDesktopSessionPos(remote, s, -5, 7, 320, 200));
    assert.deepStrictEqual([r.call.args, r.result], [[h, s, -5, 7, 320, 200], true]);
    assert.strictEqual(rw.setDesktopSessionPos(remote, s, 0, 0, 0, 200), false);
    r = oneCall(() => rw.getDesktopSessionOriginSize(remote, s));
    assert.deepStrictEqual([r.call.out, r.result], [[1920, 1080], [1920, 1080]]);

    const recording = path.join(dir, 'record 录像.slrec');
    r = oneCall(() => rw.remoteDesktopStartRecord(remote, s, recording));
    assert.deepStrictEqual([r.call.args, r.result], [[h, s, recording], true]);
    r = oneCall(() => rw.remoteDesktopStopRecord(remote, s));
    assert.deepStrictEqual([r.call.ret, r.result], [1, undefined]);
    r = oneCall(() => rw.remoteDesktopStopRecord(remote, s));
    assert.deepStrictEqual([r.call.ret, r.result], [0, undefined]);
    assert.match(fs.readFileSync(recording, 'latin1'), new RegExp(`^SLREC 1\r\nsession ${s}\r\n[^]*end\r\n$`));

    r = oneCall(() => rw.hideRemoteDesktopToolbarItem(remote, s, 3));
    assert.deepStrictEqual([r.call.args, r.result], [[h, s, 3], true]);
    r = oneCall(() => rw.sendRemoteDesktopCommand(remote, s, 3, 4294967295));
    assert.deepStrictEqual([r.call.args, r.result], [[h, s, 3, 4294967295], true]);

    const state = Buffer.alloc(6, 0xAA);
    const states = [[2, true, 8], [3, true, 4294967295], [9, false, 0]];
    for (const [kind, result, value] of states) {
      r = oneCall(() => rw.getRemoteDesktopCurState(remote, s, kind, state));
      assert.deepStrictEqual([r.call.args[2], r.result, state.readUInt32LE(0)], [kind, result, value]);
      assert.strictEqual(hex(state.subarray(4)), 'aaaa');
    }
    refused(() => rw.getRemoteDesktopCurState(remote, s, 0, Buffer.alloc(3)));

    const list = Buffer.alloc(100);
    r = oneCall(() => rw.getRemoteDesktopDevList(remote, s, 0, list, 100));
    assert.deepStrictEqual([r.call.args, r.result], [[h, s, 0, 'out', 100], 2]);
    assert.deepStrictEqual(list.toString('latin1').split('\0').slice(0, 2),
      ['Monitor 1 (1920x1080)', 'Monitor 2 (1280x1024)']);
    assert.strictEqual(rw.getRemoteDesktopDevList(remote, s, 0, Buffer.alloc(10), 10), -1);
    refused(() => rw.getRemoteDesktopDevList(remote, s, 0, Buffer.alloc(10), 11));

    const shot = path.join(dir, 'shot 截图.bmp');
    r = oneCall(() => rw.remoteDesktopScreenShot(remote, s, shot));
    assert.deepStrictEqual([r.call.args, r.result], [[h, s, shot], true]);
    assert.strictEqual(fs.readFileSync(shot).subarray(0, 2).toString(), 'BM');
    assert.strictEqual(rw.remoteDesktopScreenShot(remote, s, 'Q:\\no\\such\\folder\\x.bmp'), false);
  });

test('setDesktopSessionVisible places the session window inside the caller\'s window', async () => {
  // Catches children left without the clip styles, a session window not re-parented, a
  // parent of 0 that would restyle every top-level window, and vendor calls for a parent
  // that is not a window.
  const remote = rw.createRemote();
  const s = await connectedDesktop(remote);
  const windowBuf = Buffer.alloc(4);
  rw.getRemoteSessionOpt(remote, s, 1, windowBuf, 4);
  const sessionWindow = windowValue(windowBuf);

  const parent = probe.createWindow(2);
  const children = probe.windowInfo(parent).children;
  takeCalls();
  assert.strictEqual(rw.setDesktopSessionVisible(remote, s, parent), true);
  assert.deepStrictEqual(takeCalls().map((c) => c.fn),
    ['SLGetRemoteSessionOpt', 'SLSetDesktopSessionVisible']);
  for (const child of children) {
    const style = probe.windowInfo(child).style;
    assert.strictEqual(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), (WS_CLIPSIBLINGS | WS_CLIPCHILDREN) >>> 0);
  }
  let info = probe.windowInfo(sessionWindow);
  assert.strictEqual(info.parent, windowValue(parent));
  assert.strictEqual(info.visible, true);
  // The session window is a child now: a second call gives it the styles too.
  rw.setDesktopSessionVisible(remote, s, parent);
  assert.strictEqual(probe.windowInfo(sessionWindow).style & WS_CLIPSIBLINGS, WS_CLIPSIBLINGS);

  // A parent without children: no style to change, the window still moves in.
  const bare = probe.createWindow(0);
  assert.strictEqual(rw.setDesktopSessionVisible(remote, s, bare), true);
  assert.strictEqual(probe.windowInfo(sessionWindow).parent, windowValue(bare));

  // When the vendor names no window, nothing is re-parented, the visibility call is made.
  const transfer = rw.createRemoteEmptySession(remote, 2);
  takeCalls();
  assert.strictEqual(rw.setDesktopSessionVisible(remote, transfer, parent), false);
  assert.deepStrictEqual(takeCalls().map((c) => [c.fn, c.ret]),
    [['SLGetRemoteSessionOpt', 0], ['SLSetDesktopSessionVisible', 0]]);

  refused(() => rw.setDesktopSessionVisible(remote, s, windowBuffer(0)));
  refused(() => rw.setDesktopSessionVisible(remote, s, windowBuffer(0x1234)));
  refused(() => rw.setDesktopSessionVisible(remote, s, Buffer.alloc(3)));
  probe.destroyWindow(parent);
  probe.destroyWindow(bare);
});

test('errors and their descriptions', () => {
  // Catches a last error not read as signed, a null description not turned into "",
  // and descriptions not passed through as UTF-8.
  let r1 = oneCall(() => rw.setLastError(-7));
  assert.deepStrictEqual([r1.call.args, r1.result], [[-7], true]);
  assert.strictEqual(rw.getLastError(), -7);
  r1 = oneCall(() => rw.getErrorDesc(99));
  assert.deepStrictEqual([r1.call.ret, r1.result], [null, '']);
  rw.setLanguage(1);
  assert.strictEqual(rw.getErrorDesc(3), '会话无效或已销毁');
  rw.setLanguage(0);
  probe.failCalls('SLSetLastError', 10, 1);
  assert.strictEqual(rw.setLastError(1), false);
});

test('a library that is not initialised answers through results only', () => {
  // Catches functions that throw on vendor failures.
  rw.uninitialize();
  assert.strictEqual(rw.createClient(), '0');
  assert.strictEqual(rw.createRemoteSession('1', 1, 'a', 'b'), 0);
  assert.strictEqual(rw.getLastError(), 1);
  assert.strictEqual(rw.initialize(), true);
});
