// Invariant: getDumpFileId turns a minidump into "%02X-%08X-%08X-%08X" (exception code
// modulo 255 and the hashes of the crash's call stack as module-relative texts: S1 up to five
// frames in known, non-"system32" modules at a non-zero offset, S2 the first six frames, S3
// all, at most 31), whatever the modules' load addresses; and a broken or hostile file gives
// undefined or a well-formed identifier, never a crash or a hang.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { scaled } = require('./time_factor.js');
const { spawnSync } = require('node:child_process');
const crashwerk = require('./crashwerk.node');
const { MinidumpBuilder, stack, hashText, identifier, hex8, MODULE_LIST, MEMORY_LIST, EXCEPTION } =
  require('./minidump_builder.js');

const AV = 0xC0000005;
const APP = { base: 0x00400000, size: 0x10000, path: 'C:\\app\\app.exe' };
const LIB = { base: 0x10000000, size: 0x5000, path: 'C:\\Windows\\system32\\lib.dll' };
const OTHER = { base: 0x20000000, size: 0x3000, path: 'C:\\Windows\\System32\\other.dll' };
const STACK = 0x0012F000;
const WELL_FORMED = /^[0-9A-F]{2}-[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}$/;

let fileNumber = 0;
function idOf(buffer, dump = crashwerk.getImDumpInstance()) {
  const file = path.join(__dirname, `synthetic-${fileNumber++}.dmp`);
  fs.writeFileSync(file, buffer);
  return dump.getDumpFileId(file);
}

function withModules(builder, shift = 0) {
  for (const m of [APP, LIB, OTHER]) builder.module(m.base + shift, m.size, m.path);
  return builder;
}

// Frame records [saved frame, return address] at the given stack addresses.
function chain(links) {
  const words = {};
  for (const [at, saved, ret] of links) {
    words[at] = saved;
    words[at + 4] = ret;
  }
  return words;
}

test('the test hash matches the published vectors', () => {
  // Catches: a wrong expectation in the tests below (they hash hand-written texts).
  assert.strictEqual(hashText(''), 0);
  assert.strictEqual(hashText('abc'), 0x6783);
  assert.strictEqual(hashText('\u00e4'), 0x0FFFFF14, 'bytes are taken as signed');
});

test('frame walk: module-relative texts, system32 filter, unknown modules', () => {
  // Catches: absolute addresses in texts, a case-insensitive "system32" filter, unknown or
  // zero-offset frames in S1, a walk that stops early or runs past a zero return address.
  const build = (shift) => withModules(new MinidumpBuilder(), shift)
    .memory(STACK, stack(STACK, 0x1000, chain([
      [0x12F100, 0x12F200, LIB.base + shift + 0x100],
      [0x12F200, 0x12F300, OTHER.base + shift + 0x200],
      [0x12F300, 0x12F400, APP.base + shift + 0x1234],
      [0x12F400, 0x12F500, 0x30000000],
      [0x12F500, 0x12F600, 0],
      [0x12F600, 0, APP.base + 0x999],  // beyond the zero return address: never reached
    ])))
    .exception(AV, APP.base + shift + 0x1000, { ebp: 0x12F100, esp: 0x12F0F0 })
    .build();
  const texts = ['app.exe[00001000]', 'lib.dll[00000100]', 'other.dll[00000200]',
    'app.exe[00001234]', '<unknown module>[30000000]'];
  const expected = identifier(AV, texts[0] + texts[2] + texts[3], texts.join(''), texts.join(''));
  assert.strictEqual(expected.slice(0, 2), 'C5');
  assert.strictEqual(idOf(build(0)), expected);
  // The same crash with every module loaded elsewhere gives the same identifier.
  assert.strictEqual(idOf(build(0x01000000)), expected);
});

