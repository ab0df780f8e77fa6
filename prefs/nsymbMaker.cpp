// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nsymbMaker.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/dates.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/EnhancedMetafile.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "platform/MetafilePlayer.h"
#include "platform/Profile.h"
#include "styles/nSymbFolder.h"
#include "styles/nSymbSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Keeps symbol sets as folders below SymbolsFolder(), each with a symbol.ini whose "set" section
// holds the count and whose "symbol N" sections hold the symbols, numbered from 1. The free
// functions edit those sections, and the TSymbMaker widget calls them and then brings its lists
// into line. Choosing a set fills the symbol list, and choosing a symbol fills the preview. Edits
// to symbols, creator and date reach the ini file at once and tag the set as changed; SaveChanges
// later repacks the tagged sets into .syb files. SaveAsSymbol adds a metafile without the widget
// and repacks immediately.
constexpr int kPickerSlot = 5;
constexpr char kSymbolIni[] = "symbol.ini";

// The number is one-based, so list row 0 belongs to "symbol 1"; callers holding a row add 1 before
// they come here.
std::string SymbolSection(int number) {
    return "symbol " + std::to_string(number);
}

// A missing count reads as 0, which makes the range checks of the callers refuse every number.
int Entries(const std::string& iniPath) {
    return static_cast<int>(IniDoubleOr(iniPath, "set", "entries", 0));
}

// Makes the target section an exact copy. The old target goes first, so that a key present only
// there does not survive among the copied lines.
void CopySection(const std::string& fromFile, const std::string& from, const std::string& toFile,
                 const std::string& to) {
    const std::vector<std::string> lines = platform::GetPrivateProfileSection(from, fromFile);
    platform::DeleteProfileSection(toFile, to);
    platform::WritePrivateProfileSection(to, lines, toFile);
}

// Takes the set names from the folders on disk, not from a stored list, and sorts them without
// regard to case. If the symbols folder cannot be opened, the error code keeps the iterator from
// throwing and the list is empty.
std::vector<std::string> SetNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(SymbolsFolder(), error))
        if (entry.is_directory(error))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LowerText(a) < LowerText(b); });
    return names;
}

// Compares without regard to case, so "Trees" counts as taken when "trees" exists. A caller that
// renames a set must therefore allow for the set matching itself.
bool SetExists(const std::string& name) {
    const std::vector<std::string> names = SetNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& each) { return LowerText(each) == LowerText(name); });
}

void Refuse(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = "Symbols";
    request.text = text;
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessageBox(request);
}

bool Confirm(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = "Confirm";
    request.text = text;
    request.icon = platform::MessageIcon::Warning;
    request.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessageBox(request) == platform::AnswerYes;
}

// Empties the folder of its files, or makes it.
void EmptyOrMakeFolder(const std::string& folder) {
    std::error_code error;
    // Only regular files are removed; subfolders and what they hold stay. Errors land in the error
    // code and are not reported to the caller.
    if (std::filesystem::is_directory(folder, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file(error))
                std::filesystem::remove(entry.path(), error);
    } else {
        std::filesystem::create_directories(folder, error);
    }
}

// A bare widget that hands painting and mouse presses to its owner through two callbacks, so the
// drawing code can stay in TSymbMaker with the state it needs. Both callbacks are called without a
// check and must not be empty.
class TpreviewBox : public QWidget {
public:
    TpreviewBox(QWidget* parent, std::function<void(QPainter&)> paint, std::function<void(int, int)> click)
        : QWidget(parent), m_paint(std::move(paint)), m_click(std::move(click)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }
    // Passes the position in the widget's own pixels, cut to whole numbers, for any mouse button.
    void mousePressEvent(QMouseEvent* event) override {
        m_click(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
    }

private:
    std::function<void(QPainter&)> m_paint;
    std::function<void(int, int)> m_click;
};

} // namespace

// Closes the gap by moving each later section down one number. With 5 entries and number 2,
// section 3 goes to 2, 4 to 3 and 5 to 4; then section 5 is deleted and the count becomes 4. The
// metafile named in the deleted section is left in the folder.
bool DeleteSymbolEntry(const std::string& iniPath, int number) {
    const int entries = Entries(iniPath);
    if (number < 1 || number > entries)
        return false;
    // Must run upwards, so that each section is copied before it is overwritten itself. For the
    // last symbol the loop does nothing and only the deletion below is needed.
    for (int i = number; i < entries; ++i)
        CopySection(iniPath, SymbolSection(i + 1), iniPath, SymbolSection(i));
    platform::DeleteProfileSection(iniPath, SymbolSection(entries));
    IniWriteInteger(iniPath, "set", "entries", entries - 1);
    return true;
}

