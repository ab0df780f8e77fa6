// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

// Optional outside libraries and programs (plugins) that add a file format when they are
// installed. They are taken only from the installation's own plugin folder, by absolute path,
// never through the system's library search or the working folder, and only when nobody but
// root can have put them there:
// - the plugin and every folder from / down to it are owned by root;
// - none is writable by group or others (a folder with the sticky bit, such as /tmp, may be:
//   nobody can then move or replace what root owns in it);
// - no step of the path is a symbolic link.
// The checks are made on the opened folders and file themselves (each opened without following
// links, its status read from the descriptor), and a library is loaded from the descriptor
// checked, so nothing can be swapped in between. A plugin that is missing or fails these checks
// is absent: only its format is unavailable.
//
// Names are given as the Windows names of the plugins: "name.dll" is looked for as
// "libname.so"; a program name "name.exe" as "name".
namespace platform {

// The file name a plugin name stands for in the plugin folder.
std::string PluginFileName(const std::string& name);

// The absolute path of the plugin in the folder when it is there and passes the checks above
// (a program must also be executable); empty otherwise, with the reason in `reason` when given.
// Nothing is loaded or started.
std::string TrustedPluginPath(const std::string& folder, const std::string& name,
                              std::string* reason = nullptr);

// A loaded plugin library. Freed (unloaded) with the object.
class PluginLibrary {
public:
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library "name.dll" of the folder; empty when it is absent, untrusted or cannot
    // be loaded (all its references resolved at once), with the reason in `reason` when given.
    static std::unique_ptr<PluginLibrary> Load(const std::string& folder, const std::string& name,
                                               std::string* reason = nullptr);

    // The address of an entry; nullptr when the library has none of that name.
    void* Entry(const char* name) const;
    const std::string& Path() const { return m_path; }

private:
    PluginLibrary(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
    void* m_handle;
    std::string m_path;
};

} // namespace platform
