//! std-streams as the child process of Rust tests.
//!
//! Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
//! Run with: cargo test (in examples/rust)
use std::fs::{self, File};
use std::io::{BufRead, BufReader, Read};
use std::process::{Child, ChildStdin, Command, ExitStatus, Output, Stdio};
use std::sync::mpsc::{self, Receiver};
use std::thread;
use std::time::{Duration, Instant};

// The program's wait, from which every bound below comes.
const WAIT_MS: u64 = 5000;
// Start-up and reaping on a busy machine have added 1.2 s to the wait.
const LEAST: Duration = Duration::from_millis(WAIT_MS - 100);
const MOST: Duration = Duration::from_millis(WAIT_MS + 1500);
// Every test gives up 12 s after its start, its reads included, well past
// the longest run it accepts, and kills the child's whole group.
const GIVE_UP: Duration = Duration::from_millis(WAIT_MS + 7000);
// Killed during the wait, it ends at once: here within 16 ms of the signal,
// with 32 at once on 2 busy cores, and up to 827 ms beside a whole test run
// there. The rest is room for a slower parent; a 2 s late end fails.
const ENDS_WITHIN: Duration = Duration::from_millis(1500);

// The Windows build writes CR LF.
const EOL: &str = if cfg!(windows) { "\r\n" } else { "\n" };

fn program() -> Command {
    Command::new(std::env::var_os("STD_STREAMS").unwrap_or_else(|| "std-streams".into()))
}

/// The running program, in a process group (a job object on Windows) of its
/// own that holds whatever it starts. However the test ends, even by a failed
/// assertion, dropping it kills the whole group and reaps the child; then its
/// input closes.
struct Running {
    child: Child,
    group: Group,
    _input: Option<ChildStdin>,
}

#[cfg(unix)]
struct Group(i32);

#[cfg(unix)]
impl Group {
    fn own(command: &mut Command) -> &mut Command {
        use std::os::unix::process::CommandExt;
        extern "C" {
            fn setpgid(pid: i32, group: i32) -> i32;
        }
        // Rust 1.64's process_group, for older compilers.
        unsafe {
            command.pre_exec(|| if setpgid(0, 0) == 0 { Ok(()) } else { Err(std::io::Error::last_os_error()) })
        }
    }

    fn join(child: &Child) -> Result<Group, String> {
        Ok(Group(child.id() as i32))
    }

    fn kill(&self) {
        extern "C" {
            fn kill(pid: i32, signal: i32) -> i32;
        }
        const SIGKILL: i32 = 9;
        unsafe { kill(-self.0, SIGKILL) }; // none left is as good
    }
}

#[cfg(windows)]
struct Group(*mut std::ffi::c_void);

#[cfg(windows)]
impl Group {
    fn own(command: &mut Command) -> &mut Command {
        command
    }

    /// Puts the started child in a job that ends all it holds once closed.
    /// The child has run for a moment by then; std-streams starts nothing,
    /// so nothing escapes in that moment.
    fn join(child: &Child) -> Result<Group, String> {
        use std::ffi::c_void;
        use std::os::windows::io::AsRawHandle;
        // JOBOBJECT_EXTENDED_LIMIT_INFORMATION, as laid out for 64-bit Windows.
        #[repr(C)]
        #[derive(Default)]
        struct ExtendedLimits {
            per_process_user_time_limit: i64,
            per_job_user_time_limit: i64,
            limit_flags: u32,
            minimum_working_set_size: usize,
            maximum_working_set_size: usize,
            active_process_limit: u32,
            affinity: usize,
            priority_class: u32,
            scheduling_class: u32,
            io_counters: [u64; 6],
            process_memory_limit: usize,
            job_memory_limit: usize,
            peak_process_memory_used: usize,
            peak_job_memory_used: usize,
        }
        #[link(name = "kernel32")]
        extern "system" {
            fn CreateJobObjectW(attributes: *mut c_void, name: *const u16) -> *mut c_void;
            fn SetInformationJobObject(job: *mut c_void, class: i32, info: *const c_void, length: u32) -> i32;
            fn AssignProcessToJobObject(job: *mut c_void, process: *mut c_void) -> i32;
        }
        const EXTENDED_LIMIT_INFORMATION: i32 = 9;
        const KILL_ON_JOB_CLOSE: u32 = 0x2000;
        let limits = ExtendedLimits { limit_flags: KILL_ON_JOB_CLOSE, ..Default::default() };
        let failed = |call: &str| Err(format!("{call}: {}", std::io::Error::last_os_error()));
        let group = Group(unsafe { CreateJobObjectW(std::ptr::null_mut(), std::ptr::null()) });
        if group.0.is_null() {
            return failed("CreateJobObject");
        }
        let size = std::mem::size_of::<ExtendedLimits>() as u32;
        let info = &limits as *const ExtendedLimits as *const c_void;
        if unsafe { SetInformationJobObject(group.0, EXTENDED_LIMIT_INFORMATION, info, size) } == 0 {
            return failed("SetInformationJobObject");
        }
        if unsafe { AssignProcessToJobObject(group.0, child.as_raw_handle() as *mut c_void) } == 0 {
            return failed("AssignProcessToJobObject");
        }
        Ok(group)
    }

    fn kill(&self) {
        #[link(name = "kernel32")]
        extern "system" {
            fn TerminateJobObject(job: *mut std::ffi::c_void, code: u32) -> i32;
        }
        unsafe { TerminateJobObject(self.0, 1) };
    }
}