// Exchanges the two sections by way of a spare section named "temp", which is deleted at the end.
// Equal or out-of-range numbers return false with the ini file untouched.
bool SwapSymbolEntries(const std::string& iniPath, int a, int b) {
    const int entries = Entries(iniPath);
    if (a < 1 || b < 1 || a > entries || b > entries || a == b)
        return false;
    CopySection(iniPath, SymbolSection(a), iniPath, "temp");
    CopySection(iniPath, SymbolSection(b), iniPath, SymbolSection(a));
    CopySection(iniPath, "temp", iniPath, SymbolSection(b));
    platform::DeleteProfileSection(iniPath, "temp");
    return true;
}

// Appends the symbol to the target set. Copying symbol 3 into a set of 7 writes section "symbol 8"
// and raises the count to 8. The result is false only when the number is not in the source set;
// the outcome of copying the metafile is not part of it.
bool CopySymbolEntry(const std::string& sourceFolder, int number, const std::string& targetFolder) {
    const std::string source = platform::WithTrailingSlash(sourceFolder) + kSymbolIni;
    const std::string target = platform::WithTrailingSlash(targetFolder) + kSymbolIni;
    if (number < 1 || number > Entries(source))
        return false;
    const int entries = Entries(target) + 1;
    IniWriteInteger(target, "set", "entries", entries);
    CopySection(source, SymbolSection(number), target, SymbolSection(entries));
    std::string file;
    IniTextOr(source, SymbolSection(number), "file", file, "");
    std::string fault;
    // The file name comes from the ini file, so it has to pass the same plain-name test as a set
    // name before it is joined to the two folders. A symbol without a file name still gets its
    // section copied.
    if (!file.empty() && SymbolSetNameAllowed(file, fault))
        platform::CopyFileReplacing(platform::WithTrailingSlash(sourceFolder) + file,
                                    platform::WithTrailingSlash(targetFolder) + file);
    return true;
}

// Also used for the metafile names stored in the ini files, since both are joined to a folder
// path. Two dots are refused anywhere, so "a..b" fails although "a.b" passes. The fault text is
// set only on refusal and otherwise left as it was.
bool SymbolSetNameAllowed(const std::string& name, std::string& fault) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos) {
        fault = "\"" + name + "\" cannot be the name of a symbol set: it must be a plain folder name";
        return false;
    }
    return true;
}

// Builds the packed file inside the set's own folder first and copies it to ConfigFolder only if
// packing succeeded, so a failed pack leaves the copy there as it was. A false result lets
// SaveChanges keep the set tagged.
bool RepackSymbolSet(const std::string& name) {
    const std::string folder = SymbolsFolder() + name + "/";
    const std::string packed = folder + name + ".syb";
    if (!PackSymbolFolder(packed, folder + kSymbolIni))
        return false;
    return platform::CopyFileReplacing(packed, ConfigFolder + name + ".syb");
}

