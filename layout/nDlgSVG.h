// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Tsvg;

// The choices of an SVG page "with data": which data fields go into the objects' data, the
// default click script or none (custom handling), and an optional HTM page embedding the SVG
// with a title, a descriptive text and form fields for the data.
//
// The HTM page is HTML-escaped throughout (title, text, field names, the SVG's name); the
// script "svginclude.txt" is taken only from the program's own folder.
class TDlgSVG : public QWidget {
public:
    // The writer is the caller's and outlives the frame. The field list is read from
    // "dataused.ini" in the temporary folder, which is deleted afterwards.
    explicit TDlgSVG(Tsvg& writer, QWidget* parent = nullptr);

    // Sets the click script and the selected fields on the writer, writes and saves the SVG,
    // then the HTM page when a name is given and opens it with the program for its extension.
    // False, with the fault shown, when a file could not be written.
    bool Export(const std::string& svgFile, const std::string& htmFile);
    // The page `Export` writes, for the SVG file's name.
    std::string HtmPage(const std::string& svgFile) const;

    QListWidget* Fields = nullptr; // "Data fields exported"
    QRadioButton* CustomHandling = nullptr;
    QRadioButton* DefaultHandling = nullptr;
    QCheckBox* GenerateHtm = nullptr;
    QGroupBox* HtmOptions = nullptr;
    QLineEdit* PageTitle = nullptr;
    QPlainTextEdit* Description = nullptr;
    QCheckBox* FieldsAndScript = nullptr;
    QRadioButton* AlignRight = nullptr;
    QRadioButton* AlignCenter = nullptr;
    QRadioButton* AlignLeft = nullptr;
    QCheckBox* MapBorder = nullptr;
    QPushButton* BackgroundButton = nullptr;
    platform::ColourRef BackgroundColour = platform::RgbColour(255, 255, 255);

private:
    void Refresh();
    std::vector<std::string> SelectedFields() const;
    std::vector<std::string> AllFields() const;

    Tsvg& m_writer;
};

// Both save commands of the SVG page: with `ask` the choices above, then the target (unless
// given) and the HTM page's name; true when that dialog ended with OK. Without, the target
// (unless given) as ".svg" alone or as an ".htm" page with its SVG beside it; answers false.
bool ExportSvg(const std::string& metafileFile, const std::string& target, bool ask);
