// Helpers of the crash tests: run a crashing child, find its files, and the crash record
// as it must be, byte for byte, built here independently of the addon.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const { scaled } = require('./time_factor.js');

const ACCESS_VIOLATION = 0xC0000005;
const ILLEGAL_INSTRUCTION = 0xC000001D;
// The code that a write through a null pointer ends the process with, and that its dump
// records: an access violation, except in 32-bit code under the user-mode emulator
// (scripts/emulate-i386.sh says so in VELMO_I386_EMULATED), which hands Wine the fault
// without its kind, and Wine reports an illegal instruction. 64-bit code runs natively there.
const NULL_WRITE = process.env.VELMO_I386_EMULATED === '1' && process.arch === 'ia32'
  ? ILLEGAL_INSTRUCTION : ACCESS_VIOLATION;

// Runs crash_child.js with `config`; stdout/stderr go to files (node.exe cannot write to a
// pipe under Wine). Returns { status, before, after, out } with times in ms.
function runChild(config, tag) {
  const outPath = path.join(__dirname, `child-${tag}.out.txt`);
  const fd = fs.openSync(outPath, 'w');
  const before = Date.now();
  const result = spawnSync(process.execPath, [path.join(__dirname, 'crash_child.js'), JSON.stringify(config)],
    { stdio: ['ignore', fd, fd], timeout: scaled(120000), windowsHide: true });
  const after = Date.now();
  fs.closeSync(fd);
  return { status: result.status === null ? null : result.status >>> 0, error: result.error,
           before, after, out: fs.readFileSync(outPath, 'utf8') };
}

const ESCAPES = { 0x22: '\\"', 0x5c: '\\\\', 0x08: '\\b', 0x0c: '\\f', 0x0a: '\\n', 0x0d: '\\r', 0x09: '\\t' };

// A record value: its UTF-8 bytes up to the first NUL, escaped as the record escapes.
function escapeValue(text) {
  const parts = [];
  for (const b of Buffer.from(text, 'utf8')) {
    if (b === 0) break;
    if (ESCAPES[b]) parts.push(Buffer.from(ESCAPES[b]));
    else if (b < 0x20) parts.push(Buffer.from('\\u' + b.toString(16).toUpperCase().padStart(4, '0')));
    else parts.push(Buffer.from([b]));
  }
  return Buffer.concat(parts);
}

// The expected "cv_dump.ini" bytes.
function expectedRecord(info, dumpPath, logTime) {
  const [accid, companyId, userId, mobile, appVersion] = info;
  const members = [['accid', accid], ['appVersion', appVersion], ['channel', 'PC'],
    ['companyId', companyId], ['file', dumpPath], ['logTime', logTime], ['logType', 'crash'],
    ['mobile', mobile], ['userId', userId]];
  const lines = [Buffer.from('{'), Buffer.from('   "crash" : {')];
  members.forEach(([name, value], i) => {
    lines.push(Buffer.concat([Buffer.from(`      "${name}" : "`), escapeValue(value),
      Buffer.from(i < members.length - 1 ? '",' : '"')]));
  });
  lines.push(Buffer.from('   }'), Buffer.from('}'), Buffer.from(''));
  return Buffer.concat([...lines.flatMap((l) => [l, Buffer.from('\r\n')])]);
}

// Local time of a dump name's "YYYYMMDD_HHMMSS" as ms since the epoch.
function nameTime(stamp) {
  const m = /^(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})$/.exec(stamp);
  return new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]).getTime();
}

// The stream of `type` in a minidump buffer: { rva, size } or null.
function findStream(dump, type) {
  const count = dump.readUInt32LE(8);
  const dir = dump.readUInt32LE(12);
  for (let i = 0; i < count; i++) {
    if (dump.readUInt32LE(dir + 12 * i) === type) {
      return { size: dump.readUInt32LE(dir + 12 * i + 4), rva: dump.readUInt32LE(dir + 12 * i + 8) };
    }
  }
  return null;
}

function freshFolder(name) {
  const folder = path.join(__dirname, name);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  return folder + path.sep;
}

function logText(folder) {
  if (!fs.existsSync(folder)) return '';
  return fs.readdirSync(folder).filter((f) => fs.statSync(path.join(folder, f)).isFile())
    .map((f) => fs.readFileSync(path.join(folder, f), 'utf8')).join('');
}

// Checks the crash record left in the dump folder of `info` by `run`: byte for byte the
// record of `info`, of a dump named after this run's local time and of a logTime within
// the run. Returns the dump path that the record names.
function checkRecord(info, run) {
  const folder = info[5];
  const record = fs.readFileSync(path.join(folder, 'cv_dump.ini'));
  const { file: dumpPath, logTime } = JSON.parse(record.toString('utf8')).crash;
  const prefix = `PC_${info[4]}_${info[0]}_${info[1]}_`;
  assert.ok(dumpPath.startsWith(folder + prefix) && dumpPath.endsWith('.dmp'), dumpPath);
  const stamp = dumpPath.slice((folder + prefix).length, -'.dmp'.length);
  const at = nameTime(stamp);
  const from = Math.floor(run.before / 1000) * 1000 - 1000;
  assert.ok(at >= from && at <= run.after + 1000, `local time ${stamp} within the run`);
  assert.strictEqual(Number(logTime) % 1000, 0);
  assert.ok(Number(logTime) >= from && Number(logTime) <= run.after + 1000, `logTime ${logTime} within the run`);
  assert.deepStrictEqual(record, expectedRecord(info, dumpPath, logTime));
  return dumpPath;
}

// Runs a crashing child and checks the dump and the record it leaves in its dump folder.
// `more` adds to the child's configuration.
function crashAndCheck(tag, crash, info, expectedStatus = NULL_WRITE, more = {}) {
  const folder = info[5];
  const threadFile = path.join(__dirname, `thread-${tag}.txt`);
  const run = runChild({ info, listen: true, crash, threadFile, ...more }, tag);
  assert.strictEqual(run.status, expectedStatus, `exit status, child said: ${run.out}`);

  const dumpPath = checkRecord(info, run);
  const dumps = fs.readdirSync(folder).filter((f) => f.endsWith('.dmp'));
  assert.deepStrictEqual(dumps, [path.basename(dumpPath)], 'one dump, the one the record names');
  const exception = dumpException(fs.readFileSync(dumpPath));
  assert.strictEqual(exception.thread, Number(fs.readFileSync(threadFile, 'utf8')),
    'the dump names the crashing thread, not the writer');
  assert.strictEqual(exception.code, expectedStatus, 'the exception code in the dump');
  return { dumpPath, run };
}

// The crashing thread's id and the exception's code that a minidump records.
function dumpException(dump) {
  assert.strictEqual(dump.subarray(0, 4).toString('latin1'), 'MDMP');
  const exception = findStream(dump, 6);
  assert.ok(exception, 'exception stream');
  return { thread: dump.readUInt32LE(exception.rva), code: dump.readUInt32LE(exception.rva + 8) };
}

module.exports = {
  ACCESS_VIOLATION, ILLEGAL_INSTRUCTION, NULL_WRITE, runChild, expectedRecord, nameTime, findStream, freshFolder, logText, checkRecord,
  crashAndCheck, dumpException,
};