TSymbMaker::TSymbMaker(QWidget* parent) : QWidget(parent) {
    resize(ScaledPixels(560), ScaledPixels(360));
    auto* setsLabel = new QLabel("Symbol sets", this);
    setsLabel->setGeometry(4, 2, ScaledPixels(160), ScaledPixels(18));
    SetList = new QListWidget(this);
    SetList->setGeometry(4, ScaledPixels(20), ScaledPixels(160), ScaledPixels(220));
    SetList->setAcceptDrops(true);
    SetList->viewport()->setAcceptDrops(true);
    // Drag and drop events of an item view arrive at its viewport, not at the list itself, so the
    // filter has to sit there for eventFilter to see them.
    SetList->viewport()->installEventFilter(this);
    SymbolCaption = new QLabel(this);
    SymbolCaption->setGeometry(ScaledPixels(170), 2, ScaledPixels(200), ScaledPixels(18));
    SymbolList = new QListWidget(this);
    SymbolList->setGeometry(ScaledPixels(170), ScaledPixels(20), ScaledPixels(160), ScaledPixels(220));
    SymbolList->setDragEnabled(true);
    SymbolList->setDragDropMode(QAbstractItemView::DragOnly);
    // The callbacks use SymbolList and, when painting, ShowPointBox as well. They run only once
    // events are delivered, by which time the constructor has made both.
    Preview = new TpreviewBox(
        this, [this](QPainter& painter) { PaintPreview(painter); },
        [this](int x, int y) { PreviewClick(x, y); });
    Preview->setGeometry(ScaledPixels(340), ScaledPixels(20), ScaledPixels(210), ScaledPixels(180));
    ShowPointBox = new QCheckBox("Show location point", this);
    ShowPointBox->setGeometry(ScaledPixels(340), ScaledPixels(205), ScaledPixels(200), ScaledPixels(20));
    auto* creatorLabel = new QLabel("Creator", this);
    creatorLabel->setGeometry(4, ScaledPixels(245), ScaledPixels(60), ScaledPixels(20));
    CreatorEdit = new QLineEdit(this);
    CreatorEdit->setGeometry(ScaledPixels(64), ScaledPixels(245), ScaledPixels(100), ScaledPixels(20));
    DatePicker = new QDateEdit(this);
    DatePicker->setGeometry(ScaledPixels(170), ScaledPixels(245), ScaledPixels(160), ScaledPixels(20));
    // Lays the buttons out on a grid of 140 by 28 units that starts 272 units down. At a scale of
    // 1, column 1 in row 2 lands at x 144 and y 328.
    const auto button = [this](const char* caption, int column, int row) {
        auto* made = new QPushButton(caption, this);
        made->setGeometry(4 + column * ScaledPixels(140), ScaledPixels(272 + row * 28), ScaledPixels(135),
                          ScaledPixels(24));
        return made;
    };
    NewSetBut = button("New symbol set", 0, 0);
    DeleteSetBut = button("Delete symbol set", 1, 0);
    RenameBut = button("Rename", 2, 0);
    CopyBut = button("Copy set to...", 3, 0);
    ImportBut = button("Import", 0, 1);
    ExportBut = button("Export symbol set", 1, 1);
    DeleteSymbolBut = button("Delete symbol", 2, 1);
    RenameSymbolBut = button("Rename symbol", 3, 1);
    UpBut = button("Move up", 2, 2);
    DownBut = button("Move down", 3, 2);

    QObject::connect(SetList, &QListWidget::currentRowChanged, this, [this](int row) { ChooseSet(row); });
    QObject::connect(SymbolList, &QListWidget::currentRowChanged, this,
                     [this](int row) { ChooseSymbol(row); });
    QObject::connect(ShowPointBox, &QCheckBox::toggled, Preview, [this] { Preview->update(); });
    QObject::connect(NewSetBut, &QPushButton::clicked, this, [this] { NewSetClick(); });
    QObject::connect(DeleteSetBut, &QPushButton::clicked, this, [this] { DeleteSetClick(); });
    QObject::connect(RenameBut, &QPushButton::clicked, this, [this] { RenameSetClick(); });
    QObject::connect(CopyBut, &QPushButton::clicked, this, [this] { CopySetClick(); });
    QObject::connect(ImportBut, &QPushButton::clicked, this, [this] { ImportClick(); });
    QObject::connect(ExportBut, &QPushButton::clicked, this, [this] { ExportSetClick(); });
    QObject::connect(DeleteSymbolBut, &QPushButton::clicked, this, [this] { DeleteSymbolClick(); });
    QObject::connect(RenameSymbolBut, &QPushButton::clicked, this, [this] { RenameSymbolClick(); });
    QObject::connect(UpBut, &QPushButton::clicked, this, [this] { MoveClick(-1); });
    QObject::connect(DownBut, &QPushButton::clicked, this, [this] { MoveClick(1); });
    // Writes on each keystroke. The textEdited signal comes from typing only, not from setText,
    // and the empty-folder test covers the case where no set is chosen.
    QObject::connect(CreatorEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_folder.empty() || m_filling)
            return;
        IniWriteText(IniPath(), "set", "creator", text.toStdString());
        MarkCurrentChanged();
    });
    // Unlike textEdited, dateChanged also fires when ChooseSet calls setDate. Without the
    // m_filling test, merely selecting a set could rewrite its date and tag it as changed.
    QObject::connect(DatePicker, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (m_folder.empty() || m_filling)
            return;
        // The date is stored as a count of days from 30 December 1899, so 1 January 1900 is
        // written as 2. ChooseSet turns it back with the same base date, and the two must stay in
        // step.
        IniWriteDate(IniPath(), "set", "date", static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(date)));
        MarkCurrentChanged();
    });
    // Has to come last, because filling the list runs ChooseSet and ChooseSymbol, which touch
    // nearly all the controls made above.
    FillSets("");
}

