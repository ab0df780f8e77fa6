// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

// Optional outside libraries and programs (plugins) that add a file format when they are
// installed. They are taken only from the installation's own plugin folder, by absolute path,
// never through the system's library search or the working folder, and only when nobody but
// the installation's owner can have put them there:
// - the plugin and its folder are owned by root or by the owner of the running program file
//   (whoever can replace those can replace the program itself);
// - neither is writable by group or others;
// - the plugin is a regular file, not a symbolic link.
// A plugin that is missing or fails these checks is absent: only its format is unavailable.
//
// Names are given as the Windows names of the plugins: "name.dll" is looked for as
// "libname.so"; a program name "name.exe" as "name".
namespace platform {

// The file name a plugin name stands for in the plugin folder.
std::string PluginFileName(const std::string& name);

// The absolute path of the plugin in the folder when it is there and passes the checks above
// (a program must also be executable); empty otherwise. Nothing is loaded or started.
std::string TrustedPluginPath(const std::string& folder, const std::string& name);

// A loaded plugin library. Freed (unloaded) with the object.
class PluginLibrary {
public:
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library "name.dll" of the folder; empty when it is absent, untrusted or cannot
    // be loaded (all its references resolved at once).
    static std::unique_ptr<PluginLibrary> Load(const std::string& folder, const std::string& name);

    // The address of an entry; nullptr when the library has none of that name.
    void* Entry(const char* name) const;
    const std::string& Path() const { return m_path; }

private:
    PluginLibrary(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
    void* m_handle;
    std::string m_path;
};

} // namespace platform
