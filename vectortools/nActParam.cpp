// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nActParam.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Screen.h"
#include "styles/nDlgColour.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// The rows are laid out in 350 - 28 - 4 = 318 of this width.
constexpr int kFrameWidth = 350;
constexpr int kPickerSlot = 5;

// `BuildRows` and `SaveValues` treat yes/no as their default branch. A new type therefore needs a
// case in both, or it would be handled as a check box.
enum : int {
    kInteger = 0,
    kReal = 1,
    kText = 2,
    kOpenFile = 3,
    kColour = 4,
    kChoice = 5,
    kYesNo = 6,
    kSaveFile = 7,
};

// These letters must stay in step with those `SaveValues` writes back into the entries. An unknown
// letter gives a plain text row.
int TypeOfLetter(char letter) {
    switch (letter) {
    case 'I':
        return kInteger;
    case 'R':
        return kReal;
    case 'F':
        return kOpenFile;
    case 'V':
        return kSaveFile;
    case 'C':
        return kColour;
    case 'L':
        return kChoice;
    case 'B':
        return kYesNo;
    default:
        return kText;
    }
}

// Code 0 reads the section "script"; 3301, for example, reads "Action 3301".
std::string SectionOf(int32_t code) {
    return code == 0 ? std::string("script") : "Action " + std::to_string(code);
}

// The "param " entries of the section, in file order.
std::vector<std::string> ParameterEntries(const std::string& catalogue, const std::string& section) {
    std::vector<std::string> entries;
    for (const std::string& line : platform::GetPrivateProfileSection(section, catalogue)) {
        // Only the first "=" divides key and value, so a value may contain more of them. Lines
        // without one are passed over.
        const size_t equals = line.find('=');
        if (equals != std::string::npos && line.substr(0, equals).find("param ") != std::string::npos)
            entries.push_back(line.substr(equals + 1));
    }
    return entries;
}

// The actions whose entries ask for a box, which the dialogue proposes from the source.
bool ProposesSourceExtents(int32_t code) {
    return code == 3301 || code == 3302 || code == 3408;
}

// The box goes into the catalogue section under plain keys, not into the "param " entries.
// `BuildRows` prefers such a key to an entry's own default, so this must run before the rows are
// built. Without a source or readable extents the catalogue stays as it was.
void ProposeSourceExtents(const std::string& catalogue, const std::string& section,
                          const std::string& targetFile, const std::string& targetSection) {
    std::string source;
    IniText(targetFile, targetSection, "source", source);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (source == "none" || !VectorFileExtents(source, minX, minY, maxX, maxY))
        return;
    IniWriteReal6(catalogue, section, "min x", minX);
    IniWriteReal6(catalogue, section, "min y", minY);
    IniWriteReal6(catalogue, section, "max x", maxX);
    IniWriteReal6(catalogue, section, "max y", maxY);
}

} // namespace

TActParam::TActParam(QWidget* owner) : QWidget(owner) {
    resize(kFrameWidth, 100);
}

// Must be called before `BuildRows`, which takes the catalogue name from the member and replaces
// only the code and its section.
void TActParam::SetCatalogue(const std::string& catalogueFile, int32_t code) {
    m_catalogue = catalogueFile;
    m_code = code;
    m_section = SectionOf(code);
}

