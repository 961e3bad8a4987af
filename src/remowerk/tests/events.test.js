// Invariant: vendor events from any library thread reach the JavaScript function
// registered for their client, remote or session, on the JavaScript thread, once each and
// in the order the vendor reported them; nothing is delivered after uninitialize, and a
// throwing callback or an odd event from the vendor stops nothing else.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const v8 = require('node:v8');
const vm = require('node:vm');
const {
  remowerk: rw, probe, takeCalls, tick, sleep, until, runChild,
} = require('./testkit.js');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');

const CLIENT = 1;
const CLIENT_SESSION = 2;
const REMOTE = 3;
const REMOTE_SESSION = 4;

test.beforeEach(() => {
  assert.strictEqual(rw.initialize(), true);
  probe.setEventDelay(5);
  probe.setNextHandle(0x1001);
  probe.setNextSession(0x101);
});
test.afterEach(() => rw.uninitialize());

test('the four kinds of callbacks with their arguments, from the library\'s threads', async () => {
  // Catches arguments in the wrong order or form (handle text, signed session, data text),
  // a receiver other than the global object, and events lost between the library thread
  // and JavaScript.
  probe.setNextHandle(0x80000010);
  probe.setNextSession(0xFFFFFFF0);
  const seen = [];
  const record = (kind) => function callback(...args) {
    seen.push([kind, this === globalThis, ...args]);
  };
  const client = rw.createClient();
  assert.strictEqual(client, '2147483664');
  assert.strictEqual(rw.setClientCallback(client, record('client')), true);
  const chat = rw.createClientSession(client, 3);
  assert.strictEqual(chat, -16);
  assert.strictEqual(rw.setClientSessionOpt(client, chat >>> 0, 2, record('clientSession'), 0), true);
  rw.clientLoginWithLicense(client, 'LIC', 'secret');
  await until(() => seen.length === 1, 'the login event');
  rw.clientStartChat(client, chat >>> 0, false);

  const remote = rw.createRemote();
  rw.setRemoteCallback(remote, record('remote'));
  const desktop = rw.createRemoteEmptySession(remote, 1);
  assert.strictEqual(desktop, -15);
  rw.setRemoteSessionOpt(remote, desktop >>> 0, 2, record('remoteSession'), 0);
  rw.connectRemoteSession(remote, desktop >>> 0, '对端 peer', 'pw');
  await until(() => seen.length === 4, 'the chat and connect events');

  assert.deepStrictEqual(seen, [
    ['client', true, '2147483664', 1],
    ['clientSession', true, -16, 3, 'text'],
    ['remoteSession', true, desktop, 1, '对端 peer'],
    ['remote', true, remote, 1, desktop],
  ]);
});

test('session data: up to its first zero byte, empty when absent or not copyable', async () => {
  // Catches data read past its length or its first zero, a crash or a lost event on a
  // null address or on a length whose copy would overflow, and events stopped by them.
  const client = rw.createClient();
  const session = rw.createClientSession(client, 1);
  const data = [];
  rw.setClientSessionOpt(client, session, 2, (s, event, text) => data.push(text), 8);
  const fire = (options) => assert.notStrictEqual(probe.fire({
    target: CLIENT_SESSION, handle: Number(client), session, wait: true, ...options,
  }), 0);
  fire({ data: 'abc' });
  fire({ data: Buffer.from('ab\0cd') });
  fire({ data: Buffer.alloc(0) });
  fire({ data: null, toldLength: 5 });
  fire({ data: Buffer.from('中文') });
  fire({ data: 'abc', toldLength: 0xFFFFFFFF });
  fire({ data: 'last' });
  await until(() => data.length === 7, 'seven session events');
  assert.deepStrictEqual(data, ['abc', 'ab', '', '', '中文', '', 'last']);
});

