// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngChoose.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "geodesy/NumberedEntries.h"
#include "geodesy/ngLL.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <set>

namespace {

// Lists the numbered entries of the settings file, or the fixed globe projections, and lets the
// user pick or delete one. Each list item carries its entry number as a tag; since the rows are
// sorted by name, the tag and not the row links an item to the file. `SettingsEntries` builds the
// items, and `ChooserResultText` turns the picked one into the text handed back. A deletion
// renumbers the file first and then lowers the tags in the list to match. `SetKind` has to run
// before `Fill`, which takes the button caption from the entry word.
constexpr int kDesignedWidth = 266;
constexpr int kDesignedHeight = 185;
constexpr int kDatumWidth = 450;
constexpr int kGlobeWidth = 250;
constexpr int kButtonRow = 27;
constexpr int kItemHeight = 16;

struct TglobeItem {
    const char* text;
    // Not part of the globe result: `ChooserResultText` makes the keyword from the text alone, so
    // changing a text's first word changes what callers receive.
    int tag;
};

// The global projections of the globe view, in the order the list shows them.
constexpr TglobeItem kGlobeProjections[] = {
    {kRawItemText, kRawTag},
    {"Mercator projection", 1},
    {"Miller", 2},
    {"Times", 3},
    {"Gall", 8},
    {"Orthographic", 4},
    {"Peters equal area projection", 5},
    {"Cossin equal area projection", 6},
    {"Zelvane equal area projection", 7},
    {"Lamberts azimuthal equal area", 12},
    {"Conic projection", 10},
    {"Bonne conic projection", 9},
    {"Perspective view", 11},
};

std::string SettingsFile() {
    return ConfigFolder + kProjectionsFile;
}

std::string NumberedName(const std::string& word, int32_t number) {
    return word + " " + std::to_string(number);
}

// A strict "less than", as the sort requires: names that differ only in case count as equal.
bool SortsBefore(const TsettingsEntry& a, const TsettingsEntry& b) {
    return QString::compare(QString::fromStdString(a.text), QString::fromStdString(b.text),
                            Qt::CaseInsensitive) < 0;
}

bool IsEllipsoidWord(const std::string& word) {
    return LowerText(word) == "ellipsoid";
}

// The entry numbers the file holds for the word, 1 to the count.
std::vector<int32_t> PresentEntries(const std::string& file, const std::string& word, int32_t count) {
    // Ellipsoids are keys inside one section, while projections and datums are whole sections, so
    // the two need different searches.
    return IsEllipsoidWord(word) ? NumberedKeys(file, "ellipsoids", word, count)
                                 : NumberedSections(file, word, count);
}

// Entry `target` takes the content of entry `source`; an entry that is not there leaves the
// target without one.
void MoveEntry(const std::string& file, const std::string& word, int32_t source, int32_t target,
               bool sourcePresent) {
    if (IsEllipsoidWord(word)) {
        // The value as stored: a read through `IniText` would cut it at "//" and 254 characters.
        const auto value = platform::ReadProfileValue(file, "ellipsoids", NumberedName(word, source));
        // Both tests matter: a source that is listed but gives no value is treated as missing, and
        // the target key is removed.
        if (sourcePresent && value)
            IniWriteText(file, "ellipsoids", NumberedName(word, target), *value);
        else
            IniDeleteKey(file, "ellipsoids", NumberedName(word, target));
        return;
    }
    if (sourcePresent)
        IniCopySection(file, NumberedName(word, source), file, NumberedName(word, target));
    else
        IniDeleteKey(file, NumberedName(word, target), "");
}

} // namespace

std::string EntryWordOfKind(int kind) {
    return kind == kChooseDatum ? "datum" : "projection";
}

std::vector<TsettingsEntry> SettingsEntries(const std::string& file, int kind) {
    std::vector<TsettingsEntry> entries;
    if (kind == kChooseGlobeProjection) {
        for (const TglobeItem& item : kGlobeProjections)
            entries.push_back({item.text, item.tag});
        return entries;
    }
    if (kind == kChooseProjectionOrRaw)
        entries.push_back({kRawItemText, kRawTag});
    const std::string word = EntryWordOfKind(kind);
    const int32_t count = IniColour(file, word + "s", word + "s");
    const std::vector<int32_t> present = NumberedSections(file, word, count);
    // The loop ends at the highest entry present, so a count far above it adds no items. Gaps
    // below it are still listed: with sections 1, 2 and 5 the loop also shows 3 and 4.
    const int32_t last = present.empty() ? 0 : present.back();
    for (int32_t number = 1; number <= last; ++number) {
        const std::string section = NumberedName(word, number);
        std::string text;
        IniText(file, section, "name", text);
        if (kind == kChooseDatum) {
            std::string location;
            IniText(file, section, "location", location);
            text += ": " + location;
        }
        entries.push_back({text, number});
    }
    // Stable, so entries with equal names stay in the order of their numbers.
    std::stable_sort(entries.begin(), entries.end(), SortsBefore);
    return entries;
}

