// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nEasyPick.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

// Shows the files of one kind in one folder as bare names and turns the entry picked, typed or
// browsed to back into a full path. RunEasyPick builds the frame, sets its public fields, calls
// Fill, runs the dialog and then asks Result for the path, so the fields must be set before Fill.
// Fill also settles severalExtensions and extension, which Result and DeleteSelected need to
// rebuild the same path. A browsed path is kept in browsePath and outranks the selection. The
// remaining routines are RunEasyPick with fixed switches, and typed names get a legality check on
// top.
constexpr int kMargin = 4;
constexpr int kButtonRow = 28;
constexpr int kBrowseSlot = 4;

// Blank parts are dropped, so "dra, ,dxf" gives two extensions. The loop condition admits start
// equal to the text's length, which lets a trailing comma end in an empty part instead of reading
// past the end.
std::vector<std::string> SplitExtensions(const std::string& text) {
    std::vector<std::string> extensions;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = BasicTrimBlanks(text.substr(start, comma - start));
        if (!part.empty())
            extensions.push_back(part);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return extensions;
}

// Case is ignored, and the name must be longer than the dot and extension together: "Road.FRA"
// matches "fra", while a file called just ".fra" does not.
bool EndsWithExtension(const std::string& name, const std::string& extension) {
    const std::string tail = "." + LowerText(extension);
    return name.size() > tail.size() && LowerText(name.substr(name.size() - tail.size())) == tail;
}

} // namespace