// Turns each entry into a row of controls, stacked downwards by `y`. An entry is caption, key,
// type letter and then fields that depend on the type: "Width,width,R,2.5,m" makes a real number
// field holding 2.5 with the unit "m" beside it. `rest` is a copy in the loop because taking a
// field off shortens it. The result is false when the section has no entries.
bool TActParam::BuildRows(int32_t code) {
    SetCatalogue(m_catalogue, code);
    resize(kFrameWidth, height());
    const int full = kFrameWidth - 28 - 4;
    int y = 4;
    for (std::string rest : ParameterEntries(m_catalogue, m_section)) {
        fieldRec& row = Rows.emplace_back();
        row.caption = BasicTrimBlanks(TakeFirstField(rest));
        row.key = BasicTrimBlanks(TakeFirstField(rest));
        const std::string letter = BasicTrimBlanks(TakeFirstField(rest));
        // Lower-case letters count too, and an empty type field is read as text.
        row.type = TypeOfLetter(letter.empty() ? 'S' : static_cast<char>(std::toupper(letter[0])));
        switch (row.type) {
        case kInteger:
        case kReal:
        case kText: {
            std::string text = BasicTrimBlanks(TakeFirstField(rest));
            const std::string unit = BasicTrimBlanks(TakeFirstField(rest));
            std::string current;
            IniText(m_catalogue, m_section, row.key, current);
            // A value stored under the row's key wins over the default in the entry; "none" counts
            // as no value. This is how the proposed extents reach their fields.
            if (current != "none")
                text = current;
            row.captionLabel = new QLabel(QString::fromStdString(row.caption), this);
            row.captionLabel->setGeometry(4, y, full, 16);
            row.edit = new QLineEdit(QString::fromStdString(text), this);
            const int width = row.type == kInteger ? 100 : row.type == kReal ? 150 : full;
            row.edit->setGeometry(4, y + 20, width, 20);
            if (!unit.empty()) {
                row.unitLabel = new QLabel(QString::fromStdString(unit), this);
                // An integer field leaves 318 - 100 - 6 = 212 for its unit. A text field fills the
                // whole width and would leave -6, so the width is held at 0.
                row.unitLabel->setGeometry(4 + width + 6, y + 22, std::max(0, full - width - 6), 16);
            }
            y += 44;
            break;
        }
        case kOpenFile:
        case kSaveFile: {
            row.fileTypes = BasicTrimBlanks(TakeFirstField(rest));
            row.browse = new QPushButton(QString::fromStdString(row.caption), this);
            row.browse->setGeometry(4, y, full, 22);
            // Everything left is the file name, so a name with commas stays whole. That is why the
            // file has to be the last field of the entry.
            row.fileLabel = new QLabel(QString::fromStdString(BasicTrimBlanks(rest)), this);
            row.fileLabel->setGeometry(4, y + 25, full, 16);
            const size_t index = Rows.size() - 1;
            // The handler keeps the row's number and not a reference, so it still finds its row
            // after more rows have been added.
            QObject::connect(row.browse, &QPushButton::clicked, this, [this, index] { BrowseClick(index); });
            y += 44;
            break;
        }
        case kColour: {
            row.colourChooser = new TDlgColour(this);
            // The chooser works on the row's own `colour`, which `SaveValues` later reads. The row
            // must therefore stay at its address for as long as the chooser is in use.
            row.colourChooser->Bind(BasicTrimBlanks(rest), &row.colour);
            row.colourChooser->setGeometry(4, y, full, row.colourChooser->height());
            y += row.colourChooser->height() + 4;
            break;
        }
        case kChoice: {
            // The first field is the number of the chosen item, counted from 0, and the items
            // follow: "1,feet,metres" selects "metres". A number outside the list selects the
            // first item.
            const int chosen = std::atoi(BasicTrimBlanks(TakeFirstField(rest)).c_str());
            while (!rest.empty())
                row.choices.push_back(BasicTrimBlanks(TakeFirstField(rest)));
            row.captionLabel = new QLabel(QString::fromStdString(row.caption), this);
            row.captionLabel->setGeometry(4, y, full, 16);
            row.list = new QComboBox(this);
            for (const std::string& choice : row.choices)
                row.list->addItem(QString::fromStdString(choice));
            row.list->setCurrentIndex(chosen >= 0 && chosen < row.list->count() ? chosen : 0);
            row.list->setGeometry(4, y + 20, full, 20);
            y += 48;
            break;
        }
        default: {
            row.check = new QCheckBox(QString::fromStdString(row.caption), this);
            // Only the exact word "yes" ticks the box; an empty or different value leaves it
            // clear.
            row.check->setChecked(BasicTrimBlanks(rest) == "yes");
            row.check->setGeometry(4, y, full, 16);
            y += 20;
            break;
        }
        }
    }
    // Replaces the provisional height with that of the rows plus 30, held to 100 less than the
    // screen height so that a long list does not outgrow it.
    resize(kFrameWidth, std::min(y + 30, platform::ScreenHeight() - 100));
    return !Rows.empty();
}

