// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

namespace testsupport {

// While it lives, no file this process writes grows past the limit: a write that would is cut
// short and fails, as on a full disk, even for a privileged user. The signal such a write raises
// is ignored meanwhile. `Active` tells whether the limit could be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes) {
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        rlimit limited = m_saved;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_previous)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace testsupport
