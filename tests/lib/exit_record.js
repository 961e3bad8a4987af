// Loaded before every test script (node --require): writes the host's exit code into the
// file named by VELMO_JS_EXIT_FILE as the host exits. Wine ends a process's Unix side with
// SIGKILL when it lingers after the Windows process has ended (it does under the emulator
// and load), and then the code is lost to whoever waits for the Unix process.
'use strict';
const fs = require('node:fs');
const { isMainThread } = require('node:worker_threads');

const file = process.env.VELMO_JS_EXIT_FILE;
if (file && isMainThread) {
  // Hosts that a test starts in turn (with this host's options) record nothing.
  delete process.env.VELMO_JS_EXIT_FILE;
  process.on('exit', (code) => fs.writeFileSync(file, String(code)));
}
