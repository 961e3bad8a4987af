// Invariant: crashwerk and hostwerk show JavaScript exactly their documented face: exports
// in order, classes that refuse calls without `new`, methods that run only on their own
// class's instances, and argument errors as TypeErrors whose text names the source file,
// the function and the line ("[file - function - line] message"). Every JavaScript environment
// that loads them (the main thread, a worker) gets classes of its own, and one that ends takes
// nothing from the others.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crashwerk = require('./crashwerk.node');
const hostwerk = require('./hostwerk.node');

const CW_ARGS = 'src/crashwerk/util/func_callback_args_util.cpp - VodIdo::CFuncCallbackArgsUtil::ArgsCheck';
const HW_ARGS = 'src/hostwerk/util/func_callback_args_util.cpp - VodIdo::CFuncCallbackArgsUtil::ArgsCheck';
const countError = (src) => `[${src} - 15] Args Count Error!`;
const typeError = (src) => `[${src} - 60] Args Type Error!`;

test('exports, classes and prototype methods in order', () => {
  // Catches: a changed export order, a missing method, a factory that is a class.
  const shapes = [
    [crashwerk, ['ImDump', 'getImDumpInstance', 'InitLog'],
      { ImDump: ['setDumpInfoData', 'initDumpListen', 'getDumpFileId'] }],
    [hostwerk, ['UtilRegedit', 'getUtilRegInstance', 'UtilCommon', 'getUtilCommInstance', 'InitLog'],
      { UtilRegedit: ['readReg', 'writeReg', 'deleteReg'],
        UtilCommon: ['getLastInputDelta', 'getDomainNameDns', 'getDiskFreeSpaceBytes', 'getAllDiskFixed'] }],
  ];
  for (const [addon, keys, classes] of shapes) {
    assert.deepStrictEqual(Object.keys(addon), keys);
    for (const key of keys) assert.strictEqual(typeof addon[key], 'function', key);
    for (const [name, methods] of Object.entries(classes)) {
      assert.strictEqual(addon[name].name, name);
      assert.deepStrictEqual(Object.keys(addon[name].prototype), methods);
      for (const m of methods) assert.strictEqual(addon[name].prototype[m].name, m);
    }
  }
});

test('constructors need new; factories return a new instance each call', () => {
  // Catches: a constructor that works without new (or throws another text), a factory that
  // hands out one shared object.
  const cases = [
    [crashwerk, 'ImDump', 'getImDumpInstance', '[src/crashwerk/im_module/im_dump.cpp - VodIdo::CImDump::CImDumpJs - 93] Create Instance Error!'],
    [hostwerk, 'UtilCommon', 'getUtilCommInstance', '[src/hostwerk/util_module/util_common.cpp - VodIdo::CUtilCommon::CUtilCommonJs - 82] Create Instance Error!'],
    [hostwerk, 'UtilRegedit', 'getUtilRegInstance', '[src/hostwerk/util_module/util_regedit.cpp - VodIdo::CUtilRegedit::CUtilRegeditJs - 77] Create Instance Error!'],
  ];
  for (const [addon, cls, factory, message] of cases) {
    assert.throws(() => addon[cls](), { name: 'TypeError', message });
    assert.throws(() => addon[cls].call({}), { name: 'TypeError', message });
    const a = addon[factory]();
    const b = addon[factory]('ignored');
    const c = new addon[cls]();
    assert.ok(a instanceof addon[cls] && b instanceof addon[cls] && c instanceof addon[cls]);
    assert.notStrictEqual(a, b);
  }
});