// Rebuilds the list from the folders on disk and selects the chosen name, ignoring case. A name
// that is not found, such as the empty one, selects the first row.
void TSymbMaker::FillSets(const std::string& chosen) {
    // The tags of the sets that stay.
    std::vector<std::pair<std::string, int>> tags;
    // The changed tags live only in the list items, so they are gathered before the list is
    // cleared and handed back by exact name. Losing them would make SaveChanges skip sets that
    // still need repacking.
    for (int i = 0; i < SetList->count(); ++i)
        tags.emplace_back(SetList->item(i)->text().toStdString(),
                          SetList->item(i)->data(Qt::UserRole).toInt());
    const QSignalBlocker quiet(SetList);
    SetList->clear();
    int pick = 0;
    for (const std::string& name : SetNames()) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), SetList);
        int tag = 0;
        for (const auto& [oldName, oldTag] : tags)
            if (oldName == name)
                tag = oldTag;
        item->setData(Qt::UserRole, tag);
        // The new item was appended by its constructor, so its row is the count less one.
        if (LowerText(name) == LowerText(chosen))
            pick = SetList->count() - 1;
    }
    SetList->setCurrentRow(SetList->count() > 0 ? pick : -1);
    // The list's signals are blocked here, so the selection has to be passed on by hand. This also
    // reloads the symbols when the row number is the same as before but the set behind it is not.
    ChooseSet(SetList->currentRow());
}

std::string TSymbMaker::CurrentSetName() const {
    const QListWidgetItem* item = SetList->currentItem();
    return item ? item->text().toStdString() : std::string();
}

// The tag is 1 for a set edited since its last successful repack. A row outside the list has no
// item and counts as unchanged.
bool TSymbMaker::SetChanged(int row) const {
    const QListWidgetItem* item = SetList->item(row);
    return item && item->data(Qt::UserRole).toInt() == 1;
}

// Tags the one set and raises m_changed, the summary flag that lets SaveChanges return early. A
// row of -1, meaning no selection, does nothing.
void TSymbMaker::MarkChanged(int row) {
    if (QListWidgetItem* item = SetList->item(row)) {
        item->setData(Qt::UserRole, 1);
        m_changed = true;
    }
}

void TSymbMaker::MarkCurrentChanged() {
    MarkChanged(SetList->currentRow());
}

// Loads the set in the given row, or empties and disables the controls when the row is out of
// range. An empty m_folder is the sign, tested by the other handlers, that no set is chosen;
// otherwise it ends in a slash so file names can be appended directly.
void TSymbMaker::ChooseSet(int row) {
    const bool chosen = row >= 0 && row < SetList->count();
    for (QWidget* control : {static_cast<QWidget*>(DeleteSetBut), static_cast<QWidget*>(RenameBut),
                             static_cast<QWidget*>(CopyBut), static_cast<QWidget*>(CreatorEdit),
                             static_cast<QWidget*>(DatePicker), static_cast<QWidget*>(ExportBut)})
        control->setEnabled(chosen);
    m_folder = chosen ? SymbolsFolder() + SetList->item(row)->text().toStdString() + "/" : std::string();
    // Stays up while the controls are loaded, so that their handlers do not take the loaded values
    // for edits by the user.
    m_filling = true;
    const QSignalBlocker quiet(SymbolList);
    SymbolList->clear();
    if (chosen) {
        std::string creator, name;
        IniTextOr(IniPath(), "set", "creator", creator, "");
        // A set without a stored name is shown under its folder name.
        IniTextOr(IniPath(), "set", "name", name, SetList->item(row)->text().toStdString());
        CreatorEdit->setText(QString::fromStdString(creator));
        const double days = IniDoubleOr(IniPath(), "set", "date", 0);
        // The floor drops any time of day: a stored 2.75 gives 1 January 1900. A missing date
        // reads as 0 and shows 30 December 1899.
        DatePicker->setDate(QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days))));
        std::vector<std::string> symbols;
        ListFolderSymbolNames(IniPath(), symbols);
        for (const std::string& symbol : symbols)
            SymbolList->addItem(QString::fromStdString(symbol));
        SymbolCaption->setText(
            QString::fromStdString(name + " - " + std::to_string(symbols.size()) + " symbols"));
    } else {
        CreatorEdit->clear();
        SymbolCaption->clear();
    }
    m_filling = false;
    SymbolList->setCurrentRow(SymbolList->count() > 0 ? 0 : -1);
    // Called directly because the symbol list's signals are blocked until this method ends. With
    // an empty set the row is -1, which disables the symbol buttons and hides the preview.
    ChooseSymbol(SymbolList->currentRow());
}

// Gives 0 when no symbol is selected, which matches no section, so callers check the selection
// first.
int TSymbMaker::SymbolNumber() const {
    return SymbolList->currentRow() + 1;
}

