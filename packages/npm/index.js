'use strict';
// The std-streams program for this platform: a file of this package, never a launcher.
const path = require('path');

const programs = {
  'linux-x64': 'linux-x64/std-streams',
  'linux-arm64': 'linux-arm64/std-streams',
  'win32-x64': 'win32-x64/std-streams.exe',
};
const platform = `${process.platform}-${process.arch}`;
if (!Object.prototype.hasOwnProperty.call(programs, platform)) {
  const supported = Object.keys(programs);
  throw new Error(`std-streams has no program for ${platform}, only for ${supported.slice(0, -1).join(', ')} and ${supported[supported.length - 1]}`);
}
// Node resolves symbolic links for a module, so this is the real folder.
exports.path = path.join(__dirname, 'bin', programs[platform]);
