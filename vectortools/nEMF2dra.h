// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// The frame of "Export lines and polygons from EMF": an enhanced metafile shown in a paint box,
// and the ground position of its frame in four boxes. Min X, Max X and Min Y are the user's;
// Max Y follows from the picture's proportions (metafile height x (Max X - Min X) / metafile
// width + Min Y), so a drawing never comes out stretched. Sizes are the metafile's pixels.
class TEMF2dra : public QWidget {
public:
    explicit TEMF2dra(QWidget* owner = nullptr);

    // Nothing when the file does not exist or cannot be read (the message says why); else
    // takes the metafile as `TakeMetafile` does.
    void Load(const std::string& metafileName, std::string& message);
    // Max X shows the metafile's width, Max Y its proportional height; the view repaints.
    void TakeMetafile(platform::EnhancedMetafile metafile, const std::string& metafileName);
    // Reads Min X, Max X and Min Y from their boxes (a box whose text is no number, or ends in
    // the decimal point, keeps the value before) and writes Max Y.
    void UpdateMaxY();
    // The metafile's lines and polygons into the drawing file at the frame's extents; true when
    // the drawing holds at least one object. `message` names the fault when writing failed.
    bool Convert(const std::string& target, std::string& message);

    const platform::EnhancedMetafile& Metafile() const { return m_metafile; }
    double MinX() const { return m_minX; }
    double MaxX() const { return m_maxX; }
    double MinY() const { return m_minY; }
    double MaxY() const { return m_maxY; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* MinXBox = nullptr;
    QLineEdit* MaxXBox = nullptr;
    QLineEdit* MinYBox = nullptr;
    QLineEdit* MaxYBox = nullptr;
    QWidget* view = nullptr;
    // "Preview EMF file": the metafile in the full-screen image preview.
    QPushButton* PreviewBut = nullptr;

private:
    platform::EnhancedMetafile m_metafile;
    std::string m_fileName;
    double m_minX = 0;
    double m_maxX = 0;
    double m_minY = 0;
    double m_maxY = 0;
};

// Max Y of a frame: the picture's height at the scale its width gets between Min X and Max X.
double ProportionalMaxY(int width, int height, double minX, double maxX, double minY);

// The dialog "Export lines and polygons from EMF" on the metafile. After OK the drawing goes to
// `targetName`, or, when that is empty, to a drawing file the user names. False after Cancel, a
// cancelled choice of target, or a drawing without objects (the user is told); nothing is
// written after a cancel.
bool ConvertEmfFile(const std::string& metafileName, const std::string& targetName);

// The Import files item "Enhanced Metafile lines and polygons": asks for the metafile, then runs
// `ConvertEmfFile`, which asks for the drawing to write.
void ImportMetafileLines();