#[cfg(windows)]
impl Drop for Group {
    fn drop(&mut self) {
        #[link(name = "kernel32")]
        extern "system" {
            fn CloseHandle(handle: *mut std::ffi::c_void) -> i32;
        }
        unsafe { CloseHandle(self.0) };
    }
}

impl Drop for Running {
    fn drop(&mut self) {
        self.group.kill();
        let _ = self.child.wait();
    }
}

impl Running {
    /// Starts it with its input on the null device, or, if `open_input`, on
    /// a pipe never written or closed while it runs.
    fn start(command: &mut Command, open_input: bool) -> Running {
        let input = if open_input { Stdio::piped() } else { Stdio::null() };
        let mut child = Group::own(command.stdin(input)).spawn().expect("start std-streams");
        let input = child.stdin.take();
        match Group::join(&child) {
            Ok(group) => Running { child, group, _input: input },
            Err(why) => {
                let _ = child.kill();
                let _ = child.wait();
                panic!("its own group: {why}");
            }
        }
    }

    /// How it ended, if it ends by `deadline`.
    fn end_by(&mut self, deadline: Instant) -> Option<ExitStatus> {
        loop {
            if let Some(status) = self.child.try_wait().expect("wait for std-streams") {
                return Some(status);
            }
            if Instant::now() >= deadline {
                return None;
            }
            thread::sleep(Duration::from_millis(1));
        }
    }

    /// Waits for the end, and gives up at the deadline.
    fn end(&mut self, deadline: Instant) -> ExitStatus {
        self.end_by(deadline).unwrap_or_else(|| panic!("still running {GIVE_UP:?} after its start: its group is killed"))
    }
}

/// Reads a pipe to its end on a thread of its own, so that no read outlasts the test.
fn read_all(mut pipe: impl Read + Send + 'static) -> Receiver<Vec<u8>> {
    let (sender, got) = mpsc::channel();
    thread::spawn(move || {
        let mut bytes = Vec::new();
        let _ = pipe.read_to_end(&mut bytes);
        let _ = sender.send(bytes);
    });
    got
}

/// What a read got once the ended child's pipe closed; gives up at the deadline.
fn read_by<T>(got: &Receiver<T>, deadline: Instant, what: &str) -> T {
    got.recv_timeout(deadline.saturating_duration_since(Instant::now())).unwrap_or_else(|_| {
        panic!("{what} still open {GIVE_UP:?} after the start, though the child has ended: what it started holds it; its group is killed")
    })
}

/// As `Command::output`, with its input an open pipe never written, and
/// one deadline for the run and its reads.
fn output(command: &mut Command) -> Output {
    let deadline = Instant::now() + GIVE_UP;
    let mut child = Running::start(command.stdout(Stdio::piped()).stderr(Stdio::piped()), true);
    let stdout = read_all(child.child.stdout.take().unwrap());
    let stderr = read_all(child.child.stderr.take().unwrap());
    let status = child.end(deadline);
    Output { status, stdout: read_by(&stdout, deadline, "stdout"), stderr: read_by(&stderr, deadline, "stderr") }
}

#[test]
fn each_stream_gets_its_line_and_it_exits_0_after_the_wait() {
    let start = Instant::now();
    let got = output(&mut program()); // its input never read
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
    let deadline = Instant::now() + GIVE_UP;
    let mut child = Running::start(program().stdout(file.try_clone().expect("share the file")).stderr(file), false);
    let status = child.end(deadline);
    let both = fs::read_to_string(&path.0).expect("read the file");
    assert!(status.success());
    assert_eq!(both, format!("std::cout{EOL}std::cerr{EOL}"));
}

/// Asks the child alone to end.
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
    let deadline = Instant::now() + GIVE_UP;
    let mut child = Running::start(program().stdout(Stdio::null()).stderr(Stdio::piped()), false);
    let stderr = child.child.stderr.take().unwrap();
    let (sender, first_line) = mpsc::channel();
    let (rest_sender, rest) = mpsc::channel();
    thread::spawn(move || {
        let mut stderr = BufReader::new(stderr);
        let mut line = String::new();
        let _ = stderr.read_line(&mut line);
        let _ = sender.send(line);
        let mut more = Vec::new();
        let _ = stderr.read_to_end(&mut more);
        let _ = rest_sender.send(more);
    });
    let line = first_line
        .recv_timeout(deadline.saturating_duration_since(Instant::now()))
        .unwrap_or_else(|_| panic!("no cerr line {GIVE_UP:?} after the start: its group is killed"));
    assert_eq!(line, format!("std::cerr{EOL}")); // both lines are out: the wait has begun
    let sent = Instant::now();
    terminate(&mut child.child);
    let status = child.end_by(sent + ENDS_WITHIN).expect("still running after it was told to end");
    assert!(sent.elapsed() <= ENDS_WITHIN, "ended {:?} after it was told to", sent.elapsed());
    #[cfg(unix)]
    assert_eq!(std::os::unix::process::ExitStatusExt::signal(&status), Some(15));
    #[cfg(windows)]
    assert_eq!(status.code(), Some(1));
    // Ended, it leaves nothing that holds its streams.
    assert_eq!(String::from_utf8_lossy(&read_by(&rest, deadline, "stderr")), "");
}
