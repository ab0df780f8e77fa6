// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Help books written byte by byte for the tests: pages recorded by our page metafile (a coloured
// box on white), zipped pages packed with libzip, link areas, fonts and a settings text.
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "prefs/nLfnRead.h"
#include "styles/nEmf.h"

#include <zip.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lfntest {

// Builds a help book as a byte string, so that a test knows exactly what the reader is given. Page
// pictures come from PageMetafile or ZipOf, which write a scratch file and read it back through
// FileBytes. PageRecord wraps such data with its link areas, Book puts the header, settings and
// fonts in front of the records, and WriteFile stores the result. The integers all go through
// Put32 as little-endian 32-bit words, so the layout does not depend on the machine.
inline void Put32(std::string& bytes, int32_t value) {
    uint8_t word[4];
    platform::WriteU32LE(word, static_cast<uint32_t>(value));
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// A page of the size (mm) with a filled box of the colour over its left half.
inline std::string PageMetafile(const std::string& scratch, double widthMm, double heightMm, int red, int green,
                                int blue) {
    Temf page;
    page.SetWidthMm(widthMm);
    page.SetHeightMm(heightMm);
    platform::DeviceContext& canvas = page.Canvas();
    // Ten canvas units make a millimetre: a page of 100 by 150 mm is 1000 by 1500 units, and its
    // coloured box runs from (100, 150) to (500, 1350).
    const int width = static_cast<int>(widthMm * 10), height = static_cast<int>(heightMm * 10);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    canvas.Rectangle(0, 0, width, height);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(red, green, blue)});
    canvas.Rectangle(width / 10, height / 10, width / 2, height * 9 / 10);
    page.SaveToFile(scratch);
    return FileBytes(scratch);
}

// A zip archive holding the one entry.
inline std::string ZipOf(const std::string& scratch, const std::string& name, const std::string& content) {
    int code = 0;
    // Truncating drops an archive left under the same scratch name, so the new entry is the sole
    // one.
    zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return {};
    // The last argument 0 leaves the buffer with the caller; content must stay alive until
    // zip_close, which does the reading and writes the archive.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    zip_close(archive);
    return FileBytes(scratch);
}

struct Page {
    std::string data;
    std::vector<TlfnLinkArea> links;
    int32_t flags = 0;
    int32_t identifier = 0;
};

inline std::string PageRecord(const Page& page) {
    std::string record;
    // The size counts the whole record, this word included: two links and 1000 bytes of data give
    // 32 + 64 + 1000 = 1096.
    const int32_t size = 32 + 32 * static_cast<int32_t>(page.links.size()) + static_cast<int32_t>(page.data.size());
    Put32(record, size);
    Put32(record, static_cast<int32_t>(page.data.size()));
    Put32(record, static_cast<int32_t>(page.links.size()));
    Put32(record, 0);
    Put32(record, page.identifier);
    Put32(record, page.flags);
    Put32(record, 0);
    Put32(record, 0);
    for (const TlfnLinkArea& link : page.links) {
        for (const int32_t value : {link.left, link.top, link.width, link.height, link.target, link.style})
            Put32(record, value);
        // Two zero words fill the six values up to the 32 bytes counted for a link.
        Put32(record, 0);
        Put32(record, 0);
    }
    return record + page.data;
}

inline std::string Book(const std::string& settings, const std::vector<std::string>& fonts,
                        const std::vector<Page>& pages) {
    std::string body;
    body += settings;
    for (const std::string& font : fonts) {
        Put32(body, static_cast<int32_t>(font.size()));
        body += font;
    }
    std::string bytes;
    // This is also the offset of the first page record: 100 bytes of settings and one 20-byte font
    // give 16 + 100 + 4 + 20 = 140.
    Put32(bytes, 16 + static_cast<int32_t>(body.size()));
    Put32(bytes, static_cast<int32_t>(pages.size()));
    Put32(bytes, static_cast<int32_t>(fonts.size()));
    Put32(bytes, static_cast<int32_t>(settings.size()));
    bytes += body;
    for (const Page& page : pages)
        bytes += PageRecord(page);
    return bytes;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The settings of the two-page fixture: a title, a note and two index sections.
inline const char* kTwoPageSettings = "[leafnote settings]\r\nwidth=100\r\nheight=150\r\ntitle=Field guide\r\n"
                                      "link 1=First note\r\n"
                                      "[Roads]\r\nself=0,0,0,0,0\r\nmotorway=2,255\r\nlane=1,0\r\nunpaved=0,0\r\n"
                                      "[Rivers]\r\nbridge=2,128,7,8,9\r\n";

} // namespace lfntest
