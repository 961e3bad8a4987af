// Invariant: under a flood of 1,000,000 events from 8 vendor threads (two per kind of
// callback, as fast as they can) every event reaches JavaScript once, each thread's events
// in the order it sent them, nothing arrives after uninitialize, and the process's memory
// returns to where it was before the flood. The stand-in's record of vendor calls stays
// bounded, so a memory figure of a long run is the addon's own.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const v8 = require('node:v8');
const vm = require('node:vm');
const { remowerk: rw, probe, takeCalls, sleep, scaled, until } = require('./testkit.js');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');

const KINDS = [1, 2, 3, 4];  // client, client session, remote, remote session
const THREADS_PER_KIND = 2;
const TOTAL = 1000000;
const PER_THREAD = TOTAL / (KINDS.length * THREADS_PER_KIND);

// Callbacks for all four kinds that check each thread's sequence as events arrive.
function makeTargets() {
  const client = rw.createClient();
  const clientSession = rw.createClientSession(client, 2);
  const remote = rw.createRemote();
  const remoteSession = rw.createRemoteEmptySession(remote, 2);
  const stats = { count: 0, outOfOrder: 0, next: new Map() };
  const seen = (kind, thread, n) => {
    const key = kind * 64 + thread;
    if ((stats.next.get(key) || 0) !== n) stats.outOfOrder += 1;
    stats.next.set(key, n + 1);
    stats.count += 1;
  };
  rw.setClientCallback(client, (h, event) => seen(1, event >> 24, event & 0xFFFFFF));
  rw.setClientSessionOpt(client, clientSession, 2, (s, thread, data) => seen(2, thread, +data), 0);
  rw.setRemoteCallback(remote, (h, thread, n) => seen(3, thread, n));
  rw.setRemoteSessionOpt(remote, remoteSession, 2, (s, thread, data) => seen(4, thread, +data), 0);
  const fireAll = (perThread, extra = {}) => {
    for (const target of KINDS) {
      const handle = Number(target <= 2 ? client : remote);
      const session = target === 2 ? clientSession : remoteSession;
      assert.notStrictEqual(probe.fire({
        target, handle, session, threads: THREADS_PER_KIND, perThread, ...extra,
      }), 0);
    }
  };
  return { stats, fireAll };
}

// The process's memory once garbage is collected: the blocks its heaps hand out (which
// fall again when memory is freed, unlike the working set, which keeps freed pages), the
// JavaScript heap, and the working set for the record.
async function settledMemory() {
  for (let i = 0; i < 3; i += 1) {
    gc();
    await sleep(20);
  }
  const usage = process.memoryUsage();
  return { native: probe.heapInUse().bytes, js: usage.heapUsed, rss: usage.rss };
}

const mb = (bytes) => `${(bytes / 1048576).toFixed(2)} MB`;

test('1,000,000 events from 8 threads: none lost, in order, none after uninitialize, memory back',
  { timeout: scaled(600000) }, async () => {
    assert.strictEqual(rw.initialize(), true);
    // A first flood of the same size brings the heaps to their working size.
    const warmUp = makeTargets();
    warmUp.fireAll(PER_THREAD);
    await until(() => warmUp.stats.count === TOTAL, 'the warm-up flood', 300000);
    probe.waitFiring();
    const before = await settledMemory();

    const { stats, fireAll } = makeTargets();
    const started = Date.now();
    fireAll(PER_THREAD);
    await until(() => stats.count >= TOTAL, 'the flood', 300000);
    probe.waitFiring();
    const seconds = (Date.now() - started) / 1000;
    await sleep(50);
    assert.strictEqual(stats.count, TOTAL, 'events delivered');
    assert.strictEqual(stats.outOfOrder, 0, 'events out of their thread\'s order');
    assert.strictEqual(stats.next.size, KINDS.length * THREADS_PER_KIND);
    for (const next of stats.next.values()) assert.strictEqual(next, PER_THREAD);
    console.log(`# ${TOTAL} events in ${seconds.toFixed(2)} s`);

    // Events already queued, and more from threads still running, when uninitialize comes.
    fireAll(1000, { wait: true });
    fireAll(2000, { rate: 20000 });
    const atUninitialize = stats.count;
    assert.strictEqual(rw.uninitialize(), true);
    probe.waitFiring();
    await sleep(200);
    assert.strictEqual(stats.count, atUninitialize, 'events delivered after uninitialize');

    const after = await settledMemory();
    for (const part of ['native', 'js', 'rss']) {
      console.log(`# ${part} memory before ${mb(before[part])}, after ${mb(after[part])}`);
    }
    // A leak of one byte per event would be 1 MB here.
    assert.ok(after.native - before.native < 1048576, `native heaps grew by ${mb(after.native - before.native)}`);
    assert.ok(after.js - before.js < 1048576, `JavaScript heap grew by ${mb(after.js - before.js)}`);
    // The working set keeps freed pages; it only shows a gross leak.
    assert.ok(after.rss - before.rss < 32 * 1048576, `working set grew by ${mb(after.rss - before.rss)}`);
  });

test('many vendor calls, some carrying megabytes, leave the stand-in\'s record bounded',
  { timeout: scaled(600000) }, async () => {
    // Catches: a record that keeps every call with all its arguments (here over 100 MB),
    // which a memory figure of a long run would count as the addon's.
    assert.strictEqual(rw.initialize(), true);
    try {
      const client = rw.createClient();
      const license = 'L'.repeat(1048576);
      const secret = 'S'.repeat(1048576);
      rw.clientLoginWithLicense(client, license, secret);  // the library keeps this one login
      takeCalls();
      const before = await settledMemory();
      for (let i = 0; i < 100000; i += 1) rw.getLastError();
      for (let i = 0; i < 64; i += 1) rw.clientLoginWithLicense(client, license, secret);
      const after = await settledMemory();
      console.log(`# native memory after 100,064 recorded calls: ${mb(after.native - before.native)} more`);
      assert.ok(after.native - before.native < 4 * 1048576,
        `native heaps grew by ${mb(after.native - before.native)}`);

      // The newest calls stay readable, a long text as its first bytes and its length.
      const calls = takeCalls();
      const last = calls[calls.length - 1];
      assert.strictEqual(last.fn, 'SLClientLoginWithLicense');
      assert.strictEqual(last.args[0], Number(client));
      assert.deepStrictEqual(last.args.slice(1).map((a) => [a.text.length, a.text[0], a.bytes]),
        [[4096, 'L', 1048576], [4096, 'S', 1048576]]);
      assert.ok(calls.length > 64, `${calls.length} calls kept`);
    } finally {
      rw.uninitialize();
    }
  });
