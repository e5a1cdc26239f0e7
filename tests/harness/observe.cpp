// The one observation loop: the looks, the spans, the interrupt schedule,
// the limit and the read-back, the same on every platform.
#include "platform.hpp"

#include <algorithm>

namespace {

// The signals of an interrupt, each with its time after the lines have arrived.
std::vector<std::pair<double, Signal>> schedule(Interrupt interrupt)
{
    switch (interrupt) {
    case Interrupt::none:
        return {};
    case Interrupt::interrupt:
        return {{interrupt_after_ms, Signal::interrupt}};
    case Interrupt::terminate:
        return {{interrupt_after_ms, Signal::terminate}};
    case Interrupt::hang_up:
        return {{interrupt_after_ms, Signal::hang_up}};
    case Interrupt::quit:
        return {{interrupt_after_ms, Signal::quit}};
    case Interrupt::stop_and_continue:
        return {{interrupt_after_ms, Signal::stop}, {2 * interrupt_after_ms, Signal::resume}};
    }
    return {};
}

// How often the parent looks.
constexpr double look_ms = 2;

} // namespace

std::string ended_by(const Setup& setup)
{
    std::vector<std::pair<double, Signal>> signals = schedule(setup.interrupt);
    if (signals.empty() || setup.interrupt == Interrupt::stop_and_continue) {
        return "exit status 0";
    }
    Signal first = signals[0].second;
    bool left_alone = (first == Signal::interrupt && setup.leaves == Leaves::interrupt_ignored)
        || (first == Signal::terminate && setup.leaves == Leaves::terminate_blocked);
    return left_alone ? "exit status 0" : killed_by(first);
}

Outcome run(const std::string& exe, const Setup& setup, double limit_ms)
{
    Outcome got;
    std::unique_ptr<Child> child = arrange(setup, got.start_error);
    if (!child) {
        got.start_error = "cannot arrange a stream: " + got.start_error;
        return got;
    }
    Looks looks(setup);
    if (!child->start(exe, got.start_error)) {
        return got;
    }

    Capture* captures[2] = {&got.out, &got.err};
    std::vector<std::pair<double, Signal>> signals = schedule(setup.interrupt);
    size_t sent = 0;
    bool to_write = setup.in == Stream::written_pipe;
    for (;;) {
        looks.begin();
        child->idle(look_ms);
        for (int i = 0; i < 2; ++i) {
            bool other_seen = captures[1 - i]->last_byte.seen();
            if (child->grown(i)) {
                captures[i]->last_byte = looks.noted(Away::as_lines_come, other_seen);
            }
            long n = child->piped(i) ? child->read(i, captures[i]->bytes) : -1;
            if (n > 0) {
                captures[i]->last_byte = looks.noted(Away::as_lines_come, other_seen);
            } else if (n == 0) {
                captures[i]->closed = looks.noted();
            }
        }
        if (!got.end.seen() && child->reaped(got.ended)) {
            got.end = looks.noted(Away::as_it_ends);
        }
        if (got.end.seen() && !child->piped(0) && !child->piped(1)) {
            break;
        }
        // What the parent does during the wait comes once both lines have arrived.
        double lines_ms = std::max(got.out.last_byte.by_ms, got.err.last_byte.by_ms);
        if (!got.end.seen() && sent < signals.size() && lines_ms >= 0
            && looks.now() >= lines_ms + signals[sent].first) {
            child->send(signals[sent].second);
            if (sent++ == 0) {
                got.interrupt_ms = looks.now();
            }
        }
        if (!got.end.seen() && to_write && lines_ms >= 0 && looks.now() >= lines_ms + interrupt_after_ms) {
            got.input_written = child->write_input();
            to_write = false;
        }
        // The limit holds whether or not the child has ended: whatever it
        // left holding a pipe open is given up on too.
        if (looks.now() > limit_ms) {
            if (!got.end.seen()) {
                child->kill();
                got.ended = "still running after " + std::to_string(static_cast<long>(limit_ms)) + " ms, killed";
                got.end = looks.noted();
            }
            break;
        }
    }

    // Whatever reached a pipe before the limit, or a file before the kill, is reported.
    for (int i = 0; i < 2; ++i) {
        long n = 1;
        while (child->piped(i) && (n = child->read(i, captures[i]->bytes)) > 0) { }
        if (n == 0) {
            captures[i]->closed = looks.noted();
        }
        captures[i]->bytes += child->read_back(i);
        captures[i]->recorded_wait_ms = child->recorded_wait_ms(i);
    }
    got.unread_input = child->unread_input();
    return got;
}