test('a walk stops at 31 frames; S1 takes five texts, S2 six', () => {
  // Catches: an unbounded walk (a looping chain would never end), off-by-one frame caps.
  const links = [];
  for (let i = 0; i < 40; i++) links.push([0x12F100 + 0x10 * i, 0x12F100 + 0x10 * (i + 1), APP.base + 0x100 + i]);
  links.push([0x12F100 + 0x10 * 40, 0x12F100, APP.base + 0x777]);  // loops back to the start
  const dump = withModules(new MinidumpBuilder())
    .memory(STACK, stack(STACK, 0x1000, chain(links)))
    .exception(AV, APP.base + 0x50, { ebp: 0x12F100, esp: 0x12F0F0 })
    .build();
  const texts = ['app.exe[00000050]'];
  for (let i = 0; i < 30; i++) texts.push(`app.exe[${hex8(0x100 + i)}]`);
  assert.strictEqual(idOf(dump),
    identifier(AV, texts.slice(0, 5).join(''), texts.slice(0, 6).join(''), texts.join('')));
});

test('stack scan: only without a usable frame chain; longest chain, highest among equals', () => {
  // Catches: scanning although the walk found frames, a shorter or lower chain chosen, a
  // candidate whose return address lies at a module's end or below 0x10000.
  const words = {
    // chain A (2 links) found first, at the top of the stack
    0x12FF00: 0x12FE00, ...chain([[0x12FE00, 0x12FD00, APP.base + 0x1100], [0x12FD00, 0, APP.base + 0x1200]]),
    // chain B (3 links) lower down
    0x12F800: 0x12F700, ...chain([[0x12F700, 0x12F600, APP.base + 0x1300], [0x12F600, 0x12F500, APP.base + 0x1400],
      [0x12F500, 0, APP.base + 0x1500]]),
    // decoys: return address at the module's end, and one below 0x10000
    0x12F400: 0x12F300, ...chain([[0x12F300, 0, APP.base + APP.size]]),
    0x12F200: 0x12F180, ...chain([[0x12F180, 0, 0xFFFF]]),
  };
  const scanDump = (ebp, extra = {}) => new MinidumpBuilder()
    .module(0x1000, 0x20000, 'C:\\low\\low.dll').module(APP.base, APP.size, APP.path)
    .memory(STACK, stack(STACK, 0x1000, { ...words, ...extra }))
    .exception(AV, APP.base + 0x10, { ebp, esp: 0x12F010 })
    .build();
  const t = (offsets) => ['app.exe[00000010]', ...offsets.map((o) => `app.exe[${hex8(o)}]`)].join('');
  const longest = t([0x1300, 0x1400, 0x1500]);
  // Ebp 0, and Ebp whose walk gives no frame: the scan picks chain B.
  assert.strictEqual(idOf(scanDump(0)), identifier(AV, longest, longest, longest));
  assert.strictEqual(idOf(scanDump(0x12FFF0)), identifier(AV, longest, longest, longest));
  // A walk with one link (two frames) is kept; nothing is scanned.
  const walked = t([0x1700]);
  assert.strictEqual(idOf(scanDump(0x12F0A0, chain([[0x12F0A0, 0, APP.base + 0x1700]]))),
    identifier(AV, walked, walked, walked));
  // Equal length: the chain found first (higher on the stack) wins.
  const a = t([0x1100, 0x1200]);
  const tie = { 0x12F800: 0x12F700, ...chain([[0x12F700, 0x12F600, APP.base + 0x1300], [0x12F600, 0, APP.base + 0x1400]]) };
  assert.strictEqual(idOf(scanDump(0, tie)), identifier(AV, a, a, a));
  // Every byte position is a slot, aligned or not.
  const unaligned = { 0x12FA01: 0x12F900, ...chain([[0x12F900, 0x12F880, APP.base + 0x1A00],
    [0x12F880, 0x12F840, APP.base + 0x1B00], [0x12F840, 0x12F820, APP.base + 0x1C00], [0x12F820, 0, APP.base + 0x1D00]]) };
  const u = t([0x1A00, 0x1B00, 0x1C00, 0x1D00]);
  assert.strictEqual(idOf(scanDump(0, unaligned)), identifier(AV, u, u, u));
});

