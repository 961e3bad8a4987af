// Event bridge benchmark (figures printed, not a test): vendor events delivered to
// JavaScript per second, and the latency from the vendor's call of its callback to the
// JavaScript callback (median and 99th percentile), for 1 and for 8 vendor threads:
//   drain of a full queue   all events queued first; the rate JavaScript receives them
//   flood, fired meanwhile  threads fire as fast as they can while JavaScript receives
//                           (latency there is mostly time spent in the queue)
//   paced                   a steady rate below capacity: the latency of the bridge
// Session events are used: each carries its fire time as its data, so the bridge copies
// and converts data as it does for real session events.
'use strict';
const remowerk = require('./remowerk.node');
const probe = require('./slsdk_probe.node');

const TOTAL = Number(process.env.BENCH_EVENTS || 1000000);
const PACED_RATE = Number(process.env.BENCH_PACED_RATE || 200000);  // events/s in all
const PACED_EVENTS = Number(process.env.BENCH_PACED_EVENTS || 400000);

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

// Fires `threads` x `perThread` timestamped session events at `rate` per thread (0: as
// fast as the threads can) and resolves with the figures once all are delivered. With
// `queueFirst` every event is queued before JavaScript runs again, and the time counts
// from then: the rate at which the bridge drains a full queue into JavaScript.
function run(threads, perThread, rate, queueFirst = false) {
  return new Promise((resolve, reject) => {
    const total = threads * perThread;
    const latencies = new Float64Array(total);
    const next = new Array(threads).fill(0);
    let count = 0;
    let outOfOrder = 0;
    let first = 0;
    const client = remowerk.createClient();
    const session = remowerk.createClientSession(client, 2);
    remowerk.setClientSessionOpt(client, session, 2, (s, thread, data) => {
      const now = probe.now();
      const space = data.indexOf(' ');
      const n = Number(data.slice(0, space));
      if (n !== next[thread]) outOfOrder += 1;
      next[thread] = n + 1;
      latencies[count] = now - Number(data.slice(space + 1)) / 1000;  // fired at, in ns
      count += 1;
      if (count === total) {
        const seconds = (now - first) / 1e6;
        probe.waitFiring();
        remowerk.destroyClient(client);
        const sorted = latencies.sort();
        resolve({
          threads, total, rate, outOfOrder, seconds, delivered: count,
          perSecond: total / seconds,
          median: percentile(sorted, 0.5),
          p99: percentile(sorted, 0.99),
        });
      }
    }, 0);
    first = probe.now();
    const started = probe.fire({
      target: 2, handle: Number(client), session, threads, perThread, rate, timestamp: true,
      wait: queueFirst,
    });
    if (queueFirst) first = probe.now();
    if (!started) reject(new Error('the stand-in refused the firing run'));
    setTimeout(() => reject(new Error(`only ${count} of ${total} events arrived`)), 120000)
      .unref();
  });
}

function show(label, r, withLatency = true) {
  const latency = withLatency
    ? `latency median ${r.median.toFixed(1).padStart(9)} us  p99 ${r.p99.toFixed(1).padStart(10)} us`
    : `latency ${'(time in the full queue)'.padEnd(39)}`;
  console.log(`${label.padEnd(24)} ${String(r.threads).padStart(2)} thread(s) ` +
    `${Math.round(r.perSecond).toLocaleString('en-US').padStart(10)} events/s  ${latency}` +
    `  delivered ${r.delivered}/${r.total}  out of order ${r.outOfOrder}`);
}

async function main() {
  remowerk.initialize();
  await run(8, 20000, 0);  // warm-up
  console.log(`remowerk event bridge, ${TOTAL.toLocaleString('en-US')} events per flood, ` +
    `${PACED_EVENTS.toLocaleString('en-US')} paced at ${PACED_RATE.toLocaleString('en-US')}/s`);
  for (const threads of [1, 8]) {
    show('drain of a full queue', await run(threads, TOTAL / threads, 0, true), false);
  }
  for (const threads of [1, 8]) {
    show('flood, fired meanwhile', await run(threads, TOTAL / threads, 0), false);
  }
  for (const threads of [1, 8]) {
    show('paced', await run(threads, PACED_EVENTS / threads, PACED_RATE / threads));
  }
  remowerk.uninitialize();
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
