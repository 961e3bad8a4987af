// Invariant: screen capture serves one JavaScript environment at a time. The first that
// starts or asks for a capture (the main thread or a worker) owns the UI thread and the
// bridge until it ends, and its results come on its own thread; meanwhile another
// environment's initCapture, startCapture and cleanupCapture throw an Error before anything
// starts, and its end changes nothing for the owner. Once the owner has ended, the next
// environment may own.
// The tests run in this order: the first needs a main thread that has not claimed capture.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const kit = require('./testkit.js');

const { snap, probe } = kit;
kit.usePattern(test);

const REFUSED = { name: 'Error', message: 'snapwerk: screen capture serves another JavaScript environment' };

// The start of every worker script: the addon from the test's folder.
const PRELUDE = `
  const { parentPort, workerData } = require('node:worker_threads');
  const snap = require(workerData.dir + '/snapwerk.node');
`;

// Starts a capture of its own and reports when it has asked and what its callback gets;
// it stays until it is terminated.
const CAPTURING = PRELUDE + `
  snap.initCapture(workerData.themes, workerData.lang);
  snap.startCapture(workerData.save, '', (ok, file) => parentPort.postMessage({ ok, file }));
  parentPort.postMessage('asked');
  parentPort.on('message', () => {});
`;

// Tries every function and reports what each did, then ends by itself.
const TRYING = PRELUDE + `
  const outcome = (name, call) => {
    try {
      return [name, 'returned', call()];
    } catch (error) {
      return [name, error.name, error.message];
    }
  };
  parentPort.postMessage([
    outcome('initCapture', () => snap.initCapture(workerData.themes, workerData.lang)),
    outcome('startCapture', () => snap.startCapture(workerData.save, '', () => parentPort.postMessage('called back'))),
    outcome('cleanupCapture', () => snap.cleanupCapture()),
    outcome('isCaptureTracking', () => snap.isCaptureTracking()),
  ]);
`;

// Starts a worker running `source`; resolves with the worker and a function that waits for
// its next message (within 20 s) or fails when it ends first.
function startWorker(source, name) {
  const worker = new Worker(source, {
    eval: true,
    workerData: { dir: __dirname, themes: kit.THEMES, lang: kit.LANG, save: path.join(__dirname, `worker-${name}`) },
  });
  const messages = [];
  let wake = null;
  let ended = null;
  worker.on('message', (message) => { messages.push(message); if (wake) wake(); });
  worker.on('error', (error) => { ended = `failed: ${error.stack}`; if (wake) wake(); });
  const exited = new Promise((resolve) => worker.once('exit', (code) => {
    ended = ended || `ended with ${code}`;
    if (wake) wake();
    resolve(code);
  }));
  const next = async () => {
    const end = Date.now() + kit.scaled(20000);
    while (messages.length === 0) {
      if (ended) throw new Error(`the worker ${name} ${ended} before its message`);
      if (Date.now() > end) throw new Error(`no message from the worker ${name}`);
      await new Promise((resolve) => { wake = resolve; setTimeout(resolve, 200); });
      wake = null;
    }
    return messages.shift();
  };
  return { worker, next, exited, messages };
}

// This thread's capture: a selection sent by a double click comes back as the screen's
// pixels there.
async function sendsFromHere(label, capture) {
  kit.drag(100, 100, 299, 199);
  kit.doubleClick(200, 150);
  const [ok, file] = await kit.within(capture.done, 30000, ['no callback', '']);
  assert.strictEqual(ok, true, label);
  const image = kit.decodePng(fs.readFileSync(file));
  assert.strictEqual(kit.patternMismatch(image, 100, 100), null, label);
  await kit.captureGone();
  assert.strictEqual(capture.calls.length, 1, label);
}

test('a worker owns capture while it lives; after it, the next environment may', async () => {
  // Faults: the worker's result delivered on this thread (the host aborts: V8 entered
  // without its lock), this thread let in while the worker owns, an owner's end that leaves
  // the UI thread running or its window open, or ownership never handed on.
  const first = startWorker(CAPTURING, 'first');
  assert.strictEqual(await first.next(), 'asked');
  await kit.captureShown();
  kit.key('Escape');
  assert.deepStrictEqual(await first.next(), { ok: false, file: '' }, 'the worker\'s own callback');
  await kit.captureGone();

  const calledHere = [];
  const refusedCapture = [path.join(__dirname, 'refused-here'), '', () => calledHere.push('called back')];
  for (const [name, args] of [['initCapture', [kit.THEMES, kit.LANG]], ['startCapture', refusedCapture],
                              ['cleanupCapture', []]]) {
    assert.throws(() => snap[name](...args), REFUSED, name);
  }
  assert.strictEqual(snap.isCaptureTracking(), false);
  await first.worker.terminate();

  // A second worker owns after the first, and ends while its capture is open.
  const second = startWorker(CAPTURING, 'second');
  assert.strictEqual(await second.next(), 'asked');
  await kit.captureShown();
  await second.worker.terminate();
  await kit.captureGone();
  assert.strictEqual(snap.isCaptureTracking(), false);
  assert.deepStrictEqual(second.messages, [], 'no callback into the ended worker');

  // Then this thread.
  snap.initCapture(kit.THEMES, kit.LANG);
  const capture = kit.startCapture(path.join(__dirname, 'after-workers'), '');
  await kit.captureShown();
  await sendsFromHere('this thread after the workers', capture);
  assert.deepStrictEqual(calledHere, [], 'the refused startCapture never calls back');
});

test('while this thread owns capture, a worker is refused and its end changes nothing', async () => {
  // Faults: a worker let into the owner's thread or bridge (its capture opened, its
  // cleanupCapture ending this thread's capture), or its end stopping the UI thread and
  // shutting the bridge (this thread's capture closes, or never calls back).
  const refusal = (name) => [name, REFUSED.name, REFUSED.message];
  const workers = [
    ['only loads the addon', PRELUDE + 'parentPort.postMessage("loaded");', 'loaded'],
    ['tries every function', TRYING,
     [refusal('initCapture'), refusal('startCapture'), refusal('cleanupCapture'), ['isCaptureTracking', 'returned', true]]],
  ];
  snap.initCapture(kit.THEMES, kit.LANG);
  for (const [label, source, report] of workers) {
    const capture = kit.startCapture(path.join(__dirname, `beside-${label.replace(/\W+/g, '-')}`), '');
    await kit.captureShown();
    const worker = startWorker(source, label);
    assert.deepStrictEqual(await worker.next(), report, label);
    assert.strictEqual(await worker.exited, 0, label);
    await kit.sleep(300);
    assert.deepStrictEqual(worker.messages, [], `${label}: nothing after its report`);
    assert.ok(probe.window('CaptureWindow'), `${label}: this thread's capture stays open`);
    assert.strictEqual(snap.isCaptureTracking(), true, label);
    await sendsFromHere(label, capture);
  }
});
