// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

// Runs code in a child process whose address space may grow only a little beyond what it holds
// when the code starts, so that a large allocation fails there as it would on a machine out of
// memory.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
#define KTX_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KTX_TESTS_UNDER_ASAN 1
#endif
#endif

// False under AddressSanitizer: it reserves its shadow memory up front and ends the process on
// any allocation that fails, so that no allocation failure can be seen as an exception.
inline bool AddressLimitAvailable() {
#ifdef KTX_TESTS_UNDER_ASAN
    return false;
#else
    return true;
#endif
}

// The process's address space in bytes ("VmSize" of /proc/self/status); 0 when unknown.
inline int64_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    }
    return 0;
}

// Runs `body` in a child process limited to `headroom` bytes of address space beyond what it
// holds, and gives the child's exit code: `body`'s answer, or nothing when the child ended by a
// signal. An exception that leaves `body` aborts the child, as it would abort the program.
inline std::optional<int> ExitCodeUnderAddressLimit(int64_t headroom, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int64_t inUse = AddressSpaceInUse();
        const rlimit limit{static_cast<rlim_t>(inUse + headroom), static_cast<rlim_t>(inUse + headroom)};
        if (inUse == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(100);
        int code = 0;
        try {
            code = body();
        } catch (...) {
            std::abort();
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace testsupport
