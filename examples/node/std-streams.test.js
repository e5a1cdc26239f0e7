// std-streams as the child process of node:test tests.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with: node --test examples/node/std-streams.test.js
'use strict';
const assert = require('node:assert');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { setTimeout: delay } = require('node:timers/promises');

const program = process.env.STD_STREAMS || 'std-streams';
const eol = process.platform === 'win32' ? '\r\n' : '\n'; // the Windows build writes CR LF

// The program's wait, from which the bounds come.
const waitMs = 5000;
// Start-up and reaping on a busy machine have added 1.2 s.
const leastMs = waitMs - 100;
const mostMs = waitMs + 1500;
// Every test, its reads included, gives up at 12 s, well past the longest run
// it accepts, and kills the child with all it started.
const giveUpMs = waitMs + 7000;
// Killed during the wait, it ends at once: here within 135 ms of the signal,
// with 32 at once in one node process on 2 busy cores, and up to 827 ms beside
// a whole test run there. The rest is room for a slower parent; a 2 s late end
// fails.
const endsWithinMs = 1500;
const windows = process.platform === 'win32';

// Kills the child and whatever it started that still runs: on POSIX its
// process group, which outlives it while any member runs; on Windows its
// tree, while the child still runs to name it.
function killAll(child) {
  if (windows) {
    spawnSync('taskkill', ['/F', '/T', '/PID', String(child.pid)]);
    child.kill('SIGKILL');
    return;
  }
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // nothing of it is left
  }
}

// Starts the program for test t, in a process group of its own. `ended`
// resolves once it has ended and its output pipes are closed, and rejects if
// that has not come by giveUpMs, when all of it is killed. However the test
// ends, t.after kills all of it and waits for its end. Its input, if a pipe,
// is never written or closed while it runs.
function start(t, stdio) {
  const child = spawn(program, [], { stdio, detached: !windows });
  let gaveUp = false;
  const timer = setTimeout(() => {
    gaveUp = true;
    killAll(child);
  }, giveUpMs);
  const ended = new Promise((resolve, reject) => {
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      if (gaveUp) reject(new Error(`still running, or its output still open, after ${giveUpMs} ms: killed`));
      else resolve({ code, signal, at: process.hrtime.bigint() });
    });
  });
  t.after(async () => {
    if (child.pid !== undefined) killAll(child); // does nothing once all of it has ended
    await ended.catch(() => {});
    child.stdin?.destroy();
  });
  return { child, ended };
}

// Runs the program to its end; resolves to its bytes, how it ended and how long it took.
async function run(t, stdio) {
  const begin = process.hrtime.bigint();
  const { child, ended } = start(t, stdio);
  const out = [];
  const err = [];
  child.stdout?.on('data', (chunk) => out.push(chunk));
  child.stderr?.on('data', (chunk) => err.push(chunk));
  const { code, signal, at } = await ended;
  return {
    code,
    signal,
    ms: Number(at - begin) / 1e6,
    stdout: Buffer.concat(out).toString('latin1'),
    stderr: Buffer.concat(err).toString('latin1'),
  };
}

// Its input is a pipe that stays open: it ends all the same, as it never reads it.
test('each stream gets its line and it exits 0 after the wait', async (t) => {
  const got = await run(t, ['pipe', 'pipe', 'pipe']);
  assert.strictEqual(got.stdout, 'std::cout' + eol);
  assert.strictEqual(got.stderr, 'std::cerr' + eol);
  assert.strictEqual(got.code, 0);
  assert.ok(got.ms >= leastMs && got.ms <= mostMs, `took ${got.ms} ms`);
});

// Node cannot hand one pipe to both streams; one file shows the same order.
test('one file for both streams gets the cout line first', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'std-streams-'));
  const file = path.join(folder, 'both');
  const fd = fs.openSync(file, 'w');
  try {
    await run(t, ['ignore', fd, fd]);
    assert.strictEqual(fs.readFileSync(file, 'latin1'), 'std::cout' + eol + 'std::cerr' + eol);
  } finally {
    fs.closeSync(fd);
    fs.rmSync(folder, { recursive: true });
  }
});

// Resolves to what `stream` gives up to its first line end, or up to its
// end: a line may come in more than one 'data' event.
function firstLine(stream) {
  return new Promise((resolve) => {
    let text = '';
    const done = () => {
      stream.off('data', take);
      stream.off('end', done);
      resolve(text);
    };
    const take = (chunk) => {
      text += chunk.toString('latin1');
      if (text.includes('\n')) done();
    };
    stream.on('data', take);
    stream.on('end', done);
  });
}

test('terminate during the wait ends it at once', async (t) => {
  const { child, ended } = start(t, ['ignore', 'ignore', 'pipe']);
  // Racing `ended` passes on its failure if it gives up first.
  const line = await Promise.race([firstLine(child.stderr), ended.then(() => '')]);
  assert.strictEqual(line, 'std::cerr' + eol); // both lines are out: the wait has begun
  const sent = process.hrtime.bigint();
  child.kill('SIGTERM');
  // Its end, and its stream's.
  const end = await Promise.race([ended, delay(endsWithinMs, null)]);
  assert.ok(end, `still running, or its stream still open, ${endsWithinMs} ms after it was told to end`);
  assert.ok(Number(end.at - sent) / 1e6 <= endsWithinMs, `ended ${Number(end.at - sent) / 1e6} ms after`);
  // On Windows Node ends it with TerminateProcess and still reports SIGTERM.
  assert.deepStrictEqual({ code: end.code, signal: end.signal }, { code: null, signal: 'SIGTERM' });
});
