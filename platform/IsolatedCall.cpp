// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IsolatedCall.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Runs a piece of work in a forked child and brings its answer back through a pipe. RunIsolated
// reads until the child closes its end, then accepts the bytes only if the child also exited with
// status 0. Structured results can travel as such a text: IsolatedAnswer appends 8-byte numbers
// and length-prefixed texts, and IsolatedReader takes them off in the same order, checking against
// the bytes left. The time ceiling is one setting for the whole process.
bool WriteAll(int handle, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(handle, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

std::chrono::milliseconds g_ceiling{0};

} // namespace

void SetIsolatedTimeCeiling(std::chrono::milliseconds ceiling) {
    g_ceiling = ceiling;
}

std::optional<std::string> RunIsolated(const std::function<std::string()>& work,
                                       std::chrono::milliseconds limit, size_t maxBytes) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        const std::string answer = work();
        const bool sent = WriteAll(channel[1], answer.data(), answer.size());
        // No exit handlers of the parent's run in the copy.
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string answer;
    bool complete = false;
    bool overflow = false;
    if (g_ceiling.count() > 0)
        limit = std::min(limit, g_ceiling);
    // One deadline covers the whole answer: a child that trickles bytes gains no extra time, as
    // each round waits only for what is left.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd wait{channel[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Zero bytes mean the write end is closed, the end of the answer; a negative count is
            // a read error and leaves it incomplete.
            complete = got == 0;
            break;
        }
        if (answer.size() + static_cast<size_t>(got) > maxBytes) {
            overflow = true;
            break;
        }
        answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(channel[0]);
    // Killed before the wait below, which would otherwise last as long as the work does.
    if (!complete || overflow)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that crashes closes the pipe too, so the end of the data alone does not prove a
    // whole answer.
    if (!complete || overflow || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

void IsolatedAnswer::PutNumber(int64_t value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    m_bytes.append(bytes, 8);
}

void IsolatedAnswer::PutReal(double value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    m_bytes.append(bytes, 8);
}

void IsolatedAnswer::PutText(const std::string& text) {
    PutNumber(static_cast<int64_t>(text.size()));
    m_bytes += text;
}

bool IsolatedReader::Take(void* into, size_t length) {
    // m_at moves on only after a check like this one, so the subtraction cannot wrap while the
    // referenced bytes stay unchanged.
    if (!m_good || m_bytes.size() - m_at < length) {
        m_good = false;
        return false;
    }
    std::memcpy(into, m_bytes.data() + m_at, length);
    m_at += length;
    return true;
}

int64_t IsolatedReader::Number() {
    int64_t value = 0;
    return Take(&value, 8) ? value : 0;
}

double IsolatedReader::Real() {
    double value = 0;
    return Take(&value, 8) ? value : 0;
}

std::string IsolatedReader::Text() {
    const int64_t length = Number();
    if (!m_good || length < 0 || static_cast<uint64_t>(length) > m_bytes.size() - m_at) {
        m_good = false;
        return {};
    }
    std::string text = m_bytes.substr(m_at, static_cast<size_t>(length));
    m_at += static_cast<size_t>(length);
    return text;
}

int64_t IsolatedReader::Count(size_t bytesEach) {
    const int64_t count = Number();
    // Dividing avoids the overflow a multiplication could give: with 20 bytes left and 8 an item,
    // 20 / 8 = 2, so a count of 3 fails.
    if (!m_good || count < 0 ||
        static_cast<uint64_t>(count) > (m_bytes.size() - m_at) / std::max<size_t>(bytesEach, 1)) {
        m_good = false;
        return 0;
    }
    return count;
}

} // namespace platform
