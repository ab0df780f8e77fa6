// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nVecImport1.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFileUtils.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/ndDataPick.h"
#include "formats/nSDTS.h"
#include "formats/niReadNTF.h"
#include "vector/bReadDRA.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>

namespace {

// Lets the user pick one source file, or a folder of them, for an import. SetType has to come
// first, because the captions, the extensions and the checks all depend on the type it stores. A
// button asks for a path and hands it to UseSourceFile or UseSourceFolder, which put it in
// SourceFile and pass it through CheckSource. When it is accepted they set DirectoryMode and raise
// OnChange. For a folder, Files holds the list and SourceFile its first entry.
constexpr int kSourceSlot = 13;
// The converter's product number of an NTF terrain model.
constexpr int kNtfTerrainModel = 3;

// Decides which chooser Button1Click opens. The set is wider than the one in SetType: dBase and
// CSV also go through the table chooser, yet keep the folder choice and show no table label.
bool IsTableType(int32_t type) {
    return type == FileTypeDbase || type == FileTypeAccess || type == FileTypeExcel || type == FileTypeCsv;
}

} // namespace

TVecImport1::TVecImport1(QWidget* owner) : QWidget(owner) {
    resize(420, 170);
    FileRadio = new QRadioButton("Import file", this);
    FileRadio->setGeometry(8, 8, 200, 20);
    FileRadio->setChecked(true);
    FileButton = new QPushButton("Choose source file", this);
    FileButton->setGeometry(24, 32, 200, 25);
    FileLabel = new QLabel(this);
    FileLabel->setGeometry(232, 32, 180, 25);
    FolderRadio = new QRadioButton("Import all files in a directory", this);
    FolderRadio->setGeometry(8, 68, 260, 20);
    FolderButton = new QPushButton("Choose source directory", this);
    FolderButton->setGeometry(24, 92, 200, 25);
    FolderLabel = new QLabel(this);
    FolderLabel->setGeometry(232, 92, 180, 25);
    CountLabel = new QLabel(this);
    CountLabel->setGeometry(232, 120, 180, 20);
    TableLabel = new QLabel(this);
    TableLabel->setGeometry(24, 120, 200, 20);
    TableLabel->hide();
    FolderButton->setEnabled(false);
    FolderLabel->setEnabled(false);
    // All four handlers hang on clicked, which Qt does not emit for setChecked, so code can switch
    // a radio button without opening a file dialog.
    QObject::connect(FileButton, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(FolderButton, &QPushButton::clicked, this, [this] { Button3Click(); });
    QObject::connect(FileRadio, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    QObject::connect(FolderRadio, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
}

void TVecImport1::SetType(int32_t code) {
    SourceType = code == 0 ? FileTypeUsgsDem : std::abs(code);
    // Any other negative code just loses its sign: -5 selects type 5 with surface mode off.
    SurfaceMode = code == -FileTypeTerrain;
    if (SurfaceMode)
        FileButton->setText("Choose source surface file");
    else if (SourceType == FileTypeUsgsDem)
        FileButton->setText("Choose source DEM file");
    else
        FileButton->setText(
            QString::fromStdString("Choose source " + FileTypeExtension(SourceType) + " file"));
    // With these two types the folder widgets are hidden, so the page offers a single file only
    // and shows the chosen table's name.
    const bool tables = SourceType == FileTypeAccess || SourceType == FileTypeExcel;
    FolderRadio->setVisible(!tables);
    FolderButton->setVisible(!tables);
    FolderLabel->setVisible(!tables);
    CountLabel->setVisible(!tables);
    TableLabel->setVisible(tables);
}

std::string TVecImport1::SourceExtensions() const {
    // The same text goes to the file chooser and to ListFilePaths, so both have to understand a
    // comma-separated list.
    if (SourceType == FileTypeSurferSurface)
        return "xyz,dat";
    return FileTypeExtension(SourceType);
}

void TVecImport1::Notify() {
    if (OnChange)
        OnChange();
}

void TVecImport1::Button1Click() {
    // The choosers work on copies, so a cancelled dialog leaves the current source and table as
    // they were.
    std::string file = SourceFile;
    std::string table = TableName;
    const bool chosen = IsTableType(SourceType)
                            ? ChooseTableToReadOfTypes(kSourceSlot, file, table, SourceExtensions())
                            : ChooseFile(kSourceSlot, file, SourceExtensions());
    if (chosen)
        UseSourceFile(file, table);
}

void TVecImport1::UseSourceFile(const std::string& file, const std::string& table) {
    // Stored before the check because CheckSource reads the member. After a refusal SourceFile is
    // empty, DirectoryMode keeps its value and OnChange is not raised.
    SourceFile = file;
    TableName = table;
    if (SourceType == FileTypeAccess || SourceType == FileTypeExcel)
        TableLabel->setText(QString::fromStdString("Table: " + table));
    if (!CheckSource()) {
        FileLabel->clear();
        return;
    }
    DirectoryMode = 0;
    FileLabel->setText(QString::fromStdString(FileNameOf(SourceFile)));
    Notify();
}

void TVecImport1::Button3Click() {
    std::string folder;
    if (ChooseFolder(kSourceSlot, folder))
        UseSourceFolder(folder);
}

void TVecImport1::UseSourceFolder(const std::string& folder) {
    Files.clear();
    ListFilePaths(folder, SourceExtensions(), Files);
    // The filters run before the empty test and the count, so both see only files that qualify: if
    // 3 of 10 NTF files are terrain models, the label reads "3 files".
    if (SurfaceMode && SourceType == FileTypeNtf) {
        std::erase_if(Files,
                      [](const std::string& file) { return NtfProductOfFile(file) != kNtfTerrainModel; });
    } else if (SurfaceMode && SourceType == FileTypeSdts) {
        // The identification modules ("1234IDEN.DDF", any case) of the transfers that are DEMs.
        std::erase_if(Files, [](const std::string& file) {
            // The name test stands first, so TerIsSDTSDem is asked only about identification
            // modules.
            const std::string name = LowerText(FileNameOf(file));
            return !name.ends_with("iden.ddf") || !TerIsSDTSDem(file);
        });
    }
    FolderLabel->setText(QString::fromStdString(folder));
    if (Files.empty()) {
        // setChecked does not run RadioButton1Click, so the widgets are switched by an explicit
        // call.
        FileRadio->setChecked(true);
        EnableFileChoice(true);
        CountLabel->setText("no files found");
        SourceFile.clear();
        return;
    }
    // CheckSource looks at SourceFile alone, so the first file of the list stands for the folder.
    SourceFile = Files.front();
    if (!CheckSource())
        return;
    DirectoryMode = 1;
    CountLabel->setText(QString::fromStdString(std::to_string(Files.size()) + " files"));
    Notify();
}

void TVecImport1::EnableFileChoice(bool file) {
    FileButton->setEnabled(file);
    FileLabel->setEnabled(file);
    FolderButton->setEnabled(!file);
    FolderLabel->setEnabled(!file);
}

void TVecImport1::RadioButton1Click() {
    EnableFileChoice(true);
    // With no source held, for example after a refusal, the click goes straight on to the chooser.
    if (SourceFile.empty())
        Button1Click();
}

void TVecImport1::RadioButton2Click() {
    EnableFileChoice(false);
    if (SourceFile.empty())
        Button3Click();
}

// An empty refusal text means accepted, so types without a branch here pass unexamined.
bool TVecImport1::CheckSource() {
    std::string refusal;
    if (SourceType == FileTypeDrawing && LatLongRequired) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        const bool read = DrawingFileExtents(SourceFile, minX, minY, maxX, maxY);
        // Unreadable extents count as a refusal. The limits themselves are allowed: a maxX of 180
        // passes, 180.5 does not.
        if (!read || minX < -180 || maxX > 180 || minY < -90 || maxY > 90)
            refusal = "This file is not in lat/long coordinates. Convert it to lat/long first";
    } else if (SourceType == FileTypeNtf) {
        const int product = NtfProductOfFile(SourceFile);
        if (SurfaceMode) {
            // The two modes are opposites for product 3: surface mode takes nothing else, vector
            // mode refuses it along with 0 and takes the rest.
            if (product != kNtfTerrainModel)
                refusal = "This is not a DEM";
        } else if (product == 0) {
            refusal = "Unrecognised NTF sub-format: " + NtfDataSetName(SourceFile);
        } else if (product == kNtfTerrainModel) {
            refusal = "DTMs cannot be imported as a vector file";
        }
    } else if (SourceType == FileTypeSdts && SurfaceMode && !TerIsSDTSDem(SourceFile)) {
        refusal = "This is not a DEM";
    }
    if (refusal.empty())
        return true;
    TellUser(refusal);
    SourceFile.clear();
    return false;
}
