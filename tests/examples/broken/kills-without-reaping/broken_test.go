// A broken example: its test kills the program in its cleanup and ends
// without waiting for it, so nothing reaps it.
package broken_test

import (
	"os"
	"os/exec"
	"testing"
)

func TestKillsItAndWalksAway(t *testing.T) {
	cmd := exec.Command(os.Getenv("STD_STREAMS"))
	if err := cmd.Start(); err != nil {
		t.Fatalf("start: %v", err)
	}
	t.Cleanup(func() { cmd.Process.Kill() })
}
