// Child of throw.test.js: a capture callback that throws, then a capture that sends.
// Writes what happened, one line each, to the file named by argv[2].
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./testkit.js');

const { snap } = kit;
const lines = [];
const note = (line) => {
  lines.push(line);
  fs.writeFileSync(process.argv[2], lines.join('\n') + '\n');
};
process.on('uncaughtException', (error) => note(`uncaught ${error.message}`));

(async () => {
  const pattern = kit.startPattern();
  await kit.patternShown(pattern);
  snap.initCapture(kit.THEMES, kit.LANG);
  snap.startCapture(path.join(__dirname, 'thrown'), '', (ok, file) => {
    note(`first ${ok} "${file}"`);
    throw new Error('thrown by the callback');
  });
  await kit.captureShown();
  kit.key('Escape');
  await kit.waitFor(() => lines.some((l) => l.startsWith('uncaught')), 'the uncaught exception');
  await kit.captureGone();
  const second = kit.startCapture(path.join(__dirname, 'after'), '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  kit.doubleClick(200, 150);
  const [ok, file] = await second.done;
  note(`second ${ok} ${fs.existsSync(file)}`);
  snap.cleanupCapture();
  pattern.child.kill();
})();
