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

TEST_F(PluginLibraryTest, LoadsATrustedLibraryByAbsolutePathAndBindsItsEntries) {
    const auto library = platform::PluginLibrary::Load(m_plugins, "zplug.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->Path(), m_plugins + "libzplug.so");
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(library->Entry("zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version()), "");
    EXPECT_EQ(library->Entry("noSuchEntry"), nullptr);
}

TEST_F(PluginLibraryTest, RefusesMissingRelativeWritableAndLinkedPlugins) {
    EXPECT_EQ(platform::PluginLibrary::Load(m_plugins, "absent.dll"), nullptr);
    EXPECT_EQ(platform::TrustedPluginPath("plugins/", "zplug.dll"), "") << "relative folders are never used";
    EXPECT_EQ(platform::TrustedPluginPath(m_plugins, "../plugins/libzplug.so"), "");

    ::chmod((m_plugins + "libzplug.so").c_str(), 0775);
    EXPECT_EQ(platform::PluginLibrary::Load(m_plugins, "zplug.dll"), nullptr) << "group-writable plugin";
    ::chmod((m_plugins + "libzplug.so").c_str(), 0755);
    ::chmod(m_plugins.c_str(), 0777);
    EXPECT_EQ(platform::PluginLibrary::Load(m_plugins, "zplug.dll"), nullptr) << "world-writable folder";
    ::chmod(m_plugins.c_str(), 0755);

    fs::create_symlink(m_zlib, m_plugins + "liblinked.so");
    EXPECT_EQ(platform::TrustedPluginPath(m_plugins, "linked.dll"), "");
    EXPECT_NE(platform::TrustedPluginPath(m_plugins, "zplug.dll"), "");
}

TEST_F(PluginLibraryTest, ProgramsMustBeExecutable) {
    const std::string tool = m_folder.write("plugins/decode", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0644);
    EXPECT_EQ(platform::TrustedPluginPath(m_plugins, "decode.exe"), "");
    ::chmod(tool.c_str(), 0755);
    EXPECT_EQ(platform::TrustedPluginPath(m_plugins, "decode.exe"), tool);
}
