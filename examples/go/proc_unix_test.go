//go:build !windows

package stdstreams_test

import (
	"os/exec"
	"syscall"
)

// The child leads a process group of its own, which holds whatever it starts.
type group struct{ pid int }

func ownGroup(cmd *exec.Cmd) {
	cmd.SysProcAttr = &syscall.SysProcAttr{Setpgid: true}
}

func joinGroup(cmd *exec.Cmd) (*group, error) {
	return &group{cmd.Process.Pid}, nil
}

// kill ends every process left in the group; none left is as good.
func (g *group) kill() {
	syscall.Kill(-g.pid, syscall.SIGKILL)
}

// terminate asks the child alone to end.
func terminate(cmd *exec.Cmd) error {
	return cmd.Process.Signal(syscall.SIGTERM)
}

// terminated says whether the child ended as terminate asks it to.
func terminated(cmd *exec.Cmd) bool {
	status := cmd.ProcessState.Sys().(syscall.WaitStatus)
	return status.Signaled() && status.Signal() == syscall.SIGTERM
}

const terminatedAs = "killed by SIGTERM"

// The program writes LF.
const eol = "\n"
