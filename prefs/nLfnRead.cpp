// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nLfnRead.h"

#include "base/bbase.h"
#include "base/nZip.h"
#include "data/nIniFile.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFiles.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"
#include "styles/nEmf.h"

#include <QByteArray>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reads a help book through one open file handle and turns it into working files: page metafiles,
// an outline, an index and printable index pages. ReadLfnLayout checks the header, settings, fonts
// and page table once, and ReadLfnLinks and ReadLfnPageData later rely on the page entries it
// produced. TlfnRead ties them together: its constructor reads the layout, makes a private folder,
// registers the fonts and loads the settings, and its methods then write files on demand. The
// index is parsed on first use and shared by the three methods that write it out. ReadBookTitle
// works apart from TlfnRead, with its own handle and folder.
constexpr int kHeaderSize = 16;
constexpr int kPageHeaderSize = 32;
constexpr int kLinkSize = 32;
// A page's metafile, inflated, is never allowed past this (the metafile reader's own limit).
constexpr uint64_t kLargestPage = uint64_t(1) << 30;
constexpr const char* kSettingsSection = "leafnote settings";

int32_t Int32At(const uint8_t* bytes) {
    return static_cast<int32_t>(platform::ReadI32LE(bytes));
}

// A short read counts as a failure, so callers never work on a half-filled buffer. The offset is
// passed with each read, so the order of reads does not matter.
bool ReadExactly(int handle, void* buffer, int64_t count, int64_t offset) {
    return platform::ReadHandleAt(handle, buffer, count, offset) == count;
}

// The result is false in every case, which lets a failed check set the text and leave its function
// in one statement.
bool Refuse(std::string& error, const std::string& name, const std::string& fault) {
    error = name + ": " + fault;
    return false;
}

// Falls back to the temporary folder when the system names no application-data folder. The answer
// ends in a slash, so names can be appended directly.
std::string WorkParent() {
    std::string folder = platform::ShellSpecialFolder(platform::FolderApplicationData).value_or(TempFolder());
    folder = platform::WithTrailingSlash(folder) + "Kartolo/Leafnote/";
    CreateFolderPath(folder);
    return folder;
}

// Writes the text to a fresh private file and loads it as an in-memory ini; the file stays with
// its folder.
std::unique_ptr<TmyIniFile> SettingsIni(const std::string& path, const std::string& text) {
    // The ini is loaded from the file, so the text has to be on disk first. Null tells the caller
    // to go on without settings.
    if (!platform::ReplaceFileContent(path, text))
        return nullptr;
    auto ini = std::make_unique<TmyIniFile>(path);
    return ini;
}

std::string FormatPageLine(const std::string& key, int page) {
    return "\t" + key + ",  Page " + std::to_string(page) + "\r\n";
}

} // namespace

