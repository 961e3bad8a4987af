// Child of the registry test: one successful and one failing write, so that the parent can
// read the console texts from this process's standard output.
'use strict';
const hostwerk = require(require('node:path').join(__dirname, 'hostwerk.node'));
const reg = hostwerk.getUtilRegInstance();
reg.writeReg(1, 'Software\\VelmoTest', 'printed', 'x', 0);
reg.writeReg(1, 'Software\\VelmoTest\\missing', 'printed', 'x', 0);
