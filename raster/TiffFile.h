// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

struct tiff;

// A libtiff handle over a file of the file layer, with the sink of libtiff's complaints: nothing
// goes to the console; the first error is kept for the message of the reader or writer. The
// file layer's handle stays the caller's (libtiff works on a duplicate and closes that).
// libtiff allocates no single block above 1 GiB for a file opened here.
namespace tifffile {

class TiffFile {
public:
    // "r" or "w". Null when libtiff refuses the file, with its complaint in `fault`.
    static std::unique_ptr<TiffFile> OpenHandle(int handle, const std::string& name, const char* mode,
                                                std::string& fault);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    tiff* Get() const { return m_tiff; }
    // Writes what is pending (a directory being written included) and closes; false when
    // libtiff reported an error since the open.
    bool Close();
    const std::string& Fault() const { return m_fault; }
    bool Failed() const { return !m_fault.empty(); }

private:
    TiffFile() = default;
    tiff* m_tiff = nullptr;
    std::string m_fault;
};

} // namespace tifffile