test('module bounds, unknown addresses and the exception code', () => {
  // Catches: an exclusive module end in the resolution, a neighbour that does not take over
  // at its base, the highest module missed, "System32" treated as "system32", a wrong
  // reduction of the exception code.
  const modules = [APP, LIB, OTHER, { base: 0x50000000, size: 0x1000, path: 'C:\\x\\a.dll' },
    { base: 0x50001000, size: 0x1000, path: 'C:\\x\\b.dll' },
    { base: 0x7FF00000, size: 0x100, path: 'top.dll' },
    { base: 0x60000000, size: 0x100, path: 'C:\\app\\\u00c4modul.dll' }];
  const cases = [
    // [exception code, address, text, counts toward S1]
    [AV, APP.base + APP.size, 'app.exe[00010000]', true],
    [AV, 0x50001000, 'b.dll[00000000]', false],
    [AV, 0x50000FFF, 'a.dll[00000FFF]', true],
    [AV, 0x7FF00010, 'top.dll[00000010]', true],
    [AV, APP.base, 'app.exe[00000000]', false],
    [AV, 0x00001234, '<unknown module>[00001234]', false],
    [AV, 0, '<unknown module>[00000000]', false],
    [AV, LIB.base + 0x10, 'lib.dll[00000010]', false],
    [AV, OTHER.base + 0x10, 'other.dll[00000010]', true],
    [AV, 0x60000020, '\u00c4modul.dll[00000020]', true],
    [0x80000003, APP.base + 0x10, 'app.exe[00000010]', true],
    [0xC00000FD, APP.base + 0x10, 'app.exe[00000010]', true],
  ];
  for (const [code, address, text, inS1] of cases) {
    const b = new MinidumpBuilder();
    for (const m of modules) b.module(m.base, m.size, m.path);
    const id = idOf(b.exception(code, address).build());
    assert.strictEqual(id, identifier(code, inS1 ? text : '', text, text), text);
  }
});

test('missing streams', () => {
  // Catches: frames invented without an exception stream, a walk without a memory list,
  // and an exception code that does not outlive a dump without an exception stream.
  const full = () => withModules(new MinidumpBuilder())
    .memory(STACK, stack(STACK, 0x1000, chain([[0x12F100, 0, APP.base + 0x20]])))
    .exception(0x80000003, APP.base + 0x10, { ebp: 0x12F100, esp: 0x12F0F0 });
  const first = 'app.exe[00000010]';
  const both = first + 'app.exe[00000020]';
  const dump = crashwerk.getImDumpInstance();
  assert.strictEqual(idOf(full().build(), dump), identifier(0x80000003, both, both, both));
  assert.strictEqual(idOf(full().build({ omit: [MEMORY_LIST] })), identifier(0x80000003, first, first, first));
  const unknown = `<unknown module>[${hex8(APP.base + 0x10)}]<unknown module>[${hex8(APP.base + 0x20)}]`;
  assert.strictEqual(idOf(full().build({ omit: [MODULE_LIST] })), identifier(0x80000003, '', unknown, unknown));
  // Without an exception stream: a new object says 00, the used one keeps its code.
  const noException = full().build({ omit: [EXCEPTION] });
  assert.strictEqual(idOf(noException), '00-00000000-00000000-00000000');
  assert.strictEqual(idOf(noException, dump), identifier(0x80000003, '', '', ''));
  // Not a minidump at all.
  assert.strictEqual(idOf(Buffer.from('this is not a dump, just text')), '00-00000000-00000000-00000000');
});

test('files that cannot be read give undefined; non-ASCII paths are read', () => {
  // Catches: a crash on an empty file, a dump still open for writing read half-written,
  // a path that is not taken as UTF-8.
  const good = withModules(new MinidumpBuilder()).exception(AV, APP.base + 0x10).build();
  const empty = path.join(__dirname, 'empty.dmp');
  fs.writeFileSync(empty, Buffer.alloc(0));
  assert.strictEqual(crashwerk.getImDumpInstance().getDumpFileId(empty), undefined);
  const chinese = path.join(__dirname, '转储 文件.dmp');
  fs.writeFileSync(chinese, good);
  assert.match(crashwerk.getImDumpInstance().getDumpFileId(chinese), /^C5-/);
  const fd = fs.openSync(chinese, 'r+');
  assert.strictEqual(crashwerk.getImDumpInstance().getDumpFileId(chinese), undefined);
  fs.closeSync(fd);
});

