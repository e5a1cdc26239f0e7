//go:build windows

package stdstreams_test

import (
	"fmt"
	"os/exec"
	"syscall"
	"unsafe"
)

// The child runs in a job object that ends whatever it starts once the job
// is closed, the test's own end included.
type group struct{ job syscall.Handle }

var (
	kernel32                 = syscall.NewLazyDLL("kernel32.dll")
	createJobObject          = kernel32.NewProc("CreateJobObjectW")
	setInformationJobObject  = kernel32.NewProc("SetInformationJobObject")
	assignProcessToJobObject = kernel32.NewProc("AssignProcessToJobObject")
	terminateJobObject       = kernel32.NewProc("TerminateJobObject")
)

// JOBOBJECT_EXTENDED_LIMIT_INFORMATION, as laid out for 64-bit Windows.
type extendedLimits struct {
	perProcessUserTimeLimit, perJobUserTimeLimit int64
	limitFlags                                   uint32
	minimumWorkingSetSize, maximumWorkingSetSize uintptr
	activeProcessLimit                           uint32
	affinity                                     uintptr
	priorityClass, schedulingClass               uint32
	ioCounters                                   [6]uint64
	processMemoryLimit, jobMemoryLimit           uintptr
	peakProcessMemoryUsed, peakJobMemoryUsed     uintptr
}

const (
	jobObjectExtendedLimitInformation = 9
	jobObjectLimitKillOnJobClose      = 0x2000
	processSetQuota                   = 0x0100
)

func ownGroup(cmd *exec.Cmd) {}

// joinGroup puts the started child in a new job. It has run for a moment
// by then; std-streams starts nothing, so nothing escapes in that moment.
func joinGroup(cmd *exec.Cmd) (*group, error) {
	job, _, err := createJobObject.Call(0, 0)
	if job == 0 {
		return nil, fmt.Errorf("CreateJobObject: %v", err)
	}
	g := &group{syscall.Handle(job)}
	limits := extendedLimits{limitFlags: jobObjectLimitKillOnJobClose}
	if ok, _, err := setInformationJobObject.Call(job, jobObjectExtendedLimitInformation,
		uintptr(unsafe.Pointer(&limits)), unsafe.Sizeof(limits)); ok == 0 {
		g.kill()
		return nil, fmt.Errorf("SetInformationJobObject: %v", err)
	}
	process, err := syscall.OpenProcess(processSetQuota|syscall.PROCESS_TERMINATE, false, uint32(cmd.Process.Pid))
	if err != nil {
		g.kill()
		return nil, fmt.Errorf("OpenProcess: %v", err)
	}
	defer syscall.CloseHandle(process)
	if ok, _, err := assignProcessToJobObject.Call(job, uintptr(process)); ok == 0 {
		g.kill()
		return nil, fmt.Errorf("AssignProcessToJobObject: %v", err)
	}
	return g, nil
}

// kill ends every process in the job, and closes it.
func (g *group) kill() {
	terminateJobObject.Call(uintptr(g.job), 1)
	syscall.CloseHandle(g.job)
}

// terminate ends the child alone: TerminateProcess(handle, 1).
func terminate(cmd *exec.Cmd) error {
	return cmd.Process.Kill()
}

func terminated(cmd *exec.Cmd) bool {
	return cmd.ProcessState.ExitCode() == 1
}

const terminatedAs = "exit status 1, TerminateProcess's"

// The Windows build writes CR LF.
const eol = "\r\n"