std::string ChooserResultText(int kind, const std::string& entryWord, const std::string& text, int tag) {
    // "Peters equal area projection" gives "peters". "Miller" has no blank, so `find` returns
    // `npos` and the whole text is used. This test comes before the raw one, but the raw item
    // gives "raw" either way.
    if (kind == kChooseGlobeProjection)
        return LowerText(text.substr(0, text.find(' ')));
    if (tag == kRawTag)
        return "raw";
    return NumberedName(entryWord, tag);
}

// Works on the entries that are there instead of walking the whole count. Example: count 5,
// entries 1, 2, 4 and 5, deleting 2. The targets are 2, 3 and 4: place 2 is cleared because 3 is
// missing, 4 moves to 3 and 5 to 4, then the old 5 is removed and the count becomes 4.
bool DeleteNumberedEntry(const std::string& file, const std::string& entryWord, int32_t number) {
    const std::string countName = entryWord + "s";
    const int32_t count = IniColour(file, countName, countName);
    if (number < 1 || number > count)
        return false;
    const std::vector<int32_t> present = PresentEntries(file, entryWord, count);
    // Taken before anything moves. It stays right during the moves because each source is looked
    // up before its own place is overwritten.
    const std::set<int32_t> there(present.begin(), present.end());
    // Entry b takes entry b + 1 for b from the number to count - 1; only the places next to an
    // entry that is there change, so a wild count costs nothing.
    std::set<int32_t> targets;
    for (int32_t entry : present) {
        for (int32_t target : {entry - 1, entry}) {
            if (target >= number && target <= count - 1)
                targets.insert(target);
        }
    }
    // The set runs in ascending order, which the moves depend on: entry 4 has to be copied to 3
    // before 5 is copied over 4. In descending order the last entry would be copied into every
    // place below it.
    for (int32_t target : targets)
        MoveEntry(file, entryWord, target + 1, target, there.count(target + 1) != 0);
    // The last place is either the deleted entry itself or has already been copied one down, so
    // what remains there is a leftover.
    if (there.count(count) != 0) {
        if (IsEllipsoidWord(entryWord))
            IniDeleteKey(file, "ellipsoids", NumberedName(entryWord, count));
        else
            IniDeleteKey(file, NumberedName(entryWord, count), "");
    }
    IniWriteInteger(file, countName, countName, count - 1);
    return true;
}

// Shared by the chooser and the datum editor. The tag is used as the entry number, so the list's
// tags must match the numbering in the file when this is called.
void DeleteSettingsEntry(QListWidget* list, const std::string& entryWord) {
    if (list == nullptr)
        return;
    const int index = list->currentRow();
    if (index < 0 || index >= list->count())
        return;
    const int tag = TagAt(list, index);
    if (tag == kRawTag)
        return;
    platform::MessageBoxRequest request;
    request.caption = "Confirm";
    request.text = "Are you sure that you want to permanently delete this " + entryWord + "?\n" +
                   list->item(index)->text().toStdString();
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return;
    // The file is changed first; if the number is refused, the list keeps its item and its tags.
    if (!DeleteNumberedEntry(SettingsFile(), entryWord, tag))
        return;
    // `takeItem` gives up ownership of the item, so it has to be deleted here.
    delete list->takeItem(index);
    // Repeats the file's renumbering in the tags. Deleting 3 from rows tagged 5, 1, 3 leaves 4, 1;
    // without this the next choice or deletion would hit the wrong entry.
    for (int i = 0; i < list->count(); ++i) {
        const int other = TagAt(list, i);
        if (other > tag)
            SetTagAt(list, i, other - 1);
    }
    if (list->count() == 0) {
        list->setCurrentRow(-1);
        list->setToolTip(QString());
        return;
    }
    list->setCurrentRow(std::max(0, index - 1));
}

