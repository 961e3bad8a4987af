// Invariant: UtilRegedit reads, writes and deletes exactly the value it names under the root
// its code names, never creates a key, and turns values into text as documented; UtilCommon
// reports the machine's free space, fixed drives, idle time and domain.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { scaled } = require('./time_factor.js');
const { spawnSync } = require('node:child_process');
const hostwerk = require('./hostwerk.node');
const { reg: regExe, regAdd, regQuery, keyExists } = require('./reg_support.js');

const reg = hostwerk.getUtilRegInstance();
const common = hostwerk.getUtilCommInstance();
const HKCU_KEY = 'HKCU\\Software\\VelmoTest';

test('root codes address their roots', () => {
  // Catches: a code mapped to the wrong root, and codes other than 0, 2, 3, 4 not falling
  // back to HKEY_CURRENT_USER.
  const roots = [
    [0, 'HKCR', 'Software\\VelmoTest'], [1, 'HKCU', 'Software\\VelmoTest'],
    [2, 'HKLM', 'Software\\VelmoTest'], [3, 'HKU', '.DEFAULT\\Software\\VelmoTest'],
    [4, 'HKCC', 'Software\\VelmoTest'], [5, 'HKCU', 'Software\\VelmoTest'],
    [-1, 'HKCU', 'Software\\VelmoTest'], [2 ** 32 + 2, 'HKLM', 'Software\\VelmoTest'],
  ];
  for (const [, root, sub] of roots) regAdd(`${root}\\${sub}`);
  for (const [code, root, sub] of roots) {
    const name = `probe_${code}`;
    assert.strictEqual(reg.writeReg(code, sub, name, `from ${code}`, 0), true, `write ${code}`);
    assert.deepStrictEqual(regQuery(`${root}\\${sub}`, name), { type: 'REG_SZ', data: `from ${code}` }, `code ${code}`);
    assert.strictEqual(reg.readReg(code, sub, name, false), `from ${code}`);
    assert.strictEqual(reg.deleteReg(code, sub, name), true);
    assert.strictEqual(regQuery(`${root}\\${sub}`, name), null, `deleted under ${root}`);
  }
});

test('write types and read texts', () => {
  // Catches: DWORD text not parsed like atoi, BINARY not the first four bytes zero-padded,
  // an unknown type not written as a string, DWORDs read signed, multi-strings or binary
  // data read past their first terminator, the 260-byte read buffer not applied.
  regAdd(HKCU_KEY);
  const sub = 'Software\\VelmoTest';
  const writes = [
    // [value, type code, reg.exe type, reg.exe data, readReg text]
    ['12abc', 1, 'REG_DWORD', '0xc', '12'],
    ['-1', 1, 'REG_DWORD', '0xffffffff', '4294967295'],
    ['abc', 1, 'REG_DWORD', '0x0', '0'],
    ['ab', 2, 'REG_BINARY', '61620000', 'ab'],
    ['abcdef', 2, 'REG_BINARY', '61626364', 'abcd'],
    ['plain text', 0, 'REG_SZ', 'plain text', 'plain text'],
    ['seven', 7, 'REG_SZ', 'seven', 'seven'],
  ];
  writes.forEach(([value, type, regType, regData, text], i) => {
    const name = `typed_${i}`;
    assert.strictEqual(reg.writeReg(1, sub, name, value, type), true, name);
    assert.deepStrictEqual(regQuery(HKCU_KEY, name), { type: regType, data: regData }, name);
    assert.strictEqual(reg.readReg(1, sub, name, false), text, name);
    assert.strictEqual(reg.readReg(1, sub, name, true), text, `${name} through the 64-bit view flag`);
  });
  regAdd(HKCU_KEY, 'multi', 'REG_MULTI_SZ', 'first\\0second');
  regAdd(HKCU_KEY, 'expand', 'REG_EXPAND_SZ', '%SystemRoot%\\x');
  regAdd(HKCU_KEY, 'bin_zero', 'REG_BINARY', '41420043');
  regAdd(HKCU_KEY, 'max_dword', 'REG_DWORD', '0xffffffff');
  regAdd(HKCU_KEY, 'len259', 'REG_SZ', 'x'.repeat(259));
  regAdd(HKCU_KEY, 'len260', 'REG_SZ', 'x'.repeat(260));
  regAdd(HKCU_KEY, 'bin260', 'REG_BINARY', '41'.repeat(260));
  regAdd(HKCU_KEY, 'bin261', 'REG_BINARY', '41'.repeat(261));
  const reads = [['multi', 'first'], ['expand', '%SystemRoot%\\x'], ['bin_zero', 'AB'],
    ['max_dword', '4294967295'], ['len259', 'x'.repeat(259)], ['len260', ''],
    ['bin260', 'A'.repeat(260)], ['bin261', ''], ['no_such_value', '']];
  for (const [name, text] of reads) assert.strictEqual(reg.readReg(1, sub, name, false), text, name);
});

