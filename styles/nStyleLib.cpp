// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleLib.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nFileUtils.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/WindowMessages.h"
#include "styles/nStyleWrite.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace {

// Keeps a library of style sets as files in one folder and offers two frames over it: a chooser
// that answers a path, and a manager that imports, renames, removes, exports and creates sets. The
// chooser lists bare names and rebuilds the path on a click, while the manager's rows hold full
// paths and serve as its only record of the sets. The manager's operations change the disk first
// and touch the list only when that worked, so a failure is reported and leaves the rows alone.
// Newly created sets are selected and then passed to the editor by a posted command.
constexpr int kRowHeight = 18;
constexpr int kFileNameRowKind = 5;
constexpr const char* kDefaultEntry = "Default style set";
constexpr const char* kStyleSetTypes = "stl";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The lengths are compared first because std::equal takes its length from a alone and would
// otherwise read past the end of a shorter b.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The set's name: its file name without the ".stl" extension.
std::string SetNameOf(const std::string& path) {
    std::string name = FileNameOf(path);
    // The extension is matched in any letter case, so "Roads.STL" gives "Roads". A file called
    // just ".stl" keeps its name, since nothing would be left of it.
    if (name.size() > 4 && SameIgnoringCase(name.substr(name.size() - 4), ".stl"))
        name.resize(name.size() - 4);
    return name;
}

void Report(const std::string& text) {
    ShowError(text);
}

// Copies by a temporary file beside the target and a rename, so a failed copy leaves the old
// target whole.
bool CopyReplacing(const std::string& source, const std::string& target) {
    // The whole source is in memory before the target is touched, so an unreadable source ends the
    // copy with the target as it was.
    const std::optional<std::string> content = platform::ReadWholeFile(source);
    return content && platform::ReplaceFileContent(target, *content);
}

} // namespace

// The result ends in a slash because callers append file names directly. ConfigFolder has to end
// in one too, as nothing is put between.
std::string StyleLibraryFolder() {
    return ConfigFolder + "Style library/";
}

// Names are added to what the list already holds; a caller that wants only the library's sets
// passes an empty one. The answer tells whether the library has any set.
bool ListLibraryStyleSets(std::vector<std::string>& names) {
    std::vector<std::string> paths;
    ListFilePaths(StyleLibraryFolder(), kStyleSetTypes, paths);
    for (const std::string& path : paths)
        names.push_back(SetNameOf(path));
    return !paths.empty();
}

// Turns a typed name into a path directly inside the library folder. An empty name, one with a
// slash or backslash, and one made of dots alone give an empty path, which callers take as a
// refusal; this keeps names such as ".." from leading out of the folder.
std::string NewLibrarySetPath(const std::string& name) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find_first_not_of('.') == std::string::npos)
        return {};
    std::string path = StyleLibraryFolder() + name;
    // A dot in fourth place from the end counts as an extension and is kept: "roads" becomes
    // "roads.stl", "roads.stl" stays, and "v1.2" becomes "v1.2.stl" because its dot is third from
    // the end.
    if (!(name.size() >= 4 && name[name.size() - 4] == '.'))
        path += ".stl";
    return path;
}

// The configuration file is looked up as if it were a project, so its style set serves as the
// default.
std::string DefaultStyleSetPath() {
    return StyleSetOfProject(PathOfConfigFile());
}

// ---- the chooser

TStyMan2::TStyMan2(QWidget* owner, bool offerDefault, QPushButton* okButton)
    : QWidget(owner), m_ok(okButton), m_offerDefault(offerDefault) {
    LibraryLabel = new QLabel(QStringLiteral("Style library"), this);
    List = new QListWidget(this);
    BrowseButton = new QPushButton(QStringLiteral("Browse.."), this);
    // This entry has to come first: ListClick recognises it by row 0, not by its text.
    if (offerDefault)
        List->addItem(Q(kDefaultEntry));
    std::vector<std::string> names;
    ListLibraryStyleSets(names);
    for (const std::string& name : names)
        List->addItem(Q(name));
    // OK stays disabled until a row is clicked. The button belongs to the host dialog and may be
    // null, so each use is checked.
    if (m_ok)
        m_ok->setEnabled(false);
    QObject::connect(List, &QListWidget::itemClicked, this, [this] { ListClick(); });
    QObject::connect(List, &QListWidget::itemDoubleClicked, this, [this] { ListDoubleClick(); });
    QObject::connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });
    resize(260, 280);
}

void TStyMan2::resizeEvent(QResizeEvent*) {
    LibraryLabel->setGeometry(8, 4, width() - 16, 18);
    List->setGeometry(8, 24, width() - 16, height() - 60);
    BrowseButton->setGeometry(8, height() - 30, 90, 24);
}

void TStyMan2::ListClick() {
    const int row = List->currentRow();
    if (row < 0)
        return;
    if (m_offerDefault && row == 0)
        m_chosen = DefaultStyleSetPath();
    else
        m_chosen = StyleLibraryFolder() + List->item(row)->text().toStdString() + ".stl";
    if (m_ok)
        m_ok->setEnabled(true);
}

