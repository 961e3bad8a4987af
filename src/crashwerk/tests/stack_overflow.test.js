// Invariant: a thread that exhausts its stack still leaves the minidump and the crash record,
// and the process ends with STATUS_STACK_OVERFLOW: the filter must not write on the crashed
// thread, which has no stack left.
'use strict';
const test = require('node:test');
const { crashAndCheck, freshFolder } = require('./crash_support.js');

const STACK_OVERFLOW = 0xC00000FD;

test('stack overflow still writes dump and record', () => {
  // Catches: a filter that writes on the crashed thread, which has no stack left.
  const folder = freshFolder('dumps-stack');
  crashAndCheck('stack', 'stack', ['s', 'c', 'u', 'p', '3', folder], STACK_OVERFLOW);
});