test('missing keys are never created; deletes report whether the key opened', () => {
  // Catches: a write that creates its key, a delete that reports the value rather than the
  // key, a default value not reachable through the empty name.
  const missing = 'Software\\VelmoTest\\missing';
  assert.strictEqual(reg.writeReg(1, missing, 'v', 'x', 0), false);
  assert.strictEqual(keyExists(`HKCU\\${missing}`), false);
  assert.strictEqual(reg.readReg(1, missing, 'v', false), '');
  assert.strictEqual(reg.deleteReg(1, missing, 'v'), false);
  regAdd(HKCU_KEY, 'doomed', 'REG_SZ', 'x');
  assert.strictEqual(reg.deleteReg(1, 'Software\\VelmoTest', 'doomed'), true);
  assert.strictEqual(regQuery(HKCU_KEY, 'doomed'), null);
  assert.strictEqual(reg.deleteReg(1, 'Software\\VelmoTest', 'doomed'), true, 'no value: still true');
  assert.strictEqual(reg.writeReg(1, 'Software\\VelmoTest', '', 'default data', 0), true);
  assert.strictEqual(regQuery(HKCU_KEY, '').data, 'default data');
  assert.strictEqual(reg.deleteReg(1, 'Software\\VelmoTest', ''), true);
});

test('names with an embedded NUL are refused and change nothing', () => {
  // Catches: a key or value name cut at its NUL, so that a call reads, writes or deletes a
  // key or value that nobody named ("x\0y" deleting "x").
  const sub = 'Software\\VelmoTest';
  regAdd(HKCU_KEY, 'x', 'REG_SZ', 'keep x');
  regAdd(HKCU_KEY, 'sz', 'REG_SZ', 'keep sz');
  const cases = [
    // [call, function in the message, line of the refused argument]
    [() => reg.readReg(1, sub, 'sz\0tail', false), 'ReadReg', 126],
    [() => reg.readReg(1, `${sub}\0\\other`, 'sz', false), 'ReadReg', 115],
    [() => reg.writeReg(1, sub, 'x\0y', 'changed', 0), 'WriteReg', 200],
    [() => reg.writeReg(1, sub, 'fresh\0', 'new', 0), 'WriteReg', 200],
    [() => reg.writeReg(1, `${sub}\0tail`, 'x', 'changed', 1), 'WriteReg', 192],
    [() => reg.deleteReg(1, sub, 'x\0y'), 'DeleteReg', 280],
    [() => reg.deleteReg(1, sub, '\0'), 'DeleteReg', 280],
    [() => reg.deleteReg(1, `${sub}\0tail`, 'sz'), 'DeleteReg', 272],
  ];
  for (const [call, fn, line] of cases) {
    assert.throws(call, (e) => e instanceof TypeError &&
      e.message.endsWith(` - VodIdo::CUtilRegedit::${fn} - ${line}] Args Parse Error!`), call.toString());
  }
  assert.deepStrictEqual(regQuery(HKCU_KEY, 'x'), { type: 'REG_SZ', data: 'keep x' });
  assert.deepStrictEqual(regQuery(HKCU_KEY, 'sz'), { type: 'REG_SZ', data: 'keep sz' });
  assert.strictEqual(regQuery(HKCU_KEY, 'fresh'), null);
  // A NUL in the data is not a name: it stays as it was.
  assert.strictEqual(reg.writeReg(1, sub, 'data_nul', 'a\0b', 2), true);
  assert.deepStrictEqual(regQuery(HKCU_KEY, 'data_nul'), { type: 'REG_BINARY', data: '61006200' });
});