test('registrations: replaced, refused by the vendor, dropped with their object', async () => {
  // Catches an old function still called after a new registration, a persistent handle
  // never released, a map changed when the vendor refused, and queued events of a
  // destroyed client delivered to its old function.
  const client = rw.createClient();
  const calls = [];
  let first = () => calls.push('first');
  const firstGone = new WeakRef(first);
  rw.setClientCallback(client, first);
  first = null;
  rw.setClientCallback(client, () => calls.push('second'));
  probe.failCalls('SLSetClientCallback', 2, 1);
  assert.strictEqual(rw.setClientCallback(client, () => calls.push('refused')), false);
  probe.fire({ target: CLIENT, handle: Number(client), perThread: 2, wait: true });
  await until(() => calls.length === 2, 'two client events');
  assert.deepStrictEqual(calls, ['second', 'second']);
  await tick();
  gc();
  assert.strictEqual(firstGone.deref(), undefined, 'the replaced function is still held');

  // Events queued for a client that is destroyed before they are delivered are dropped;
  // the next client's events still arrive.
  const doomed = rw.createClient();
  const kept = rw.createClient();
  const delivered = [];
  rw.setClientCallback(doomed, (handle) => delivered.push(handle));
  rw.setClientCallback(kept, (handle) => delivered.push(handle));
  probe.fire({ target: CLIENT, handle: Number(doomed), perThread: 3, wait: true });
  probe.fire({ target: CLIENT, handle: Number(kept), perThread: 1, wait: true });
  probe.failCalls('SLDestroyClient', 6, 1);
  assert.strictEqual(rw.destroyClient(doomed), false);  // the entry goes all the same
  await until(() => delivered.length === 1, 'the kept client\'s event');
  await sleep(50);
  assert.deepStrictEqual(delivered, [kept]);
});

test('a callback may destroy its own client and call the vendor while events arrive', async () => {
  // Catches a callback that cannot destroy its own client or register another, and events
  // of the destroyed client still delivered.
  const client = rw.createClient();
  const other = rw.createClient();
  let own = 0;
  let others = 0;
  rw.setClientCallback(other, () => { others += 1; });
  rw.setClientCallback(client, () => {
    own += 1;
    assert.strictEqual(rw.destroyClient(client), true);
    const extra = rw.createClient();
    assert.strictEqual(rw.setClientCallback(extra, () => {}), true);
    rw.destroyClient(extra);
  });
  probe.fire({ target: CLIENT, handle: Number(other), threads: 2, perThread: 2000, rate: 20000 });
  probe.fire({ target: CLIENT, handle: Number(client), perThread: 5, wait: true });
  await until(() => others === 4000, 'the other client\'s events');
  probe.waitFiring();
  assert.strictEqual(own, 1);
});

test('a library thread queues its event while a callback runs', async () => {
  // Catches a dispatcher that holds its lock while JavaScript runs: the library thread
  // started from inside the callback could not queue its event, and the callback's bounded
  // wait for it would fail. (The lock is re-entrant: calls from the callback itself cannot
  // show this, only another thread can.)
  const client = rw.createClient();
  const events = [];
  let queuedMeanwhile = null;
  rw.setClientCallback(client, (h, event) => {
    events.push(event);
    if (events.length > 1) return;
    probe.fire({ target: CLIENT, handle: Number(client), perThread: 1 });
    queuedMeanwhile = probe.waitFiring(5000);
  });
  probe.fire({ target: CLIENT, handle: Number(client), perThread: 1, wait: true });
  await until(() => events.length === 2, 'the event fired from inside the callback');
  assert.strictEqual(queuedMeanwhile, true, 'the library thread was blocked while the callback ran');
  assert.deepStrictEqual(events, [0, 0]);
});

test('events of all kinds from several threads arrive in the order they were reported',
  async () => {
    // Catches reordering between threads, between kinds, or inside one thread, and a
    // dispatcher that leaves queued events for a later wake-up.
    await sleep(1);  // from the timers phase: the wake-up is handled before any immediate
    const client = rw.createClient();
    const clientSession = rw.createClientSession(client, 2);
    const remote = rw.createRemote();
    const remoteSession = rw.createRemoteEmptySession(remote, 2);
    const received = [];
    rw.setClientCallback(client, (h, event) => received.push([CLIENT, event >> 24, event & 0xFFFFFF]));
    rw.setClientSessionOpt(client, clientSession, 2,
      (s, thread, data) => received.push([CLIENT_SESSION, thread, Number(data)]), 0);
    rw.setRemoteCallback(remote, (h, thread, n) => received.push([REMOTE, thread, n]));
    rw.setRemoteSessionOpt(remote, remoteSession, 2,
      (s, thread, data) => received.push([REMOTE_SESSION, thread, Number(data)]), 0);

    probe.takeFiredOrder();
    const runs = {};
    const targets = [
      [CLIENT, 0], [CLIENT_SESSION, clientSession], [REMOTE, 0], [REMOTE_SESSION, remoteSession],
    ];
    for (const [target, session] of targets) {
      const handle = Number(target <= CLIENT_SESSION ? client : remote);
      const run = probe.fire({ target, handle, session, threads: 2, perThread: 300,
        rate: 30000, serialize: true });
      assert.notStrictEqual(run, 0);
      runs[run & 0xFF] = target;
    }
    probe.waitFiring();  // every event is queued before JavaScript runs again
    let deliveredBeforeImmediate = -1;
    setImmediate(() => { deliveredBeforeImmediate = received.length; });
    await until(() => received.length === 2400, 'all 2400 events');
    const expected = probe.takeFiredOrder().map((e) => [runs[e.run], e.thread, e.n]);
    assert.strictEqual(expected.length, 2400);
    assert.deepStrictEqual(received, expected);
    assert.strictEqual(deliveredBeforeImmediate, 2400, 'not delivered in one run');
  });

