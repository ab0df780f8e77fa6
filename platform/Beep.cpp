// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Beep.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

// The console's timer counts at this rate; the tone is given as a divisor of it.
constexpr long kConsoleClockHz = 1193180;

} // namespace

void Beep(int frequency, int durationMs) {
    if (frequency > 0 && durationMs > 0) {
        // KDMKTONE: the low word the clock divisor, the high word the duration in ms.
        const long tone =
            (static_cast<long>(durationMs & 0xFFFF) << 16) | ((kConsoleClockHz / frequency) & 0xFFFF);
        if (::ioctl(STDERR_FILENO, KDMKTONE, tone) == 0)
            return;
    }
    const char bell = '\a';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, &bell, 1);
}

} // namespace platform
