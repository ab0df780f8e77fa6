// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace testsupport {

// A fresh folder under the system temporary folder, removed with everything in it when the
// object goes. `path()` ends with a slash.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // The path of a file in the folder.
    std::string file(const std::string& name) const { return m_path + name; }
    // Writes the bytes to the named file in the folder and answers its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The bytes of the named file (empty when missing).
    std::string read(const std::string& name) const;

private:
    std::string m_path;
};

} // namespace testsupport
