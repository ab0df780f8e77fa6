// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Locale.h"

#include <QLocale>

namespace platform {
namespace {

char SingleByte(const QString& text, char fallback) {
    // A separator outside ASCII (a narrow no-break space, say) is shown as its nearest plain form.
    if (text.size() != 1)
        return fallback;
    const QChar c = text.at(0);
    if (c.unicode() < 128)
        return static_cast<char>(c.unicode());
    return c.isSpace() ? ' ' : fallback;
}

} // namespace

char LocaleDecimalSeparator() {
    return SingleByte(QLocale::system().decimalPoint(), '.');
}

char LocaleThousandsSeparator() {
    return SingleByte(QLocale::system().groupSeparator(), ',');
}

} // namespace platform
