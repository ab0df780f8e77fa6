// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nEMFmulti.h"

#include "base/bbase.h"
#include "data/nIniFile.h"
#include "platform/ByteOrder.h"
#include "platform/EnhancedMetafile.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <random>

namespace {

// Gathers the pages of several books into one numbered list and copies a page's metafile to disk
// on request. `AddFile` records where each page lies in its source, and `ReadPage` reopens that
// source when `LoadPage` or `SavePageData` needs the bytes. Books, pages and links refer to each
// other by index, which holds because `AddFile` appends to the three lists and `Clear` empties
// them together.
constexpr const char* kSettingsSection = "leafnote settings";
constexpr int32_t kShiftedTargets = 5000;
constexpr uint32_t kSpoolMetafile = 12;
constexpr uint32_t kSpoolDevmode = 3;
constexpr uint32_t kSpoolSkipSixteen = 13;

// The result runs from 0 to `limit` - 1. The limit must be above 0, since it is the divisor of the
// remainder.
int RandomBelow(int limit) {
    std::random_device device;
    return static_cast<int>(device() % static_cast<unsigned>(limit));
}

// Closes the file on each return path of the function that opened it. A negative `value` means the
// open failed, and then there is nothing to close.
struct Handle {
    explicit Handle(const std::string& path) : value(platform::OpenFileHandle(path, platform::OpenMode::Read)) {}
    ~Handle() {
        if (value >= 0)
            platform::CloseHandle(value);
    }
    // A copy would close the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int value;
};

} // namespace

tEMFmulti::tEMFmulti() {
    m_random = RandomBelow(99999);
    m_folder.Make(TempFolder(), "pages-");
}

// The members outlive this body, so `Clear` can still build file names from `m_folder` and
// `m_random`.
tEMFmulti::~tEMFmulti() {
    Clear();
}

// Empty when the scratch folder could not be made; `LoadPage` tests for that before it writes.
std::string tEMFmulti::CurrentPageFile() const {
    return m_folder.Path().empty() ? std::string() : m_folder.Path() + std::to_string(m_random) + ".emf";
}

std::string tEMFmulti::SettingsFile() const {
    return m_folder.Path().empty() ? std::string() : m_folder.Path() + std::to_string(m_random) + ".ini";
}

bool tEMFmulti::AddFile(const std::string& path, bool keepSettings) {
    m_error.clear();
    if (m_folder.Path().empty()) {
        m_error = path + ": no scratch folder can be made";
        return false;
    }
    Handle handle(path);
    if (handle.value < 0) {
        m_error = path + ": the file cannot be opened";
        return false;
    }
    TbookFile book;
    book.path = LowerText(path);
    book.firstPage = PageCount();
    // The book is not in `Files` yet, so the size is the index it will get: the third book uses
    // "i2.ini".
    book.settingsFile = m_folder.Path() + "i" + std::to_string(Files.size()) + ".ini";
    if (keepSettings)
        DeleteFileIfThere(SettingsFile());
    if (book.path.find(".spl") != std::string::npos) {
        if (!AddSpoolFile(handle.value, book))
            return false;
        Files.push_back(book);
        return true;
    }
    TlfnLayout layout;
    if (!ReadLfnLayout(handle.value, path, layout, m_error))
        return false;
    // Links are read before anything is kept, so that a refused book adds nothing.
    std::vector<std::vector<TlfnLinkArea>> links(layout.pages.size());
    for (size_t page = 0; page < layout.pages.size(); ++page)
        if (!ReadLfnLinks(handle.value, layout.pages[page], links[page])) {
            m_error = path + ": the link areas of page " + std::to_string(page + 1) + " cannot be read";
            return false;
        }
    if (!layout.settings.empty()) {
        // Without `keepSettings` the copy is read once and removed.
        if (platform::ReplaceFileContent(book.settingsFile, layout.settings)) {
            {
                // The inner block ends the life of `settings` before the file under it may be
                // deleted.
                TmyIniFile settings(book.settingsFile);
                book.tocStart = settings.ReadInteger(kSettingsSection, "toc start", 0);
                book.tocFinish = settings.ReadInteger(kSettingsSection, "toc finish", 0);
                book.width = settings.ReadFloat(kSettingsSection, "width", 0);
                book.height = settings.ReadFloat(kSettingsSection, "height", 0);
            }
            if (!keepSettings)
                DeleteFileIfThere(book.settingsFile);
        }
    }
    // From here on nothing refuses the book, so fonts, pages and links are added without any
    // undoing.
    for (const auto& font : layout.fonts)
        m_fonts.Add(font);
    const int fileIndex = static_cast<int>(Files.size());
    for (size_t page = 0; page < layout.pages.size(); ++page) {
        const TlfnPageEntry& entry = layout.pages[page];
        Pages.push_back(TcollectionPage{entry.dataPosition, entry.dataLength, fileIndex, entry.flags, entry.identifier});
        for (TlfnLinkArea area : links[page]) {
            // A link counts pages within its own book. In a book whose first page is 40, target 3
            // becomes 43, while a target of 5000 or more is kept as it is.
            if (area.target < kShiftedTargets)
                area.target += book.firstPage;
            Links.push_back(TcollectionLink{area, book.firstPage + static_cast<int>(page), true});
        }
    }
    Files.push_back(book);
    return true;
}

