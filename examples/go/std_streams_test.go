// std-streams as the child process of Go tests.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with: go test -count=1 ./... (in examples/go)
package stdstreams_test

import (
	"bufio"
	"flag"
	"fmt"
	"io"
	"os"
	"os/exec"
	"testing"
	"time"
)

// The program's wait, from which every bound below comes.
const waitMs = 5000
const wait = waitMs * time.Millisecond

// Start-up and reaping on a busy machine have added 1.2 s to the wait.
const least, most = wait - 100*time.Millisecond, wait + 1500*time.Millisecond

// Every test gives up 12 s after its start, its reads included, well past
// the longest run it accepts, and kills the child's whole group.
const giveUp = wait + 7*time.Second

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

// pipe makes a pipe whose read end closes when the test ends.
func pipe(t *testing.T) (*os.File, *os.File) {
	t.Helper()
	r, w, err := os.Pipe()
	if err != nil {
		t.Fatalf("pipe: %v", err)
	}
	t.Cleanup(func() { r.Close() })
	return r, w
}

// openInput is an input that stays open, never written, until the test
// ends: a child that reads it waits for ever.
func openInput(t *testing.T) *os.File {
	t.Helper()
	r, w, err := os.Pipe()
	if err != nil {
		t.Fatalf("pipe: %v", err)
	}
	t.Cleanup(func() { w.Close() })
	return r
}

type child struct {
	cmd   *exec.Cmd
	ended chan struct{} // closed once it is reaped
}

// start starts cmd; the parent's copies of the files it hands the child
// close, so the child's are all that hold them. However the test ends, the
// child's whole group is killed, and the child reaped.
func start(t *testing.T, cmd *exec.Cmd) *child {
	t.Helper()
	ownGroup(cmd)
	err := cmd.Start()
	for _, f := range []any{cmd.Stdin, cmd.Stdout, cmd.Stderr} {
		if f, ok := f.(*os.File); ok {
			f.Close()
		}
	}
	if err != nil {
		t.Fatalf("start %s: %v", program(), err)
	}
	c := &child{cmd, make(chan struct{})}
	go func() {
		cmd.Wait()
		close(c.ended)
	}()
	g, err := joinGroup(cmd)
	t.Cleanup(func() {
		if g != nil {
			g.kill()
		} else {
			cmd.Process.Kill()
		}
		<-c.ended
	})
	if err != nil {
		t.Fatalf("its own group: %v", err)
	}
	return c
}

// endBy waits for the child's end, and fails the test at the deadline.
func (c *child) endBy(t *testing.T, deadline time.Time) {
	t.Helper()
	select {
	case <-c.ended:
	case <-time.After(time.Until(deadline)):
		t.Fatalf("still running %v after its start: its group is killed", giveUp)
	}
}

// readAll reads r to its end on a goroutine of its own.
func readAll(r io.Reader) <-chan string {
	got := make(chan string, 1)
	go func() {
		bytes, _ := io.ReadAll(r)
		got <- string(bytes)
	}()
	return got
}

// readBy gives what a read got once its pipe closed, and fails the test at
// the deadline.
func (c *child) readBy(t *testing.T, deadline time.Time, got <-chan string, what string) string {
	t.Helper()
	select {
	case text := <-got:
		return text
	case <-time.After(time.Until(deadline)):
	}
	select {
	case <-c.ended:
		t.Fatalf("%s still open %v after the start, though the child has ended: what it started holds it; its group is killed", what, giveUp)
	default:
		t.Fatalf("%s still open and the child still running %v after the start: its group is killed", what, giveUp)
	}
	return ""
}

func TestEachStreamGetsItsLineAndItExits0AfterTheWait(t *testing.T) {
	t.Parallel()
	deadline := time.Now().Add(giveUp)
	outRead, outWrite := pipe(t)
	errRead, errWrite := pipe(t)
	cmd := exec.Command(program())
	// An input never written or closed: the program never reads it.
	cmd.Stdin, cmd.Stdout, cmd.Stderr = openInput(t), outWrite, errWrite
	began := time.Now()
	c := start(t, cmd)
	stdout, stderr := readAll(outRead), readAll(errRead)
	c.endBy(t, deadline)
	took := time.Since(began)
	if got, want := c.readBy(t, deadline, stdout, "stdout"), "std::cout"+eol; got != want {
		t.Errorf("stdout %q, want %q", got, want)
	}
	if got, want := c.readBy(t, deadline, stderr, "stderr"), "std::cerr"+eol; got != want {
		t.Errorf("stderr %q, want %q", got, want)
	}
	if !cmd.ProcessState.Success() {
		t.Errorf("%v, want exit status 0", cmd.ProcessState)
	}
	if took < least || took > most {
		t.Errorf("took %v, want %v to %v", took, least, most)
	}
}

func TestOnePipeForBothStreamsGetsTheCoutLineFirst(t *testing.T) {
	t.Parallel()
	deadline := time.Now().Add(giveUp)
	bothRead, bothWrite := pipe(t)
	cmd := exec.Command(program())
	cmd.Stdout, cmd.Stderr = bothWrite, bothWrite
	c := start(t, cmd)
	both := readAll(bothRead)
	c.endBy(t, deadline)
	if got, want := c.readBy(t, deadline, both, "the pipe"), "std::cout"+eol+"std::cerr"+eol; got != want {
		t.Errorf("both streams %q, want %q", got, want)
	}
	if !cmd.ProcessState.Success() {
		t.Errorf("%v, want exit status 0", cmd.ProcessState)
	}
}

func TestTerminateDuringTheWaitEndsItAtOnce(t *testing.T) {
	t.Parallel()
	deadline := time.Now().Add(giveUp)
	errRead, errWrite := pipe(t)
	cmd := exec.Command(program())
	cmd.Stderr = errWrite
	c := start(t, cmd)
	lines := bufio.NewReader(errRead)
	first := make(chan string, 1)
	go func() {
		line, _ := lines.ReadString('\n')
		first <- line
	}()
	line := c.readBy(t, deadline, first, "stderr, with no line end,")
	if want := "std::cerr" + eol; line != want { // both lines are out: the wait has begun
		t.Fatalf("cerr line %q, want %q", line, want)
	}
	rest := readAll(lines)
	sent := time.Now()
	if err := terminate(cmd); err != nil {
		t.Fatalf("terminate: %v", err)
	}
	select {
	case <-c.ended:
	case <-time.After(endsWithin):
		t.Fatalf("still running %v after it was told to end", endsWithin)
	}
	if took := time.Since(sent); took > endsWithin {
		t.Errorf("ended %v after it was told to, want at most %v", took, endsWithin)
	}
	if !terminated(cmd) {
		t.Errorf("ended %v, want %s", cmd.ProcessState, terminatedAs)
	}
	// Ended, it leaves nothing that holds its streams.
	if got := c.readBy(t, deadline, rest, "stderr"); got != "" {
		t.Errorf("after its line, stderr %q, want nothing", got)
	}
}