// Makes the choice itself before accepting, so it does not rely on an earlier single click. An
// empty path, possible if no default set is found, leaves the dialog open.
void TStyMan2::ListDoubleClick() {
    ListClick();
    if (!m_chosen.empty())
        Accept();
}

// A file picked here may lie outside the library and closes the dialog at once, without a press of
// OK. Cancelling the file picker keeps any row chosen before.
void TStyMan2::BrowseClick() {
    std::string file;
    if (!ChooseFile(kGeneralPickSlot, file, kStyleSetTypes))
        return;
    m_chosen = file;
    Accept();
}

void TStyMan2::Accept() {
    // The frame knows its host only through window(); in a window of another type the cast gives
    // null and nothing happens.
    if (auto* dialog = dynamic_cast<TKTdlg*>(window()))
        dialog->SetModalResult(mrOk);
}

// The caller's path is written only on success, so a cancelled dialog leaves it unchanged. The
// choice is copied out while the dialog, which is the frame's parent, still exists.
bool ChooseStyleSet(std::string& path, bool offerDefault) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Choose style set"));
    auto* frame = new TStyMan2(&dialog, offerDefault, dialog.OKBut);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk || frame->Chosen().empty())
        return false;
    path = frame->Chosen();
    return true;
}

// ---- the library manager

TStyleLib::TStyleLib(QWidget* owner) : QWidget(owner) {
    ListLabel = new QLabel(QStringLiteral("Library style sets"), this);
    List = new QListWidget(this);
    // Each row's text is the full path, handed to the painter as a file name row. The index is
    // checked because the painter works on whatever the list holds at the moment of drawing.
    SetOwnerDrawnRows(List, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        if (index < 0 || index >= List->count())
            return;
        const TListItemInfo item{List->item(index)->text().toStdString(), index, 0, List->isEnabled(), false};
        DrawListItemByKind(dc, item, rectangle, state, kFileNameRowKind);
    });
    ImportButton = new QPushButton(QStringLiteral("Import style set"), this);
    RenameButton = new QPushButton(QStringLiteral("Rename"), this);
    RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
    EditButton = new QPushButton(QStringLiteral("Edit"), this);
    ExportButton = new QPushButton(QStringLiteral("Export style set"), this);
    NewButton = new QPushButton(QStringLiteral("New style set"), this);
    NewFromTextButton = new QPushButton(QStringLiteral("New style set from text"), this);
    QObject::connect(ImportButton, &QPushButton::clicked, this, [this] { ImportClick(); });
    QObject::connect(RenameButton, &QPushButton::clicked, this, [this] { RenameClick(); });
    QObject::connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveClick(); });
    QObject::connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
    QObject::connect(ExportButton, &QPushButton::clicked, this, [this] { ExportClick(); });
    QObject::connect(NewButton, &QPushButton::clicked, this, [this] { NewClick(); });
    QObject::connect(NewFromTextButton, &QPushButton::clicked, this, [this] { NewFromTextClick(); });
    QObject::connect(List, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });

    std::vector<std::string> paths;
    ListFilePaths(StyleLibraryFolder(), kStyleSetTypes, paths);
    for (const std::string& path : paths)
        AddPath(path);
    // Sets the first state of the buttons even if no row change has been signalled, as with an
    // empty library.
    UpdateButtons();
    resize(420, 300);
}

void TStyleLib::resizeEvent(QResizeEvent*) {
    const int buttonWidth = 160;
    // The 24 covers three gaps of 8: at a width of 420 the list takes 236 from x = 8 and the
    // buttons start at 252.
    const int listWidth = width() - buttonWidth - 24;
    ListLabel->setGeometry(8, 4, listWidth, 18);
    List->setGeometry(8, 24, listWidth, height() - 32);
    int y = 24;
    for (QPushButton* button :
         {ImportButton, RenameButton, RemoveButton, EditButton, ExportButton, NewButton, NewFromTextButton}) {
        button->setGeometry(width() - buttonWidth - 8, y, buttonWidth, 24);
        y += 30;
    }
}

// Answers the new row's index, so the methods that create a set can select it straight away.
int TStyleLib::AddPath(const std::string& path) {
    List->addItem(Q(path));
    return List->count() - 1;
}

std::string TStyleLib::SelectedPath() const {
    const int row = List->currentRow();
    return row < 0 ? std::string() : List->item(row)->text().toStdString();
}

std::vector<std::string> TStyleLib::Paths() const {
    std::vector<std::string> paths;
    for (int i = 0; i < List->count(); ++i)
        paths.push_back(List->item(i)->text().toStdString());
    return paths;
}

void TStyleLib::UpdateButtons() {
    const bool selected = List->currentRow() >= 0;
    // These four act on the selected set. Import and the two New buttons work without a selection
    // and stay enabled.
    for (QPushButton* button : {RenameButton, RemoveButton, EditButton, ExportButton})
        button->setEnabled(selected);
}

