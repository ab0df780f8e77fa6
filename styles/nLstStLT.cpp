// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nLstStLT.h"

#include "base/OwnerDrawItems.h"
#include "base/ShortTextField.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "styles/StylePage.h"
#include "styles/au_styleSet2.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleSample.h"

#include <QListWidget>

#include <algorithm>
#include <cstring>

namespace {

// Shows the styles of a style file as rows with a drawn sample and lets them be edited, reordered
// and saved. Row i lives in two places, the list item with its name and m_records[i] with its
// style bytes, and insertion, deletion and swapping must change both. Loading reads a style set
// into row structures before adding them; saving gathers them back from both places. Rows loaded
// from a key=value set have null records and are drawn through m_keyValueSet and
// m_keyValuePainter, so code that takes a record must allow for null.
constexpr int kRowHeight = 40;
constexpr int kNumberFontHeight = 10;
constexpr const char* kSampleCaption = "Abc";
constexpr const char* kNewStyleName = "New";

// Both separators count, so "a/b\c" gives "c"; a path without either comes back whole.
std::string FileNameOnly(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The earlier font is selected again at the end, but background mode, alignment and text colour
// stay as set here for whatever is drawn next.
void WriteNumber(TDC& dc, int x, int y, int height, int align, const std::string& text) {
    platform::FontSpec font;
    font.height = -height;
    font.face = InterfaceFaceName;
    const platform::FontSpec before = dc.SelectFont(font);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextAlign(align | platform::AlignTop);
    dc.SetTextColour(BaseBlack);
    dc.TextOut(x, y, text);
    dc.SelectFont(before);
}

} // namespace

// Steps through the file in slots whose width comes from the first record, and appends to rows
// without clearing it. The checks all come before the first row is added, so on false the rows are
// as they were.
bool ReadStyleListRows(const std::string& path, bool prepareForEditing, std::vector<TstyleListRow>& rows,
                       std::string& message) {
    const std::optional<std::string> content = platform::ReadWholeFile(path);
    if (!content) {
        message = FileNameOnly(path) + ": the style set cannot be read";
        return false;
    }
    const std::string& bytes = *content;
    if (bytes.size() < static_cast<size_t>(kStyleRecordOnly)) {
        message = FileNameOnly(path) + ": the file is too short to hold a style";
        return false;
    }
    const int32_t recordSize = platform::ReadI32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 2);
    // Zero would hold the loop at offset 0 for ever, and a negative size would become huge in the
    // cast to size_t; both are refused here.
    if (recordSize < kStyleRecordOnly) {
        message =
            FileNameOnly(path) + ": the record size " + std::to_string(recordSize) + " cannot hold a style";
        return false;
    }
    const size_t slot = static_cast<size_t>(recordSize);
    // The loop asks for a whole record, not a whole slot, so a last style whose name block is cut
    // off still gets a row, with a short or empty name.
    for (size_t offset = 0; offset + kStyleRecordOnly <= bytes.size(); offset += slot) {
        TstyleListRow row;
        std::memcpy(row.record.bytes.data(), bytes.data() + offset, kStyleRecordOnly);
        if (prepareForEditing) {
            UpgradeStyleRecord(row.record);
            PrepareStyleForEditing(row.record);
        }
        // A slot no wider than the record has no name block, so the name comes out of the record
        // itself.
        if (recordSize == kStyleRecordOnly) {
            row.name = row.record.Name();
        } else {
            // The name block may lie partly past the end of a damaged file: only what is there
            // is read, and never more than a name block holds.
            const size_t start = offset + kStyleRecordOnly;
            const size_t available = start < bytes.size() ? bytes.size() - start : 0;
            const size_t blockBytes = std::min({slot - kStyleRecordOnly, kStyleSlotNameBytes, available});
            row.name =
                blockBytes == 0
                    ? std::string()
                    : ReadShortTextField(reinterpret_cast<const uint8_t*>(bytes.data()) + start, blockBytes);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// Each row goes into a named slot, whatever layout it was read from. The new record size, which
// the reader uses as its step, is set on a copy, so the caller's rows stay unchanged.
bool WriteStyleListRows(const std::string& path, const std::vector<TstyleListRow>& rows,
                        std::string& message) {
    std::string content;
    content.reserve(rows.size() * kStyleRecordNamed);
    for (const TstyleListRow& row : rows) {
        uint8_t slot[kStyleRecordNamed] = {};
        TStyleRec record = row.record;
        record.SetRecordSize(kStyleRecordNamed);
        std::memcpy(slot, record.bytes.data(), kStyleRecordOnly);
        WriteShortTextField(slot + kStyleRecordOnly, kStyleSlotNameBytes, row.name);
        content.append(reinterpret_cast<const char*>(slot), sizeof(slot));
    }
    if (!platform::ReplaceFileContent(path, content)) {
        message = FileNameOnly(path) + ": the style set cannot be written";
        return false;
    }
    ForgetStyleSet(path);
    return true;
}

TLstStLT::TLstStLT(QWidget* owner) : QWidget(owner) {
    List = new QListWidget(this);
    SetOwnerDrawnRows(List, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        DrawRow(dc, index, rectangle, state);
    });
    QObject::connect(List, &QListWidget::itemClicked, this, [this] { ListClick(); });
    resize(220, 300);
}

TLstStLT::~TLstStLT() = default;

void TLstStLT::resizeEvent(QResizeEvent*) {
    List->setGeometry(0, 0, width(), height());
}

// Dropping the key=value set and its painter along with the rows lets the list be saved again.
// Path and file type are kept; the callers set them.
void TLstStLT::Clear() {
    List->clear();
    m_records.clear();
    m_keyValuePainter.reset();
    m_keyValueSet.reset();
}

// Count() is the list's own count, so the place is settled before the item goes in and both
// inserts use the same index. With 3 rows, -1 or 7 becomes 3, the end of both.
void TLstStLT::AddRow(const std::string& name, std::unique_ptr<TStyleRec> record, int at) {
    if (at < 0 || at > Count())
        at = Count();
    List->insertItem(at, QString::fromStdString(name));
    m_records.insert(m_records.begin() + at, std::move(record));
}

// The old rows go before the new file is read, so a failed load leaves an empty list that already
// carries the new path and type. A file of neither type handled below also gives an empty list,
// but returns true.
bool TLstStLT::LoadStyleSet(const std::string& path) {
    Clear();
    m_path = path;
    m_fileType = FileTypeOf(path);
    m_lastError.clear();
    m_truncated = false;
    if (m_fileType == FileTypeStyleSet) {
        std::vector<TstyleListRow> rows;
        if (!ReadStyleListRows(path, true, rows, m_lastError))
            return false;
        for (TstyleListRow& row : rows)
            AddRow(row.name, std::make_unique<TStyleRec>(row.record));
        return true;
    }
    if (m_fileType == FileTypeUxStyles) {
        m_keyValueSet = std::make_unique<TstyleSet2>();
        m_keyValueSet->Load(path);
        for (const std::string& name : m_keyValueSet->StyleNames())
            AddRow(name, nullptr);
        m_keyValuePainter = std::make_unique<TstyleDraw2>();
    }
    return true;
}

// Takes the records as stored, without the preparation for editing. With 3 rows and a limit of 5,
// a file of 4 styles adds 2 and sets m_truncated; a file of 2 fills the list and leaves it false.
// An unreadable file gives 0 and a message in m_lastError.
int TLstStLT::AppendStyleSet(const std::string& path, int limit) {
    m_truncated = false;
    std::vector<TstyleListRow> rows;
    if (!ReadStyleListRows(path, false, rows, m_lastError))
        return 0;
    int appended = 0;
    for (TstyleListRow& row : rows) {
        if (Count() >= limit) {
            m_truncated = true;
            break;
        }
        AddRow(row.name, std::make_unique<TStyleRec>(row.record));
        ++appended;
    }
    return appended;
}

// The file is read before Clear, so one that cannot be read leaves the rows as they were. The list
// keeps its own path, not that of the file the styles came from.
bool TLstStLT::ReplaceStyles(const std::string& path, int limit) {
    m_truncated = false;
    std::vector<TstyleListRow> rows;
    if (!ReadStyleListRows(path, true, rows, m_lastError))
        return false;
    const std::string ownPath = m_path;
    const int32_t ownType = m_fileType;
    Clear();
    for (TstyleListRow& row : rows) {
        if (Count() >= limit) {
            m_truncated = true;
            break;
        }
        AddRow(row.name, std::make_unique<TStyleRec>(row.record));
    }
    m_path = ownPath;
    // The rows now carry records, so a former key=value list counts as a style set from here on.
    m_fileType = ownType == FileTypeUxStyles ? FileTypeStyleSet : ownType;
    return true;
}

bool TLstStLT::SaveStyleSet(const std::string& path) {
    m_lastError.clear();
    // This test must stay ahead of the loop, which dereferences each record; rows loaded from a
    // key=value set have none.
    if (m_keyValueSet) {
        m_lastError = FileNameOnly(path) + ": a key=value style set is not written by the style list";
        return false;
    }
    std::vector<TstyleListRow> rows;
    rows.reserve(m_records.size());
    for (int i = 0; i < Count(); ++i)
        rows.push_back({Name(i), *m_records[static_cast<size_t>(i)]});
    return WriteStyleListRows(path, rows, m_lastError);
}

void TLstStLT::DeleteStyle(int index) {
    if (index < 0 || index >= Count())
        return;
    // takeItem hands the item over to the caller, hence the delete. A pointer obtained from Record
    // for this row is dead after the erase.
    delete List->takeItem(index);
    m_records.erase(m_records.begin() + index);
}

void TLstStLT::InsertNew(int index) {
    auto record = std::make_unique<TStyleRec>();
    // The first row serves as the pattern and is copied by value; an empty list, or a first row
    // without a record, falls back to the default style.
    if (!m_records.empty() && m_records.front())
        *record = *m_records.front();
    else
        DefaultStyle(0, *record);
    AddRow(kNewStyleName, std::move(record), index);
}

void TLstStLT::SwapStyles(int first, int second) {
    if (first < 0 || second < 0 || first >= Count() || second >= Count() || first == second)
        return;
    // Only the owning pointers change places, so a pointer from Record stays valid but belongs to
    // the other row. The names live in the items and are exchanged separately.
    std::swap(m_records[static_cast<size_t>(first)], m_records[static_cast<size_t>(second)]);
    const QString firstName = List->item(first)->text();
    List->item(first)->setText(List->item(second)->text());
    List->item(second)->setText(firstName);
}

void TLstStLT::PutRecord(const TStyleRec& record) {
    // Null when nothing is selected, and also for a key=value row, which has no record to
    // overwrite.
    TStyleRec* target = Record(Selected());
    if (target == nullptr)
        return;
    *target = record;
    // Putting the text again makes the row repaint with its new sample.
    QListWidgetItem* item = List->item(Selected());
    item->setText(item->text());
    List->viewport()->update();
}

int TLstStLT::Count() const {
    return List->count();
}

int TLstStLT::Selected() const {
    return List->currentRow();
}

// The list reports clicks through itemClicked, which a change made in code does not raise, so
// OnSelect is not called from here.
void TLstStLT::SetSelected(int index) {
    List->setCurrentRow(index);
}

void TLstStLT::SetSampleKind(int kind) {
    if (m_sampleKind == kind)
        return;
    m_sampleKind = kind;
    Repaint();
}

// The list keeps ownership. After editing through the pointer, call Repaint to show the new
// sample.
TStyleRec* TLstStLT::Record(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_records[static_cast<size_t>(index)].get();
}

std::string TLstStLT::Name(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return List->item(index)->text().toStdString();
}

// Changes the item's text alone, not the record's bytes; saving takes the name from the item.
void TLstStLT::SetName(int index, const std::string& name) {
    if (index >= 0 && index < Count())
        List->item(index)->setText(QString::fromStdString(name));
}

void TLstStLT::Repaint() {
    List->viewport()->update();
}

void TLstStLT::ListClick() {
    if (OnSelect)
        OnSelect();
}

void TLstStLT::DrawRow(TDC& dc, int index, const TRect& r, int state) {
    if (index < 0 || index >= Count())
        return;
    const bool selected = (state & kItemSelected) != 0;
    FillRow(dc, r, selected);
    const std::string name = Name(index);
    const int height = r.bottom - r.top;
    const TStyleRec* record = m_records[static_cast<size_t>(index)].get();
    if (record == nullptr) {
        if (m_keyValueSet && m_keyValuePainter) {
            // In a row 40 pixels high this box is 90 wide and 32 high.
            const TRect box{r.left + 4, r.top + 4, r.left + 94, r.top + height - 4};
            if (selected) {
                SelectNewBrush(dc, BaseWhite);
                FillWholeRect(dc, box);
                RestoreWhiteBrush(dc);
            }
            m_keyValueSet->Select(name);
            m_keyValuePainter->LoadFromSet(*m_keyValueSet);
            // The painter outlives this call but the canvas is lent for one row, so the pointer is
            // cleared again after drawing.
            m_keyValuePainter->canvas = &dc;
            m_keyValuePainter->DrawSample(box);
            m_keyValuePainter->canvas = nullptr;
        }
        WriteRowText(dc, r.left + 100, r.top + 12, name);
        return;
    }
    TRect sampleBox;
    if (m_sampleKind == SamplePolygonAndSymbol) {
        sampleBox = TRect{r.left, r.top, r.left + 50, r.bottom};
        WriteRowText(dc, r.left + 100, r.top + 12, name);
        // Multiplying first matters in whole numbers: 10 * 8 / 10 gives 8, while 8 / 10 taken
        // first would give 0.
        WriteNumber(dc, r.right - 2, r.top + 2, kNumberFontHeight * 8 / 10, platform::AlignRight,
                    std::to_string(index));
    } else {
        sampleBox = TRect{r.left + 12, r.top, r.left + 75, r.bottom};
        WriteNumber(dc, r.left + 1, r.top + 2, kNumberFontHeight, platform::AlignLeft, std::to_string(index));
        WriteRowText(dc, r.left + 80, r.top + 12, name);
    }
    // The row's highlight would show behind the sample, so a white ground goes down first and the
    // sample is drawn over it.
    if (selected) {
        SelectNewBrush(dc, BaseWhite);
        FillWholeRect(dc, sampleBox);
        RestoreWhiteBrush(dc);
    }
    DrawStyleSample(&dc, dc, m_sampleKind, 0, kSampleCaption, *record, sampleBox);
}