// Two dots in a row are refused anywhere, so "a..b" fails too. The bytes are read as unsigned so
// that those from 128 up, as in UTF-8 text, are not taken for control characters.
bool LegalFileName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    for (const unsigned char c : name)
        if (c < 32 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

// Both the list and the combo box are created here and Fill shows one of them. The signals are
// connected at once, so filling can already call Changed, which therefore has to cope with a
// missing dialog.
TEasyPick::TEasyPick(QWidget* owner) : QWidget(owner) {
    resize(260, 240);
    Combo = new QComboBox(this);
    Combo->setEditable(true);
    List = new QListWidget(this);
    Button1 = new QPushButton("Browse", this);
    Button1->hide();
    connect(List, &QListWidget::currentRowChanged, this, [this] { ListClick(); });
    connect(Combo, &QComboBox::editTextChanged, this, [this] { ComboChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Browse(); });
}

void TEasyPick::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

// List and combo box share the same area because one of them is hidden. With Browse shown, a
// height of 240 leaves the list 240 - 8 - 28 = 204; the lower limit of 0 keeps a very small frame
// from giving negative sizes.
void TEasyPick::Place() {
    const int bottom = browseShown ? kButtonRow : 0;
    const QRect area(kMargin, kMargin, std::max(0, width() - 2 * kMargin),
                     std::max(0, height() - 2 * kMargin - bottom));
    List->setGeometry(area);
    Combo->setGeometry(area.left(), area.top(), area.width(), Combo->sizeHint().height());
    Button1->setVisible(browseShown);
    Button1->setGeometry(kMargin, height() - kButtonRow + 2, 80, kButtonRow - 4);
}

void TEasyPick::Fill(bool list) {
    listMode = list;
    // The closing separator must be there before the folder is joined to entry names here and in
    // Result.
    AddBackslash(folder);
    const std::vector<std::string> extensions = SplitExtensions(extension);
    severalExtensions = extensions.size() > 1;
    std::vector<std::string> names;
    for (const std::string& each : extensions) {
        std::vector<std::string> found;
        for (const std::string& entry : platform::FolderEntries(folder))
            if (EndsWithExtension(entry, each) && !IsFolder(folder + entry))
                found.push_back(entry);
        // Sorting is done within one extension, so with "dra,dxf" the dra files come first as a
        // group, then the dxf files.
        std::sort(found.begin(), found.end());
        for (std::string& name : found) {
            // With one extension the dot and three letters go, whatever the extension's length.
            if (!severalExtensions)
                name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
            names.push_back(name);
        }
    }
    // Keeps the trimmed form, because Result and DeleteSelected append this text after the dot.
    if (!severalExtensions && !extensions.empty())
        extension = extensions.front();
    List->clear();
    Combo->clear();
    if (listMode) {
        Combo->hide();
        List->show();
        if (noneAllowed)
            List->addItem(kNoFileEntry);
        for (const std::string& name : names)
            List->addItem(QString::fromStdString(name));
        // Nothing is preselected, so the user has to make a choice before OK becomes available.
        List->setCurrentRow(-1);
    } else {
        List->hide();
        Combo->show();
        for (const std::string& name : names)
            Combo->addItem(QString::fromStdString(name));
        Combo->setCurrentIndex(-1);
        Combo->setEditText({});
    }
    Place();
}

std::vector<std::string> TEasyPick::Names() const {
    std::vector<std::string> names;
    if (listMode) {
        for (int k = 0; k < List->count(); ++k)
            names.push_back(List->item(k)->text().toStdString());
    } else {
        for (int k = 0; k < Combo->count(); ++k)
            names.push_back(Combo->itemText(k).toStdString());
    }
    return names;
}

std::string TEasyPick::Result() const {
    if (!browsePath.empty())
        return browsePath;
    std::string name;
    if (listMode) {
        if (!List->currentItem())
            return {};
        name = List->currentItem()->text().toStdString();
        if (noneAllowed && List->currentRow() == 0)
            return {};
    } else {
        name = Combo->currentText().toStdString();
        if (name.empty())
            return {};
    }
    return folder + name + (severalExtensions ? std::string() : "." + extension);
}

void TEasyPick::Browse() {
    std::string name;
    const std::string filter = browseFilter.empty() ? extension : browseFilter;
    // List mode picks an existing file, so it opens the open dialog; the combo box can name a new
    // file and gets the save dialog.
    const bool chosen = listMode ? ChooseFile(kBrowseSlot, name, filter) : ChooseSaveFile(kBrowseSlot, name, filter);
    if (!chosen || name.empty())
        return;
    browsePath = name;
    // Browsing closes the picker as if OK had been pressed, and RunEasyPick then finds browsePath
    // filled.
    if (dialog)
        dialog->SetModalResult(mrOk);
}

void TEasyPick::DeleteSelected() {
    if (!listMode || !List->currentItem() || (noneAllowed && List->currentRow() == 0))
        return;
    const std::string name = List->currentItem()->text().toStdString();
    platform::MessageBoxRequest request;
    request.caption = "Kartolo";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    request.text = "Do you really want to delete \"" + name + "\"?";
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return;
    // The path is built as in Result, but without browsePath, so that the deleted file is the one
    // named in the question.
    const std::string file = folder + name + (severalExtensions ? std::string() : "." + extension);
    if (!platform::RemoveFile(file)) {
        ShowError("The file " + file + " could not be deleted");
        return;
    }
    // takeItem hands the item over to the caller, hence the delete. It runs after the file is
    // gone, which keeps the list in step with the folder.
    delete List->takeItem(List->currentRow());
    Changed();
}

void TEasyPick::Changed() {
    if (dialog) {
        const bool chosen = listMode ? List->currentItem() != nullptr : !Combo->currentText().isEmpty();
        if (dialog->OKBut)
            dialog->OKBut->setEnabled(chosen);
        if (dialog->rightBut)
            dialog->rightBut->setEnabled(chosen);
    }
    if (onChange)
        onChange();
}

void TEasyPick::ListClick() {
    Changed();
}

void TEasyPick::ComboChange() {
    Changed();
}

bool RunEasyPick(const std::string& caption, const std::string& folder, const std::string& extensions,
                 std::string& result, bool listMode, bool withDelete, bool noneAllowed, bool& browse) {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new TEasyPick;
    // Set before Fill, so signals raised while filling already reach the dialog's buttons. That is
    // why both buttons are disabled again just before the dialog runs.
    frame->dialog = &shell;
    frame->noneAllowed = noneAllowed;
    frame->browseShown = browse;
    frame->folder = folder;
    // With "fra|filter" the part before the bar selects the files listed and the rest goes to
    // Browse; without a bar the whole text is the extension.
    const size_t bar = extensions.find('|');
    frame->extension = extensions.substr(0, bar);
    if (bar != std::string::npos)
        frame->browseFilter = extensions.substr(bar + 1);
    frame->Fill(listMode);
    shell.PlaceFrame(frame);
    if (withDelete) {
        shell.rightBut->setText("Delete");
        shell.rightBut->show();
        shell.OnRight = [frame](QObject*) { frame->DeleteSelected(); };
    }
    shell.OKBut->setEnabled(false);
    shell.rightBut->setEnabled(false);
    if (shell.exec() != mrOk)
        return false;
    const std::string chosen = frame->Result();
    // Written as soon as OK was pressed, even if the empty-result test below then answers false.
    // After Cancel it keeps the caller's value.
    browse = !frame->browsePath.empty();
    if (!(noneAllowed || !chosen.empty()))
        return false;
    result = chosen;
    return true;
}

bool PickNamedFile(const std::string& caption, const std::string& folder, const std::string& extensions,
                   std::string& path) {
    bool browse = false;
    return RunEasyPick(caption, folder, extensions, path, true, false, false, browse);
}

bool PickOrDeleteNamedFile(const std::string& caption, const std::string& folder, const std::string& extensions,
                           bool& browse, std::string& path) {
    return RunEasyPick(caption, folder, extensions, path, true, true, false, browse);
}

bool PickOrTypeFileName(const std::string& caption, const std::string& folder, const std::string& extensions,
                        bool& browse, std::string& path) {
    // Works on a copy, so path keeps its value when the dialog is cancelled or the name is
    // refused.
    std::string chosen = path;
    if (!RunEasyPick(caption, folder, extensions, chosen, false, false, false, browse))
        return false;
    // A browsed path lies wherever the user went and contains separators, so the name check
    // applies to typed names alone.
    if (!browse) {
        // The typed name as it stands between the folder and the extension.
        std::string base = folder;
        AddBackslash(base);
        // The min keeps substr within range if the result is shorter than the folder. For "road"
        // and "fra" the remainder is "road.fra", and cutting 3 + 1 characters leaves "road" for
        // the check.
        std::string name = chosen.substr(std::min(chosen.size(), base.size()));
        const std::string extension = extensions.substr(0, extensions.find('|'));
        if (extension.find(',') == std::string::npos && EndsWithExtension(name, extension))
            name.resize(name.size() - extension.size() - 1);
        if (!LegalFileName(name)) {
            ShowError("Illegal name: " + name);
            return false;
        }
    }
    path = chosen;
    return true;
}

bool TypeFileName(const std::string& caption, const std::string& folder, const std::string& extensions,
                  std::string& path) {
    bool browse = false;
    return PickOrTypeFileName(caption, folder, extensions, browse, path);
}
