// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TiffFile.h"

#include "platform/FileSystem.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

namespace tifffile {

namespace {

// Opens TIFF files through libtiff's open options, so that the error sink and the allocation limit
// belong to one file and not to the whole process. Errors gather in m_fault, which OpenHandle
// hands out on failure and from which Close makes its answer.
constexpr tmsize_t kLargestAllocation = tmsize_t{1} << 30;

// Later errors are dropped, and a text above 511 characters is cut. The 1 returned tells libtiff
// not to call its global handler as well.
int KeepFirstError(TIFF*, void* sink, const char* module, const char* format, va_list arguments) {
    auto* fault = static_cast<std::string*>(sink);
    if (fault->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        *fault = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : std::string(text);
    }
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

std::unique_ptr<TiffFile> TiffFile::OpenHandle(int handle, const std::string& name, const char* mode,
                                               std::string& fault) {
    std::unique_ptr<TiffFile> file(new TiffFile);
    const int duplicate = platform::DuplicateHandle(handle);
    if (duplicate < 0) {
        fault = "the file cannot be opened";
        return nullptr;
    }
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLargestAllocation);
    // libtiff keeps this address, which stays valid because the object does not move when its
    // unique_ptr does.
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstError, &file->m_fault);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
    file->m_tiff = TIFFFdOpenExt(duplicate, name.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    if (file->m_tiff == nullptr) {
        // After a failed open libtiff leaves the descriptor to the caller.
        platform::CloseHandle(duplicate);
        fault = file->m_fault.empty() ? std::string("not a TIFF file") : file->m_fault;
        return nullptr;
    }
    return file;
}

bool TiffFile::Close() {
    if (m_tiff != nullptr) {
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
    return m_fault.empty();
}

TiffFile::~TiffFile() {
    Close();
}

} // namespace tifffile