test('non-ASCII key names, value names and data reach the right key', () => {
  // Catches: UTF-8 bytes handed to the ANSI functions (a wrong key, mangled text).
  const sub = 'Software\\VelmoTest\\中文键 ä';
  regAdd(`HKCU\\${sub}`);
  assert.strictEqual(reg.writeReg(1, sub, '名字 ü', '内容 ß 😀', 0), true);
  assert.notStrictEqual(regQuery(`HKCU\\${sub}`, '名字 ü'), null, 'reg.exe sees the value under its name');
  assert.strictEqual(reg.readReg(1, sub, '名字 ü', false), '内容 ß 😀');
  regAdd(`HKCU\\${sub}`, '已有', 'REG_SZ', '由注册表写入');
  assert.strictEqual(reg.readReg(1, sub, '已有', false), '由注册表写入');
  assert.strictEqual(reg.deleteReg(1, sub, '名字 ü'), true);
  assert.strictEqual(regQuery(`HKCU\\${sub}`, '名字 ü'), null);
});

test('writes print their console texts without line breaks', () => {
  // Catches: changed texts, added line breaks, output lost in the runtime's buffer.
  regAdd(HKCU_KEY);
  const out = path.join(__dirname, 'print-child.txt');
  const fd = fs.openSync(out, 'w');
  const r = spawnSync(process.execPath, [path.join(__dirname, 'print_child.js')], { stdio: ['ignore', fd, fd] });
  fs.closeSync(fd);
  assert.strictEqual(r.status, 0);
  assert.strictEqual(fs.readFileSync(out, 'latin1'), 'Write AutoRun succeed.Write AuthRun failed!');
});

test('free space and fixed drives', () => {
  // Catches: the path's drive root not taken from its first three characters, a missing
  // drive not giving 0, drives other than fixed ones listed, a misread drive buffer.
  const c = common.getDiskFreeSpaceBytes('C:\\');
  assert.ok(c > 0);
  for (const p of ['C:\\Users\\x', 'C:\\', 'c:\\windows\\no-such-folder']) {
    assert.ok(Math.abs(common.getDiskFreeSpaceBytes(p) - c) < c / 100, p);
  }
  assert.strictEqual(common.getDiskFreeSpaceBytes('Q:\\nowhere'), 0);
  const fixed = common.getAllDiskFixed();
  assert.ok(Array.isArray(fixed) && fixed.includes('C:\\'), JSON.stringify(fixed));
  for (const root of fixed) assert.match(root, /^[A-Z]:\\$/);
  assert.strictEqual(new Set(fixed).size, fixed.length);
});

test('idle time grows while nobody gives input', async () => {
  // Catches: a failed input query (which gives 0 for ever) or a count that does not run
  // with the clock. Nothing here gives input, so the idle time grows with the pause.
  const before = common.getLastInputDelta();
  await new Promise((resolve) => setTimeout(resolve, 400));
  const after = common.getLastInputDelta();
  assert.ok(Number.isInteger(before) && after - before >= 350, `${before} ms, then ${after} ms`);
});

test('DNS domain: its name in UTF-8 through the ANSI code page, else empty', () => {
  // Catches: a DNS name dropped or mangled, a missing name read through a null pointer, a
  // failed query taken as an answer. Wine's own answer names no DNS domain, which gives
  // the same empty text as a failure, so a stand-in netapi32.dll beside the host answers
  // in child hosts (Wine's per-program setting loads it; this host has loaded Wine's own
  // already). In code page 1252 (the tests' locale) a CJK character becomes "?".
  const cases = [
    // [what the stand-in answers, getDomainNameDns]
    ['corp.example.com', 'corp.example.com'], ['büro.example', 'büro.example'],
    ['corp.中.example', 'corp.?.example'], ['null', ''], ['fail', ''],
  ];
  const out = path.join(__dirname, 'domain.txt');
  const script = `require('node:fs').writeFileSync(${JSON.stringify(out)}, JSON.stringify(` +
    `require(${JSON.stringify(path.join(__dirname, 'hostwerk.node'))}).getUtilCommInstance().getDomainNameDns()))`;
  const overrides = `HKCU\\Software\\Wine\\AppDefaults\\${path.basename(process.execPath)}\\DllOverrides`;
  regAdd(overrides, 'netapi32', 'REG_SZ', 'native');
  try {
    for (const [answer, expected] of cases) {
      fs.rmSync(out, { force: true });
      const env = { ...process.env, VELMO_TEST_DOMAIN: answer };
      const r = spawnSync(process.execPath, ['-e', script], { env, stdio: 'ignore', timeout: scaled(60000) });
      assert.strictEqual(r.status, 0, `${answer}: status ${r.status}`);
      assert.strictEqual(JSON.parse(fs.readFileSync(out, 'utf8')), expected, answer);
    }
  } finally {
    regExe(['delete', overrides, '/f']);
  }
});