// Walks the records of the spool file and notes the metafile ones as pages. A damaged or cut-off
// record ends the walk but keeps the pages found before it; only an unreadable header refuses the
// file.
bool tEMFmulti::AddSpoolFile(int handle, TbookFile& book) {
    book.spool = true;
    const int64_t size = platform::HandleLength(handle);
    uint8_t head[8];
    if (platform::ReadHandleAt(handle, head, 8, 0) != 8) {
        m_error = book.path + ": the spool header cannot be read";
        return false;
    }
    // The second number of the file header is the position of the first record.
    int64_t position = platform::ReadU32LE(head + 4);
    std::vector<TcollectionPage> pages;
    // Each branch moves forward by at least 8 bytes, so the walk ends for any content. The upper
    // bound leaves room for a full record header.
    while (position >= 8 && position <= size - 8) {
        if (platform::ReadHandleAt(handle, head, 8, position) != 8)
            break;
        const uint32_t type = platform::ReadU32LE(head);
        const int64_t length = platform::ReadU32LE(head + 4);
        if (type == kSpoolMetafile || type == kSpoolDevmode) {
            // The record's data must fit in the rest of the file: with a size of 1000 and a
            // position of 900, at most 92 bytes can follow the 8-byte header.
            if (length > size - position - 8)
                break;
            if (type == kSpoolMetafile)
                pages.push_back(TcollectionPage{position + 8, length, static_cast<int>(Files.size()), 0,
                                                RandomBelow(INT32_MAX)});
            position += 8 + length;
        } else if (type == kSpoolSkipSixteen) {
            position += 16;
        } else {
            position += 8;
        }
    }
    // The pages already carry the index `Files.size()`, so the caller must append this book before
    // any other.
    Pages.insert(Pages.end(), pages.begin(), pages.end());
    return true;
}

bool tEMFmulti::ReadPage(int index, std::vector<uint8_t>& metafile) {
    if (index < 0 || index >= PageCount())
        return false;
    const TcollectionPage& page = Pages[static_cast<size_t>(index)];
    Handle handle(Files[static_cast<size_t>(page.file)].path);
    if (handle.value < 0)
        return false;
    TlfnPageEntry entry;
    entry.dataPosition = page.dataPosition;
    entry.dataLength = page.dataLength;
    entry.flags = page.flags;
    // The book may have changed on disk since it was added: the page must still lie inside it.
    if (page.dataPosition + page.dataLength > platform::HandleLength(handle.value))
        return false;
    // The reason for a failure is dropped here, so `ErrorText` still speaks of the last `AddFile`.
    std::string fault;
    return ReadLfnPageData(handle.value, entry, true, metafile, fault);
}

void tEMFmulti::LoadPage(int index) {
    if (Pages.empty())
        return;
    // The empty collection has returned above, because clamping needs an upper bound that is not
    // below 0.
    index = std::clamp(index, 0, PageCount() - 1);
    if (index == CurrentPage)
        return;
    // Set before the page is read, so a page that fails is not tried again until another one has
    // been loaded.
    CurrentPage = index;
    const std::string file = CurrentPageFile();
    DeleteFileIfThere(file);
    std::vector<uint8_t> metafile;
    if (file.empty() || !ReadPage(index, metafile) ||
        !platform::ReplaceFileContent(file, std::string(metafile.begin(), metafile.end())))
        return;
    const TbookFile& book = Files[static_cast<size_t>(Pages[static_cast<size_t>(index)].file)];
    platform::EnhancedMetafile picture;
    std::string message;
    double width = 0, height = 0;
    if (picture.LoadFromBytes(metafile.data(), metafile.size(), file, message)) {
        width = picture.HundredthMmWidth() / 100.0;
        height = picture.HundredthMmHeight() / 100.0;
    }
    // The book's own size comes first, then the picture's, then A4. Width and height are chosen
    // separately, so a book that gives only a width takes its height from the picture.
    PageWidth = book.width > 0 ? book.width : (width > 0 ? width : 210);
    PageHeight = book.height > 0 ? book.height : (height > 0 ? height : 297);
    Ratio = PageWidth / PageHeight;
}

bool tEMFmulti::SavePageData(int index, const std::string& file) {
    std::vector<uint8_t> metafile;
    return ReadPage(index, metafile) && platform::ReplaceFileContent(file, std::string(metafile.begin(), metafile.end()));
}

void tEMFmulti::Clear() {
    Pages.clear();
    Links.clear();
    // The settings copies are deleted while `Files` still holds their names.
    for (const TbookFile& book : Files)
        DeleteFileIfThere(book.settingsFile);
    Files.clear();
    m_fonts.Clear();
    DeleteFileIfThere(CurrentPageFile());
    DeleteFileIfThere(SettingsFile());
    // With -1 no index counts as current, so the next `LoadPage` writes its file even for the page
    // number shown last.
    CurrentPage = -1;
}