// The label is where the row keeps its file name: the picker starts from its text, and
// `SaveValues` reads it again. Cancelling leaves it unchanged.
void TActParam::BrowseClick(size_t index) {
    if (index >= Rows.size())
        return;
    fieldRec& row = Rows[index];
    std::string file = row.fileLabel->text().toStdString();
    const bool chosen = row.type == kSaveFile ? ChooseSaveFile(kPickerSlot, file, row.fileTypes)
                                              : ChooseFile(kPickerSlot, file, row.fileTypes);
    if (chosen)
        row.fileLabel->setText(QString::fromStdString(file));
}

// Each value is stored twice: under its key in the target section for the action to use, and as a
// rebuilt entry in the catalogue, so that the next dialogue starts from it. The order of fields in
// each entry must be the one `BuildRows` takes apart.
void TActParam::SaveValues(const std::string& targetFile, const std::string& targetSection) {
    int number = 0;
    for (const fieldRec& row : Rows) {
        std::string entry = row.caption + "," + row.key + ",";
        switch (row.type) {
        case kInteger: {
            const std::string text = row.edit->text().toStdString();
            // Base 10 is fixed, so "010" is ten and not an octal eight. Text without a leading
            // number is stored as 0 in the target, while the entry keeps what was typed.
            IniWriteInteger(targetFile, targetSection, row.key, std::strtoll(text.c_str(), nullptr, 10));
            entry += "I," + text;
            break;
        }
        case kReal: {
            const std::string text = row.edit->text().toStdString();
            IniWriteReal6(targetFile, targetSection, row.key, ParseReal(text));
            entry += "R," + text;
            break;
        }
        case kText: {
            const std::string text = row.edit->text().toStdString();
            IniWriteText(targetFile, targetSection, row.key, text);
            entry += "S," + text;
            break;
        }
        case kOpenFile:
        case kSaveFile: {
            const std::string file = row.fileLabel->text().toStdString();
            IniWriteText(targetFile, targetSection, row.key, file);
            entry += std::string(row.type == kOpenFile ? "F," : "V,") + row.fileTypes + "," + file;
            break;
        }
        case kColour:
            IniWriteInteger(targetFile, targetSection, row.key, static_cast<int64_t>(row.colour));
            entry += "C," + std::to_string(row.colour);
            break;
        case kChoice: {
            // The target gets the item's text and the catalogue its number followed by all items:
            // choosing the second of two stores "metres" in one and "L,1,feet,metres" in the
            // other.
            IniWriteText(targetFile, targetSection, row.key, row.list->currentText().toStdString());
            entry += "L," + std::to_string(row.list->currentIndex());
            for (const std::string& choice : row.choices)
                entry += "," + choice;
            break;
        }
        default:
            IniWriteText(targetFile, targetSection, row.key, row.check->isChecked() ? "yes" : "no");
            entry += row.check->isChecked() ? "B,yes" : "B,no";
            break;
        }
        // Entries are numbered again from 1 in row order, each written under the key of that
        // number.
        IniWriteText(m_catalogue, m_section, "param " + std::to_string(++number), entry);
    }
}

