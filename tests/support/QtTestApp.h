// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace testsupport {

// The one widget application of a test program, made on first use.
inline QApplication& QtTestApp() {
    static int argc = 1;
    static char name[] = "ktx-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace testsupport
