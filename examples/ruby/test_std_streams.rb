# std-streams as the child process of minitest tests.
#
# Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
# Run with: ruby examples/ruby/test_std_streams.rb
require "minitest/autorun"
require "open3"

class StdStreamsTest < Minitest::Test
  parallelize_me! # each test waits 5 s; they run side by side

  PROGRAM = ENV["STD_STREAMS"] || "std-streams"
  EOL = Gem.win_platform? ? "\r\n" : "\n" # the Windows build writes CR LF

  # The program's wait, from which the bounds come.
  WAIT_S = 5.0
  # Start-up and reaping on a busy machine have added 1.2 s.
  LEAST_S = WAIT_S - 0.1
  MOST_S = WAIT_S + 1.5
  # Every test, its reads included, gives up at 12 s, well past the longest
  # run it accepts, and kills the child with all it started.
  GIVE_UP_S = WAIT_S + 7
  # Killed during the wait, it ends at once: here within 54 ms of the signal,
  # with 24 at once on 2 busy cores, and up to 827 ms beside a whole test run
  # there. The rest is room for a slower parent; a 2 s late end fails.
  ENDS_WITHIN_S = 1.5
  # On POSIX the child leads a process group of its own, which outlives it
  # while anything it started runs.
  GROUP = Gem.win_platform? ? {} : { pgroup: true }

  def now = Process.clock_gettime(Process::CLOCK_MONOTONIC)

  # Runs the block with the Open3 call's pipes and the child's waiter;
  # however the block ends, all of the child is killed, the child reaped and
  # every reader done before Open3 closes the pipes.
  def started(open3, &block)
    @readers = []
    @deadline = now + GIVE_UP_S
    Open3.public_send(open3, PROGRAM, **GROUP) do |*pipes, waiter|
      block.call(*pipes, waiter)
    ensure
      kill_all(waiter.pid)
      waiter.join
      @readers.each(&:join)
    end
  end

  # Kills the child and whatever it started that still runs: its group, or
  # on Windows its tree, while the child still runs to name it.
  def kill_all(pid)
    if Gem.win_platform?
      system("taskkill", "/F", "/T", "/PID", pid.to_s, out: File::NULL, err: File::NULL)
      Process.kill(:KILL, pid)
    else
      Process.kill(:KILL, -pid)
    end
  rescue Errno::ESRCH, Errno::EPERM # nothing of it is left
  end

  # Reads the pipe as `how` does on a thread of its own.
  def reader(pipe, &how)
    thread = Thread.new { how.call(pipe.binmode) }
    thread.report_on_exception = false
    @readers << thread
    thread
  end

  # Waits for each thread until the test's deadline: a failure saying `what`
  # if one is still going.
  def by_the_deadline(what, threads)
    threads.each { |thread| flunk "#{what} after #{GIVE_UP_S} s: killed" unless thread.join([@deadline - now, 0].max) }
  end

  # Each pipe read to its end; the child's status and what each gave.
  def run_to_end(pipes, waiter)
    readers = pipes.map { |pipe| reader(pipe, &:read) }
    by_the_deadline("still running, or its streams still open,", [waiter, *readers])
    [waiter.value, *readers.map(&:value)]
  end

  # Its input is a pipe that stays open: it ends all the same, as it never reads it.
  def test_each_stream_gets_its_line_and_it_exits_0_after_the_wait
    start = now
    status, out, err = started(:popen3) { |_stdin, stdout, stderr, waiter| run_to_end([stdout, stderr], waiter) }
    took = now - start
    assert_equal "std::cout#{EOL}".b, out
    assert_equal "std::cerr#{EOL}".b, err
    assert_equal 0, status.exitstatus
    assert_includes LEAST_S..MOST_S, took
  end

  # popen2e gives both streams one pipe.
  def test_one_pipe_for_both_streams_gets_the_cout_line_first
    _, both = started(:popen2e) { |stdin, both, waiter| stdin.close; run_to_end([both], waiter) }
    assert_equal "std::cout#{EOL}std::cerr#{EOL}".b, both
  end

  def test_terminate_during_the_wait_ends_it_at_once
    started(:popen3) do |stdin, stdout, stderr, waiter|
      stdin.close
      reader(stdout, &:read) # closed, the pipe would break the writes of a program that did not survive that
      # gets reads to the line end, however the line comes.
      line = reader(stderr, &:gets)
      by_the_deadline("no cerr line", [line])
      assert_equal "std::cerr#{EOL}".b, line.value # both lines are out: the wait has begun
      sent = now
      Process.kill(:TERM, waiter.pid) # TerminateProcess on Windows
      rest = reader(stderr, &:read) # its end, and its stream's
      ended = waiter.join(ENDS_WITHIN_S) && rest.join([sent + ENDS_WITHIN_S - now, 0].max)
      flunk "still running, or its stream still open, #{ENDS_WITHIN_S} s after it was told to end" unless ended
      took = now - sent
      assert_operator took, :<=, ENDS_WITHIN_S, "ended #{took} s after it was told to"
      if Gem.win_platform?
        assert_equal 1, waiter.value.exitstatus
      else
        assert_equal Signal.list["TERM"], waiter.value.termsig, "ended #{waiter.value.inspect}, not by SIGTERM"
      end
    end
  end
end
