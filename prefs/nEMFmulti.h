// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PrivateFiles.h"
#include "prefs/nLfnRead.h"

#include <cstdint>
#include <string>
#include <vector>

// One page collection made of one or more help books (and print spool files holding enhanced
// metafiles), for the book viewer. Pages are numbered from 0 across the books in the order they
// were added; the link areas of a book point into its own pages, shifted by the book's first
// page index.
//
// The collection's scratch files live in a private folder of its own inside the temporary
// folder, under the names "<R>.emf" (the current page), "<R>.ini" (the viewer's working
// settings) and "i<k>.ini" (book k's settings copy), R being a random number chosen at creation;
// so two collections never share a file. The books' fonts are registered for this process while
// the collection holds them, and all of them are removed by `Clear`.
class tEMFmulti {
public:
    struct TbookFile {
        std::string path; // lower case
        std::string settingsFile;
        int firstPage = 0;
        int tocStart = 0;
        int tocFinish = 0;
        double width = 0; // [leafnote settings] page size in mm; 0 when the book gives none
        double height = 0;
        bool spool = false;
    };
    struct TcollectionPage {
        int64_t dataPosition = 0;
        int64_t dataLength = 0;
        int file = 0;
        int32_t flags = 0;
        int32_t identifier = 0;
    };
    struct TcollectionLink {
        TlfnLinkArea area;
        int page = 0;
        bool enabled = true;
    };

    tEMFmulti();
    ~tEMFmulti();
    tEMFmulti(const tEMFmulti&) = delete;
    tEMFmulti& operator=(const tEMFmulti&) = delete;

    // Adds a book (or a spool file: a path holding ".spl"); with `keepSettings` its settings text
    // is kept as the book's settings copy. False, with `ErrorText`, when the file is refused.
    bool AddFile(const std::string& path, bool keepSettings);
    int PageCount() const { return static_cast<int>(Pages.size()); }
    // Writes the page (clamped to the collection) to the current-page file; nothing when it is
    // the current page already. A page that cannot be read leaves the file missing.
    void LoadPage(int index);
    // The page's metafile (unzipped) written to the file; false when it cannot be.
    bool SavePageData(int index, const std::string& file);
    void Clear();

    std::string CurrentPageFile() const;
    std::string SettingsFile() const;
    const std::string& ScratchFolder() const { return m_folder.Path(); }
    int FontCount() const { return m_fonts.Count(); }
    const std::string& ErrorText() const { return m_error; }

    std::vector<TbookFile> Files;
    std::vector<TcollectionPage> Pages;
    std::vector<TcollectionLink> Links;
    int CurrentPage = -1;
    double PageWidth = 210; // mm
    double PageHeight = 297;
    double Ratio = 210.0 / 297.0;

private:
    bool AddSpoolFile(int handle, TbookFile& book);
    bool ReadPage(int index, std::vector<uint8_t>& metafile);

    platform::PrivateFolder m_folder;
    int m_random = 0;
    TbookFonts m_fonts;
    std::string m_error;
};
