//! std-streams as the child process of Rust tests.
//!
//! Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
//! Run with: cargo test (in examples/rust)
use std::fs::{self, File};
use std::io::{BufRead, BufReader};
use std::process::{Command, Stdio};
use std::time::{Duration, Instant};

// Safe on a busy machine: the wait is 5 s, and start-up and reaping add little.
const LEAST: Duration = Duration::from_millis(4900);
const MOST: Duration = Duration::from_millis(6000);

// The Windows build writes CR LF.
const EOL: &str = if cfg!(windows) { "\r\n" } else { "\n" };

fn program() -> Command {
    Command::new(std::env::var_os("STD_STREAMS").unwrap_or_else(|| "std-streams".into()))
}

#[test]
fn each_stream_gets_its_line_and_it_exits_0_after_the_wait() {
    let start = Instant::now();
    let got = program().stdin(Stdio::null()).output().expect("run std-streams");
    let took = start.elapsed();
    assert_eq!(String::from_utf8_lossy(&got.stdout), format!("std::cout{EOL}"));
    assert_eq!(String::from_utf8_lossy(&got.stderr), format!("std::cerr{EOL}"));
    assert_eq!(got.status.code(), Some(0));
    assert!(LEAST <= took && took <= MOST, "took {took:?}");
}

// The standard library has no portable pipe before Rust 1.87; one file shows the same order.
#[test]
fn one_file_for_both_streams_gets_the_cout_line_first() {
    let path = std::env::temp_dir().join(format!("std-streams-{}", std::process::id()));
    let file = File::create(&path).expect("create the file");
    let status = program()
        .stdout(file.try_clone().expect("share the file"))
        .stderr(file)
        .status()
        .expect("run std-streams");
    let both = fs::read_to_string(&path).expect("read the file");
    fs::remove_file(&path).expect("remove the file");
    assert!(status.success());
    assert_eq!(both, format!("std::cout{EOL}std::cerr{EOL}"));
}

#[cfg(unix)]
fn terminate(child: &mut std::process::Child) {
    extern "C" {
        fn kill(pid: i32, signal: i32) -> i32;
    }
    const SIGTERM: i32 = 15;
    assert_eq!(unsafe { kill(child.id() as i32, SIGTERM) }, 0);
}

#[cfg(windows)]
fn terminate(child: &mut std::process::Child) {
    child.kill().expect("TerminateProcess"); // with exit code 1
}

#[test]
fn terminate_during_the_wait_ends_it() {
    let mut child = program().stdout(Stdio::null()).stderr(Stdio::piped()).spawn().expect("start std-streams");
    let mut line = String::new();
    BufReader::new(child.stderr.take().unwrap()).read_line(&mut line).expect("read the cerr line");
    assert_eq!(line, format!("std::cerr{EOL}")); // both lines are out: the wait has begun
    terminate(&mut child);
    let status = child.wait().expect("wait");
    #[cfg(unix)]
    assert_eq!(std::os::unix::process::ExitStatusExt::signal(&status), Some(15));
    #[cfg(windows)]
    assert_eq!(status.code(), Some(1));
}