// Brings the buttons, the location point and the preview into line with the row. Moving up is
// barred on the first row and moving down on the last.
void TSymbMaker::ChooseSymbol(int row) {
    const bool chosen = row >= 0 && row < SymbolList->count();
    DeleteSymbolBut->setEnabled(chosen);
    RenameSymbolBut->setEnabled(chosen);
    ShowPointBox->setEnabled(chosen);
    UpBut->setEnabled(chosen && row > 0);
    DownBut->setEnabled(chosen && row < SymbolList->count() - 1);
    Preview->setVisible(chosen);
    if (chosen) {
        // The location point is kept as a percentage of the symbol's width and height, with the
        // middle, 50 and 50, as the default.
        HotX = IniDoubleOr(IniPath(), SymbolSection(row + 1), "hot x", 50);
        HotY = IniDoubleOr(IniPath(), SymbolSection(row + 1), "hot y", 50);
    }
    Preview->update();
}

// Draws the symbol as large as fits with its proportions kept, over a grey shadow. When there is
// no usable metafile, the white panel is still drawn at full size, without a picture.
void TSymbMaker::PaintPreview(QPainter& painter) {
    painter.fillRect(Preview->rect(), QColor(192, 192, 192));
    // The 5 pixels left free at the right and bottom are where the shadow, shifted by 5 each way,
    // shows.
    QRect symbol(0, 0, Preview->width() - 5, Preview->height() - 5);
    std::unique_ptr<platform::EnhancedMetafile> metafile;
    if (SymbolList->currentRow() >= 0) {
        std::string file;
        IniTextOr(IniPath(), SymbolSection(SymbolNumber()), "file", file, "");
        std::string fault, message;
        if (!file.empty() && SymbolSetNameAllowed(file, fault) && FileIsThere(m_folder + file)) {
            metafile = std::make_unique<platform::EnhancedMetafile>();
            if (!metafile->LoadFromFile(m_folder + file, message))
                metafile.reset();
        }
    }
    if (metafile) {
        double aspect = IniDoubleOr(IniPath(), SymbolSection(SymbolNumber()), "aspect", 0);
        // A positive aspect in the ini file wins; otherwise the metafile's own width over height
        // is used.
        if (aspect <= 0 && metafile->PixelHeight() > 0)
            aspect = static_cast<double>(metafile->PixelWidth()) / metafile->PixelHeight();
        if (aspect > 0 && symbol.height() > 0) {
            // Shrinks whichever side is too long. In a space of 205 by 175, an aspect of 2 keeps
            // the width and cuts the height to 103, while an aspect of 0.5 keeps the height and
            // cuts the width to 88.
            if (static_cast<double>(symbol.width()) / symbol.height() >= aspect)
                symbol.setWidth(static_cast<int>(std::lround(symbol.height() * aspect)));
            else
                symbol.setHeight(static_cast<int>(std::lround(symbol.width() / aspect)));
        }
    }
    // Remembered for PreviewClick, which must measure against the rectangle last drawn. Its corner
    // is at 0, 0, so neither the click nor the point below needs an offset.
    SymbolRect = symbol;
    painter.fillRect(symbol.translated(5, 5), QColor(128, 128, 128));
    painter.fillRect(symbol, Qt::white);
    if (metafile)
        painter.drawImage(symbol, platform::RenderMetafile(*metafile, symbol.width(), symbol.height()));
    if (ShowPointBox->isChecked()) {
        painter.setBrush(QColor(255, 255, 0));
        painter.setPen(Qt::NoPen);
        const QPointF centre(symbol.width() * HotX / 100, symbol.height() * HotY / 100);
        painter.drawEllipse(centre, 5, 5);
    }
}

// Moves the location point to the click and stores it at once. The click must fall on the symbol
// itself, not on the shadow or background; the size tests keep the divisions below from dividing
// by zero.
void TSymbMaker::PreviewClick(int x, int y) {
    if (SymbolList->currentRow() < 0 || !SymbolRect.contains(x, y) || SymbolRect.width() <= 0 ||
        SymbolRect.height() <= 0)
        return;
    // Turns pixels into a percentage: x 41 on a symbol 205 wide gives 20. PaintPreview does the
    // reverse.
    HotX = static_cast<double>(x) / SymbolRect.width() * 100;
    HotY = static_cast<double>(y) / SymbolRect.height() * 100;
    IniWriteText(IniPath(), SymbolSection(SymbolNumber()), "hot x", FormatFixed(HotX, 6));
    IniWriteText(IniPath(), SymbolSection(SymbolNumber()), "hot y", FormatFixed(HotY, 6));
    MarkCurrentChanged();
    Preview->update();
}

