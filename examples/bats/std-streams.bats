#!/usr/bin/env bats
# std-streams as the child process of bats tests.
#
# Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
# Run with: bats examples/bats

# The wait is 5 s; start-up and reaping on a busy machine have added 1.2 s.
LEAST_MS=4900
MOST_MS=6500
# Every test gives up at 12 s, well past the longest run it accepts, and kills the child.
GIVE_UP_S=12
# Killed during the wait, it ends at once: here within 120 ms of the signal,
# with 24 at once on 2 busy cores, and up to 827 ms beside a whole test run
# there. The rest is room for a slower parent; a 2 s late end fails.
ENDS_WITHIN_MS=1500

setup() {
    program=${STD_STREAMS:-std-streams}
    child=""
}

# However the test ends, a child it started in the background is killed and
# reaped: a shell forgets neither, but nothing ends it by itself.
teardown() {
    if [ -n "$child" ]; then
        kill -KILL "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
}

# Runs the program to its end with the redirections given; at GIVE_UP_S
# timeout kills it, and reaps it, as it does on every other way out.
# Without --foreground, timeout's KILL to its group kills timeout too,
# before it reaps the program.
run_it() {
    code=0
    timeout --foreground -s KILL "$GIVE_UP_S" "$program" </dev/null "$@" || code=$?
    if [ "$code" -eq 137 ]; then
        echo "still running after $GIVE_UP_S s: killed"
        return 1
    fi
}

# The exact bytes: cmp reports the first that differs.
holds() {
    printf "$1" | cmp - "$2"
}

@test "each stream gets its line and it exits 0 after the wait" {
    local out=$BATS_TEST_TMPDIR/out err=$BATS_TEST_TMPDIR/err
    local start ms
    # The time in microseconds, read without a fork.
    start=${EPOCHREALTIME/[.,]/}
    run_it >"$out" 2>"$err"
    ms=$(((${EPOCHREALTIME/[.,]/} - start) / 1000))
    holds 'std::cout\n' "$out"
    holds 'std::cerr\n' "$err"
    [ "$code" -eq 0 ] || { echo "exit status $code, want 0"; false; }
    [ "$ms" -ge "$LEAST_MS" ] && [ "$ms" -le "$MOST_MS" ] || { echo "took $ms ms, want $LEAST_MS to $MOST_MS"; false; }
}

@test "one file for both streams gets the cout line first" {
    local both=$BATS_TEST_TMPDIR/both
    run_it >"$both" 2>&1
    holds 'std::cout\nstd::cerr\n' "$both"
}

@test "terminate during the wait ends it at once" {
    local fifo=$BATS_TEST_TMPDIR/err fd err line within_s status sent ms
    printf -v within_s %d.%03d $((ENDS_WITHIN_MS / 1000)) $((ENDS_WITHIN_MS % 1000))
    mkfifo "$fifo"
    # Opened for reading and writing, the fifo never blocks the open, even
    # if the program never starts.
    exec {fd}<>"$fifo"
    # Without bats's own descriptor 3, which bats waits on to its end.
    "$program" </dev/null >/dev/null 2>&"$fd" 3>&- {fd}>&- &
    child=$!
    # Then only the program holds the fifo open for writing: its end is
    # the end of what err reads.
    exec {err}<"$fifo" {fd}>&-
    # read takes the whole line, however it comes, and gives up in time.
    read -r -t "$GIVE_UP_S" line <&"$err" || { echo "no cerr line within $GIVE_UP_S s"; false; }
    [ "$line" = "std::cerr" ] || { echo "cerr line '$line', want 'std::cerr'"; false; } # the wait has begun
    sent=${EPOCHREALTIME/[.,]/}
    kill -TERM "$child"
    # Reading to the end waits for the program's end without a poll, which
    # on a busy machine would measure the shell's forks, not the program.
    status=0
    read -r -d '' -t "$within_s" line <&"$err" || status=$?
    exec {err}<&-
    # read gives 1 at the end, more than 128 at its time limit.
    [ "$status" -eq 1 ] || { echo "still running $ENDS_WITHIN_MS ms after it was told to end"; false; }
    # The shell reaps its child as it ends; until then kill -0 finds it.
    while kill -0 "$child" 2>/dev/null; do
        ms=$(((${EPOCHREALTIME/[.,]/} - sent) / 1000))
        [ "$ms" -le "$ENDS_WITHIN_MS" ] || { echo "still running $ENDS_WITHIN_MS ms after it was told to end"; false; }
        sleep 0.001
    done
    ms=$(((${EPOCHREALTIME/[.,]/} - sent) / 1000))
    [ "$ms" -le "$ENDS_WITHIN_MS" ] || { echo "ended $ms ms after it was told to"; false; }
    code=0
    wait "$child" || code=$?
    child=""
    # 128 + 15: killed by SIGTERM (the shell cannot tell it from an exit with 143).
    [ "$code" -eq 143 ] || { echo "exit status $code, want 143, killed by SIGTERM"; false; }
}
