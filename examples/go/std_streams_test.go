// std-streams as the child process of Go tests.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with: go test -count=1 ./... (in examples/go)
package stdstreams_test

import (
	"bufio"
	"bytes"
	"context"
	"flag"
	"fmt"
	"io"
	"os"
	"os/exec"
	"runtime"
	"syscall"
	"testing"
	"time"
)

// The wait is 5 s; start-up and reaping on a busy machine have added 1.2 s.
const least, most = 4900 * time.Millisecond, 6500 * time.Millisecond

// Every test gives up at 12 s, well past the longest run it accepts, and kills the child.
const giveUp = 12 * time.Second

// Killed during the wait, it ends at once: here within 19 ms of the signal,
// with 32 at once on 2 busy cores, and up to 827 ms beside a whole test run
// there. The rest is room for a slower parent; a 2 s late end fails.
const endsWithin = 1500 * time.Millisecond

func program() string {
	if p := os.Getenv("STD_STREAMS"); p != "" {
		return p
	}
	return "std-streams"
}

// Go's test cache keys on the test's own files and environment, never on a
// program outside the module: a changed std-streams at the same path would
// pass "(cached)". So the tests run only with -count, which turns the cache off.
func TestMain(m *testing.M) {
	flag.Parse()
	counted := false
	flag.Visit(func(f *flag.Flag) { counted = counted || f.Name == "test.count" })
	if !counted {
		fmt.Fprintln(os.Stderr, "run with go test -count=1: Go's test cache cannot see a changed std-streams")
		os.Exit(2)
	}
	os.Exit(m.Run())
}

// The Windows build writes CR LF.
func line(text string) string {
	if runtime.GOOS == "windows" {
		return text + "\r\n"
	}
	return text + "\n"
}

// run runs the program to its end, writing its streams to stdout and stderr,
// and says how long that took. At giveUp the child is killed and reaped, and
// the test stops.
func run(t *testing.T, stdout, stderr io.Writer) (time.Duration, error) {
	t.Helper()
	ctx, cancel := context.WithTimeout(context.Background(), giveUp)
	defer cancel()
	cmd := exec.CommandContext(ctx, program())
	cmd.Stdout, cmd.Stderr = stdout, stderr
	start := time.Now()
	err := cmd.Run()
	took := time.Since(start)
	if ctx.Err() != nil {
		t.Fatalf("still running after %v: killed", giveUp)
	}
	return took, err
}

func TestEachStreamGetsItsLineAndItExits0AfterTheWait(t *testing.T) {
	t.Parallel()
	var stdout, stderr bytes.Buffer
	took, err := run(t, &stdout, &stderr)
	if err != nil {
		t.Fatalf("run: %v", err)
	}
	if got, want := stdout.String(), line("std::cout"); got != want {
		t.Errorf("stdout %q, want %q", got, want)
	}
	if got, want := stderr.String(), line("std::cerr"); got != want {
		t.Errorf("stderr %q, want %q", got, want)
	}
	if took < least || took > most {
		t.Errorf("took %v, want %v to %v", took, least, most)
	}
}

func TestOnePipeForBothStreamsGetsTheCoutLineFirst(t *testing.T) {
	t.Parallel()
	var both bytes.Buffer
	// One writer: exec gives both streams one pipe.
	if _, err := run(t, &both, &both); err != nil {
		t.Fatalf("run: %v", err)
	}
	if got, want := both.String(), line("std::cout")+line("std::cerr"); got != want {
		t.Errorf("both streams %q, want %q", got, want)
	}
}

func TestTerminateDuringTheWaitEndsItAtOnce(t *testing.T) {
	t.Parallel()
	ctx, cancel := context.WithTimeout(context.Background(), giveUp) // kills the child at giveUp
	t.Cleanup(cancel)
	cmd := exec.CommandContext(ctx, program())
	stderr, err := cmd.StderrPipe()
	if err != nil {
		t.Fatal(err)
	}
	if err := cmd.Start(); err != nil {
		t.Fatalf("start: %v", err)
	}
	first, _ := bufio.NewReader(stderr).ReadString('\n') // returns at giveUp at the latest
	ended := make(chan struct{})
	go func() {
		cmd.Wait()
		close(ended)
	}()
	// However the test ends, the child is killed and reaped.
	t.Cleanup(func() {
		cancel()
		<-ended
	})
	if want := line("std::cerr"); first != want { // both lines are out: the wait has begun
		t.Fatalf("cerr line %q, want %q", first, want)
	}
	sent := time.Now()
	if runtime.GOOS == "windows" {
		cmd.Process.Kill() // TerminateProcess(handle, 1)
	} else {
		cmd.Process.Signal(syscall.SIGTERM)
	}
	select {
	case <-ended:
	case <-time.After(endsWithin):
		t.Fatalf("still running %v after it was told to end", endsWithin)
	}
	if took := time.Since(sent); took > endsWithin {
		t.Errorf("ended %v after it was told to, want at most %v", took, endsWithin)
	}
	status := cmd.ProcessState.Sys().(syscall.WaitStatus)
	if runtime.GOOS == "windows" {
		if status.ExitStatus() != 1 {
			t.Errorf("exit status %d, want 1", status.ExitStatus())
		}
	} else if !status.Signaled() || status.Signal() != syscall.SIGTERM {
		t.Errorf("ended %v, want killed by SIGTERM", cmd.ProcessState)
	}
}
