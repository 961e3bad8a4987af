// Invariant: a crash that nothing handles, on any thread, leaves in the stored dump folder a
// minidump "PC_<version>_<accid>_<company>_<date>_<time>.dmp" that names the crashing thread,
// and the crash record "cv_dump.ini" byte for byte as the client reads it; the process ends
// with the exception's code; failures are logged, into a log folder of any name, and nothing
// is written where it cannot be. What a JavaScript environment set up outlives it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const crashwerk = require('./crashwerk.node');
const {
  ACCESS_VIOLATION, ILLEGAL_INSTRUCTION, NULL_WRITE, runChild, expectedRecord, checkRecord, crashAndCheck,
  dumpException, freshFolder, logText,
} = require('./crash_support.js');
const defaultLogFolder = path.join(__dirname, 'Logger');

test('crash on the JavaScript thread writes dump, exact record and log lines', () => {
  // Catches: wrong name fields or order, a record that differs by one byte (escaping of
  // quotes, backslashes, tabs, control bytes written as upper-case \u, Chinese as UTF-8,
  // value cut at NUL, CR LF and the final empty line), a dump not starting "MDMP", the
  // writer naming itself as the crashing thread, no default "Logger" folder.
  fs.rmSync(defaultLogFolder, { recursive: true, force: true });
  const folder = freshFolder('dumps-js');
  const info = ['a1', '公司9', 'u"1\t\x01\x1f\x0b\\/中文', '138\n\r\b\f\x7f\x00hidden', '1.2.3', folder];
  const { dumpPath } = crashAndCheck('js', 'js', info);

  const log = logText(defaultLogFolder);
  assert.ok(log.includes(`VodIdo::CImDump::WriteDump - 672] Create dump file ${dumpPath}!!!`), log);
  assert.ok(log.includes('VodIdo::CImDump::WriteDump - 693] MiniDumpWriteDump success!'), log);
  assert.ok(log.indexOf('Create dump file') < log.indexOf('MiniDumpWriteDump success!'));

  // The analyser reads what the filter wrote; the identifier starts with the code modulo 255.
  const codePart = { [ACCESS_VIOLATION]: 'C5', [ILLEGAL_INSTRUCTION]: 'DD' }[NULL_WRITE];
  assert.match(crashwerk.getImDumpInstance().getDumpFileId(dumpPath),
    new RegExp(`^${codePart}-[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}$`));
});

test('crash on another thread names that thread', () => {
  // Catches: a dump that names the JavaScript thread or the writer thread.
  const folder = freshFolder('dumps-thread');
  crashAndCheck('thread', 'thread', ['acc', 'co', 'user', '1', '9.9', folder]);
});

test('what a worker set up holds after the worker has ended', () => {
  // Catches: crash information or a filter tied to the environment that gave them (a reload
  // of the client's page ends it): a record with empty or stale fields, no dump at all.
  const folder = freshFolder('dumps-worker');
  crashAndCheck('worker', 'js', ['w1', 'co', 'user', '2', '5.0', folder], NULL_WRITE, { setUpInWorker: true });
});

test('threads crashing together leave one dump and one record', () => {
  // Catches: a missing re-entry guard (two writers on one file, a torn record, or a hang).
  const folder = freshFolder('dumps-many');
  const info = ['m', 'c', 'u', 'p', '2', folder];
  const run = runChild({ info, listen: true, crash: 'many' }, 'many');
  assert.strictEqual(run.status, NULL_WRITE, run.out);
  const dumps = fs.readdirSync(folder).filter((f) => f.endsWith('.dmp'));
  assert.strictEqual(dumps.length, 1);
  assert.strictEqual(dumpException(fs.readFileSync(path.join(folder, dumps[0]))).code, NULL_WRITE);
  const record = fs.readFileSync(path.join(folder, 'cv_dump.ini'));
  const logTime = /"logTime" : "(\d+)"/.exec(record.toString('utf8'))[1];
  assert.deepStrictEqual(record, expectedRecord(info, path.join(folder, dumps[0]), logTime));
});