// Asks until cancelled or answered once; a refused name ends the attempt with a message. The list
// is rebuilt, with the new set selected, only if its folder could be made.
void TSymbMaker::NewSetClick() {
    std::string name = "New";
    if (!platform::InputQuery("Name new symbol set", "Name", name))
        return;
    std::string fault;
    if (!SymbolSetNameAllowed(name, fault)) {
        Refuse(fault);
        return;
    }
    if (SetExists(name)) {
        Refuse("A symbol set named \"" + name + "\" exists already: choose another name");
        return;
    }
    if (NewSymbolFolder(name))
        FillSets(name);
}

void TSymbMaker::RenameSetClick() {
    const std::string old = CurrentSetName();
    if (old.empty())
        return;
    std::string name = old;
    if (!platform::InputQuery("Rename symbol set", "Name", name) || name == old)
        return;
    std::string fault;
    if (!SymbolSetNameAllowed(name, fault)) {
        Refuse(fault);
        return;
    }
    // A change of case alone, such as "trees" to "Trees", finds the set itself under SetExists and
    // must still be let through.
    if (SetExists(name) && LowerText(name) != LowerText(old)) {
        Refuse("A symbol set named \"" + name + "\" exists already: choose another name");
        return;
    }
    const std::string ini = IniPath();
    IniWriteText(ini, "set", "name", name);
    std::error_code error;
    // The packed file bears the set's name, so it is renamed too. This happens before the folder
    // moves, while m_folder still points to the right place.
    if (FileIsThere(m_folder + old + ".syb"))
        std::filesystem::rename(m_folder + old + ".syb", m_folder + name + ".syb", error);
    // This call sets the error code anew, so the test below judges the renaming of the folder
    // only, not that of the packed file.
    std::filesystem::rename(SymbolsFolder() + old, SymbolsFolder() + name, error);
    if (error) {
        Refuse("The folder of the symbol set \"" + old + "\" could not be renamed");
        FillSets(old);
        return;
    }
    const std::string code = std::to_string(
        static_cast<int64_t>(IniDoubleOr(SymbolsFolder() + name + "/" + kSymbolIni, "set", "code", 0)));
    IniWriteText(PathOfConfigFile(), "symbol sets", code, ConfigFolder + name + ".syb");
    const int tag = SetList->currentItem()->data(Qt::UserRole).toInt();
    // The item takes the new name before the rebuild, because FillSets looks up the changed tag by
    // name and would otherwise drop it.
    SetList->currentItem()->setText(QString::fromStdString(name));
    SetList->currentItem()->setData(Qt::UserRole, tag);
    FillSets(name);
}

void TSymbMaker::DeleteSetClick() {
    const std::string name = CurrentSetName();
    if (name.empty() ||
        !Confirm("Are you sure that you want to permanently delete the \"" + name + "\" symbol set"))
        return;
    const int row = SetList->currentRow();
    // The code is the key of the set's line in the config file. It has to be read before the
    // folder is removed, since the ini file goes with it.
    const std::string code = std::to_string(static_cast<int64_t>(IniDoubleOr(IniPath(), "set", "code", 0)));
    platform::DeleteProfileKey(PathOfConfigFile(), "symbol sets", code);
    std::error_code error;
    // The name is a plain folder name (the list holds the folders of "symbols/"), so only that
    // folder below "symbols/" goes.
    std::filesystem::remove_all(SymbolsFolder() + name, error);
    platform::RemoveFile(ConfigFolder + name + ".syb");
    delete SetList->takeItem(row);
    // Picks the row above the deleted one, or the new first row if the first was deleted. Deleting
    // row 2 of three selects row 1; an emptied list gives -1 and an empty name.
    const int next = SetList->count() == 0 ? -1 : std::max(0, row - 1);
    FillSets(next >= 0 ? SetList->item(next)->text().toStdString() : std::string());
}

// Makes the target hold the files of the current set. Its own files are removed first, so nothing
// from an earlier set of that name is mixed in. Naming the current set itself is turned away,
// because emptying the target would then delete the source.
void TSymbMaker::CopySetClick() {
    const std::string current = CurrentSetName();
    std::string name;
    if (current.empty() || !ChooseOrNameSymbolSet("Choose or name symbol set", SetNames(), name) ||
        LowerText(name) == LowerText(current))
        return;
    std::string fault;
    if (!SymbolSetNameAllowed(name, fault)) {
        Refuse(fault);
        return;
    }
    const std::string source = m_folder;
    const std::string target = SymbolsFolder() + name + "/";
    EmptyOrMakeFolder(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(source, error))
        if (entry.is_regular_file(error))
            platform::CopyFileReplacing(entry.path().string(), target + entry.path().filename().string());
    FillSets(current);
}

