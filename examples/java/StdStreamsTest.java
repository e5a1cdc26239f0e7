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

    // The wait is 5 s; start-up and reaping on a busy machine have added 1.2 s.
    static final long LEAST_MS = 4900, MOST_MS = 6500;
    // Every test gives up at 12 s, well past the longest run it accepts, and kills the child.
    static final long GIVE_UP_MS = 12000;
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

    // However the test ends, its children are killed and reaped.
    @AfterEach
    void endChildren() throws InterruptedException {
        for (Process child : started) {
            child.destroyForcibly(); // SIGKILL; does nothing once it has ended
            child.waitFor();
        }
    }

    Process start(ProcessBuilder builder) throws IOException {
        Process child = builder.redirectInput(ProcessBuilder.Redirect.from(new File(WINDOWS ? "NUL" : "/dev/null"))).start();
        started.add(child);
        return child;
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

    // Waits for the end, and gives up at GIVE_UP_MS.
    static void end(Process child) throws InterruptedException {
        if (!child.waitFor(GIVE_UP_MS, TimeUnit.MILLISECONDS)) {
            fail("still running after " + GIVE_UP_MS + " ms: killed");
        }
    }

    static <T> T within(CompletableFuture<T> future, long ms, String what) throws Exception {
        try {
            return future.get(ms, TimeUnit.MILLISECONDS);
        } catch (TimeoutException e) {
            return fail(what);
        } catch (ExecutionException e) {
            throw (Exception) e.getCause();
        }
    }

    @Test
    void eachStreamGetsItsLineAndItExits0AfterTheWait() throws Exception {
        long start = System.nanoTime();
        Process child = start(new ProcessBuilder(PROGRAM));
        CompletableFuture<byte[]> out = readAll(child.getInputStream());
        CompletableFuture<byte[]> err = readAll(child.getErrorStream());
        end(child);
        long ms = (System.nanoTime() - start) / 1_000_000;
        assertEquals("std::cout" + EOL, text(within(out, GIVE_UP_MS, "stdout still open")));
        assertEquals("std::cerr" + EOL, text(within(err, GIVE_UP_MS, "stderr still open")));
        assertEquals(0, child.exitValue());
        assertTrue(LEAST_MS <= ms && ms <= MOST_MS, "took " + ms + " ms");
    }

    @Test
    void onePipeForBothStreamsGetsTheCoutLineFirst() throws Exception {
        Process child = start(new ProcessBuilder(PROGRAM).redirectErrorStream(true)); // one pipe for both
        CompletableFuture<byte[]> both = readAll(child.getInputStream());
        end(child);
        assertEquals("std::cout" + EOL + "std::cerr" + EOL, text(within(both, GIVE_UP_MS, "the pipe still open")));
    }

    @Test
    void terminateDuringTheWaitEndsItAtOnce() throws Exception {
        Process child = start(new ProcessBuilder(PROGRAM).redirectOutput(ProcessBuilder.Redirect.DISCARD));
        InputStream stderr = child.getErrorStream();
        // Read to the line end, however the line comes.
        CompletableFuture<byte[]> line = CompletableFuture.supplyAsync(() -> {
            ByteArrayOutputStream got = new ByteArrayOutputStream();
            try {
                for (int b; (b = stderr.read()) != -1;) {
                    got.write(b);
                    if (b == '\n') {
                        break;
                    }
                }
            } catch (IOException e) {
                throw new RuntimeException(e);
            }
            return got.toByteArray();
        }, THREADS);
        byte[] first = within(line, GIVE_UP_MS, "no cerr line within " + GIVE_UP_MS + " ms");
        assertEquals("std::cerr" + EOL, text(first)); // both lines are out: the wait has begun
        long sent = System.nanoTime();
        child.destroy(); // SIGTERM on POSIX; TerminateProcess(handle, 1) on Windows
        if (!child.waitFor(ENDS_WITHIN_MS, TimeUnit.MILLISECONDS)) {
            fail("still running " + ENDS_WITHIN_MS + " ms after it was told to end");
        }
        long ms = (System.nanoTime() - sent) / 1_000_000;
        assertTrue(ms <= ENDS_WITHIN_MS, "ended " + ms + " ms after it was told to");
        // Java gives 128 + 15 for a child killed by SIGTERM (and so for an exit with 143).
        assertEquals(WINDOWS ? 1 : 143, child.exitValue());
    }
}
