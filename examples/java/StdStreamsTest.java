// std-streams as the child process of JUnit 5 tests.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with JUnit's console launcher (Debian's junit5), from examples/java:
//   javac -d classes -cp /usr/share/java/junit-platform-console-standalone.jar StdStreamsTest.java
//   java -jar /usr/share/java/junit-platform-console-standalone.jar -cp classes --select-class StdStreamsTest \
//       --config=junit.jupiter.execution.parallel.enabled=true --disable-banner --disable-ansi-colors
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.Executor;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.parallel.Execution;
import org.junit.jupiter.api.parallel.ExecutionMode;

@Execution(ExecutionMode.CONCURRENT) // each test waits 5 s; they run side by side
class StdStreamsTest {
    static final String PROGRAM = System.getenv().getOrDefault("STD_STREAMS", "std-streams");
    static final boolean WINDOWS = System.getProperty("os.name").startsWith("Windows");
    static final String EOL = WINDOWS ? "\r\n" : "\n"; // the Windows build writes CR LF

    // The program's wait, from which every bound below comes.
    static final long WAIT_MS = 5000;
    // Start-up and reaping on a busy machine have added 1.2 s to the wait.
    static final long LEAST_MS = WAIT_MS - 100, MOST_MS = WAIT_MS + 1500;
    // Every test gives up 12 s after its start, its reads included, well past
    // the longest run it accepts, and kills the child's whole group.
    static final long GIVE_UP_MS = WAIT_MS + 7000;
    // Killed during the wait, it ends at once: here within 98 ms of the signal,
    // with 24 at once on 2 busy cores, and up to 827 ms beside a whole test run
    // there. The rest is room for a slower parent; a 2 s late end fails.
    static final long ENDS_WITHIN_MS = 1500;

    // A thread for each read: a read blocks until its child ends, and in a
    // shared pool it would hold up the reads of the other tests.
    static final Executor THREADS = task -> {
        Thread thread = new Thread(task);
        thread.setDaemon(true);
        thread.start();
    };

    final List<Process> started = new ArrayList<>();
    final long deadline = System.nanoTime() + GIVE_UP_MS * 1_000_000; // the test's one deadline

    // However the test ends, each child's whole group is killed and the
    // child reaped; then its input closes.
    @AfterEach
    void endChildren() throws Exception {
        for (Process child : started) {
            if (WINDOWS) { // no groups: what it started, while it still runs
                child.descendants().forEach(ProcessHandle::destroyForcibly);
            } else { // none left is as good
                new ProcessBuilder("kill", "-KILL", "--", "-" + child.pid()).start().waitFor();
            }
            child.destroyForcibly(); // does nothing once it has ended
            child.waitFor();
            child.getOutputStream().close();
        }
    }

    // Starts the program, on POSIX in a process group of its own that holds
    // whatever it starts (setsid runs it in its own place), with its input on
    // the null device, or, if openInput, on a pipe never written or closed.
    Process start(ProcessBuilder builder, boolean openInput) throws IOException {
        if (!WINDOWS) {
            builder.command().add(0, "setsid");
        }
        if (!openInput) {
            builder.redirectInput(ProcessBuilder.Redirect.from(new File(WINDOWS ? "NUL" : "/dev/null")));
        }
        Process child = builder.start();
        started.add(child);
        return child;
    }

    long msLeft() {
        return Math.max(0, (deadline - System.nanoTime()) / 1_000_000);
    }

    // Byte for byte: ISO 8859-1 maps each byte to one char, so a CR stays.
    static String text(byte[] bytes) {
        return new String(bytes, StandardCharsets.ISO_8859_1);
    }

    // Reads a stream to its end on a thread of its own, so that no read outlasts the test.
    static CompletableFuture<byte[]> readAll(InputStream stream) {
        return CompletableFuture.supplyAsync(() -> {
            try {
                return stream.readAllBytes();
            } catch (IOException e) {
                throw new RuntimeException(e);
            }
        }, THREADS);
    }