// Walks the file in order: header, settings, fonts, page records. On failure the layout may be
// partly filled, so a caller must drop it when the answer is false.
bool ReadLfnLayout(int handle, const std::string& name, TlfnLayout& layout, std::string& error) {
    layout = TlfnLayout{};
    const int64_t size = platform::HandleLength(handle);
    layout.fileSize = size;
    uint8_t header[kHeaderSize];
    if (size < kHeaderSize || !ReadExactly(handle, header, kHeaderSize, 0))
        return Refuse(error, name, "the file is shorter than the book header");
    layout.firstPage = Int32At(header);
    const int32_t pageCount = Int32At(header + 4);
    const int32_t fontCount = Int32At(header + 8);
    const int32_t settingsLength = Int32At(header + 12);
    if (pageCount < 0 || fontCount < 0 || settingsLength < 0)
        return Refuse(error, name, "the header holds a negative count");
    int64_t position = kHeaderSize;
    // Comparing with the bytes that remain, instead of adding to the position, avoids overflow;
    // the size is at least 16 here, so the difference is not negative. The check must come before
    // the string is allocated, since the length comes from the file.
    if (settingsLength > size - position)
        return Refuse(error, name, "the settings text runs past the end of the file");
    std::string settings(static_cast<size_t>(settingsLength), '\0');
    if (settingsLength > 0 && !ReadExactly(handle, settings.data(), settingsLength, position))
        return Refuse(error, name, "the settings text cannot be read");
    layout.settings = platform::DecodeTextBytes(settings);
    position += settingsLength;
    // Each font takes at least its 4-byte length.
    if (fontCount > (size - position) / 4)
        return Refuse(error, name, "the font count is larger than the file");
    // The position moves over each length word and then over the font's bytes. With 100 bytes of
    // settings the first font's length is at 116; if it says 5000, the next length is at 116 + 4 +
    // 5000 = 5120.
    for (int32_t font = 0; font < fontCount; ++font) {
        uint8_t length[4];
        if (!ReadExactly(handle, length, 4, position))
            return Refuse(error, name, "font " + std::to_string(font + 1) + " runs past the end of the file");
        const int32_t fontSize = Int32At(length);
        position += 4;
        if (fontSize < 0 || fontSize > size - position)
            return Refuse(error, name, "font " + std::to_string(font + 1) + " runs past the end of the file");
        std::vector<uint8_t> bytes(static_cast<size_t>(fontSize));
        if (fontSize > 0 && !ReadExactly(handle, bytes.data(), fontSize, position))
            return Refuse(error, name, "font " + std::to_string(font + 1) + " cannot be read");
        layout.fonts.push_back(std::move(bytes));
        position += fontSize;
    }
    // A book without pages is accepted, and its first page position is then not checked, because
    // nothing is read from there.
    if (pageCount == 0)
        return true;
    // Page records follow the fonts, one after the other: the first cannot start inside what
    // was read already.
    if (layout.firstPage < position || layout.firstPage > size)
        return Refuse(error, name, "the first page record lies outside the page area");
    // Each record takes at least its 32-byte header, so 320 bytes left can hold at most 10 pages.
    // This bounds the reserve below by the real size of the file.
    if (pageCount > (size - layout.firstPage) / kPageHeaderSize)
        return Refuse(error, name, "the page count is larger than the file");
    layout.pages.reserve(static_cast<size_t>(pageCount));
    int64_t record = layout.firstPage;
    for (int32_t page = 0; page < pageCount; ++page) {
        const std::string which = "page " + std::to_string(page + 1);
        uint8_t head[kPageHeaderSize];
        // The earlier count check assumed records of the smallest size. Larger ones can use up the
        // file sooner, so the room for a header is tested again for each page.
        if (record > size - kPageHeaderSize || !ReadExactly(handle, head, kPageHeaderSize, record))
            return Refuse(error, name, which + " runs past the end of the file");
        const int32_t recordSize = Int32At(head);
        const int32_t dataLength = Int32At(head + 4);
        const int32_t linkCount = Int32At(head + 8);
        // A record size of at least 32 also guarantees that the loop moves forward and never reads
        // the same record twice.
        if (recordSize < kPageHeaderSize || dataLength < 0 || linkCount < 0)
            return Refuse(error, name, which + " has a bad record size, data length or link count");
        if (recordSize > size - record)
            return Refuse(error, name, which + " runs past the end of the file");
        // The product is taken in 64 bits because a large link count times 32 would overflow 32
        // bits. This check is what lets ReadLfnLinks and ReadLfnPageData allocate and read without
        // testing the sizes again.
        if (static_cast<int64_t>(linkCount) * kLinkSize + dataLength > recordSize - kPageHeaderSize)
            return Refuse(error, name, which + ": its link areas and data overlap");
        TlfnPageEntry entry;
        entry.recordPosition = record;
        entry.dataLength = dataLength;
        // The data is found from the end of the record, so unused bytes may lie between the links
        // and the data. For a record at 1000 of size 500 with 300 data bytes and two links, the
        // links fill 1032 to 1095 and the data starts at 1200.
        entry.dataPosition = record + recordSize - dataLength;
        entry.linkCount = linkCount;
        entry.identifier = Int32At(head + 16);
        entry.flags = Int32At(head + 20);
        layout.pages.push_back(entry);
        record += recordSize;
    }
    return true;
}

