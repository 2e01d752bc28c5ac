// The key wait of the terminal backend: the screen is presented, then the
// bytes of the terminal are read and decoded into BIOS keystrokes, with the
// signals acted on as they arrive.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "../platform/fatal.h"
#include "terminal.h"
#include "terminal_parts.h"

namespace {

long ms_since(const timespec& t) {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - t.tv_sec) * 1000L + (now.tv_nsec - t.tv_nsec) / 1000000L;
}

// Read what the terminal sent; false when the terminal is gone.
bool read_input() {
    char buf[512];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n > 0) {
        decoder_feed(term.decoder, std::string_view(buf, static_cast<std::size_t>(n)), term.keys);
        ::clock_gettime(CLOCK_MONOTONIC, &term.last_byte);
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void drain_wake_pipe() {
    char buf[64];
    while (::read(term_wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace

Key term_read_key() {
    term_present();
    for (;;) {
        if (term_act_on_signals()) term_present();
        if (!term.fits)
            term.keys.clear();  // nothing can be seen to act on while the notice shows
        else if (!term.keys.empty()) {
            Key k = term.keys.front();
            term.keys.pop_front();
            return k;
        }
        int timeout = -1;
        if (!term.decoder.pending.empty()) {
            long left = ESC_WAIT_MS - ms_since(term.last_byte);
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd fds[2] = {{0, POLLIN, 0}, {term_wake_pipe[0], POLLIN, 0}};
        term_in_key_wait = 1;
        int rc = ::poll(fds, 2, timeout);
        term_in_key_wait = 0;
        if (rc < 0) {
            if (errno == EINTR) continue;
            fatal(std::string("keyboard: ") + std::strerror(errno));
        }
        if (rc == 0) {
            decoder_settle(term.decoder, term.keys);
            continue;
        }
        if (fds[1].revents) drain_wake_pipe();
        if (fds[0].revents && !read_input()) fatal("keyboard: the terminal has gone");
    }
}

bool term_poll_key(Key& key) {
    if (!term_screen_up) return false;
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) read_input();
    if (!term.decoder.pending.empty() && ms_since(term.last_byte) >= ESC_WAIT_MS)
        decoder_settle(term.decoder, term.keys);
    if (!term.fits) term.keys.clear();
    if (term.keys.empty()) return false;
    key = term.keys.front();
    term.keys.pop_front();
    return true;
}
