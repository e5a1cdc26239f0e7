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

  # The wait is 5 s; start-up and reaping on a busy machine have added 1.2 s.
  LEAST_S = 4.9
  MOST_S = 6.5
  # Every test gives up at 12 s, well past the longest run it accepts, and kills the child.
  GIVE_UP_S = 12
  # Killed during the wait, it ends at once: here within 54 ms of the signal,
  # with 24 at once on 2 busy cores, and up to 827 ms beside a whole test run
  # there. The rest is room for a slower parent; a 2 s late end fails.
  ENDS_WITHIN_S = 1.5

  def now = Process.clock_gettime(Process::CLOCK_MONOTONIC)

  # Runs the block with the Open3 call's pipes and the child's waiter;
  # however the block ends, the child is killed and reaped.
  def started(open3, &block)
    Open3.public_send(open3, PROGRAM, in: File::NULL) do |*pipes, waiter|
      block.call(*pipes, waiter)
    ensure
      begin
        Process.kill(:KILL, waiter.pid)
      rescue Errno::ESRCH # already reaped
      end
      waiter.join
    end
  end

  # Each pipe read to its end on a thread of its own; the child's status, or
  # a failure once it has run GIVE_UP_S.
  def run_to_end(pipes, waiter)
    readers = pipes.map { |pipe| Thread.new { pipe.binmode.read } }
    flunk "still running after #{GIVE_UP_S} s: killed" unless waiter.join(GIVE_UP_S)
    [waiter.value, *readers.map(&:value)]
  end

  def test_each_stream_gets_its_line_and_it_exits_0_after_the_wait
    start = now
    status, out, err = started(:popen3) { |stdin, stdout, stderr, waiter| stdin.close; run_to_end([stdout, stderr], waiter) }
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
      Thread.new { stdout.read } # closed, the pipe would break the writes of a program that did not survive that
      # gets reads to the line end, however the line comes.
      reader = Thread.new { stderr.binmode.gets }
      flunk "no cerr line within #{GIVE_UP_S} s" unless reader.join(GIVE_UP_S)
      assert_equal "std::cerr#{EOL}".b, reader.value # both lines are out: the wait has begun
      sent = now
      Process.kill(:TERM, waiter.pid) # TerminateProcess on Windows
      flunk "still running #{ENDS_WITHIN_S} s after it was told to end" unless waiter.join(ENDS_WITHIN_S)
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
