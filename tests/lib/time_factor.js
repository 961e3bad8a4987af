// How much slower programs run here than on a native machine: VELMO_TIME_FACTOR (default 1),
// set by the test harness when 32-bit code runs under the emulator. Every fixed wait of the
// JavaScript tests, a limit or a settling pause, is scaled by it. The test runner places
// this file beside every test script.
'use strict';
const text = process.env.VELMO_TIME_FACTOR || '1';
const factor = Number(text);
if (!(factor >= 1)) throw new Error(`VELMO_TIME_FACTOR must be a number such as 1, 2.5 or 3, not "${text}"`);

// A wait of `ms` on a native machine, scaled to this one.
const scaled = (ms) => Math.round(ms * factor);
// A settling pause of `ms` on a native machine, scaled to this one.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, scaled(ms)));

module.exports = { factor, scaled, sleep };
