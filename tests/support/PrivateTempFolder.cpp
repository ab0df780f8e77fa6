// SPDX-License-Identifier: GPL-3.0-or-later
// Every test program works in a temporary folder of its own: the program keeps work files under
// fixed names in the temporary folder, and test programs that ctest runs side by side would
// otherwise meet in those files. The folder is made inside the system's temporary folder before
// the first test, named by TMPDIR for the rest of the run (children the tests start inherit it),
// and removed with everything in it after the last test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

class PrivateTempFolder : public ::testing::Environment {
public:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ktx-run-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return; // the tests then share the system folder, as before
        m_folder = pattern;
        // Open to others as the system folder is: some tests check what another user may do in
        // folders they make here.
        ::chmod(m_folder.c_str(), 0755);
        ::setenv("TMPDIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        if (m_folder.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

private:
    std::string m_folder;
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new PrivateTempFolder);

} // namespace
