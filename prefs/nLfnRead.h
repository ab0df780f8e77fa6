// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TmyIniFile;

// Help books (".lfn"): one file holding a settings text (ini lines: page size, title, index
// sections, link notes), embedded TrueType fonts and a sequence of pages, each an enhanced
// metafile stored plain or as a zip archive with the one entry "temppage.bin", with rectangular
// link areas on it.
//
// Layout (little-endian 32-bit signed integers, offsets from the start of the file): the first
// page record's position, the page count N, the font count F, the settings length L; L bytes of
// settings text (Windows-1252); F fonts, each a length and its bytes; then N page records, one
// after the other. A page record: its size R, its data length D, its link count H, a reserved
// word, the page identifier, flags (bit 0: zipped data), 8 reserved bytes, H link areas of 32
// bytes, and the D data bytes ending the record.
//
// Books come from outside: every count, length and position is checked against the bytes the
// file holds before anything is allocated or read, and a book that fails is refused whole with a
// text naming the file and the fault. Zipped pages are inflated in memory (only "temppage.bin",
// bounded); nothing of the archive is unpacked to disk.

// A link area: lengths in tenths of a millimetre from the page's bottom-left corner, y upwards;
// the area reaches from its top edge down by its height. A target above 50001 names the note
// "link " followed by target - 50001.
struct TlfnLinkArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t target = 0;
    int32_t style = 0; // 0 invisible, 1 grey panel, 2 red box, 3 red underline
};

struct TlfnPageEntry {
    int64_t recordPosition = 0;
    int64_t dataPosition = 0;
    int64_t dataLength = 0;
    int32_t linkCount = 0;
    int32_t identifier = 0;
    int32_t flags = 0;
};

// What a checked book holds, without its page data.
struct TlfnLayout {
    int64_t fileSize = 0;
    int32_t firstPage = 0;
    std::string settings; // UTF-8
    std::vector<std::vector<uint8_t>> fonts;
    std::vector<TlfnPageEntry> pages;
};

// Reads and checks a book's header, settings, fonts and page table from the open file.
bool ReadLfnLayout(int handle, const std::string& name, TlfnLayout& layout, std::string& error);
// The link areas of a page, read from its record.
bool ReadLfnLinks(int handle, const TlfnPageEntry& page, std::vector<TlfnLinkArea>& links);
// The page's metafile bytes: the data, or the "temppage.bin" entry of zipped data. `zipped` says
// how the caller recognises zipped data (the "PK" bytes or flag bit 0).
bool ReadLfnPageData(int handle, const TlfnPageEntry& page, bool byFlag, std::vector<uint8_t>& metafile,
                     std::string& error);

// Embedded fonts made known to this process alone, and forgotten again (all of them) when the
// object goes or `Clear` is called.
class TbookFonts {
public:
    TbookFonts() = default;
    ~TbookFonts() { Clear(); }
    TbookFonts(const TbookFonts&) = delete;
    TbookFonts& operator=(const TbookFonts&) = delete;
    void Add(const std::vector<uint8_t>& font);
    void Clear();
    int Count() const { return static_cast<int>(m_ids.size()); }

private:
    std::vector<int> m_ids;
};

// The 12-byte record of an index line (in memory and in the ".ind" file): colour, page, third,
// fourth and fifth number. A heading without a page of its own has fifth = 999.
struct TindexRecord {
    int32_t colour = 0;
    int16_t page = 0;
    int16_t third = 0;
    int16_t fourth = 0;
    int16_t fifth = 0;
};
constexpr int kIndexRecordSize = 12;
constexpr int16_t kHeadingMark = 999;
// Up to five comma-separated numbers of an index value; missing or bad ones are 0.
TindexRecord ParseIndexValue(const std::string& value);
void EncodeIndexRecord(const TindexRecord& record, uint8_t* bytes);
TindexRecord DecodeIndexRecord(const uint8_t* bytes);

// The reader of one book for the book window and the help panel. Each reader has a working
// folder of its own (a fresh private folder under the application-data folder's
// "Kartolo/Leafnote/"), holding the settings copy and the extracted pages, removed with the
// reader. The book's fonts are registered while the reader lives.
class TlfnRead {
public:
    explicit TlfnRead(const std::string& bookPath);
    ~TlfnRead();
    TlfnRead(const TlfnRead&) = delete;
    TlfnRead& operator=(const TlfnRead&) = delete;

    // False when the book could not be opened or was refused; `ErrorText` says why.
    bool IsOpen() const { return m_handle >= 0; }
    const std::string& ErrorText() const { return m_error; }

    int PageCount() const { return static_cast<int>(m_layout.pages.size()); }
    // Makes page n (from 0) the current page: its metafile in the working folder as "page<n>.emf"
    // (kept while the book is open) and its link areas read. Outside 0 .. N - 1, or the current
    // page, nothing happens.
    void ExtractPage(int n);
    // The page's file in the working folder, written when missing, without changing the current
    // page; empty when the page cannot be extracted.
    std::string PageFileOf(int n);
    // The files of pages first to last (clamped as the Print buttons need them).
    std::vector<std::string> PageFilesForPrinting(int first, int last);

    // The outline (".tre") and index (".ind") files next to the book, rewritten unless they are
    // there and not older than the book; empty for a book without index. A book folder that
    // cannot be written gets them in the working folder.
    std::string WriteOutlineFile();
    std::string WriteIndexFile();
    // The compiled index as page metafiles of the paper size in the working folder ("index
    // <n>.emf"); empty for a book without index.
    std::vector<std::string> CompileIndexPages(double paperWidthMm, double paperHeightMm);

    int CurrentPage = -1;
    std::string PageFile;
    std::vector<TlfnLinkArea> Links;
    double PageWidth = 210; // mm
    double PageHeight = 297;
    double Ratio = 210.0 / 297.0;
    std::string Title = "unnamed";
    bool NoIndex = true;
    const std::string& BookPath() const { return m_path; }
    const std::string& WorkFolder() const;
    int FontCount() const { return m_fonts.Count(); }

private:
    struct IndexEntry {
        std::string key;
        TindexRecord record;
    };
    struct IndexSection {
        std::string name;
        std::vector<IndexEntry> entries;
    };
    const std::vector<IndexSection>& Index();
    std::string DerivedPath(const char* extension) const;
    bool DerivedUpToDate(const std::string& path) const;
    bool WriteDerived(std::string& path, const std::string& content);

    std::string m_path;
    std::string m_error;
    int m_handle = -1;
    TlfnLayout m_layout;
    struct Folder;
    std::unique_ptr<Folder> m_folder;
    std::unique_ptr<TmyIniFile> m_settings;
    std::vector<IndexSection> m_index;
    bool m_indexParsed = false;
    TbookFonts m_fonts;
};

// The book's title ([leafnote settings] "title"), or its file name less ".lfn" when it has none
// or cannot be read.
std::string ReadBookTitle(const std::string& bookPath);
