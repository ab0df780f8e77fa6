// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The one widget application of a test program, made on first use and destroyed when the last
// test has run, so that what it holds (the font system's caches among it) goes with it. It goes
// before the program's static objects do: Qt's own statics must outlive it.
inline QApplication& QtTestApp() {
    static int argc = 1;
    static char name[] = "ktx-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = nullptr;
    if (application == nullptr) {
        class Teardown final : public ::testing::Environment {
        public:
            void TearDown() override {
                delete application;
                application = nullptr;
            }
        };
        application = new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new Teardown);
    }
    return *application;
}

} // namespace testsupport