// Reads the areas in one block that follows the page header. The entry must come from
// ReadLfnLayout, which has bounded its link count. On a failed read the list is left empty.
bool ReadLfnLinks(int handle, const TlfnPageEntry& page, std::vector<TlfnLinkArea>& links) {
    links.clear();
    if (page.linkCount == 0)
        return true;
    std::vector<uint8_t> bytes(static_cast<size_t>(page.linkCount) * kLinkSize);
    if (!ReadExactly(handle, bytes.data(), static_cast<int64_t>(bytes.size()), page.recordPosition + kPageHeaderSize))
        return false;
    links.reserve(static_cast<size_t>(page.linkCount));
    for (int32_t index = 0; index < page.linkCount; ++index) {
        const uint8_t* area = bytes.data() + static_cast<size_t>(index) * kLinkSize;
        // Six numbers take 24 of the 32 bytes of an area; the last 8 are not read, but the step
        // between areas must still be 32.
        links.push_back(TlfnLinkArea{Int32At(area), Int32At(area + 4), Int32At(area + 8), Int32At(area + 12),
                                     Int32At(area + 16), Int32At(area + 20)});
    }
    return true;
}

// The entry must come from ReadLfnLayout, since its data length is allocated as it stands. The
// output is cleared first, so nothing of an earlier page is left in it.
bool ReadLfnPageData(int handle, const TlfnPageEntry& page, bool byFlag, std::vector<uint8_t>& metafile,
                     std::string& error) {
    metafile.clear();
    std::vector<uint8_t> data(static_cast<size_t>(page.dataLength));
    if (page.dataLength > 0 && !ReadExactly(handle, data.data(), page.dataLength, page.dataPosition)) {
        error = "the page data cannot be read";
        return false;
    }
    // The size test comes before the two bytes are looked at, because a page may have no data at
    // all. With byFlag the content is not examined and bit 0 alone decides.
    const bool zipped = byFlag ? (page.flags & 1) != 0 : data.size() >= 2 && data[0] == 'P' && data[1] == 'K';
    if (!zipped) {
        metafile = std::move(data);
        return true;
    }
    if (!UnzipEntryToMemory(data, "temppage.bin", kLargestPage, metafile)) {
        error = ZipErrorText();
        return false;
    }
    return true;
}

