// Invariant: the event bridge serves one JavaScript environment at a time. A worker that
// uses remowerk owns it while it lives; meanwhile another environment is refused, before
// any vendor call, whatever would reach the bridge. When the worker ends, every function
// it registered is released, and the next environment gets a bridge of its own that
// delivers only to its own functions.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Worker } = require('node:worker_threads');
const {
  remowerk: rw, probe, takeCalls, sleep, scaled, until,
} = require('./testkit.js');

const CLIENT = 1;
const CLIENT_SESSION = 2;
const REFUSED = { name: 'Error', message: 'remowerk: the event bridge serves another JavaScript environment' };

// The start of every worker script: the addon and the probe, from the test's folder.
const PRELUDE = `
  const { parentPort, workerData } = require('node:worker_threads');
  const rw = require(workerData.dir + '/remowerk.node');
  const probe = require(workerData.dir + '/slsdk_probe.node');
`;

// Opens the bridge, registers a client and a client session, and reports the events of
// both, each fired from a library thread. `stale` names a client of an earlier
// environment whose events it fires too: nobody here registered for it, so they must not
// arrive anywhere.
const REPORTING = PRELUDE + `
  const started = rw.initialize();
  const client = rw.createClient();
  const session = rw.createClientSession(client, 1);
  const seen = [];
  const report = () => { if (seen.length === 4) parentPort.postMessage({ started, client, seen }); };
  rw.setClientCallback(client, (h, event) => { seen.push(['client', h, event]); report(); });
  rw.setClientSessionOpt(client, session, 2, (s, event, data) => { seen.push(['session', data]); report(); }, 0);
  if (workerData.stale) probe.fire({ target: ${CLIENT}, handle: Number(workerData.stale), perThread: 3, wait: true });
  probe.fire({ target: ${CLIENT}, handle: Number(client), perThread: 2, wait: true });
  probe.fire({ target: ${CLIENT_SESSION}, handle: Number(client), session, data: 'in worker', perThread: 2, wait: true });
`;

// Registers a function for each of `count` clients, then stops the library (the maps keep
// their functions) and reports.
const REGISTERING = PRELUDE + `
  rw.initialize();
  for (let i = 0; i < workerData.count; i++) rw.setClientCallback(rw.createClient(), () => {});
  rw.uninitialize();
  probe.clearCallLog();
  parentPort.postMessage('registered');
`;

// Starts a worker running `source`; resolves with the worker and its first message, which
// must come within 20 s. The worker stays until it is terminated.
function runWorker(source, workerData = {}) {
  const worker = new Worker(source, { eval: true, workerData: { dir: __dirname, ...workerData } });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no message from the worker')), scaled(20000));
    worker.once('message', (message) => { clearTimeout(timer); resolve({ worker, message }); });
    worker.once('error', reject);
    worker.once('exit', (code) => reject(new Error(`worker ended with ${code} before its message`)));
  });
}

const expectedReport = (client) => ({
  started: true, client,
  seen: [['client', client, 0], ['client', client, 1], ['session', 'in worker'], ['session', 'in worker']],
});

test('an ended worker leaves none of its functions behind', async () => {
  // Catches: functions of an environment kept in the maps after it ended (two heap blocks
  // each: 20,000 here; a worker's own coming and going leaves a few dozen).
  const registered = async (count) => (await runWorker(REGISTERING, { count })).worker.terminate();
  await registered(100);  // the first worker leaves the host's own caches behind
  const before = probe.heapInUse().blocks;
  await registered(10000);
  const after = probe.heapInUse().blocks;
  assert.ok(after - before < 2000, `${after - before} heap blocks more after the worker ended`);
});

test('a worker owns the bridge while it lives; the next environments get their own', async () => {
  // Catches: a second environment handed the first one's bridge (its functions would be
  // called on the other thread), functions of an ended worker left in the maps and called
  // or released through another environment, and refusals that reach the vendor first.
  probe.setNextHandle(0x2001);
  const first = await runWorker(REPORTING);
  const fromFirst = first.message;
  assert.deepStrictEqual(fromFirst, expectedReport(fromFirst.client));

  takeCalls();
  assert.throws(() => rw.initialize(), REFUSED);
  assert.throws(() => rw.uninitialize(), REFUSED);
  assert.throws(() => rw.setClientCallback(fromFirst.client, () => {}), REFUSED);
  assert.throws(() => rw.setRemoteCallback(fromFirst.client, () => {}), REFUSED);
  assert.throws(() => rw.setClientSessionOpt(fromFirst.client, 1, 2, () => {}, 0), REFUSED);
  assert.throws(() => rw.setRemoteSessionOpt(fromFirst.client, 1, 2, () => {}, 0), REFUSED);
  assert.deepStrictEqual(takeCalls(), [], 'no vendor call for a refused environment');
  // What does not reach the bridge still works here.
  assert.match(rw.createClient(), /^[1-9][0-9]*$/);
  await first.worker.terminate();

  // The next worker: its own bridge, and nothing for the ended worker's client.
  const second = await runWorker(REPORTING, { stale: fromFirst.client });
  const fromSecond = second.message;
  assert.deepStrictEqual(fromSecond, expectedReport(fromSecond.client));
  await second.worker.terminate();

  // And this environment after them: registered afresh for the first worker's client.
  assert.strictEqual(rw.initialize(), true);
  const seen = [];
  assert.strictEqual(rw.setClientCallback(fromFirst.client, (h, event) => seen.push([h, event])), true);
  probe.fire({ target: CLIENT, handle: Number(fromSecond.client), perThread: 3, wait: true });
  probe.fire({ target: CLIENT, handle: Number(fromFirst.client), perThread: 2, wait: true });
  await until(() => seen.length === 2, 'two events of the first worker\'s client');
  await sleep(50);
  assert.deepStrictEqual(seen, [[fromFirst.client, 0], [fromFirst.client, 1]]);
  rw.uninitialize();
});
