//! std-streams as the child process of Rust tests.
//!
//! Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
//! Run with: cargo test (in examples/rust)
use std::fs::{self, File};
use std::io::{BufRead, BufReader, Read};
use std::process::{Child, Command, ExitStatus, Output, Stdio};
use std::sync::mpsc;
use std::thread;
use std::time::{Duration, Instant};

// The wait is 5 s; start-up and reaping on a busy machine have added 1.2 s.
const LEAST: Duration = Duration::from_millis(4900);
const MOST: Duration = Duration::from_millis(6500);
// Every test gives up at 12 s, well past the longest run it accepts, and kills the child.
const GIVE_UP: Duration = Duration::from_secs(12);
// Killed during the wait, it ends at once: here within 16 ms of the signal,
// with 32 at once on 2 busy cores, and up to 827 ms beside a whole test run
// there. The rest is room for a slower parent; a 2 s late end fails.
const ENDS_WITHIN: Duration = Duration::from_millis(1500);

// The Windows build writes CR LF.
const EOL: &str = if cfg!(windows) { "\r\n" } else { "\n" };

fn program() -> Command {
    Command::new(std::env::var_os("STD_STREAMS").unwrap_or_else(|| "std-streams".into()))
}

/// The running program. However the test ends, even by a failed assertion,
/// dropping it kills the child and reaps it.
struct Running(Child);

impl Drop for Running {
    fn drop(&mut self) {
        let _ = self.0.kill(); // fails only once it has been reaped
        let _ = self.0.wait();
    }
}

impl Running {
    fn start(command: &mut Command) -> Running {
        Running(command.stdin(Stdio::null()).spawn().expect("start std-streams"))
    }

    /// How it ended, if it ends within `limit`.
    fn end_within(&mut self, limit: Duration) -> Option<ExitStatus> {
        let until = Instant::now() + limit;
        loop {
            if let Some(status) = self.0.try_wait().expect("wait for std-streams") {
                return Some(status);
            }
            if Instant::now() >= until {
                return None;
            }
            thread::sleep(Duration::from_millis(1));
        }
    }

    /// Waits for the end, and gives up at GIVE_UP.
    fn end(&mut self) -> ExitStatus {
        self.end_within(GIVE_UP).unwrap_or_else(|| panic!("still running after {GIVE_UP:?}: killed"))
    }
}

/// Reads a pipe to its end on a thread of its own, so that no read outlasts the test.
fn read_all(mut pipe: impl Read + Send + 'static) -> thread::JoinHandle<Vec<u8>> {
    thread::spawn(move || {
        let mut bytes = Vec::new();
        let _ = pipe.read_to_end(&mut bytes);
        bytes
    })
}

/// As `Command::output`, but gives up at GIVE_UP.
fn output(command: &mut Command) -> Output {
    let mut child = Running::start(command.stdout(Stdio::piped()).stderr(Stdio::piped()));
    let stdout = read_all(child.0.stdout.take().unwrap());
    let stderr = read_all(child.0.stderr.take().unwrap());
    let status = child.end();
    Output { status, stdout: stdout.join().unwrap(), stderr: stderr.join().unwrap() }
}

#[test]
fn each_stream_gets_its_line_and_it_exits_0_after_the_wait() {
    let start = Instant::now();
    let got = output(&mut program());
    let took = start.elapsed();
    assert_eq!(String::from_utf8_lossy(&got.stdout), format!("std::cout{EOL}"));
    assert_eq!(String::from_utf8_lossy(&got.stderr), format!("std::cerr{EOL}"));
    assert_eq!(got.status.code(), Some(0));
    assert!(LEAST <= took && took <= MOST, "took {took:?}");
}

/// A file of the test's own, in cargo's folder for them, removed however the test ends.
struct TempFile(std::path::PathBuf);

impl Drop for TempFile {
    fn drop(&mut self) {
        let _ = fs::remove_file(&self.0);
    }
}

// The standard library has no portable pipe before Rust 1.87; one file shows the same order.
#[test]
fn one_file_for_both_streams_gets_the_cout_line_first() {
    let path = TempFile(std::path::Path::new(env!("CARGO_TARGET_TMPDIR")).join(format!("both-{}", std::process::id())));
    let file = File::create(&path.0).expect("create the file");
    let status = Running::start(program().stdout(file.try_clone().expect("share the file")).stderr(file)).end();
    let both = fs::read_to_string(&path.0).expect("read the file");
    assert!(status.success());
    assert_eq!(both, format!("std::cout{EOL}std::cerr{EOL}"));
}

#[cfg(unix)]
fn terminate(child: &mut Child) {
    extern "C" {
        fn kill(pid: i32, signal: i32) -> i32;
    }
    const SIGTERM: i32 = 15;
    assert_eq!(unsafe { kill(child.id() as i32, SIGTERM) }, 0);
}

#[cfg(windows)]
fn terminate(child: &mut Child) {
    child.kill().expect("TerminateProcess"); // with exit code 1
}

#[test]
fn terminate_during_the_wait_ends_it_at_once() {
    let mut child = Running::start(program().stdout(Stdio::null()).stderr(Stdio::piped()));
    let stderr = child.0.stderr.take().unwrap();
    let (sender, first_line) = mpsc::channel();
    thread::spawn(move || {
        let mut line = String::new();
        let _ = BufReader::new(stderr).read_line(&mut line);
        let _ = sender.send(line);
    });
    let line = first_line.recv_timeout(GIVE_UP).expect("no cerr line in time");
    assert_eq!(line, format!("std::cerr{EOL}")); // both lines are out: the wait has begun
    let sent = Instant::now();
    terminate(&mut child.0);
    let status = child.end_within(ENDS_WITHIN).expect("still running after it was told to end");
    assert!(sent.elapsed() <= ENDS_WITHIN, "ended {:?} after it was told to", sent.elapsed());
    #[cfg(unix)]
    assert_eq!(std::os::unix::process::ExitStatusExt::signal(&status), Some(15));
    #[cfg(windows)]
    assert_eq!(status.code(), Some(1));
}
