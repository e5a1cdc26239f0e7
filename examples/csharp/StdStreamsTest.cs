// std-streams as the child process of NUnit tests (NUnit 2.6 or 3).
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// With .NET: dotnet test (StdStreamsTest.csproj). With Mono, from examples/csharp:
//   mcs -target:library -pkg:nunit -out:StdStreamsTest.dll StdStreamsTest.cs
//   nunit-console -nologo -noresult StdStreamsTest.dll
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading.Tasks;
using NUnit.Framework;

[TestFixture]
public class StdStreamsTest
{
    static readonly string PROGRAM = Environment.GetEnvironmentVariable("STD_STREAMS") ?? "std-streams";
    static readonly bool WINDOWS = Environment.OSVersion.Platform == PlatformID.Win32NT;
    static readonly string EOL = WINDOWS ? "\r\n" : "\n"; // the Windows build writes CR LF

    // The program's wait; the bounds allow for start-up and reaping on a busy machine.
    const int WAIT_MS = 5000;
    const int LEAST_MS = WAIT_MS - 100, MOST_MS = WAIT_MS + 1500;
    // Each test gives up at 12 s, its reads included, well past the longest run it accepts.
    const int GIVE_UP_MS = 12000;
    // Killed during the wait, it ends at once; the rest is room for a slower
    // parent, and a 2 s late end fails.
    const int ENDS_WITHIN_MS = 1500;

    const int SIGKILL = 9, SIGTERM = 15;

    [DllImport("libc", SetLastError = true)]
    static extern int kill(int pid, int signal);

    readonly List<Process> started = new List<Process>();
    Stopwatch clock;

    [SetUp]
    public void StartClock()
    {
        clock = Stopwatch.StartNew();
    }

    // However the test ends, what it started is killed and reaped. On POSIX
    // the child leads a process group of its own, and the whole group goes:
    // whatever it started, holding its pipes, goes with it.
    [TearDown]
    public void EndChildren()
    {
        foreach (Process child in started) {
            if (WINDOWS) {
                try {
                    child.Kill();
                } catch (InvalidOperationException) {
                    // it has ended
                } catch (System.ComponentModel.Win32Exception) {
                    // it is ending
                }
            } else {
                kill(-child.Id, SIGKILL);
            }
            child.WaitForExit();
            child.Dispose();
        }
        started.Clear();
    }

    int LeftMs()
    {
        return Math.Max(0, GIVE_UP_MS - (int)clock.ElapsedMilliseconds);
    }

    // Starts the program with its output streams on pipes. Its input is a
    // pipe too: closed at once unless keepInput, then never written.
    Process Start(bool keepInput)
    {
        var info = new ProcessStartInfo {
            UseShellExecute = false,
            RedirectStandardInput = true,
            RedirectStandardOutput = true,
            RedirectStandardError = true,
        };
        if (WINDOWS) {
            info.FileName = PROGRAM;
        } else {
            // setsid makes the program the leader of a new group, then
            // becomes it: the pid is the program's own.
            info.FileName = "setsid";
            info.Arguments = "\"" + PROGRAM + "\"";
        }
        Process child = Process.Start(info);
        started.Add(child);
        if (!keepInput) {
            child.StandardInput.Close();
        }
        return child;
    }

    // Byte for byte: Latin-1 maps each byte to one char, so a CR stays.
    static string Text(byte[] bytes)
    {
        return Encoding.GetEncoding("iso-8859-1").GetString(bytes);
    }

    static Task<byte[]> ReadAll(Stream stream)
    {
        return Task.Run(() => {
            var got = new MemoryStream();
            stream.CopyTo(got);
            return got.ToArray();
        });
    }

    // Reads to the line end, however the line comes.
    static Task<byte[]> ReadLine(Stream stream)
    {
        return Task.Run(() => {
            var got = new MemoryStream();
            for (int b; (b = stream.ReadByte()) != -1;) {
                got.WriteByte((byte)b);
                if (b == '\n') {
                    break;
                }
            }
            return got.ToArray();
        });
    }