bool TStyleLib::ImportSet(const std::string& source) {
    std::error_code error;
    // A failure here is not tested on its own: without the folder the copy below fails and is
    // reported.
    std::filesystem::create_directories(StyleLibraryFolder(), error);
    const std::string target = StyleLibraryFolder() + FileNameOf(source);
    if (!CopyReplacing(source, target)) {
        Report(FileNameOf(source) + ": the style set could not be copied into the style library");
        return false;
    }
    AddPath(target);
    return true;
}

bool TStyleLib::RenameSelected(const std::string& name) {
    const std::string old = SelectedPath();
    // The extension is added before the check, so a dot within the typed name survives: "plan.old"
    // becomes "plan.old.stl", where NewLibrarySetPath alone would take ".old" as the extension.
    const std::string target = NewLibrarySetPath(name + ".stl");
    if (old.empty() || target.empty())
        return false;
    std::error_code error;
    std::filesystem::rename(old, target, error);
    if (error) {
        Report(FileNameOf(old) + ": the style set could not be renamed (" + error.message() + ")");
        return false;
    }
    // The row is changed in place and stays selected, so later operations find the file under its
    // new path.
    List->currentItem()->setText(Q(target));
    return true;
}

bool TStyleLib::RemoveSelected() {
    const std::string path = SelectedPath();
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::remove(path, error);
    // std::filesystem::remove does not count a file that is already gone as an error, so the row
    // of a set deleted elsewhere can still be cleared.
    if (error) {
        Report(FileNameOf(path) + ": the style set could not be removed (" + error.message() + ")");
        return false;
    }
    // takeItem hands the item over to the caller, which must delete it.
    delete List->takeItem(List->currentRow());
    UpdateButtons();
    return true;
}

bool TStyleLib::EditSelected() {
    const std::string path = SelectedPath();
    if (path.empty())
        return false;
    // A posted command carries only a small number, so the path travels as a global atom. An atom
    // of 0 means the text could not be stored, and nothing is posted.
    const uint16_t atom = platform::GlobalAddAtom(path);
    return atom != 0 && PostCommand(kEditStyleSetCommand, atom);
}

bool TStyleLib::ExportSelected(const std::string& target) {
    const std::string path = SelectedPath();
    // Exporting a set onto itself is refused. The paths are compared as text without regard to
    // letter case, so two spellings of one folder count as different.
    if (path.empty() || target.empty() || SameIgnoringCase(path, target))
        return false;
    if (!CopyReplacing(path, target)) {
        Report(FileNameOf(target) + ": the style set could not be exported");
        return false;
    }
    return true;
}

bool TStyleLib::CreateSet(const std::string& name) {
    const std::string path = NewLibrarySetPath(name);
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(StyleLibraryFolder(), error);
    MakeDefaultStyleFile(path);
    // MakeDefaultStyleFile's outcome is judged by whether a regular file now exists at the path.
    if (!std::filesystem::is_regular_file(path, error)) {
        Report(FileNameOf(path) + ": the style set could not be made");
        return false;
    }
    // The new row must be current before EditSelected, which takes its path from the selection.
    // Its answer is not used: true here means that the set was made, even if the editor could not
    // be called.
    List->setCurrentRow(AddPath(path));
    UpdateButtons();
    EditSelected();
    return true;
}

bool TStyleLib::CreateSetFromText(const std::string& textList, const std::string& name) {
    const std::string path = NewLibrarySetPath(name);
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(StyleLibraryFolder(), error);
    if (!ImportStyleList(textList, path)) {
        // The message names the text list rather than the new set, because the list is what the
        // user has to look at.
        Report(FileNameOf(textList) + ": no style could be read from the list");
        return false;
    }
    List->setCurrentRow(AddPath(path));
    UpdateButtons();
    EditSelected();
    return true;
}

void TStyleLib::ImportClick() {
    std::string file;
    if (ChooseFile(kGeneralPickSlot, file, kStyleSetTypes))
        ImportSet(file);
}

void TStyleLib::RenameClick() {
    const std::string path = SelectedPath();
    if (path.empty())
        return;
    // The box starts with the name without its extension, since RenameSelected adds ".stl" again.
    std::string name = SetNameOf(path);
    if (platform::InputQuery("Rename library style set", "Name", name))
        RenameSelected(name);
}

void TStyleLib::RemoveClick() {
    RemoveSelected();
}

void TStyleLib::EditClick() {
    EditSelected();
}

void TStyleLib::ExportClick() {
    if (SelectedPath().empty())
        return;
    std::string target;
    if (ChooseOrNameFile(kGeneralPickSlot, target, kStyleSetTypes))
        ExportSelected(target);
}

void TStyleLib::NewClick() {
    std::string name;
    if (platform::InputQuery("Name new library style set", "Name", name))
        CreateSet(name);
}

// The list is chosen first and the name asked second; cancelling either one creates nothing.
void TStyleLib::NewFromTextClick() {
    std::string textList;
    if (!ChooseFile(kGeneralPickSlot, textList, "txt"))
        return;
    std::string name;
    if (platform::InputQuery("Name new library style set", "Name", name))
        CreateSetFromText(textList, name);
}
