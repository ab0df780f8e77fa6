// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

// One entry of a material list: two colours mixed in a grain pattern (grain in metres per
// cell), the shape of trees grown on it and how irregular their spacing and height are.
struct MaterialRec {
    TColorRef colour1 = 0;
    TColorRef colour2 = 0;
    int32_t id = 0;
    int32_t shape = 0; // 0 None, 1 Coniferous, 2 Deciduous, 3 Oval tree
    double randomness = 0.5;
    double heightRandomness = 0.3;
    double grain = 5;
    std::string name; // at most 40 characters
};

// The 12 x 12 grain tile: the shared random generator reseeded to 0, then a value below 100 per
// cell, row by row from the top. Every tile made this way is the same.
using TgrainTile = std::array<std::array<int, 12>, 12>;
TgrainTile MakeGrainTile();

// The material list, as kept in a ".mat" file or, with the same sections, in a 3D view project:
// [textures] "textures" = the count, one [texture N] section per entry (N from 1). A missing
// file or a count of 0 gives the six built-in materials; a missing key takes its default; a
// missing id a random one below 9999999.
class TMaterialList {
public:
    // Reads the list and keeps the file's name as the list's file.
    void ReadMatFile(const std::string& file);
    // Writes the count and every entry's section, keys in their fixed order, reals with six
    // decimals; sections beyond the count stay as they are.
    void WriteMatFile(const std::string& file) const;
    // Writes one entry's section into the list's file.
    void WriteEntry(size_t index) const;
    // Entry `index` (the list grows to hold it) made the built-in material `kind` (0..5), or an
    // "unnamed" one for any other kind.
    void SetDefault(size_t index, int kind);
    // The six built-in materials, or the entries of the default file when it exists (keeping the
    // irregularities of the entries already held).
    void ResetToDefaults();

    std::vector<MaterialRec> entries;
    std::string file;        // the list's file
    std::string defaultFile; // ".mat" file of the reset command
    TgrainTile grainTile = MakeGrainTile();
};

// The colour source the renderer asks for the colour of a ground point (metres): by height
// through a palette, from a draped image, from a tiled texture, from a random mix of two colours,
// or from the grain pattern, with an optional drape blended over. Images it cannot load leave it
// giving colour 1 for those kinds.
class Tmaterial {
public:
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kAltitude = 0;
    static constexpr int32_t kDrape = 1;
    static constexpr int32_t kTexture = 2;
    static constexpr int32_t kRandomMix = 3;
    static constexpr int32_t kGrainPatch = 4;
    static constexpr int32_t kHidden = -3;

    Tmaterial();

    // Loads a drape image and its ground extent (a ".bmp" with its calibration, any other image
    // through the raster reader); an empty name or a file that cannot be read leaves no drape.
    void SetDrapeFile(const std::string& name);
    // The same for the tiled texture, ".bmp" files only.
    void SetTextureFile(const std::string& name);
    TColorRef ColourAt(double x, double y, double z) const;

    bool HasDrape() const { return !m_drape.isNull(); }
    bool HasTexture() const { return !m_texture.isNull(); }

    int32_t kind = kNone;
    TColorRef colour1 = 0xFFFFFF;
    TColorRef colour2 = 0x00FF00;
    double grain = 5;
    // The colour of a height under the surface's colour bands; the scene sets it for kind 0
    // (white without one).
    std::function<TColorRef(double height)> paletteFilter;
    bool useDrape = false;
    bool useGrayDrape = false;
    int32_t drapePercent = 0;
    TgrainTile grainTile = MakeGrainTile();

    // Drape placement (metres).
    double drapeLeft = 0, drapeBottom = 0, drapeRight = 0, drapeTop = 0;
    double drapeMetresPerPixel = 5, drapeWidth = 0, drapeHeight = 0;
    // Texture placement (metres).
    double textureLeft = 0, textureBottom = 0, textureRight = 0, textureTop = 0;
    double tileWidth = 0, tileHeight = 0, textureMetresPerPixel = 0;

private:
    TColorRef DrapePixel(double x, double y) const;

    std::string m_drapeFile;
    std::string m_textureFile;
    QImage m_drape;
    QImage m_texture;
};

// The "3D materials" editor: the list on the left, the shown entry's colours, grain, name, tree
// shape and irregularities beside it. Every change is written at once into the list's file, and
// freeing the frame writes the whole list back.
class TMaterials : public QWidget {
public:
    explicit TMaterials(QWidget* parent = nullptr);
    ~TMaterials() override;

    void ReadMatFile(const std::string& file);
    void WriteMatFile(const std::string& file);
    void ShowEntry(int index);
    void UpdateControls();

    // The editor's commands, as the buttons run them.
    void ChooseColour(int which);
    void AddMaterial();
    void DeleteMaterial();
    void MoveEntry(int step);
    void ResetDefaultStyles();
    void ImportLibrary();
    void ExportLibrary();

    int Shown() const { return m_shown; }
    bool Changed() const { return m_changed; }

    TMaterialList List;

    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QWidget* PaintBox1 = nullptr;
    QWidget* PaintBox2 = nullptr;
    QWidget* PaintBox3 = nullptr;
    QLabel* GrainLabel = nullptr;
    QLabel* MetresLabel = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* SpacingLabel = nullptr;
    QLabel* HeightLabel = nullptr;
    QLabel* NoneLabel = nullptr;
    QLabel* MaxLabel = nullptr;
    QSlider* TrackBar1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;

private:
    MaterialRec* Entry();
    void FillList();
    void SetListLine(int index);
    void RepaintBoxes();

    int m_shown = 0;
    bool m_changed = false;
    bool m_filling = false;
};

// The "3D materials" dialog on the file, run modally; the list is written back when it closes.
void ShowMaterials(const std::string& file);
// The surface actions' "3D materials" editor.
void MaterialsEditor(const std::string& file);