    T Within<T>(Task<T> task, string what)
    {
        if (!task.Wait(LeftMs())) {
            Assert.Fail(what + " after " + GIVE_UP_MS + " ms: killed");
        }
        return task.Result;
    }

    void End(Process child)
    {
        if (!child.WaitForExit(LeftMs())) {
            Assert.Fail("still running after " + GIVE_UP_MS + " ms: killed");
        }
    }

    [Test]
    public void EachStreamGetsItsLineAndItExits0AfterTheWait()
    {
        Process child = Start(keepInput: true); // a program that reads its input never ends
        Task<byte[]> stdout = ReadAll(child.StandardOutput.BaseStream);
        Task<byte[]> stderr = ReadAll(child.StandardError.BaseStream);
        End(child);
        long ms = clock.ElapsedMilliseconds;
        Assert.AreEqual("std::cout" + EOL, Text(Within(stdout, "stdout still open")));
        Assert.AreEqual("std::cerr" + EOL, Text(Within(stderr, "stderr still open")));
        Assert.AreEqual(0, child.ExitCode);
        Assert.That(ms, Is.InRange(LEAST_MS, MOST_MS), "took " + ms + " ms");
    }

    // Process gives each stream a pipe of its own: one pipe for both needs a
    // shell to join them.
    [Test]
    public void OnePipeForBothStreamsGetsTheCoutLineFirst()
    {
        var info = new ProcessStartInfo {
            UseShellExecute = false,
            RedirectStandardInput = true,
            RedirectStandardOutput = true,
        };
        string quoted = "\"" + PROGRAM + "\"";
        if (WINDOWS) {
            info.FileName = "cmd.exe";
            info.Arguments = "/d /s /c \"" + quoted + " 2>&1\"";
        } else {
            info.FileName = "setsid";
            info.Arguments = "sh -c 'exec \"$0\" 2>&1' " + quoted;
        }
        Process child = Process.Start(info);
        started.Add(child);
        child.StandardInput.Close();
        Task<byte[]> both = ReadAll(child.StandardOutput.BaseStream);
        End(child);
        Assert.AreEqual("std::cout" + EOL + "std::cerr" + EOL, Text(Within(both, "the pipe still open")));
    }

    [Test]
    public void TerminateDuringTheWaitEndsItAtOnce()
    {
        Process child = Start(keepInput: false);
        byte[] line = Within(ReadLine(child.StandardError.BaseStream), "no cerr line");
        Assert.AreEqual("std::cerr" + EOL, Text(line)); // both lines are out: the wait has begun
        var sent = Stopwatch.StartNew();
        if (WINDOWS) {
            child.Kill(); // TerminateProcess(handle, -1)
        } else {
            kill(child.Id, SIGTERM);
        }
        if (!child.WaitForExit(Math.Min(ENDS_WITHIN_MS, LeftMs()))) {
            Assert.Fail("still running " + ENDS_WITHIN_MS + " ms after it was told to end");
        }
        long ms = sent.ElapsedMilliseconds;
        Assert.That(ms, Is.LessThanOrEqualTo(ENDS_WITHIN_MS), "ended " + ms + " ms after it was told to");
        // Its pipe closes with it, unless something it started holds it.
        int left = (int)Math.Max(0, Math.Min(ENDS_WITHIN_MS - sent.ElapsedMilliseconds, LeftMs()));
        if (!ReadAll(child.StandardError.BaseStream).Wait(left)) {
            Assert.Fail("its stderr still open " + ENDS_WITHIN_MS + " ms after it was told to end: what it started holds it");
        }
        // 128 + 15 for a child killed by SIGTERM (and so for an exit with 143).
        Assert.AreEqual(WINDOWS ? -1 : 128 + SIGTERM, child.ExitCode);
    }
}
