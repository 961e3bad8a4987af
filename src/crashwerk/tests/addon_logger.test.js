// Invariant: InitLog chooses the addon log folder as documented (a given folder, created from
// the top down when missing; else the "Logger" folder beside the host executable) in both
// addons. (That the crash filter's entries land there is a crash test: crash_dump.test.js.)
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const crashwerk = require('./crashwerk.node');
const hostwerk = require('./hostwerk.node');
const { freshFolder } = require('./crash_support.js');

const defaultFolder = path.join(__dirname, 'Logger');
const resetDefault = () => fs.rmSync(defaultFolder, { recursive: true, force: true });

test('missing folders are created from the top, with either separator', () => {
  // Catches: only the last folder created (CreateDirectory fails), "/" not taken as a
  // separator, a fallback to the default folder although creation was possible.
  const root = freshFolder('chain');
  resetDefault();
  crashwerk.InitLog(path.join(root, 'a', 'b'));
  assert.ok(fs.statSync(path.join(root, 'a', 'b')).isDirectory());
  hostwerk.InitLog(root.replace(/\\/g, '/') + 'c/d/');
  assert.ok(fs.statSync(path.join(root, 'c', 'd')).isDirectory());
  assert.ok(!fs.existsSync(defaultFolder), 'no fallback');
});

test('impossible folders fall back to "Logger" beside the executable', () => {
  // Catches: a folder on a missing drive or a too long missing folder that is half created
  // or silently dropped instead of the default folder.
  const root = freshFolder('long');
  const cases = [
    ['Q:\\no\\drive', null],
    // 260 characters once the separator is appended: too long to create.
    [root + 'x'.repeat(259 - root.length), path.join(root, 'x'.repeat(259 - root.length))],
  ];
  for (const [folder, mustNotExist] of cases) {
    resetDefault();
    crashwerk.InitLog(folder);
    assert.ok(fs.statSync(defaultFolder).isDirectory(), folder);
    if (mustNotExist) assert.ok(!fs.existsSync(mustNotExist));
  }
  // One character shorter fits (259 with the separator) and is created.
  resetDefault();
  const fits = root + 'y'.repeat(258 - root.length);
  hostwerk.InitLog(fits);
  assert.ok(fs.existsSync(fits) && !fs.existsSync(defaultFolder));
  // The empty folder is "\", the current drive's root, which exists.
  crashwerk.InitLog('');
  assert.ok(!fs.existsSync(defaultFolder));
});
