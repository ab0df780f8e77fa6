// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PluginLibrary.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A real shared library of the system to stand as a plugin: the compression library, whose
// entry "zlibVersion" answers its version text.
std::string SystemZlibPath() {
    void* handle = ::dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        handle = ::dlopen("libz.so.1", RTLD_NOW);
    if (handle == nullptr)
        return {};
    Dl_info info{};
    void* entry = ::dlsym(handle, "zlibVersion");
    const std::string path = entry != nullptr && ::dladdr(entry, &info) != 0 ? info.dli_fname : "";
    ::dlclose(handle);
    return path;
}

class PluginLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_plugins = m_folder.path() + "plugins/";
        fs::create_directories(m_plugins);
        ::chmod(m_plugins.c_str(), 0755);
        m_zlib = SystemZlibPath();
        ASSERT_FALSE(m_zlib.empty());
        fs::copy_file(m_zlib, m_plugins + "libzplug.so");
        ::chmod((m_plugins + "libzplug.so").c_str(), 0755);
    }
    testsupport::TempFolder m_folder;
    std::string m_plugins;
    std::string m_zlib;
};

} // namespace

TEST(PluginNames, WindowsNamesMapToTheFilesOfThePluginFolder) {
    EXPECT_EQ(platform::PluginFileName("ncsecw.dll"), "libncsecw.so");
    EXPECT_EQ(platform::PluginFileName("SID.DLL"), "libSID.so");
    EXPECT_EQ(platform::PluginFileName("mrsidgeoinfo_win.exe"), "mrsidgeoinfo_win");
    EXPECT_EQ(platform::PluginFileName("plain"), "plain");
}

// Only root can make the files a plugin must be; elsewhere the tests that need them say why
// they do not run.
#define NEEDS_ROOT()                                                                                         \
    if (::geteuid() != 0)                                                                                    \
    GTEST_SKIP() << "a trusted plugin must be owned by root: run the test as root (or in a user "            \
                    "namespace mapped to root)"

TEST_F(PluginLibraryTest, LoadsATrustedLibraryByAbsolutePathAndBindsItsEntries) {
    NEEDS_ROOT();
    std::string reason;
    const auto library = platform::PluginLibrary::Load(m_plugins, "zplug.dll", &reason);
    ASSERT_NE(library, nullptr) << reason;
    EXPECT_EQ(library->Path(), m_plugins + "libzplug.so");
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(library->Entry("zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version()), "");
    EXPECT_EQ(library->Entry("noSuchEntry"), nullptr);
}

// Whoever may write the plugin, its folder or any folder above it could put code into the
// program; each such plugin is refused with the step named.
TEST_F(PluginLibraryTest, RefusesPluginsThatSomeoneElseCouldHavePutThere) {
    const auto refusal = [&](const std::string& folder, const char* name) {
        std::string reason;
        EXPECT_EQ(platform::PluginLibrary::Load(folder, name, &reason), nullptr) << folder << name;
        EXPECT_EQ(platform::TrustedPluginPath(folder, name), "");
        return reason;
    };
    EXPECT_NE(refusal(m_plugins, "absent.dll").find("libabsent.so is missing"), std::string::npos);
    EXPECT_NE(refusal("plugins/", "zplug.dll").find("from the root"), std::string::npos);
    EXPECT_NE(refusal(m_plugins, "../plugins/libzplug.so").find("without a folder"), std::string::npos);
    if (::geteuid() != 0) {
        // The test's own files are the user's, never root's.
        EXPECT_NE(refusal(m_plugins, "zplug.dll").find("is not owned by root"), std::string::npos);
        return;
    }
    const std::string parent = m_folder.path();
    struct Case {
        const char* label;
        std::string path;
        mode_t mode;
        mode_t restore;
        std::string named;
    };
    for (const Case& item :
         {Case{"group-writable plugin", m_plugins + "libzplug.so", 0775, 0755,
               m_plugins + "libzplug.so may be written"},
          Case{"world-writable folder", m_plugins, 0777, 0755, m_plugins + " may be written"},
          Case{"user-writable parent", parent, 0777, 0700, parent + " may be written"}}) {
        ::chmod(item.path.c_str(), item.mode);
        const std::string reason = refusal(m_plugins, "zplug.dll");
        EXPECT_TRUE(reason.starts_with(item.named)) << item.label << ": " << reason;
        ::chmod(item.path.c_str(), item.restore);
    }
    ASSERT_EQ(::chown(m_plugins.c_str(), 65534, 65534), 0);
    EXPECT_EQ(refusal(m_plugins, "zplug.dll"), m_plugins + " is not owned by root");
    ASSERT_EQ(::chown(m_plugins.c_str(), 0, 0), 0);
    ::chmod(parent.c_str(), 01777);
    EXPECT_NE(platform::PluginLibrary::Load(m_plugins, "zplug.dll"), nullptr) << "a sticky folder is safe";
    ::chmod(parent.c_str(), 0700);
}

// A link in place of the plugin or of a folder on its way, as an attacker would swap in between
// a check and the load, is never followed: the checks and the load use one opened file.
TEST_F(PluginLibraryTest, RefusesLinkedPluginsAndFolders) {
    fs::create_symlink(m_zlib, m_plugins + "liblinked.so");
    std::string reason;
    EXPECT_EQ(platform::PluginLibrary::Load(m_plugins, "linked.dll", &reason), nullptr);
    EXPECT_EQ(reason, m_plugins + "liblinked.so is missing or a symbolic link");
    fs::create_directory_symlink(m_plugins, m_folder.path() + "elsewhere");
    EXPECT_EQ(platform::PluginLibrary::Load(m_folder.path() + "elsewhere/", "zplug.dll", &reason), nullptr);
    EXPECT_NE(reason.find("elsewhere/ cannot be opened as a folder"), std::string::npos) << reason;
    EXPECT_EQ(platform::TrustedPluginPath(m_folder.path() + "elsewhere/", "zplug.dll"), "");
}

TEST_F(PluginLibraryTest, ProgramsMustBeExecutable) {
    NEEDS_ROOT();
    const std::string tool = m_folder.write("plugins/decode", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0644);
    EXPECT_EQ(platform::TrustedPluginPath(m_plugins, "decode.exe"), "");
    ::chmod(tool.c_str(), 0755);
    EXPECT_EQ(platform::TrustedPluginPath(m_plugins, "decode.exe"), tool);
}