void TbookFonts::Add(const std::vector<uint8_t>& font) {
    const int id = QFontDatabase::addApplicationFontFromData(
        QByteArray(reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
    // Qt answers -1 for data it cannot load as a font. Such a font is skipped without an error, so
    // Count can be lower than the number of fonts in the book.
    if (id >= 0)
        m_ids.push_back(id);
}

// Emptying the list makes a second call harmless, which matters because the destructor calls this
// again after an explicit Clear.
void TbookFonts::Clear() {
    for (const int id : m_ids)
        QFontDatabase::removeApplicationFont(id);
    m_ids.clear();
}

// Takes the fields off the front one at a time; fields after the fifth are ignored. The text order
// differs from the record order: the page comes first and the colour second. "12, 255, 3" gives
// page 12, colour 255, third 3, and 0 for the fourth and fifth.
TindexRecord ParseIndexValue(const std::string& value) {
    int32_t numbers[5] = {0, 0, 0, 0, 0};
    std::string rest = value;
    for (int32_t& number : numbers) {
        if (rest.empty())
            break;
        const std::string field = BasicTrimBlanks(SplitFirstComma(rest));
        char* end = nullptr;
        const long parsed = std::strtol(field.c_str(), &end, 10);
        // When no digits were read, end still points at the start of the field and the number
        // keeps its 0.
        if (end != field.c_str())
            number = static_cast<int32_t>(std::clamp<long>(parsed, INT32_MIN, INT32_MAX));
    }
    // The four short fields are limited instead of cut down to their low bits: 40000 becomes
    // 32767, not a negative number.
    const auto small = [](int32_t number) { return static_cast<int16_t>(std::clamp(number, -32768, 32767)); };
    return TindexRecord{numbers[1], small(numbers[0]), small(numbers[2]), small(numbers[3]), small(numbers[4])};
}

// The fields are written one by one in little-endian order, so the bytes depend neither on the
// machine nor on struct padding. Page 12 becomes 0C 00 at bytes 4 and 5. The buffer must hold
// kIndexRecordSize bytes, and DecodeIndexRecord must use the same offsets.
void EncodeIndexRecord(const TindexRecord& record, uint8_t* bytes) {
    platform::WriteU32LE(bytes, static_cast<uint32_t>(record.colour));
    platform::WriteU16LE(bytes + 4, static_cast<uint16_t>(record.page));
    platform::WriteU16LE(bytes + 6, static_cast<uint16_t>(record.third));
    platform::WriteU16LE(bytes + 8, static_cast<uint16_t>(record.fourth));
    platform::WriteU16LE(bytes + 10, static_cast<uint16_t>(record.fifth));
}

TindexRecord DecodeIndexRecord(const uint8_t* bytes) {
    return TindexRecord{static_cast<int32_t>(platform::ReadI32LE(bytes)),
                        static_cast<int16_t>(platform::ReadU16LE(bytes + 4)),
                        static_cast<int16_t>(platform::ReadU16LE(bytes + 6)),
                        static_cast<int16_t>(platform::ReadU16LE(bytes + 8)),
                        static_cast<int16_t>(platform::ReadU16LE(bytes + 10))};
}

// Defined here so that the header needs no platform include. The constructor and destructor of
// TlfnRead must therefore stay in this file, where the type is complete.
struct TlfnRead::Folder {
    platform::PrivateFolder folder;
};

TlfnRead::TlfnRead(const std::string& bookPath) : m_path(bookPath), m_folder(std::make_unique<Folder>()) {
    m_handle = platform::OpenFileHandle(bookPath, platform::OpenMode::Read);
    if (m_handle < 0) {
        m_error = bookPath + ": the file cannot be opened";
        return;
    }
    // The folder is made after the layout has passed, so a refused book gets none. An empty error
    // text at this point means that the layout was fine and the folder failed.
    if (!ReadLfnLayout(m_handle, bookPath, m_layout, m_error) || !m_folder->folder.Make(WorkParent(), "book-")) {
        if (m_error.empty())
            m_error = bookPath + ": no working folder can be made";
        platform::CloseHandle(m_handle);
        // The handle of -1 makes IsOpen false, and the empty layout makes PageCount 0, so the page
        // methods refuse every page number.
        m_handle = -1;
        m_layout = TlfnLayout{};
        return;
    }
    for (const auto& font : m_layout.fonts)
        m_fonts.Add(font);
    // The fonts are registered by now, so their raw bytes need not stay in memory while the book
    // is open.
    m_layout.fonts.clear();
    if (!m_layout.settings.empty()) {
        m_settings = SettingsIni(WorkFolder() + "lfnPrint.ini", m_layout.settings);
        if (m_settings) {
            PageWidth = m_settings->ReadFloat(kSettingsSection, "width", 210);
            PageHeight = m_settings->ReadFloat(kSettingsSection, "height", 297);
            m_settings->ReadString(kSettingsSection, "title", Title, "unnamed");
            // The book's own settings have been read, and with their section gone the remaining
            // sections are taken as index headings. Erasing must come after the reads above and
            // before the NoIndex test.
            m_settings->EraseSection(kSettingsSection);
            m_settings->Changed = false;
            NoIndex = m_settings->Sections.empty();
        }
    }
    // A page size of nothing would divide by zero everywhere a page is scaled.
    if (!(PageWidth > 0) || !std::isfinite(PageWidth))
        PageWidth = 210;
    // The negated comparison is also true for NaN, which a plain "<= 0" would let through;
    // infinity needs the separate test.
    if (!(PageHeight > 0) || !std::isfinite(PageHeight))
        PageHeight = 297;
    // Worked out after both sizes have been corrected, so it is always finite. The default page
    // gives 210 / 297, about 0.707.
    Ratio = PageWidth / PageHeight;
}

// The settings and the book handle are released before the folder, which holds the settings file,
// is removed.
TlfnRead::~TlfnRead() {
    m_settings.reset();
    if (m_handle >= 0)
        platform::CloseHandle(m_handle);
    m_fonts.Clear();
    m_folder->folder.Remove();
}

const std::string& TlfnRead::WorkFolder() const {
    return m_folder->folder.Path();
}

// The file itself serves as the cache: once it is there, the book is not read again for that page.
// Zipped data is recognised by its "PK" bytes here, and the page's flags are not consulted.
std::string TlfnRead::PageFileOf(int n) {
    if (!IsOpen() || n < 0 || n >= PageCount())
        return {};
    const std::string file = WorkFolder() + "page" + std::to_string(n) + ".emf";
    if (FileIsThere(file))
        return file;
    std::vector<uint8_t> metafile;
    std::string fault;
    if (!ReadLfnPageData(m_handle, m_layout.pages[static_cast<size_t>(n)], false, metafile, fault))
        return {};
    if (!platform::ReplaceFileContent(file, std::string(metafile.begin(), metafile.end())))
        return {};
    return file;
}

void TlfnRead::ExtractPage(int n) {
    // PageCount is 0 for a book that is not open, so the range test covers that case too.
    if (n < 0 || n >= PageCount() || n == CurrentPage)
        return;
    CurrentPage = n;
    // The name is set before the extraction and whether or not it succeeds, so PageFile alone does
    // not prove that the file exists.
    PageFile = WorkFolder() + "page" + std::to_string(n) + ".emf";
    if (!ReadLfnLinks(m_handle, m_layout.pages[static_cast<size_t>(n)], Links))
        Links.clear();
    // A page whose data cannot be read leaves its file missing: the viewer shows no page.
    PageFileOf(n);
}

std::vector<std::string> TlfnRead::PageFilesForPrinting(int first, int last) {
    std::vector<std::string> files;
    // Without pages the clamps below would get an upper bound of -1, under their lower bound of 0,
    // which std::clamp does not allow.
    if (PageCount() == 0)
        return files;
    first = std::clamp(first, 0, PageCount() - 1);
    // A last page before the first is raised to it, so at least one page is tried. In a book of 10
    // pages, 3 to 1 gives page 3 alone, and -5 to 99 gives 0 to 9. Pages that cannot be extracted
    // are left out, so the list may be shorter than the range.
    last = std::clamp(std::max(last, first), 0, PageCount() - 1);
    for (int page = first; page <= last; ++page) {
        const std::string file = PageFileOf(page);
        if (!file.empty())
            files.push_back(file);
    }
    return files;
}

const std::vector<TlfnRead::IndexSection>& TlfnRead::Index() {
    // Without settings the list is empty. The flag, not the list, records that parsing was done,
    // so an index that turns out empty is not parsed again.
    if (m_indexParsed || !m_settings)
        return m_index;
    m_indexParsed = true;
    for (size_t section = 0; section < m_settings->Sections.size(); ++section) {
        IndexSection heading;
        heading.name = m_settings->SectionNames[section].text;
        const TiniSection& pairs = m_settings->Sections[section];
        // Keys and values are separate lists matched by position; the double bound drops a key
        // that has no value.
        for (size_t key = 0; key < pairs.keys.size() && key < pairs.values.size(); ++key)
            heading.entries.push_back(IndexEntry{pairs.keys[key], ParseIndexValue(pairs.values[key].text)});
        m_index.push_back(std::move(heading));
    }
    return m_index;
}

// Replaces the last three characters and keeps the dot: "guide.lfn" with "tre" becomes
// "guide.tre". The extension is therefore passed without a dot.
std::string TlfnRead::DerivedPath(const char* extension) const {
    std::string path = m_path;
    if (path.size() >= 3)
        path.resize(path.size() - 3);
    return path + extension;
}

bool TlfnRead::DerivedUpToDate(const std::string& path) const {
    const platform::FileStatus derived = platform::StatPath(path);
    const platform::FileStatus book = platform::StatPath(m_path);
    // Equal times count as up to date, so a file written in the same clock tick as the book is
    // kept.
    return derived.exists && !derived.isFolder && derived.modifiedNanoseconds >= book.modifiedNanoseconds;
}

// The path is changed when the file goes to the working folder, so callers must return it as it is
// after the call. A file written there disappears with the reader.
bool TlfnRead::WriteDerived(std::string& path, const std::string& content) {
    if (platform::ReplaceFileContent(path, content))
        return true;
    path = WorkFolder() + FileNameOf(path);
    return platform::ReplaceFileContent(path, content);
}

std::string TlfnRead::WriteOutlineFile() {
    if (NoIndex || !IsOpen())
        return {};
    std::string path = DerivedPath("tre");
    if (DerivedUpToDate(path))
        return path;
    std::string content;
    for (const IndexSection& section : Index()) {
        // Writes one line for the heading and one for each entry with a page. WriteIndexFile emits
        // its records by the same rule, so line n here matches record n there; a change to one
        // must be made in the other.
        content += section.name + "\r\n";
        for (const IndexEntry& entry : section.entries)
            if (entry.record.page != 0)
                content += FormatPageLine(entry.key, entry.record.page);
    }
    return WriteDerived(path, content) ? path : std::string();
}

std::string TlfnRead::WriteIndexFile() {
    if (NoIndex || !IsOpen())
        return {};
    std::string path = DerivedPath("ind");
    if (DerivedUpToDate(path))
        return path;
    std::string content;
    const auto add = [&content](const TindexRecord& record) {
        uint8_t bytes[kIndexRecordSize];
        EncodeIndexRecord(record, bytes);
        content.append(reinterpret_cast<const char*>(bytes), kIndexRecordSize);
    };
    for (const IndexSection& section : Index()) {
        // A heading always gets exactly one record. If its sole entry has page 0, that entry
        // describes the heading itself and supplies the record; otherwise a marked record stands
        // in. A heading with entries for pages 4 and 7 gives three records, 36 bytes.
        if (section.entries.size() == 1 && section.entries[0].record.page == 0)
            add(section.entries[0].record);
        else
            add(TindexRecord{0, 0, 0, 0, kHeadingMark});
        for (const IndexEntry& entry : section.entries)
            if (entry.record.page != 0)
                add(entry.record);
    }
    return WriteDerived(path, content) ? path : std::string();
}

// Lays the index out in two columns, starting at 15 and 105 mm. The lambdas share the current page
// and the pen position x, y: begin must run before anything is written, and finish saves the page
// and lets it go.
std::vector<std::string> TlfnRead::CompileIndexPages(double paperWidthMm, double paperHeightMm) {
    std::vector<std::string> files;
    if (NoIndex || !IsOpen() || !(paperWidthMm > 0) || !(paperHeightMm > 0))
        return files;
    std::unique_ptr<Temf> page;
    double x = 15, y = 15;
    const double step = 3;
    const auto begin = [&]() {
        page = std::make_unique<Temf>();
        page->SetWidthMm(paperWidthMm);
        page->SetHeightMm(paperHeightMm);
        x = 15;
        y = 15;
    };
    const auto selectFont = [&](bool bold) -> TmyCanvas& {
        TmyCanvas& canvas = page->Canvas();
        platform::FontSpec font;
        font.face = "Arial";
        font.height = MmToEmfY(canvas, 3);
        font.weight = bold ? 700 : 400;
        canvas.SelectFont(font);
        canvas.SetTextColour(0);
        return canvas;
    };
    const auto write = [&](double atX, double atY, const std::string& text, bool bold) {
        TmyCanvas& canvas = selectFont(bold);
        canvas.TextOut(MmToEmfX(canvas, atX), MmToEmfY(canvas, atY), text);
    };
    const auto finish = [&]() {
        // The number comes from the pages saved so far and serves both as the printed page number
        // and as part of the file name.
        const std::string number = std::to_string(files.size() + 1);
        TmyCanvas& canvas = selectFont(false);
        const int width = EmfTextWidth(canvas, number);
        canvas.TextOut(MmToEmfX(canvas, paperWidthMm / 2) - width / 2, MmToEmfY(canvas, paperHeightMm - 15), number);
        const std::string file = WorkFolder() + "index " + number + ".emf";
        if (page->SaveToFile(file))
            files.push_back(file);
        page.reset();
    };
    const auto stepDown = [&]() {
        y += step;
        // Keeps text clear of the page number, which stands 15 mm above the bottom edge. On 297 mm
        // paper the limit is 262: from 15 in steps of 3, the 83rd step reaches 264 and moves on,
        // so a column holds 83 lines when no heading gaps fall in it.
        if (y > paperHeightMm - 35) {
            if (x < 100) {
                x = 105;
                y = 15;
            } else {
                finish();
                begin();
            }
        }
    };
    begin();
    for (const IndexSection& section : Index()) {
        write(x, y, section.name, true);
        stepDown();
        for (const IndexEntry& entry : section.entries) {
            write(x + 5, y, entry.key + ",  page " + std::to_string(entry.record.page), false);
            stepDown();
        }
        // Adds a gap of 1.5 mm between sections, but not at the top of a fresh column, where it
        // would push the first line down.
        if (y > 15)
            y += step / 2;
    }
    // stepDown saves a page when it is full, so the last one, usually part filled, has to be saved
    // here.
    finish();
    return files;
}

// Reads just the header and the settings text, without checking fonts or pages, so a title can be
// found even in a book that ReadLfnLayout would refuse.
std::string ReadBookTitle(const std::string& bookPath) {
    std::string fallback = FileNameOf(bookPath);
    if (fallback.size() >= 4)
        fallback.resize(fallback.size() - 4);
    const int handle = platform::OpenFileHandle(bookPath, platform::OpenMode::Read);
    if (handle < 0)
        return fallback;
    std::string text;
    uint8_t header[kHeaderSize];
    const int64_t size = platform::HandleLength(handle);
    if (ReadExactly(handle, header, kHeaderSize, 0)) {
        const int32_t length = Int32At(header + 12);
        // The length is checked against the file before the string is sized. If the header could
        // not be read, the text stays empty and the file name is used.
        if (length > 0 && length <= size - kHeaderSize) {
            text.resize(static_cast<size_t>(length));
            if (!ReadExactly(handle, text.data(), length, kHeaderSize))
                text.clear();
        }
    }
    platform::CloseHandle(handle);
    if (text.empty())
        return fallback;
    platform::PrivateFolder scratch;
    if (!scratch.Make(TempFolder(), "title-"))
        return fallback;
    // Declared after the scratch folder and so destroyed before it, while the folder object still
    // exists.
    const auto ini = SettingsIni(scratch.Path() + "title.ini", platform::DecodeTextBytes(text));
    std::string title;
    if (ini)
        ini->ReadString(kSettingsSection, "title", title, "");
    return title.empty() ? fallback : title;
}
