'use strict';
// The std-streams program for this platform: a file of this package, never a launcher.
const path = require('path');

const programs = {
  'linux-x64': 'linux-x64/std-streams',
  'linux-arm64': 'linux-arm64/std-streams',
  'win32-x64': 'win32-x64/std-streams.exe',
};
const platform = `${process.platform}-${process.arch}`;

// The package installs everywhere, so that one platform without a program
// never stops a project's install; only asking for the path can fail.
Object.defineProperty(exports, 'path', {
  enumerable: true,
  get() {
    if (Object.prototype.hasOwnProperty.call(programs, platform)) {
      // Node resolves symbolic links for a module, so this is the real folder.
      return path.join(__dirname, 'bin', programs[platform]);
    }
    if (process.env.STD_STREAMS) {
      return process.env.STD_STREAMS;
    }
    const supported = Object.keys(programs);
    throw new Error(
      `std-streams has no program for ${platform}, only for ${supported.slice(0, -1).join(', ')} and ` +
        `${supported[supported.length - 1]}: build it from its source with CMake ` +
        '(cmake -S <std-streams> -B build && cmake --build build) and set STD_STREAMS to the program it makes'
    );
  },
});
