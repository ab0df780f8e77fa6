// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// A new map project made from all files of one kind in a folder: one layer "base map" holding
// every file, the project's limits the files' combined extent. Land-Line NTF files (type 28) may
// be converted to drawing files first, keeping only the features chosen in "features.txt"; the
// drawing files are written beside their sources, so a read-only folder is never converted.
// Extents are in the files' ground units (metres).

// The running extent of the files taken so far.
struct TdirectoryExtent {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    TdirectoryExtent();
    void Reset();
    bool Valid() const { return minX <= maxX && minY <= maxY; }
};

// Reads a vector file (an NTF file keeping its raw feature codes) and writes a drawing file of
// the objects whose feature code is among the chosen ones, each styled for its feature. False,
// with the target not made, when the source cannot be read or the target not written.
bool ConvertToDrawingFile(int32_t code, const std::string& source, const std::string& target,
                          const std::string& features);
// Widens the extent by one file of the type code: vector files (1, 6, and 7, 9, 28 unconverted)
// by their extents, images (3, 4) by their ground extents, NTF files converted first when asked.
// `name` becomes the file name (without folder) of the file the layer uses. False when a
// conversion failed (nothing to list).
bool AddDirectoryFile(const std::string& file, int32_t code, bool convert, const std::string& features,
                      TdirectoryExtent& extent, std::string& name);
// Writes the project: the files of the folder with the extension, as layer 1 of a blank map.
// False when the folder holds no such file.
bool ProjectFromDirectory(const std::string& folder, const std::string& extension,
                          const std::string& projectFile, bool convert);

// The frame of the "New layer from directory" dialog.
class TLayDir : public QWidget {
public:
    explicit TLayDir(QWidget* owner = nullptr);

    // Lists the kinds of file in the folder; false when there is none.
    bool Load(const std::string& folder);
    void ListClick();
    void CheckBox1Click();
    void Button1Click();
    void OnOK(QObject* sender);
    void ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    QLabel* Label1 = nullptr;
    QListWidget* List = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;

    std::string Folder;
    int32_t Code = 0;
    std::string ProjectFile;
};

// The dialog over the folder; true when it ended with OK and the project was written. A folder
// without a recognised kind of file gives false without a dialog.
bool NewLayerFromDirectory(const std::string& folder, const std::string& projectFile);