test('truncated and corrupted dumps never crash the host', () => {
  // Catches: any read past the end of the file, trusted counts, sizes or offsets, and
  // unbounded work on hostile input (the test would hang).
  const base = withModules(new MinidumpBuilder())
    .memory(STACK, stack(STACK, 0x400, chain([[0x12F100, 0x12F200, APP.base + 0x20], [0x12F200, 0, OTHER.base + 0x30]])))
    .exception(AV, APP.base + 0x10, { ebp: 0x12F100, esp: 0x12F0F0 })
    .build();
  const dump = crashwerk.getImDumpInstance();
  const file = path.join(__dirname, 'broken.dmp');
  const check = (buffer, label) => {
    fs.writeFileSync(file, buffer);
    const id = dump.getDumpFileId(file);
    assert.ok(id === undefined || WELL_FORMED.test(id), `${label}: ${id}`);
  };
  for (let length = 0; length <= base.length; length++) check(base.subarray(0, length), `cut at ${length}`);
  const structures = base.length - 0x400;  // everything before the stack bytes
  for (let at = 0; at + 4 <= structures; at += 2) {
    for (const value of [0xFFFFFFFF, 0x80000000, 0x0000FFFF, 0x00000001]) {
      const broken = Buffer.from(base);
      broken.writeUInt32LE(value, at);
      check(broken, `0x${value.toString(16)} at ${at}`);
    }
  }
  // Thousands of adjacent ranges that all map the same bytes, each word a frame that loops
  // into a module: the scan is bounded by the file's size, not by the address span.
  const top = 0x20000000;
  const pattern = Buffer.alloc(0x4000);
  for (let i = 0; i < pattern.length; i += 8) {
    pattern.writeUInt32LE(top - 0x4000 + 0x100, i);
    pattern.writeUInt32LE(APP.base + 0x10, i + 4);
  }
  const hostile = new MinidumpBuilder().module(APP.base, APP.size, APP.path).memory(top - 0x4000, pattern);
  for (let i = 1; i < 4000; i++) hostile.alias(top - 0x4000 * (i + 1), 0);
  check(hostile.exception(AV, APP.base + 0x10, { esp: top - 0x10 }).build(), 'overlapping ranges');
});

test('many modules holding every frame: one module name read per frame', () => {
  // Catches: a module's name read again for every module that holds an address. Here
  // 100,000 modules hold each of 31 frames and share one 32,000-character path: reading
  // it each time took hours. The analysis runs in a child host with a time limit, so that
  // such work fails the test instead of stalling it.
  const count = 100000;
  const deepPath = `C:\\${'d'.repeat(32000)}\\deep.dll`;
  const builder = new MinidumpBuilder();
  // Low halves at 0xFFFF0000 and sizes of 4 GiB: every module holds every address below,
  // and the last one in base order names it.
  for (let k = 1; k <= count; k++) builder.module((BigInt(k) << 32n) | 0xFFFF0000n, 0xFFFFFFFF, deepPath);
  const links = [];
  for (let i = 0; i < 30; i++) links.push([0x12F100 + 0x10 * i, 0x12F100 + 0x10 * (i + 1), APP.base + 0x100 + i]);
  const file = path.join(__dirname, 'many-modules.dmp');
  fs.writeFileSync(file, builder.memory(STACK, stack(STACK, 0x1000, chain(links)))
    .exception(AV, APP.base + 0x50, { ebp: 0x12F100, esp: 0x12F0F0 }).build());

  const out = path.join(__dirname, 'many-modules.txt');
  const script = `require('node:fs').writeFileSync(${JSON.stringify(out)}, String(` +
    `require(${JSON.stringify(path.join(__dirname, 'crashwerk.node'))}).getImDumpInstance()` +
    `.getDumpFileId(${JSON.stringify(file)})))`;
  fs.rmSync(out, { force: true });
  const child = spawnSync(process.execPath, ['-e', script], { stdio: 'ignore', timeout: scaled(60000) });
  assert.strictEqual(child.status, 0, `analysis ended with ${child.status} ${child.error || ''}`);
  const texts = [APP.base + 0x50, ...links.map(([, , ret]) => ret)]
    .map((address) => `deep.dll[${hex8(address + 0x10000)}]`);
  assert.strictEqual(fs.readFileSync(out, 'utf8'),
    identifier(AV, texts.slice(0, 5).join(''), texts.slice(0, 6).join(''), texts.join('')));
});
