// Invariant: an addon built by velmo_add_addon loads with require() into a host called
// velmo.exe whose folder holds no node.exe, and its calls reach Node-API.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');

test('host is velmo.exe without node.exe beside it', () => {
  // Catches a runner that still runs node.exe, which would hide an import of "node.exe".
  assert.strictEqual(path.basename(process.execPath).toLowerCase(), 'velmo.exe');
  assert.ok(!fs.existsSync(path.join(__dirname, 'node.exe')));
});

test('addon loads and calls Node-API', () => {
  // Catches a broken delay-load hook (load fails) and a wrong Node-API version pin.
  const smoke = require('./velmo_smoke_addon.node');
  assert.deepStrictEqual(Object.keys(smoke), ['napiVersion', 'echo']);
  assert.strictEqual(smoke.napiVersion(), 5);
  assert.strictEqual(smoke.echo('中文 ok'), '中文 ok');
  assert.throws(() => smoke.echo(1), { name: 'TypeError', message: 'one string expected' });
});