test('an exception in a callback is reported as uncaught and stops no other event', () => {
  // Catches a dispatcher that stops at a throwing callback (the rest stay queued) or
  // swallows the exception unseen. In a child host: the test runner fails any test that
  // raises an uncaught exception.
  const prelude = `
    const rw = require('./remowerk.node');
    const probe = require('./slsdk_probe.node');
    rw.initialize();
    const client = rw.createClient();
    const seen = [];
    rw.setClientCallback(client, (h, event) => {
      seen.push(event);
      if (event === 1) throw new Error('callback failed');
      if (event === 3) { console.log(JSON.stringify(seen)); rw.uninitialize(); }
    });
    probe.fire({ target: 1, handle: Number(client), perThread: 4, wait: true });
  `;
  const handled = runChild('throwing_handled', prelude +
    "process.on('uncaughtException', (e) => console.log('uncaught: ' + e.message));");
  assert.strictEqual(handled.status, 0, handled.output);
  assert.deepStrictEqual(handled.output.split(/\r?\n/).filter(Boolean).slice(-2),
    ['uncaught: callback failed', '[0,1,2,3]']);
  // Without a handler the host reports it and ends, as it does for any uncaught exception.
  const unhandled = runChild('throwing_unhandled', prelude);
  assert.ok(Number.isInteger(unhandled.status) && unhandled.status !== 0,
    `status ${unhandled.status}`);
  assert.match(unhandled.output, /Error: callback failed/);
});

test('uninitialize: nothing after it, harmless twice, initialize works again', async () => {
  // Catches events delivered from the queue or from late library threads after
  // uninitialize, a crash on a second uninitialize, and a bridge that cannot reopen.
  const client = rw.createClient();
  let count = 0;
  rw.setClientCallback(client, () => { count += 1; });
  probe.fire({ target: CLIENT, handle: Number(client), perThread: 100, wait: true });
  probe.fire({ target: CLIENT, handle: Number(client), threads: 2, perThread: 500, rate: 5000 });
  assert.strictEqual(rw.uninitialize(), true);  // 100 queued, more on their way
  assert.strictEqual(rw.uninitialize(), false);  // the vendor is stopped already
  probe.waitFiring();
  await sleep(100);
  assert.strictEqual(count, 0);

  assert.strictEqual(rw.initialize(), true);
  assert.strictEqual(rw.initialize(), true);  // already open: not opened twice
  const again = rw.createClient();
  rw.setClientCallback(again, () => { count += 1; });
  probe.fire({ target: CLIENT, handle: Number(again), perThread: 10, wait: true });
  await until(() => count === 10, 'events after initialize');
});

test('uninitialize from inside a callback stops the events queued behind it', async () => {
  // Catches a dispatcher that finishes its batch after the bridge was closed under it.
  const client = rw.createClient();
  const seen = [];
  rw.setClientCallback(client, (h, event) => {
    seen.push(event);
    if (event === 2) rw.uninitialize();
  });
  probe.fire({ target: CLIENT, handle: Number(client), perThread: 10, wait: true });
  await until(() => seen.length >= 3, 'three events');
  await sleep(50);
  assert.deepStrictEqual(seen, [0, 1, 2]);
  rw.initialize();  // for afterEach
  takeCalls();
});
