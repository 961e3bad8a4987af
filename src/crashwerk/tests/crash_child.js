// Child process of the crash tests: sets up crashwerk as its argument (JSON) says, then
// crashes the way it names. Run as: velmo.exe crash_child.js '<json>'.
//   { "initLog": folder?, "info": [six strings]?, "listen": bool, "crash": "js" | "thread" |
//     "many" | "stack" | "dll-entry" | "heap", "threadFile": path, "cwd": folder?,
//     "setUpInWorker": bool (the set-up runs in a worker, and the crash comes after it ended) }
'use strict';
const path = require('node:path');
const config = JSON.parse(process.argv[2]);
const crashwerk = require(path.join(__dirname, 'crashwerk.node'));
const trigger = require(path.join(__dirname, 'crash_trigger.node'));

// Self-contained: a worker runs it from its source text.
function setUp(addon, settings) {
  if (settings.initLog !== undefined) addon.InitLog(settings.initLog);
  const dump = addon.getImDumpInstance();
  if (settings.info) dump.setDumpInfoData(...settings.info);
  if (settings.listen) dump.initDumpListen();
}

function crash() {
  switch (config.crash) {
    case 'js': trigger.crashOnJsThread(config.threadFile); break;
    case 'thread': trigger.crashOnOtherThread(config.threadFile); break;
    case 'many': trigger.crashOnManyThreads(config.threadFile); break;
    case 'stack': trigger.overflowStack(config.threadFile); break;
    case 'dll-entry': trigger.crashInDllEntry(config.threadFile, path.join(__dirname, 'crash_in_entry.dll')); break;
    case 'heap': trigger.crashHoldingHeap(config.threadFile); break;
    default: break;
  }
}

if (config.cwd) process.chdir(config.cwd);
if (config.setUpInWorker) {
  const { Worker } = require('node:worker_threads');
  const worker = new Worker(`
    const { workerData } = require('node:worker_threads');
    (${setUp})(require(workerData.addon), workerData.config);`,
  { eval: true, workerData: { addon: path.join(__dirname, 'crashwerk.node'), config } });
  worker.on('error', (error) => { console.error(error); process.exitCode = 2; });
  worker.on('exit', (code) => { if (code === 0) crash(); });
} else {
  setUp(crashwerk, config);
  crash();
}
