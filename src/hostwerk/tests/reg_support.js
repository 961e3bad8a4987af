// The tests' own view of the registry, through Wine's reg.exe (outputs go to files: the host
// cannot read a child's pipe reliably under Wine).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

let runNumber = 0;
function reg(args) {
  const out = path.join(__dirname, `reg-${runNumber++}.txt`);
  const fd = fs.openSync(out, 'w');
  const result = spawnSync('reg.exe', args, { stdio: ['ignore', fd, fd], windowsHide: true });
  fs.closeSync(fd);
  return { status: result.status, text: fs.readFileSync(out, 'latin1') };
}

function regAdd(key, name, type, data) {
  const args = ['add', key, '/f'];
  if (name !== undefined) args.push('/v', name, '/t', type, '/d', data);
  const r = reg(args);
  if (r.status !== 0) throw new Error(`reg add ${key} ${name}: ${r.text}`);
}

// { type, data } of a value as reg.exe lists it, or null when it is missing.
function regQuery(key, name) {
  const r = reg(['query', key, '/v', name]);
  if (r.status !== 0) return null;
  const line = r.text.split(/\r?\n/).find((l) => /\sREG_\w+/.test(l));
  const m = /\s(REG_\w+)\s*(.*)$/.exec(line);
  return { type: m[1], data: m[2].trim() };
}

function keyExists(key) {
  return reg(['query', key]).status === 0;
}

module.exports = { reg, regAdd, regQuery, keyExists };