void TSymbMaker::ExportSetClick() {
    const std::string name = CurrentSetName();
    std::string target;
    if (name.empty() || !ChooseSaveFile(kPickerSlot, target, "syb"))
        return;
    // Packs straight into the chosen file from the ini file on disk, so edits not yet repacked by
    // SaveChanges are included.
    if (!PackSymbolFolder(target, IniPath()))
        Refuse(target + " could not be written");
}

// Takes two kinds of file. An emf becomes one more symbol of the current set and is ignored if
// none is chosen; anything else is treated as a packed set and unpacked into a folder the user
// names.
void TSymbMaker::ImportClick() {
    std::string file;
    if (!ChooseFile(kPickerSlot, file, "syb,emf"))
        return;
    if (ExtensionOf(file) == "emf") {
        if (m_folder.empty())
            return;
        std::string name = FileNameOf(file);
        // Drops the last extension only: "oak.old.emf" becomes "oak.old". Without a dot, rfind
        // gives npos and the name stays whole.
        name = name.substr(0, name.rfind('.'));
        if (AddSymbolToFolder(IniPath(), name, file, m_folder, 0, 50, 50, true)) {
            SymbolList->addItem(QString::fromStdString(name));
            MarkCurrentChanged();
        }
        return;
    }
    std::string name;
    if (!ChooseOrNameSymbolSet("Choose or name symbol set", SetNames(), name))
        return;
    std::string fault;
    if (!SymbolSetNameAllowed(name, fault)) {
        Refuse(fault);
        return;
    }
    const std::string folder = SymbolsFolder() + name + "/";
    EmptyOrMakeFolder(folder);
    platform::CopyFileReplacing(file, folder + name + ".syb");
    UnpackSymbolSet(folder + name + ".syb", folder);
    // Keeps the selection on the set that was current, and reloads its symbols in case it was the
    // one imported into.
    FillSets(CurrentSetName());
}

void TSymbMaker::DeleteSymbolClick() {
    QListWidgetItem* item = SymbolList->currentItem();
    if (!item || !Confirm("Are you sure that you want to permanently delete the \"" +
                          item->text().toStdString() + "\" symbol"))
        return;
    const int row = SymbolList->currentRow();
    // The ini file is changed first and the list only on success, so that row numbers and section
    // numbers keep matching.
    if (!DeleteSymbolEntry(IniPath(), row + 1))
        return;
    MarkCurrentChanged();
    // Taking the item out would change the current row and run ChooseSymbol halfway through. It is
    // called once, by hand, when the list has settled.
    const QSignalBlocker quiet(SymbolList);
    delete SymbolList->takeItem(row);
    SymbolList->setCurrentRow(SymbolList->count() == 0 ? -1 : std::max(0, row - 1));
    ChooseSymbol(SymbolList->currentRow());
}

void TSymbMaker::RenameSymbolClick() {
    QListWidgetItem* item = SymbolList->currentItem();
    if (!item)
        return;
    std::string name = item->text().toStdString();
    if (!platform::InputQuery("Rename symbol", "Name", name))
        return;
    // Only the display name changes. The metafile is found through the separate "file" key, so
    // nothing on disk is renamed and the text needs no test as a file name.
    IniWriteText(IniPath(), SymbolSection(SymbolNumber()), "name", name);
    item->setText(QString::fromStdString(name));
    MarkCurrentChanged();
}

// The step is -1 for up and 1 for down. Since the two rows are neighbours, swapping their sections
// equals taking the item out and putting it back one place on.
void TSymbMaker::MoveClick(int step) {
    const int row = SymbolList->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= SymbolList->count())
        return;
    if (!SwapSymbolEntries(IniPath(), row + 1, other + 1))
        return;
    MarkCurrentChanged();
    const QSignalBlocker quiet(SymbolList);
    QListWidgetItem* moved = SymbolList->takeItem(row);
    // The target row needs no correction after the removal: moving row 2 down takes it out and
    // inserts it at 3, which is where it ends up.
    SymbolList->insertItem(other, moved);
    SymbolList->setCurrentRow(other);
    ChooseSymbol(other);
}