test('a method on an object of another class throws before it runs', () => {
  // Catches: a method that reads a foreign native object as its own (memory corruption),
  // or that acts before it rejects the receiver.
  const dump = crashwerk.getImDumpInstance();
  const common = hostwerk.getUtilCommInstance();
  const reg = hostwerk.getUtilRegInstance();
  const illegal = { name: 'TypeError', message: 'Illegal invocation' };
  const foreign = [common, reg, {}, Object.create(crashwerk.ImDump.prototype), 1, undefined, null];
  for (const receiver of foreign) {
    assert.throws(() => crashwerk.ImDump.prototype.getDumpFileId.call(receiver, 'x'), illegal);
    assert.throws(() => crashwerk.ImDump.prototype.setDumpInfoData.call(receiver, '1', '2', '3', '4', '5', '6'), illegal);
    assert.throws(() => crashwerk.ImDump.prototype.initDumpListen.call(receiver), illegal);
  }
  assert.throws(() => hostwerk.UtilCommon.prototype.getAllDiskFixed.call(reg), illegal);
  assert.throws(() => hostwerk.UtilCommon.prototype.getLastInputDelta.call(dump), illegal);
  assert.strictEqual(reg.writeReg(1, 'Software', 'velmo_foreign', 'before', 0), true);
  assert.throws(() => hostwerk.UtilRegedit.prototype.writeReg.call(common, 1, 'Software', 'velmo_foreign', 'x', 0), illegal);
  assert.strictEqual(reg.readReg(1, 'Software', 'velmo_foreign', false), 'before', 'nothing written');
  assert.strictEqual(reg.deleteReg(1, 'Software', 'velmo_foreign'), true);
  // Wrong receiver is reported before the arguments are looked at.
  assert.throws(() => hostwerk.UtilRegedit.prototype.readReg.call(dump), illegal);
});

test('argument checker: every error text', () => {
  // Catches: a wrong count or kind that slips through, a kind check before the count, the
  // wrong line, function or file in the text, more than one error for two wrong arguments.
  const dump = crashwerk.getImDumpInstance();
  const common = hostwerk.getUtilCommInstance();
  const reg = hostwerk.getUtilRegInstance();
  const s = 'text';
  const table = [
    // [label, call, source of the message, 'count' | 'type']
    ['setDumpInfoData with 5 strings', () => dump.setDumpInfoData(s, s, s, s, s), CW_ARGS, 'count'],
    ['setDumpInfoData with 7 strings', () => dump.setDumpInfoData(s, s, s, s, s, s, s), CW_ARGS, 'count'],
    ['setDumpInfoData number 4th', () => dump.setDumpInfoData(s, s, s, 4, s, s), CW_ARGS, 'type'],
    ['setDumpInfoData two wrong', () => dump.setDumpInfoData(1, s, s, 4, s, s), CW_ARGS, 'type'],
    ['setDumpInfoData String object', () => dump.setDumpInfoData(new String(s), s, s, s, s, s), CW_ARGS, 'type'],
    ['getDumpFileId no argument', () => dump.getDumpFileId(), CW_ARGS, 'count'],
    ['getDumpFileId number', () => dump.getDumpFileId(1), CW_ARGS, 'type'],
    ['crashwerk InitLog none', () => crashwerk.InitLog(), CW_ARGS, 'count'],
    ['crashwerk InitLog object', () => crashwerk.InitLog({}), CW_ARGS, 'type'],
    ['hostwerk InitLog two', () => hostwerk.InitLog(s, s), HW_ARGS, 'count'],
    ['hostwerk InitLog null', () => hostwerk.InitLog(null), HW_ARGS, 'type'],
    ['getDiskFreeSpaceBytes none', () => common.getDiskFreeSpaceBytes(), HW_ARGS, 'count'],
    ['getDiskFreeSpaceBytes array', () => common.getDiskFreeSpaceBytes(['C:\\']), HW_ARGS, 'type'],
    ['getAllDiskFixed one argument', () => common.getAllDiskFixed(undefined), HW_ARGS, 'count'],
    ['readReg three', () => reg.readReg(1, s, s), HW_ARGS, 'count'],
    ['readReg string root', () => reg.readReg('1', s, s, false), HW_ARGS, 'type'],
    ['readReg bigint root', () => reg.readReg(1n, s, s, false), HW_ARGS, 'type'],
    ['readReg number wow64', () => reg.readReg(1, s, s, 0), HW_ARGS, 'type'],
    ['writeReg four', () => reg.writeReg(1, s, s, s), HW_ARGS, 'count'],
    ['writeReg number value', () => reg.writeReg(1, s, s, 5, 0), HW_ARGS, 'type'],
    ['writeReg string type', () => reg.writeReg(1, s, s, s, '0'), HW_ARGS, 'type'],
    ['deleteReg four', () => reg.deleteReg(1, s, s, s), HW_ARGS, 'count'],
    ['deleteReg boolean name', () => reg.deleteReg(1, s, true), HW_ARGS, 'type'],
  ];
  for (const [label, call, source, kind] of table) {
    const message = kind === 'count' ? countError(source) : typeError(source);
    assert.throws(call, (e) => {
      assert.strictEqual(e.constructor, TypeError, label);
      assert.strictEqual(e.message, message, label);
      return true;
    }, label);
  }
});

