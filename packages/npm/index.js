'use strict';
// The std-streams program for this platform: a file of this package, never a launcher.
const fs = require('fs');
const path = require('path');

// The package's platforms are the folders of bin/, one a platform, each with
// its program: packing puts them there, so no list here can fall behind it.
const bin = path.join(__dirname, 'bin');
const platform = `${process.platform}-${process.arch}`;
const program = path.join(bin, platform, process.platform === 'win32' ? 'std-streams.exe' : 'std-streams');

// The package installs everywhere, so that one platform without a program
// never stops a project's install; only asking for the path can fail.
Object.defineProperty(exports, 'path', {
  enumerable: true,
  get() {
    if (fs.existsSync(program)) {
      // Node resolves symbolic links for a module, so this is the real folder.
      return program;
    }
    if (process.env.STD_STREAMS) {
      return process.env.STD_STREAMS;
    }
    const supported = fs.readdirSync(bin).sort();
    throw new Error(
      `std-streams has no program for ${platform}, only for ${supported.slice(0, -1).join(', ')} and ` +
        `${supported[supported.length - 1]}: build it from its source with CMake ` +
        '(cmake -S <std-streams> -B build && cmake --build build) and set STD_STREAMS to the program it makes'
    );
  },
});
