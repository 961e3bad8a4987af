// Invariant: a send waits a short while for a clipboard that another program holds open, as
// Windows programs do: held for a moment, the clipboard gets the picture and the file once it
// is free; held longer, the send still writes and reports its file, leaves the clipboard as
// it was and logs that the clipboard could not be opened. The capture runs in a child
// process (another program for this one, which holds the clipboard), whose standard output
// is the log.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { probe } = kit;
kit.usePattern(test);

const LOGGED = /LV_ERR\] OpenClipboard failed : \d+\r\n/;

test('a send waits a while for a clipboard held by another program', async () => {
  const cases = [
    // [label, ms held after the send's PNG appears (null: until the send has ended)]
    ['held for a moment', 150],
    ['held longer than the send waits', null],
  ];
  for (const [label, heldMs] of cases) {
    const name = label.replace(/\W+/g, '-');
    const save = path.join(__dirname, `shots-${name}`);
    const report = path.join(__dirname, `${name}.json`);
    const outputPath = path.join(__dirname, `${name}.out.txt`);
    probe.setClipboardText('marker');
    assert.strictEqual(probe.holdClipboard(true), true, `${label}: the clipboard held`);
    let held = true;
    const release = () => {
      if (held) probe.holdClipboard(false);
      held = false;
    };
    const output = fs.openSync(outputPath, 'w');
    const child = childProcess.spawn(process.execPath, [path.join(__dirname, 'clipboard_child.js'), report, save],
      { stdio: ['ignore', output, output], env: process.env });
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    const childOutput = () => fs.readFileSync(outputPath, 'latin1');
    try {
      if (heldMs !== null) {
        await kit.waitFor(() => kit.filesIn(save).some((f) => f.endsWith('.png')), `${label}: the send's PNG`, 60000);
        // Not scaled: the hold is measured against the send's own fixed wait for the clipboard.
        await new Promise((resolve) => setTimeout(resolve, heldMs));
        release();
      }
      await kit.waitFor(() => fs.existsSync(report), `${label}: the child's callback`, 60000);
      release();
      const { ok, file } = JSON.parse(fs.readFileSync(report, 'utf8'));
      // Faults: the clipboard tried once only (a moment's hold leaves it as it was), or a
      // send that gives up without a word in the log; a held clipboard costing the file.
      assert.strictEqual(ok, true, `${label}: ${childOutput()}`);
      assert.ok(fs.existsSync(file), `${label}: the file`);
      const clip = probe.clipboard();
      if (heldMs !== null) {
        assert.ok(clip.bitmap, `${label}: the picture on the clipboard`);
        assert.deepStrictEqual([clip.bitmap.width, clip.bitmap.height], [200, 100], label);
        assert.deepStrictEqual(clip.files, [file], label);
        assert.doesNotMatch(childOutput(), LOGGED, label);
      } else {
        assert.strictEqual(probe.clipboardText(), 'marker', `${label}: the clipboard as it was`);
        assert.match(childOutput(), LOGGED, label);
      }
      process.stdout.write(`${label}: the child's output:\n${childOutput()}\n`);  // kept in the artefacts
      fs.writeFileSync(`${report}.done`, '');
      assert.strictEqual(await kit.within(exited, 30000, 'still running'), 0, childOutput());
    } finally {
      release();
      child.kill();
      fs.closeSync(output);
    }
  }
});
