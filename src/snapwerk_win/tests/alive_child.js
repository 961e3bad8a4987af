// Child of alive.test.js: a host whose only pending work is one open capture. Nothing else
// (no timer, no promise) keeps it alive, and it never calls cleanupCapture, so it ends with
// the UI thread still running. Writes what happened, one line each, to the file named by
// argv[2].
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const v8 = require('node:v8');
const vm = require('node:vm');
const kit = require('./testkit.js');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const { snap } = kit;
const note = (line) => fs.appendFileSync(process.argv[2], `${line}\n`);

// Weak references to what the addon held: the callbacks and the receiver of the call.
const held = {};

function afterFirst() {
  setTimeout(() => {
    gc();
    const gone = Object.keys(held).filter((name) => held[name].deref() === undefined);
    note(`released ${gone.sort().join(' ')}`);
  }, 200);
}

// Built here so that nothing but the addon refers to the callbacks and the receiver.
function startCaptures() {
  const receiver = { startCapture: snap.startCapture };
  const dropped = () => note('dropped called');
  const first = function first(ok, file) {
    note(`first ${ok} "${file}" this=${this === held.receiver.deref()}`);
    afterFirst();
  };
  const refused = () => note('refused called');
  Object.assign(held, {
    receiver: new WeakRef(receiver), dropped: new WeakRef(dropped), first: new WeakRef(first),
    refused: new WeakRef(refused),
  });
  // Before initCapture: dropped on this thread. The second while the first is open: refused
  // on the UI thread, which must send its references back here.
  snap.startCapture(path.join(__dirname, 'alive-dropped'), '', dropped);
  snap.initCapture(kit.THEMES, kit.LANG);
  receiver.startCapture(path.join(__dirname, 'alive-first'), '', first);
  snap.startCapture(path.join(__dirname, 'alive-refused'), '', refused);
}

startCaptures();
