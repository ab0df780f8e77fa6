// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>

class QFileSystemModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeView;

// The forms of the batch commands that convert or reduce many images at once, and the trailer
// of an image saved by the rubber-sheet tool.

// "Choose directory": a folder tree (folders only) rooted at the file system's root.
class TDirPick : public QDialog {
public:
    explicit TDirPick(QWidget* owner = nullptr);
    // Selects the folder in the tree and shows it in `Label1`.
    void SetFolder(const std::string& folder);
    // The selected folder, ending with the separator.
    std::string Folder() const;
    bool Execute();
    void ShellTreeView1Change();

    QLabel* Label1 = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QPushButton* OK = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

private:
    QFileSystemModel* m_model = nullptr;
};

// "Choose target file type and calibration method": the target extension ("bmp", "tif", "jpg",
// "ecw") and calibration mode (1 the program's trailer, 2 world file, 3 GeoTIFF tags, 0 none)
// of the image conversion batch. GeoTIFF can be chosen only for TIFF targets; choosing a type
// resets the calibration to none, except for ECW, which keeps the mode and shows none chosen.
class TbChooseType : public QDialog {
public:
    explicit TbChooseType(QWidget* owner = nullptr);
    void FormCreate();
    void RadioButton1Click(QRadioButton* sender);
    void RadioButton5Click(QRadioButton* sender);

    std::string Extension() const { return m_extension; }
    int Mode() const { return m_mode; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton8 = nullptr;

private:
    std::string m_extension;
    int m_mode = 1;
};

// The target of one file of a batch: the folder (ending with the separator) and the file's own
// name with its last three characters replaced by the extension.
std::string BatchTargetName(const std::string& folder, const std::string& source,
                            const std::string& extension);

// Writes the version-4 calibration trailer of a bitmap file saved by the rubber-sheet tool:
// 254 dpi, scale = metres per pixel x 10000, x = left x, y = lower y + height x metres per pixel.
// False when the height cannot be read or the trailer not written.
bool SaveRubberTrailer(const std::string& image, double metresPerPixel, double leftX, double lowerY);

// The main window's batches: several images chosen, a target folder, and for the conversion the
// type and calibration; each file written to the folder under its own name. The progress
// window's Abort skips the remaining files. The number of files written is answered.
int ConvertMultipleImages();
int ReduceMultipleImages();
