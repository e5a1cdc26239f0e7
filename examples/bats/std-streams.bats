#!/usr/bin/env bats
# std-streams as the child process of bats tests.
#
# Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
# Run with: bats examples/bats

# The program's wait, from which the bounds come.
WAIT_MS=5000
# Start-up and reaping on a busy machine have added 1.2 s.
LEAST_MS=$((WAIT_MS - 100))
MOST_MS=$((WAIT_MS + 1500))
# Every test, its reads included, gives up at 12 s, well past the longest run
# it accepts, and kills the program with all it started.
GIVE_UP_MS=$((WAIT_MS + 7000))
# Killed during the wait, it ends at once: here within 120 ms of the signal,
# with 24 at once on 2 busy cores, and up to 827 ms beside a whole test run
# there. The rest is room for a slower parent; a 2 s late end fails.
ENDS_WITHIN_MS=1500

setup() {
    program=${STD_STREAMS:-std-streams}
    child=""
    # The test's one deadline, in microseconds, read without a fork.
    deadline=$((${EPOCHREALTIME/[.,]/} + GIVE_UP_MS * 1000))
}

# However the test ends, the program and all it started are killed, and the
# program reaped: a shell forgets neither, but nothing ends them by itself.
teardown() {
    if [ -n "$child" ]; then
        kill -KILL -- "-$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
}

# Starts the program in the background, leading a process group of its own,
# with the call's redirections and no other descriptor of this shell's:
# bats waits for its own to close.
start_it() {
    set -m # a background job leads a group of its own
    (
        for fd in /dev/fd/*; do
            fd=${fd##*/}
            [ "$fd" -le 2 ] || eval "exec $fd>&-" 2>/dev/null
        done
        exec "$program"
    ) &
    child=$!
    set +m
}

# Opens a fresh pipe: sets ${1}_w to a descriptor that writes it and ${1}_r
# to one that reads it.
pipe() {
    local fifo=$BATS_TEST_TMPDIR/$1 w r
    mkfifo "$fifo"
    # Opened for reading and writing, the fifo never blocks the open.
    exec {w}<>"$fifo" {r}<"$fifo"
    printf -v "${1}_w" %d "$w"
    printf -v "${1}_r" %d "$r"
}

# Sets $1 to the seconds from now to $2 microseconds from the start of the
# test's time, as read -t takes them; at least a microsecond.
seconds_until() {
    local us=$(($2 - ${EPOCHREALTIME/[.,]/}))
    [ "$us" -gt 0 ] || us=1
    printf -v "$1" %d.%06d $((us / 1000000)) $((us % 1000000))
}

# Reads descriptor $2 to its end into $1 by the test's deadline.
to_the_end() {
    local within got=0
    seconds_until within "$deadline"
    IFS= read -r -d '' -t "$within" "$1" <&"$2" || got=$?
    # read gives 1 at the end, more than 128 at its time limit.
    [ "$got" -eq 1 ] || { echo "still running, or its output still open, after $GIVE_UP_MS ms: killed"; false; }
}

# Waits for the program's end by the test's deadline and sets code to its
# exit status. The shell reaps it as it ends; until then kill -0 finds it.
reaped() {
    while kill -0 "$child" 2>/dev/null; do
        [ "${EPOCHREALTIME/[.,]/}" -le "$deadline" ] || { echo "still running after $GIVE_UP_MS ms: killed"; false; }
        sleep 0.01
    done
    code=0
    wait "$child" || code=$?
}

# The exact bytes, shown quoted when they differ.
holds() {
    [ "$2" = "$3" ] || { printf '%s: %q, want %q\n' "$1" "$2" "$3"; false; }
}

# Its input is a pipe that stays open: it ends all the same, as it never reads it.
@test "each stream gets its line and it exits 0 after the wait" {
    local input_w input_r out_w out_r err_w err_r out err start ms
    pipe input
    pipe out
    pipe err
    start=${EPOCHREALTIME/[.,]/}
    start_it <&"$input_r" >&"$out_w" 2>&"$err_w"
    # Then only the program, and what it starts, write the pipes: their end
    # is its end.
    exec {out_w}>&- {err_w}>&-
    to_the_end out "$out_r"
    to_the_end err "$err_r"
    reaped
    ms=$(((${EPOCHREALTIME/[.,]/} - start) / 1000))
    holds 'standard output' "$out" $'std::cout\n'
    holds 'standard error' "$err" $'std::cerr\n'
    [ "$code" -eq 0 ] || { echo "exit status $code, want 0"; false; }
    [ "$ms" -ge "$LEAST_MS" ] && [ "$ms" -le "$MOST_MS" ] || { echo "took $ms ms, want $LEAST_MS to $MOST_MS"; false; }
}

@test "one pipe for both streams gets the cout line first" {
    local both_w both_r both
    pipe both
    start_it </dev/null >&"$both_w" 2>&1
    exec {both_w}>&-
    to_the_end both "$both_r"
    holds 'both streams' "$both" $'std::cout\nstd::cerr\n'
}

@test "terminate during the wait ends it at once" {
    local err_w err_r line rest within sent ms got
    pipe err
    start_it </dev/null >/dev/null 2>&"$err_w"
    exec {err_w}>&-
    # read takes the whole line, however it comes.
    seconds_until within "$deadline"
    read -r -t "$within" line <&"$err_r" || { echo "no cerr line within $GIVE_UP_MS ms"; false; }
    holds 'the cerr line' "$line" 'std::cerr' # the wait has begun
    sent=${EPOCHREALTIME/[.,]/}
    kill -TERM "$child"
    # Reading to the end waits for its end, and its stream's, without a
    # poll, which on a busy machine would measure the shell's forks.
    seconds_until within $((sent + ENDS_WITHIN_MS * 1000))
    got=0
    IFS= read -r -d '' -t "$within" rest <&"$err_r" || got=$?
    [ "$got" -eq 1 ] || { echo "still running, or its stream still open, $ENDS_WITHIN_MS ms after it was told to end"; false; }
    while kill -0 "$child" 2>/dev/null; do
        ms=$(((${EPOCHREALTIME/[.,]/} - sent) / 1000))
        [ "$ms" -le "$ENDS_WITHIN_MS" ] || { echo "still running $ENDS_WITHIN_MS ms after it was told to end"; false; }
        sleep 0.001
    done
    ms=$(((${EPOCHREALTIME/[.,]/} - sent) / 1000))
    [ "$ms" -le "$ENDS_WITHIN_MS" ] || { echo "ended $ms ms after it was told to"; false; }
    code=0
    wait "$child" || code=$?
    # 128 + 15: killed by SIGTERM (the shell cannot tell it from an exit with 143).
    [ "$code" -eq 143 ] || { echo "exit status $code, want 143, killed by SIGTERM"; false; }
}
