// Child process of the crash tests: sets up crashwerk as its argument (JSON) says, then
// crashes the way it names. Run as: velmo.exe crash_child.js '<json>'.
//   { "initLog": folder?, "info": [six strings]?, "listen": bool, "crash": "js" | "thread" |
//     "many" | "stack" | "dll-entry" | "heap", "threadFile": path, "cwd": folder? }
'use strict';
const path = require('node:path');
const config = JSON.parse(process.argv[2]);
const crashwerk = require(path.join(__dirname, 'crashwerk.node'));
const trigger = require(path.join(__dirname, 'crash_trigger.node'));

if (config.cwd) process.chdir(config.cwd);
if (config.initLog !== undefined) crashwerk.InitLog(config.initLog);
const dump = crashwerk.getImDumpInstance();
if (config.info) dump.setDumpInfoData(...config.info);
if (config.listen) dump.initDumpListen();
switch (config.crash) {
  case 'js': trigger.crashOnJsThread(config.threadFile); break;
  case 'thread': trigger.crashOnOtherThread(config.threadFile); break;
  case 'many': trigger.crashOnManyThreads(config.threadFile); break;
  case 'stack': trigger.overflowStack(config.threadFile); break;
  case 'dll-entry': trigger.crashInDllEntry(config.threadFile, path.join(__dirname, 'crash_in_entry.dll')); break;
  case 'heap': trigger.crashHoldingHeap(config.threadFile); break;
  default: break;
}