// Returns true when the action may go ahead: the user confirmed, or there was nothing to ask. The
// extents are proposed before anything reads the entries, so that the rows show them.
bool EditActionParameters(int32_t code, const std::string& caption, const std::string& catalogueFile,
                          const std::string& targetFile, const std::string& targetSection) {
    if (ProposesSourceExtents(code))
        ProposeSourceExtents(catalogueFile, SectionOf(code), targetFile, targetSection);
    // Written before the dialogue opens, so the target section holds the code even if the user
    // cancels.
    IniWriteInteger(targetFile, targetSection, "code", code);
    if (ParameterEntries(catalogueFile, SectionOf(code)).empty())
        return true;
    TKTdlg dialog;
    dialog.SetSizeable(true);
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new TActParam;
    frame->SetCatalogue(catalogueFile, code);
    if (!frame->BuildRows(code)) {
        // The frame was made without a parent and is not yet placed in the dialogue, so it has to
        // be deleted by hand on this path.
        delete frame;
        return false;
    }
    dialog.PlaceFrame(frame);
    const bool confirmed = dialog.exec() == mrOk;
    if (confirmed)
        frame->SaveValues(targetFile, targetSection);
    // Lets waiting events, such as the repainting of what the dialogue covered, be handled before
    // the caller goes on.
    QCoreApplication::processEvents();
    return confirmed;
}

TActDlg::TActDlg(QWidget* owner) : QWidget(owner) {
    resize(260, 300);
    List = new QListWidget(this);
    List->setObjectName("List");
    // In this mode a click switches one line on or off and leaves the others alone, so several can
    // be picked without holding a key.
    List->setSelectionMode(QAbstractItemView::MultiSelection);
    List->setGeometry(4, 4, 252, 256);
    selBut = new QPushButton("Select all", this);
    selBut->setObjectName("selBut");
    selBut->setGeometry(4, 266, 120, 26);
    deSelBut = new QPushButton("De-select all", this);
    deSelBut->setObjectName("deSelBut");
    deSelBut->setGeometry(136, 266, 120, 26);
    connect(selBut, &QPushButton::clicked, this, [this] { selectButClick(selBut); });
    connect(deSelBut, &QPushButton::clicked, this, [this] { selectButClick(deSelBut); });
}

// The file is read in binary mode and a trailing carriage return removed by hand, so both kinds of
// line end give the same items on every system. Empty lines become items too, and a file that
// cannot be opened leaves the list empty.
void TActDlg::LoadList(const std::string& listFile) {
    List->clear();
    std::ifstream in(listFile, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        List->addItem(QString::fromStdString(line));
    }
}

void TActDlg::selectButClick(QObject* sender) {
    if (sender == selBut)
        List->selectAll();
    else
        List->clearSelection();
}

// Writes the chosen lines to the result file, but writes none when nothing or everything is
// selected: with five lines, picking two gives a file of two lines, picking none or all five gives
// no file. The old result is deleted first, so it cannot be taken for the new choice.
bool TActDlg::SaveSelection(const std::string& resultFile) {
    DeleteFileIfThere(resultFile);
    const int selected = static_cast<int>(List->selectedItems().size());
    if (selected == 0 || selected == List->count())
        return true;
    std::string text;
    // Goes through the list by row and not through `selectedItems`, so the lines keep the order of
    // the list file.
    for (int k = 0; k < List->count(); ++k)
        if (List->item(k)->isSelected())
            text += List->item(k)->text().toStdString() + "\r\n";
    return platform::ReplaceFileContent(resultFile, text);
}

bool SelectListLines(const std::string& /*caption*/, const std::string& listFile,
                     const std::string& resultFile) {
    TKTdlg dialog;
    dialog.setWindowTitle("Select layers");
    auto* frame = new TActDlg;
    frame->LoadList(listFile);
    dialog.PlaceFrame(frame);
    // The progress window is hidden while the modal dialogue waits and shown again whatever the
    // user answered.
    ProgressHide();
    const bool confirmed = dialog.exec() == mrOk;
    ProgressShow();
    // A result that could not be written is no confirmed choice.
    return confirmed && frame->SaveSelection(resultFile);
}