TgChoose::TgChoose(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gChoose"));
    resize(kDesignedWidth, kDesignedHeight);
    Label1 = new QLabel(QStringLiteral("No projections found"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    SetOwnerDrawnRows(List, ScaledPixels(kItemHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          ListDrawItem(dc, index, rectangle, state);
                      });
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(0, kDesignedHeight - 25, 149, 25);
    // Keeps Enter in the dialog from triggering the deletion.
    Button1->setAutoDefault(false);
    QObject::connect(List, &QListWidget::currentRowChanged, this, [this] { ListClick(); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FrameResize();
}

// Changes the width only; the height stays as it is. The globe kind hides the delete button, since
// its list is fixed and not read from the file.
void TgChoose::SetKind(int kind) {
    Kind = kind;
    EntryWord = EntryWordOfKind(kind);
    const int width = kind == kChooseDatum             ? kDatumWidth
                      : kind == kChooseGlobeProjection ? kGlobeWidth
                                                       : kDesignedWidth;
    resize(width, height());
    Button1->setVisible(kind != kChooseGlobeProjection);
    // A hidden frame gets its resize event only when shown.
    FrameResize();
}

void TgChoose::Fill(int kind) {
    Kind = kind;
    Button1->setText(QString::fromStdString("Delete " + EntryWord));
    List->clear();
    for (const TsettingsEntry& entry : SettingsEntries(SettingsFile(), kind))
        AddTagged(List, entry.text, entry.tag);
    // An empty list is hidden, and the label under it shows; a list that holds the raw item
    // stays, so that raw latitude and longitude can be chosen without any projection.
    const bool empty = List->count() == 0;
    List->setVisible(!empty);
    Label1->setVisible(empty);
    if (empty)
        return;
    List->setCurrentRow(0);
    // The change signal comes only when the current row really changes; the direct call sets the
    // tool tip in either case.
    ListClick();
}

void TgChoose::ResultText(std::string& text) const {
    const int index = List->currentRow();
    if (index < 0 || index >= List->count())
        return;
    text = ChooserResultText(Kind, EntryWord, List->item(index)->text().toStdString(), TagAt(List, index));
}

// Also runs through the list's change signal when no row is current, hence the range test, which
// then clears the tool tip.
void TgChoose::ListClick() {
    const int index = List->currentRow();
    List->setToolTip(index >= 0 && index < List->count() ? List->item(index)->text() : QString());
}

void TgChoose::Button1Click() {
    DeleteSettingsEntry(List, EntryWord);
    // After the first row is deleted the current row is again 0 but holds another item, so the
    // tool tip is set anew.
    ListClick();
}

void TgChoose::ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= List->count())
        return;
    const TListItemInfo item{List->item(index)->text().toStdString(), index, TagAt(List, index),
                             List->isEnabled(), false};
    DrawListEntry(dc, "TListBox", item, rectangle, List->isEnabled() ? state : state | kItemGrayed);
}

void TgChoose::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TgChoose::FrameResize() {
    if (List == nullptr)
        return;
    // The globe list takes the full height as it has no button under it. Otherwise the button row
    // is kept free: at a scale of 1 a height of 185 leaves 158. The lower bound keeps a very small
    // frame from giving a negative height.
    const int listHeight =
        Kind == kChooseGlobeProjection ? height() : std::max(0, height() - ScaledPixels(kButtonRow));
    List->setGeometry(0, 0, width(), listHeight);
    Label1->setGeometry(0, 0, width(), listHeight);
    Button1->move(0, height() - Button1->height());
}

void ChooseSettingsEntry(int kind, const std::string& caption, std::string& result) {
    // Cleared first, so that a cancelled dialog leaves the empty text that the callers take as
    // "nothing chosen".
    result.clear();
    int modalResult = mrNone;
    do {
        TKTdlg dialog;
        auto* frame = new TgChoose;
        // Before the caption, which uses the entry word, and before the frame is placed, so that
        // the shell gets it at its final width.
        frame->SetKind(kind);
        const bool captionGiven = !caption.empty() && caption != "none";
        dialog.setWindowTitle(
            QString::fromStdString(captionGiven ? caption : "Choose map " + frame->EntryWord));
        dialog.PlaceFrame(frame);
        frame->Fill(kind);
        modalResult = dialog.exec();
        if (modalResult == mrOk && frame->List->currentRow() >= 0)
            frame->ResultText(result);
    } while (modalResult == mrYes);
}

bool ChooseProjectionTitled(std::string& result, const std::string& caption) {
    ChooseSettingsEntry(kChooseProjection, caption, result);
    // An empty result can serve as the failure sign because every list item gives a text that is
    // not empty.
    return !result.empty();
}

bool ChooseProjection(std::string& result) {
    return ChooseProjectionTitled(result, {});
}

bool ChooseDatum(std::string& result) {
    ChooseSettingsEntry(kChooseDatum, {}, result);
    return !result.empty();
}

bool ChooseProjectionOrRaw(std::string& result) {
    ChooseSettingsEntry(kChooseProjectionOrRaw, {}, result);
    return !result.empty();
}

bool ChooseGlobeProjection(std::string& result) {
    ChooseSettingsEntry(kChooseGlobeProjection, {}, result);
    return !result.empty();
}