    // Waits for the end, and gives up at the deadline.
    void end(Process child) throws InterruptedException {
        if (!child.waitFor(msLeft(), TimeUnit.MILLISECONDS)) {
            fail("still running " + GIVE_UP_MS + " ms after its start: its group is killed");
        }
    }

    // What a read got once the ended child's pipe closed; gives up at the deadline.
    <T> T read(CompletableFuture<T> future, String what) throws Exception {
        try {
            return future.get(msLeft(), TimeUnit.MILLISECONDS);
        } catch (TimeoutException e) {
            return fail(what + " still open " + GIVE_UP_MS
                    + " ms after the start, though the child has ended: what it started holds it; its group is killed");
        } catch (ExecutionException e) {
            throw (Exception) e.getCause();
        }
    }

    @Test
    void eachStreamGetsItsLineAndItExits0AfterTheWait() throws Exception {
        long start = System.nanoTime();
        Process child = start(new ProcessBuilder(PROGRAM), true); // its input never read
        CompletableFuture<byte[]> out = readAll(child.getInputStream());
        CompletableFuture<byte[]> err = readAll(child.getErrorStream());
        end(child);
        long ms = (System.nanoTime() - start) / 1_000_000;
        assertEquals("std::cout" + EOL, text(read(out, "stdout")));
        assertEquals("std::cerr" + EOL, text(read(err, "stderr")));
        assertEquals(0, child.exitValue());
        assertTrue(LEAST_MS <= ms && ms <= MOST_MS, "took " + ms + " ms");
    }

    @Test
    void onePipeForBothStreamsGetsTheCoutLineFirst() throws Exception {
        Process child = start(new ProcessBuilder(PROGRAM).redirectErrorStream(true), false); // one pipe for both
        CompletableFuture<byte[]> both = readAll(child.getInputStream());
        end(child);
        assertEquals("std::cout" + EOL + "std::cerr" + EOL, text(read(both, "the pipe")));
    }

    @Test
    void terminateDuringTheWaitEndsItAtOnce() throws Exception {
        Process child = start(new ProcessBuilder(PROGRAM).redirectOutput(ProcessBuilder.Redirect.DISCARD), false);
        InputStream stderr = child.getErrorStream();
        // Read to the line end, however the line comes, then on to its end.
        // Once its child ends, Java ends a stream that no read holds: the
        // reader holds the stream's lock from its first read to its last.
        CompletableFuture<byte[]> line = new CompletableFuture<>(), rest = new CompletableFuture<>();
        THREADS.execute(() -> {
            ByteArrayOutputStream got = new ByteArrayOutputStream();
            synchronized (stderr) {
                try {
                    for (int b; (b = stderr.read()) != -1;) {
                        got.write(b);
                        if (b == '\n') {
                            break;
                        }
                    }
                    line.complete(got.toByteArray());
                    rest.complete(stderr.readAllBytes());
                } catch (IOException e) {
                    line.completeExceptionally(e);
                    rest.completeExceptionally(e);
                }
            }
        });
        byte[] first;
        try {
            first = line.get(msLeft(), TimeUnit.MILLISECONDS);
        } catch (TimeoutException e) {
            first = fail("no cerr line " + GIVE_UP_MS + " ms after the start: its group is killed");
        }
        assertEquals("std::cerr" + EOL, text(first)); // both lines are out: the wait has begun
        long sent = System.nanoTime();
        // SIGTERM on POSIX; TerminateProcess(handle, 1) on Windows. Process.destroy
        // would also close the streams, and with them the test of what holds them.
        child.toHandle().destroy();
        if (!child.waitFor(ENDS_WITHIN_MS, TimeUnit.MILLISECONDS)) {
            fail("still running " + ENDS_WITHIN_MS + " ms after it was told to end");
        }
        long ms = (System.nanoTime() - sent) / 1_000_000;
        assertTrue(ms <= ENDS_WITHIN_MS, "ended " + ms + " ms after it was told to");
        // Java gives 128 + 15 for a child killed by SIGTERM (and so for an exit with 143).
        assertEquals(WINDOWS ? 1 : 143, child.exitValue());
        // Ended, it leaves nothing that holds its streams.
        assertEquals("", text(read(rest, "stderr")));
    }
}
