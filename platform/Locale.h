// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The separators of the user's locale, for numbers shown to the user (files always use a point).
namespace platform {

char LocaleDecimalSeparator();
char LocaleThousandsSeparator();

} // namespace platform
