// std-streams as the child process of node:test tests.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with: node --test examples/node/std-streams.test.js
'use strict';
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const program = process.env.STD_STREAMS || 'std-streams';
const eol = process.platform === 'win32' ? '\r\n' : '\n'; // the Windows build writes CR LF

// Safe on a busy machine: the wait is 5 s, and start-up and reaping add little.
const leastMs = 4900;
const mostMs = 6000;

// Runs the program to its end; resolves to its bytes, how it ended and how long it took.
function run(stdio) {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const child = spawn(program, [], { stdio });
    const out = [];
    const err = [];
    child.stdout?.on('data', (chunk) => out.push(chunk));
    child.stderr?.on('data', (chunk) => err.push(chunk));
    child.on('error', reject);
    child.on('close', (code, signal) => resolve({
      code,
      signal,
      ms: Number(process.hrtime.bigint() - start) / 1e6,
      stdout: Buffer.concat(out).toString('latin1'),
      stderr: Buffer.concat(err).toString('latin1'),
    }));
  });
}

test('each stream gets its line and it exits 0 after the wait', async () => {
  const got = await run(['ignore', 'pipe', 'pipe']);
  assert.strictEqual(got.stdout, 'std::cout' + eol);
  assert.strictEqual(got.stderr, 'std::cerr' + eol);
  assert.strictEqual(got.code, 0);
  assert.ok(got.ms >= leastMs && got.ms <= mostMs, `took ${got.ms} ms`);
});

// Node cannot hand one pipe to both streams; one file shows the same order.
test('one file for both streams gets the cout line first', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'std-streams-'));
  const file = path.join(folder, 'both');
  const fd = fs.openSync(file, 'w');
  try {
    await run(['ignore', fd, fd]);
    assert.strictEqual(fs.readFileSync(file, 'latin1'), 'std::cout' + eol + 'std::cerr' + eol);
  } finally {
    fs.closeSync(fd);
    fs.rmSync(folder, { recursive: true });
  }
});

test('terminate during the wait ends it', async () => {
  const child = spawn(program, [], { stdio: ['ignore', 'ignore', 'pipe'] });
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  child.stderr.once('data', () => child.kill('SIGTERM')); // both lines are out: the wait has begun
  // On Windows Node ends it with TerminateProcess and still reports SIGTERM.
  assert.deepStrictEqual(await ended, { code: null, signal: 'SIGTERM' });
});