test('missing dump folder: nothing written, the failure logged', () => {
  // Catches: a record written without its dump, a missing "Create dump file failed!", and
  // information entries that survive InitLog's minimum level.
  const logs = freshFolder('logs-missing');
  const missing = path.join(__dirname, 'no-such-folder') + path.sep;
  const run = runChild({ initLog: logs, info: ['a', 'c', 'u', 'm', '1', missing], listen: true, crash: 'js' }, 'missing');
  assert.strictEqual(run.status, NULL_WRITE, run.out);
  assert.ok(!fs.existsSync(missing));
  const log = logText(logs);
  assert.ok(log.includes('VodIdo::CImDump::WriteDump - 676] Create dump file failed!'), log);
  assert.ok(!log.includes('!!!'), 'information entry dropped after InitLog');
});

test('names are glued to the folder as given; empty information writes into the current folder', () => {
  // Catches: an inserted separator, and a crash before setDumpInfoData that writes nowhere.
  const parent = freshFolder('glued');
  const glued = path.join(parent, 'dumps');
  let run = runChild({ info: ['a', 'c', 'u', 'm', '7', glued], listen: true, crash: 'js' }, 'glued');
  assert.strictEqual(run.status, NULL_WRITE, run.out);
  const names = fs.readdirSync(parent);
  assert.ok(names.includes('dumpscv_dump.ini'), names.join());
  assert.ok(names.some((n) => /^dumpsPC_7_a_c_\d{8}_\d{6}\.dmp$/.test(n)), names.join());

  const cwd = freshFolder('cwd');
  run = runChild({ cwd, listen: true, crash: 'js' }, 'empty');
  assert.strictEqual(run.status, NULL_WRITE, run.out);
  const files = fs.readdirSync(cwd);
  const dump = files.find((n) => /^PC____\d{8}_\d{6}\.dmp$/.test(n));
  assert.ok(dump, files.join());
  const record = fs.readFileSync(path.join(cwd, 'cv_dump.ini'));
  const logTime = /"logTime" : "(\d+)"/.exec(record.toString('utf8'))[1];
  assert.deepStrictEqual(record, expectedRecord(['', '', '', '', '', ''], dump, logTime));
});

test('a crash inside a DLL entry point leaves the record', () => {
  // Catches: a writer thread started at crash time, which cannot start while the crashed
  // thread holds the loader lock (the filter then waited 120 s and wrote nothing).
  const folder = freshFolder('dumps-dll-entry');
  const info = ['d', 'c', 'u', 'p', '4', folder];
  const run = runChild({ info, listen: true, crash: 'dll-entry' }, 'dll-entry');
  assert.strictEqual(run.status, NULL_WRITE, `exit status, child said: ${run.out}`);
  assert.ok(fs.existsSync(checkRecord(info, run)), 'the dump file the record names');
});

test('a writer stuck on a lock the crashed thread holds: the crashed thread writes the record', () => {
  // Catches: a filter that waits for a writer that cannot finish (here it needs the heap,
  // whose lock the crashed thread holds) and a record that only the writer can write.
  const folder = freshFolder('dumps-heap');
  const info = ['h', '公司', 'u"\t', 'p', '5', folder];
  const run = runChild({ info, listen: true, crash: 'heap' }, 'heap');
  assert.strictEqual(run.status, NULL_WRITE, `exit status, child said: ${run.out}`);
  checkRecord(info, run);
});

test('crash entries land in a non-ASCII folder', () => {
  // Catches: a UTF-8 folder name handed to the ANSI file functions (folder mangled, log lost).
  const folder = path.join(__dirname, '日志 ä');
  fs.rmSync(folder, { recursive: true, force: true });
  const missing = path.join(__dirname, 'missing-dumps') + path.sep;
  const run = runChild({ initLog: folder, info: ['a', 'c', 'u', 'm', '1', missing], listen: true, crash: 'js' }, 'utf8-log');
  assert.strictEqual(run.status, NULL_WRITE, run.out);
  assert.ok(fs.statSync(folder).isDirectory());
  assert.match(logText(folder), /cvlogger\.h:150\] \[.*crash_filter\.cpp - VodIdo::CImDump::WriteDump - 676\] Create dump file failed!/);
});