// Copies the symbol into the set it was dropped on and tags that set, not the current one. A drop
// on empty space or on the current set itself only beeps.
void TSymbMaker::DropSymbolOnSet(int symbolRow, int setRow) {
    if (setRow < 0 || setRow >= SetList->count() || setRow == SetList->currentRow() || symbolRow < 0) {
        QApplication::beep();
        return;
    }
    const std::string target = SymbolsFolder() + SetList->item(setRow)->text().toStdString() + "/";
    if (CopySymbolEntry(m_folder, symbolRow + 1, target))
        MarkChanged(setRow);
}

bool TSymbMaker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SetList->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves for
            // the two. The source test admits only drags begun in this widget's own symbol list.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->source() == SymbolList) {
                drag->acceptProposedAction();
                // Returning true keeps the event from the set list, whose own drop handling would
                // otherwise deal with it.
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() == SymbolList) {
                const QModelIndex index = SetList->indexAt(drop->position().toPoint());
                // Empty space below the sets gives an invalid index, passed on as -1 so that
                // DropSymbolOnSet can turn it down.
                DropSymbolOnSet(SymbolList->currentRow(), index.isValid() ? index.row() : -1);
                drop->acceptProposedAction();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSymbMaker::SaveChanges() {
    if (!m_changed)
        return;
    TPassiveWait wait;
    wait.Panel1->setText("Updating symbol sets...");
    wait.show();
    // Lets the wait window paint itself before the packing below holds up the event loop.
    QApplication::processEvents();
    for (int i = 0; i < SetList->count(); ++i)
        if (SetChanged(i)) {
            // The tag is cleared only after a successful repack. The flag is then worked out again
            // from the tags, so a set that failed is tried again at the next call.
            if (RepackSymbolSet(SetList->item(i)->text().toStdString()))
                SetList->item(i)->setData(Qt::UserRole, 0);
        }
    m_changed = false;
    for (int i = 0; i < SetList->count(); ++i)
        m_changed |= SetChanged(i);
}

// Lets the user pick a listed name or type a new one, and serves for symbols as well as sets. The
// name is written only on success; cancelling or leaving the field blank returns false. Whether
// the text will do as a folder name is left to the caller.
bool ChooseOrNameSymbolSet(const std::string& caption, const std::vector<std::string>& names,
                           std::string& name) {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new QWidget;
    frame->resize(ScaledPixels(260), ScaledPixels(40));
    auto* list = new QComboBox(frame);
    list->setObjectName("names");
    list->setEditable(true);
    list->setGeometry(4, 8, ScaledPixels(250), ScaledPixels(24));
    for (const std::string& each : names)
        list->addItem(QString::fromStdString(each));
    // Starts with nothing chosen, since an editable combo box would otherwise show its first entry
    // and OK would accept it unnoticed.
    list->setCurrentIndex(-1);
    list->setEditText(QString());
    shell.PlaceFrame(frame);
    shell.OnOK = [&shell](QObject*) { shell.SetModalResult(mrOk); };
    shell.exec();
    if (shell.ModalResult() != mrOk)
        return false;
    // Read after the dialog has closed, so the frame must still exist here. Spaces at either end
    // are dropped, so a name of spaces only counts as empty.
    const std::string text = list->currentText().trimmed().toStdString();
    if (text.empty()) {
        TellUser("No name was selected or entered");
        return false;
    }
    name = text;
    return true;
}

void SaveAsSymbol(const std::string& metafile) {
    std::string setName;
    if (!ChooseOrNameSymbolSet("Choose or name symbol set", SetNames(), setName))
        return;
    std::string fault;
    if (!SymbolSetNameAllowed(setName, fault)) {
        Refuse(fault);
        return;
    }
    // A name that is not a set yet makes one; a set of that name keeps its symbols and gets one
    // more.
    if (!SetExists(setName) && !NewSymbolFolder(setName))
        return;
    const std::string folder = SymbolsFolder() + setName + "/";
    std::vector<std::string> symbols;
    ListFolderSymbolNames(folder + kSymbolIni, symbols);
    std::string symbolName;
    if (!ChooseOrNameSymbolSet("Choose or name symbol", symbols, symbolName))
        return;
    // Symbol names are matched exactly, case included, unlike set names. A match at index 2 gives
    // number 3, and 0 stands for a name the set does not have yet.
    const auto found = std::find(symbols.begin(), symbols.end(), symbolName);
    const int number = found == symbols.end() ? 0 : static_cast<int>(found - symbols.begin()) + 1;
    if (!AddSymbolToFolder(folder + kSymbolIni, symbolName, metafile, folder, number, 50, 50, false))
        return;
    // Done at once because there is no list item here to tag for a later SaveChanges.
    RepackSymbolSet(setName);
}
