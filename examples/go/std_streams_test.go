// std-streams as the child process of Go tests.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with: go test ./... (in examples/go)
package stdstreams_test

import (
	"bufio"
	"bytes"
	"os"
	"os/exec"
	"runtime"
	"syscall"
	"testing"
	"time"
)

// Safe on a busy machine: the wait is 5 s, and start-up and reaping add little.
const least, most = 4900 * time.Millisecond, 6000 * time.Millisecond

func program() string {
	if p := os.Getenv("STD_STREAMS"); p != "" {
		return p
	}
	return "std-streams"
}

// The Windows build writes CR LF.
func line(text string) string {
	if runtime.GOOS == "windows" {
		return text + "\r\n"
	}
	return text + "\n"
}

func TestEachStreamGetsItsLineAndItExits0AfterTheWait(t *testing.T) {
	t.Parallel()
	var stdout, stderr bytes.Buffer
	cmd := exec.Command(program())
	cmd.Stdout, cmd.Stderr = &stdout, &stderr
	start := time.Now()
	err := cmd.Run()
	took := time.Since(start)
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
	cmd := exec.Command(program())
	cmd.Stdout, cmd.Stderr = &both, &both // one writer: exec gives both streams one pipe
	if err := cmd.Run(); err != nil {
		t.Fatalf("run: %v", err)
	}
	if got, want := both.String(), line("std::cout")+line("std::cerr"); got != want {
		t.Errorf("both streams %q, want %q", got, want)
	}
}

func TestTerminateDuringTheWaitEndsIt(t *testing.T) {
	t.Parallel()
	cmd := exec.Command(program())
	stderr, err := cmd.StderrPipe()
	if err != nil {
		t.Fatal(err)
	}
	if err := cmd.Start(); err != nil {
		t.Fatalf("start: %v", err)
	}
	if _, err := bufio.NewReader(stderr).ReadString('\n'); err != nil { // both lines are out: the wait has begun
		t.Fatalf("read the cerr line: %v", err)
	}
	if runtime.GOOS == "windows" {
		cmd.Process.Kill() // TerminateProcess(handle, 1)
	} else {
		cmd.Process.Signal(syscall.SIGTERM)
	}
	cmd.Wait()
	status := cmd.ProcessState.Sys().(syscall.WaitStatus)
	if runtime.GOOS == "windows" {
		if status.ExitStatus() != 1 {
			t.Errorf("exit status %d, want 1", status.ExitStatus())
		}
	} else if !status.Signaled() || status.Signal() != syscall.SIGTERM {
		t.Errorf("ended %v, want killed by SIGTERM", cmd.ProcessState)
	}
}
