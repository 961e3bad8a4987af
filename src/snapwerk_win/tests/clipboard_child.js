// Child of clipboard.test.js: one capture sent by a double click while the test may hold the
// clipboard. Writes {ok, file} as JSON to argv[2] once called back, then waits for
// argv[2] + ".done" before it ends; its standard output is the test's to read.
'use strict';
const fs = require('node:fs');
const kit = require('./testkit.js');

const [report, saveDir] = process.argv.slice(2);

(async () => {
  kit.snap.initCapture(kit.THEMES, kit.LANG);
  const capture = kit.startCapture(saveDir, '');
  await kit.captureShown();
  kit.drag(100, 100, 299, 199);
  kit.doubleClick(200, 150);
  const [ok, file] = await capture.done;
  fs.writeFileSync(report, JSON.stringify({ ok, file }));
  await kit.waitFor(() => fs.existsSync(`${report}.done`), 'the test\'s look at the clipboard', 60000);
  await kit.captureGone();
  kit.snap.cleanupCapture();
})();
