// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BatchConversion.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "layout/nValue.h"
#include "raster/BitmapUtilities.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Runs two batches over a list of picked images: one converts them to another file type with a
// calibration mode, the other rescales them by a typed factor. Both gather the file list and the
// target folder first, then their own setting, and answer 0 if a step is cancelled. Only then does
// a loop call BitmapOperation for one file after another under a progress window; a file that
// fails is reported and the loop goes on. The two dialogs hold the choices until the batch reads
// them, and a separate helper writes the calibration trailer of a rubber-sheet image.
constexpr int kImageSlot = 5;
constexpr int kRubberDpi = 254;
constexpr double kRubberScalePerMetre = 10000;
constexpr int32_t kMultiply = 11;

// Appends the slash only where it is missing: "/maps" becomes "/maps/", while "/maps/" and the
// root "/" stay as they are. An empty folder stays empty, so it does not turn into the root.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// ChooseFiles hands its selection over in a temporary text file, one path per line, which is read
// back here and then deleted. An empty result means nothing was chosen, and both batches stop on
// it.
std::vector<std::string> ChosenImages(const std::string& types) {
    const std::string list = TempFolder() + "batchimages.txt";
    std::vector<std::string> files;
    if (!ChooseFiles(kImageSlot, list, types))
        return files;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        // getline removes the line feed only, so a list with CR LF endings would leave a carriage
        // return on the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            files.push_back(line);
    }
    // Closed before the removal, because Windows refuses to delete a file that is still open.
    in.close();
    std::error_code ignored;
    std::filesystem::remove(list, ignored);
    return files;
}

// Opens the tree at the folder of the first chosen image. The output argument is changed only when
// the dialog is accepted.
bool PickTargetFolder(const std::string& firstFile, std::string& folder) {
    TDirPick picker;
    picker.setWindowTitle("Choose target directory");
    picker.SetFolder(std::filesystem::path(firstFile).parent_path().string());
    if (!picker.Execute())
        return false;
    folder = picker.Folder();
    return true;
}

} // namespace

TDirPick::TDirPick(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Choose directory");
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 8, 344, 16);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setModel(m_model);
    // Starts at 1 so that column 0, the folder name, stays visible.
    for (int column = 1; column < m_model->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setGeometry(8, 28, 344, 280);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->hide();
    OK = new QPushButton("OK", this);
    OK->setGeometry(140, 316, 80, 26);
    QObject::connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after setModel, which gives the view a new selection model; a connection to an
    // earlier one would miss the changes.
    QObject::connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { ShellTreeView1Change(); });
    resize(360, 350);
}

void TDirPick::SetFolder(const std::string& folder) {
    const QModelIndex index = m_model->index(QString::fromStdString(folder));
    if (index.isValid()) {
        ShellTreeView1->setCurrentIndex(index);
        ShellTreeView1->scrollTo(index);
    }
    // Called directly because no signal comes when the index is invalid or already current, and
    // the label would then keep its old text.
    ShellTreeView1Change();
}

std::string TDirPick::Folder() const {
    const QModelIndex index = ShellTreeView1->currentIndex();
    if (!index.isValid())
        return {};
    return WithSeparator(m_model->filePath(index).toStdString());
}

bool TDirPick::Execute() {
    return exec() == QDialog::Accepted;
}

void TDirPick::ShellTreeView1Change() {
    Label1->setText(QString::fromStdString(Folder()));
}

TbChooseType::TbChooseType(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Choose target file type and calibration method");
    Label1 = new QLabel("Choose file type", this);
    Label1->setGeometry(8, 8, 150, 16);
    Label2 = new QLabel("Choose calibration method", this);
    Label2->setGeometry(168, 8, 180, 16);
    auto* panel1 = new QGroupBox(this);
    panel1->setGeometry(8, 28, 150, 120);
    auto* panel2 = new QGroupBox(this);
    panel2->setGeometry(168, 28, 180, 120);
    // Radio buttons exclude each other within one parent, so making each button a child of its
    // panel keeps the type choice and the calibration choice independent.
    const auto button = [](QGroupBox* panel, const char* caption, int row) {
        auto* made = new QRadioButton(caption, panel);
        made->setGeometry(8, 8 + row * 26, 164, 22);
        return made;
    };
    RadioButton1 = button(panel1, "BMP", 0);
    RadioButton2 = button(panel1, "TIF", 1);
    RadioButton3 = button(panel1, "JPG", 2);
    RadioButton4 = button(panel1, "ECW", 3);
    RadioButton5 = button(panel2, "Kartolo calibration", 0);
    RadioButton6 = button(panel2, "World file", 1);
    RadioButton7 = button(panel2, "GeoTIFF", 2);
    RadioButton8 = button(panel2, "None", 3);
    // The clicked signal comes from the user and not from setChecked, so code that checks a button
    // has to call the handler itself.
    for (QRadioButton* type : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        QObject::connect(type, &QRadioButton::clicked, this, [this, type] { RadioButton1Click(type); });
    for (QRadioButton* mode : {RadioButton5, RadioButton6, RadioButton7, RadioButton8})
        QObject::connect(mode, &QRadioButton::clicked, this, [this, mode] { RadioButton5Click(mode); });
    Button1 = new QPushButton("OK", this);
    Button1->setGeometry(96, 158, 80, 26);
    Button2 = new QPushButton("Cancel", this);
    Button2->setGeometry(184, 158, 80, 26);
    QObject::connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(356, 192);
    FormCreate();
}

// Sets the answer for a dialog accepted without a click: BMP with mode 1. No radio button is
// checked to show it.
void TbChooseType::FormCreate() {
    m_extension = "bmp";
    m_mode = 1;
}

// Takes over the new type, then brings the calibration panel in line with it. The order matters:
// the extension is stored before the early return for ECW.
void TbChooseType::RadioButton1Click(QRadioButton* sender) {
    sender->setChecked(true);
    // The caption doubles as the extension ("TIF" gives "tif"), so rewording a button changes the
    // target names and the type looked up from them.
    m_extension = sender->text().toLower().toStdString();
    RadioButton7->setEnabled(sender == RadioButton2);
    if (sender == RadioButton4) {
        // The calibration buttons are cleared; the mode stays what it was.
        for (QRadioButton* mode : {RadioButton5, RadioButton6, RadioButton7, RadioButton8}) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for the moment of clearing.
            mode->setAutoExclusive(false);
            mode->setChecked(false);
            mode->setAutoExclusive(true);
        }
        return;
    }
    // Each pass checks a button and stores its mode, so the last one wins: the mode goes 1, 2, 0
    // and ends at none. Reordering the list would change the default.
    for (QRadioButton* mode : {RadioButton5, RadioButton6, RadioButton8}) {
        mode->setChecked(true);
        RadioButton5Click(mode);
    }
}