test('no result where the functions give none; extra arguments ignored where unchecked', () => {
  // Catches: a result leaking out of a void function, a check added where there is none.
  const dump = crashwerk.getImDumpInstance();
  const common = hostwerk.getUtilCommInstance();
  const reg = hostwerk.getUtilRegInstance();
  assert.strictEqual(dump.setDumpInfoData('a', 'b', 'c', 'd', 'e', 'f'), undefined);
  assert.strictEqual(dump.getDumpFileId(''), undefined);
  assert.strictEqual(dump.getDumpFileId('C:\\no\\such.dmp'), undefined);
  assert.strictEqual(reg.readReg(1, '', 'x', false), undefined);
  assert.strictEqual(reg.readReg(1, 'Software', '', false), undefined);
  assert.strictEqual(typeof common.getLastInputDelta('extra', 2), 'number');
  assert.strictEqual(typeof common.getDomainNameDns(1), 'string');
});

test('each JavaScript environment gets classes of its own; one ending leaves the others working', async () => {
  // Catches: a factory that builds from another environment's constructor (an object of a
  // foreign class, or a crash), a class or method that stops working once a worker that
  // loaded the addon has ended (a reload of the client's page ends its environment the same
  // way).
  const { Worker } = require('node:worker_threads');
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    const crashwerk = require(workerData.dir + '/crashwerk.node');
    const hostwerk = require(workerData.dir + '/hostwerk.node');
    const dump = crashwerk.getImDumpInstance();
    const reg = hostwerk.getUtilRegInstance();
    const common = hostwerk.getUtilCommInstance();
    const value = 'velmo_env_' + workerData.name;
    const wrote = reg.writeReg(1, 'Software', value, workerData.name, 0);
    parentPort.postMessage({
      own: dump instanceof crashwerk.ImDump && reg instanceof hostwerk.UtilRegedit &&
        common instanceof hostwerk.UtilCommon,
      wrote, read: reg.readReg(1, 'Software', value, false), deleted: reg.deleteReg(1, 'Software', value),
      drives: common.getAllDiskFixed(), id: dump.getDumpFileId('C:\\\\no\\\\such.dmp'),
    });`;
  const runWorker = (name) => new Promise((resolve, reject) => {
    const worker = new Worker(source, { eval: true, workerData: { dir: __dirname, name } });
    let message = null;
    worker.on('message', (m) => { message = m; });
    worker.on('error', reject);
    worker.on('exit', (code) => resolve({ code, message }));
  });
  const reg = hostwerk.getUtilRegInstance();
  const drives = hostwerk.getUtilCommInstance().getAllDiskFixed();
  const expected = (name) => ({
    code: 0,
    message: { own: true, wrote: true, read: name, deleted: true, drives, id: undefined },
  });
  // Two at once, then one after both have ended.
  const [first, second] = await Promise.all([runWorker('first'), runWorker('second')]);
  assert.deepStrictEqual(first, expected('first'));
  assert.deepStrictEqual(second, expected('second'));
  assert.deepStrictEqual(await runWorker('third'), expected('third'));

  // The main environment's classes and objects are untouched by the workers' ends.
  const cases = [
    [crashwerk, 'ImDump', 'getImDumpInstance'],
    [hostwerk, 'UtilRegedit', 'getUtilRegInstance'],
    [hostwerk, 'UtilCommon', 'getUtilCommInstance'],
  ];
  for (const [addon, cls, factory] of cases) assert.ok(addon[factory]() instanceof addon[cls], factory);
  assert.strictEqual(reg.writeReg(1, 'Software', 'velmo_env_main', 'main', 0), true);
  assert.strictEqual(reg.readReg(1, 'Software', 'velmo_env_main', false), 'main');
  assert.strictEqual(reg.deleteReg(1, 'Software', 'velmo_env_main'), true);
});