void TbChooseType::RadioButton5Click(QRadioButton* sender) {
    if (sender == RadioButton5)
        m_mode = 1;
    else if (sender == RadioButton6)
        m_mode = 2;
    else if (sender == RadioButton7)
        m_mode = 3;
    else
        m_mode = 0;
}

std::string BatchTargetName(const std::string& folder, const std::string& source,
                            const std::string& extension) {
    std::string name = std::filesystem::path(source).filename().string();
    // The dot survives because just three characters are cut: "photo.tif" becomes "photo." and
    // then "photo.bmp". A name shorter than three characters is replaced by the extension alone.
    name = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + extension;
    return WithSeparator(folder) + name;
}

bool SaveRubberTrailer(const std::string& image, double metresPerPixel, double leftX, double lowerY) {
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(image, width, height, bits);
    if (height <= 0)
        return false;
    // At 254 dpi a metre holds 10000 pixels, which is why metres per pixel times 10000 is the
    // scale. With 2.5 metres per pixel, 1000 rows and a lower y of 5000, the scale is 25000 and
    // the y passed is 7500, the top edge.
    return AppendCalibrationTrailer(image, kRubberDpi, metresPerPixel * kRubberScalePerMetre, leftX,
                                    lowerY + height * metresPerPixel, 0);
}

int ConvertMultipleImages() {
    const std::vector<std::string> files = ChosenImages("*.bmp,*.tif,*.jpg,*.ecw");
    std::string folder;
    if (files.empty() || !PickTargetFolder(files.front(), folder))
        return 0;
    TbChooseType chooser;
    if (chooser.exec() != QDialog::Accepted)
        return 0;
    const std::string extension = chooser.Extension();
    const int mode = chooser.Mode();
    // FileTypeOf gets a made-up name because only the extension matters here. The operation
    // depends on the target type alone, so it is worked out once for the whole batch.
    const int32_t operation = ConversionOperation(FileTypeOf("x." + extension));
    int written = 0;
    TprogressScope progress("Converting bitmaps", 0);
    for (size_t i = 0; i < files.size(); ++i) {
        // Asked before each file, so an abort leaves the files already written in place and they
        // still count in the result.
        if (!ProgressFraction(static_cast<double>(i), static_cast<double>(files.size())))
            break;
        const std::string target = BatchTargetName(folder, files[i], extension);
        // Operation 23 gets the value 1 whatever mode was chosen; the other operations receive the
        // calibration mode through this argument.
        const double value = operation == 23 ? 1 : mode;
        if (BitmapOperation(files[i], target, operation, value, "", false) == TbitmapResult::Written)
            ++written;
        else
            ShowError(target + " could not be written");
    }
    return written;
}

// Keeps each file's name and type, unlike the conversion, so the target differs from the source by
// folder only.
int ReduceMultipleImages() {
    const std::vector<std::string> files = ChosenImages("*.bmp,*.tif,*.jpg");
    std::string folder;
    if (files.empty() || !PickTargetFolder(files.front(), folder))
        return 0;
    double factor = 1;
    // Zero and negative factors end the batch before any file is touched. There is no upper limit,
    // so a factor above 1 is passed on as well.
    if (!AskNumber(factor, "Enter multiplication factor", "factor", 4) || factor <= 0)
        return 0;
    int written = 0;
    TprogressScope progress("Reducing size", 0);
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ProgressFraction(static_cast<double>(i), static_cast<double>(files.size())))
            break;
        const std::string target =
            WithSeparator(folder) + std::filesystem::path(files[i]).filename().string();
        if (BitmapOperation(files[i], target, kMultiply, factor, "", false) == TbitmapResult::Written)
            ++written;
        else
            ShowError(target + " could not be written");
    }
    return written;
}
