// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsMaterials.h"

#include "base/PseudoRandom.h"
#include "base/bPolyIni.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "raster/ImageCalibration.h"
#include "raster/PixelSampling.h"
#include "raster/nbRead.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Stores material lists as ini sections and works out the colour of a ground point. TMaterialList
// moves entries between memory and a file through ReadEntry and WriteEntryTo, falling back on a
// built-in table when a file gives nothing. Tmaterial holds one colour source: the two Set methods
// load its images, and ColourAt picks a colour by kind and then lays the optional drape over it.
// Both classes carry a grain tile, and making one reseeds the random generator that random ids and
// the random mix also draw from.
constexpr size_t kNameLength = 40;
constexpr int kRandomIdLimit = 9999999;
constexpr int kBuiltInCount = 6;
constexpr TColorRef kWhite = platform::RgbColour(255, 255, 255);

// v minus its integer part towards zero: keeps the sign of v.
double Frac(double value) {
    return value - std::trunc(value);
}

// Line breaks become spaces because the name is written as a single "name=" line, which a break
// would split. The limit counts bytes, so accented letters in UTF-8 use up more than one.
std::string CutName(std::string name) {
    std::replace(name.begin(), name.end(), '\r', ' ');
    std::replace(name.begin(), name.end(), '\n', ' ');
    if (name.size() > kNameLength)
        name.resize(kNameLength);
    return name;
}

// Sections count from 1 and entries from 0: index 0 is "texture 1".
std::string SectionOf(size_t index) {
    return "texture " + std::to_string(index + 1);
}

std::string LowerExtension(const std::string& name) {
    std::string extension = std::filesystem::path(name).extension().string();
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

struct BuiltIn {
    const char* name;
    TColorRef colour1, colour2;
    int32_t shape;
};

// The position in this table is the kind passed to SetDefault and also becomes the entry's id, so
// reordering rows changes the ids of built-in materials.
constexpr BuiltIn kBuiltIn[kBuiltInCount] = {
    {"conifers", platform::RgbColour(98, 188, 118), platform::RgbColour(71, 157, 98), 1},
    {"larch", platform::RgbColour(192, 192, 64), platform::RgbColour(0, 128, 0), 1},
    {"deciduous", platform::RgbColour(192, 192, 64), platform::RgbColour(0, 128, 0), 2},
    {"fallow", platform::RgbColour(196, 157, 122), platform::RgbColour(196, 137, 122), 0},
    {"water", platform::RgbColour(128, 255, 255), platform::RgbColour(64, 192, 255), 0},
    {"buildings", platform::RgbColour(214, 214, 214), platform::RgbColour(166, 166, 166), 0},
};

// Keys must match those in WriteEntryTo; one renamed on a single side would read back as its
// default. IniColourOr serves here for plain integers such as id and shape as well.
MaterialRec ReadEntry(const std::string& file, size_t index) {
    const std::string section = SectionOf(index);
    MaterialRec entry;
    entry.id = IniColourOr(file, section, "id", -1);
    // The id is not written back here. ReadMatFile reseeds just before its entries are read, so
    // the same file yields the same made-up ids on each read.
    if (entry.id == -1)
        entry.id = RandomBelow(kRandomIdLimit);
    entry.colour1 =
        static_cast<TColorRef>(IniColourOr(file, section, "colour 1", platform::RgbColour(0, 255, 0)));
    entry.colour2 =
        static_cast<TColorRef>(IniColourOr(file, section, "colour 2", platform::RgbColour(0, 128, 0)));
    entry.shape = IniColourOr(file, section, "shape", 0);
    entry.randomness = IniDoubleOr(file, section, "randomness", 0.5);
    entry.heightRandomness = IniDoubleOr(file, section, "height randomness", 0.3);
    entry.grain = IniDoubleOr(file, section, "grain", 5);
    std::string name;
    IniTextOr(file, section, "name", name, "unnamed");
    entry.name = CutName(name);
    return entry;
}

void WriteEntryTo(const std::string& file, size_t index, const MaterialRec& entry) {
    const std::vector<std::string> lines = {
        "id=" + std::to_string(entry.id),
        "colour 1=" + std::to_string(entry.colour1),
        "colour 2=" + std::to_string(entry.colour2),
        "shape=" + std::to_string(entry.shape),
        "grain=" + Real6Text(entry.grain),
        "randomness=" + Real6Text(entry.randomness),
        "height randomness=" + Real6Text(entry.heightRandomness),
        "name=" + CutName(entry.name),
    };
    platform::WritePrivateProfileSection(SectionOf(index), lines, file);
}

// Entries beyond the count's own sections take defaults, so a count cannot be checked against
// the sections; it is held to the file's size in bytes, which any list written by the program
// exceeds many times over, so a damaged count never drives a huge loop.
int32_t CountWithinFile(const std::string& file, int32_t count) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || count <= 0)
        return 0;
    // Compared in the wide type so that a large file size is not cut down; the result never
    // exceeds count and so fits. A count of 2,000,000 in a 900-byte file becomes 900.
    return static_cast<int32_t>(std::min<uintmax_t>(static_cast<uintmax_t>(count), size));
}

} // namespace

TgrainTile MakeGrainTile() {
    // Leaves the shared generator 144 draws past seed 0, whatever its state was before.
    SetRandomSeed(0);
    TgrainTile tile{};
    for (auto& row : tile)
        for (int& cell : row)
            cell = RandomBelow(100);
    return tile;
}

// The name is kept even if the file is missing or empty, so later WriteEntry calls go to it.
// Falling back on the built-in materials writes nothing.
void TMaterialList::ReadMatFile(const std::string& name) {
    grainTile = MakeGrainTile();
    file = name;
    entries.clear();
    const int32_t count = name.empty() ? 0 : IniColourOr(name, "textures", "textures", 0);
    if (count > 0) {
        const int32_t held = CountWithinFile(name, count);
        for (int32_t i = 0; i < held; ++i)
            entries.push_back(ReadEntry(name, static_cast<size_t>(i)));
        // A positive count can still hold no entries when the file size is 0 or cannot be read;
        // the built-in materials then follow.
        if (!entries.empty())
            return;
    }
    for (int kind = 0; kind < kBuiltInCount; ++kind)
        SetDefault(static_cast<size_t>(kind), kind);
}

// Does not change the list's own file, so a copy can be written elsewhere. An empty list writes a
// count of 0, which ReadMatFile turns into the six built-in materials.
void TMaterialList::WriteMatFile(const std::string& name) const {
    if (name.empty())
        return;
    IniWriteInteger(name, "textures", "textures", static_cast<int64_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        WriteEntryTo(name, i, entries[i]);
}

// Leaves the stored count alone: after adding or removing entries, WriteMatFile is needed for the
// file to show the new length.
void TMaterialList::WriteEntry(size_t index) const {
    if (!file.empty() && index < entries.size())
        WriteEntryTo(file, index, entries[index]);
}

void TMaterialList::SetDefault(size_t index, int kind) {
    // Growing by more than one leaves the entries in between with the MaterialRec defaults: black,
    // id 0 and no name. The reference below is taken after this because resizing may move the
    // entries.
    if (entries.size() <= index)
        entries.resize(index + 1);
    MaterialRec& entry = entries[index];
    entry.grain = 5;
    entry.randomness = 0.5;
    entry.heightRandomness = 0.3;
    if (kind >= 0 && kind < kBuiltInCount) {
        const BuiltIn& builtIn = kBuiltIn[kind];
        entry.name = builtIn.name;
        entry.colour1 = builtIn.colour1;
        entry.colour2 = builtIn.colour2;
        entry.shape = builtIn.shape;
        entry.id = kind;
        return;
    }
    entry.name = "unnamed";
    entry.colour1 = platform::RgbColour(0, 255, 0);
    entry.colour2 = platform::RgbColour(0, 128, 0);
    entry.shape = 0;
    entry.id = RandomBelow(kRandomIdLimit);
}

// Changes only the list in memory. With a default file, the irregularities are carried over by
// position, not by id or name, and positions beyond the old list get 0; the built-in branch sets
// 0.5 and 0.3 instead.
void TMaterialList::ResetToDefaults() {
    std::error_code error;
    if (defaultFile.empty() || !std::filesystem::exists(defaultFile, error)) {
        entries.clear();
        for (int kind = 0; kind < kBuiltInCount; ++kind)
            SetDefault(static_cast<size_t>(kind), kind);
        return;
    }
    const int32_t count = CountWithinFile(defaultFile, IniColourOr(defaultFile, "textures", "textures", 6));
    // Built apart from entries, which the loop still reads for the old irregularities.
    std::vector<MaterialRec> fresh;
    for (int32_t i = 0; i < count; ++i) {
        MaterialRec entry = ReadEntry(defaultFile, static_cast<size_t>(i));
        const bool held = static_cast<size_t>(i) < entries.size();
        entry.randomness = held ? entries[static_cast<size_t>(i)].randomness : 0;
        entry.heightRandomness = held ? entries[static_cast<size_t>(i)].heightRandomness : 0;
        fresh.push_back(entry);
    }
    entries = std::move(fresh);
}

Tmaterial::Tmaterial() = default;

// The name is stored before loading, so asking for the same name again does nothing, even after a
// failed load or a change on disk; setting an empty name first forces a reload. The placement
// fields change only on success, so check HasDrape before using them.
void Tmaterial::SetDrapeFile(const std::string& name) {
    if (name == m_drapeFile)
        return;
    m_drapeFile = name;
    m_drape = QImage();
    if (name.empty())
        return;
    QImage image;
    double left = 0, bottom = 0, right = 0, top = 0;
    if (LowerExtension(name) == ".bmp") {
        if (!image.load(QString::fromStdString(name)))
            return;
        ReadImageCalibration(name, left, bottom, right, top, image.width(), image.height());
    } else {
        TbmRead reader;
        // The order matters: each step runs only if the one before succeeded, and the first
        // failure leaves the drape empty.
        if (!reader.OpenFile(name) || !reader.OpenKind() || !reader.GetExtent(left, bottom, right, top) ||
            !reader.LoadInto(image))
            return;
    }
    if (image.isNull() || image.width() < 1)
        return;
    m_drape = image.convertToFormat(QImage::Format_RGB888);
    drapeLeft = left;
    drapeBottom = bottom;
    drapeRight = right;
    drapeTop = top;
    // Taken from the width alone and used for rows too, so pixels are treated as square: 2000 m
    // across 1000 pixels gives 2 m.
    drapeMetresPerPixel = (right - left) / m_drape.width();
    drapeWidth = right - left;
    drapeHeight = top - bottom;
}

// Repeated names are skipped as in SetDrapeFile. Any other extension clears the texture, yet its
// name is remembered.
void Tmaterial::SetTextureFile(const std::string& name) {
    if (name == m_textureFile)
        return;
    m_textureFile = name;
    m_texture = QImage();
    if (name.empty() || LowerExtension(name) != ".bmp")
        return;
    QImage image;
    if (!image.load(QString::fromStdString(name)) || image.width() < 1)
        return;
    double left = 0, bottom = 0, right = 0, top = 0;
    ReadImageCalibration(name, left, bottom, right, top, image.width(), image.height());
    m_texture = image.convertToFormat(QImage::Format_RGB888);
    textureLeft = left;
    textureBottom = bottom;
    textureRight = right;
    textureTop = top;
    tileWidth = right - left;
    tileHeight = top - bottom;
    textureMetresPerPixel = tileWidth / m_texture.width();
}

TColorRef Tmaterial::DrapePixel(double x, double y) const {
    // A drape whose calibration gives no width cannot place a pixel: it shows nothing.
    if (drapeMetresPerPixel == 0)
        return kWhite;
    const double column = std::nearbyint((x - drapeLeft) / drapeMetresPerPixel);
    const double row = std::nearbyint((drapeTop - y) / drapeMetresPerPixel);
    // Tested before the casts, since converting a double outside the int range is undefined.
    // Points beyond the drape give white, which the overlay in ColourAt then blends in.
    if (column < 0 || row < 0 || column >= m_drape.width() || row >= m_drape.height())
        return kWhite;
    const QColor colour = m_drape.pixelColor(static_cast<int>(column), static_cast<int>(row));
    return platform::RgbColour(colour.red(), colour.green(), colour.blue());
}

TColorRef Tmaterial::ColourAt(double x, double y, double z) const {
    // Stands for kinds without a case below, and for a drape or texture that is not loaded.
    TColorRef colour = colour1;
    switch (kind) {
    case kAltitude:
        colour = paletteFilter ? paletteFilter(z) : kWhite;
        break;
    case kDrape:
        if (HasDrape())
            colour = DrapePixel(x, y);
        break;
    case kTexture:
        if (HasTexture() && tileWidth != 0 && tileHeight != 0 && textureMetresPerPixel != 0) {
            const double column = Frac(x / tileWidth) * (tileWidth - 1) / textureMetresPerPixel;
            // Image rows run down while y runs north, hence the subtraction. Tiles repeat from
            // ground coordinate 0; the texture's left and bottom play no part.
            const double row =
                (m_texture.height() - 1) - Frac(y / tileHeight) * (tileHeight - 1) / textureMetresPerPixel;
            colour = SampleBilinearPixel(&m_texture, true, column, row);
        }
        break;
    case kRandomMix:
        // A new draw per call: the same point gives different colours on repeated calls, and the
        // generator moves on although the method is const.
        colour = BlendColours(colour1, colour2, RandomReal() * 100);
        break;
    case kGrainPatch: {
        // A grain of 0 has no pattern: the first colour.
        if (grain == 0)
            break;
        // The pattern repeats every 12 cells, 60 m for a grain of 5. There x = 67 gives column
        // 1.4: cell 1 with weight 0.6 and cell 2 with weight 0.4.
        const double column = Frac(x / (grain * 12)) * 12;
        const double row = Frac(y / (grain * 12)) * 12;
        // The tile's cells bilinearly; a position outside the tile (negative x or y) samples
        // white, far above 100, which gives the second colour.
        const auto cell = [this](double c, double r) -> double {
            if (c < 0 || r < 0 || c >= 12 || r >= 12)
                return 255;
            return grainTile[static_cast<size_t>(r)][static_cast<size_t>(c)];
        };
        const double c0 = std::floor(column), r0 = std::floor(row);
        const double fc = column - c0, fr = row - r0;
        // The tile repeats: the neighbour past the last cell is the first one again.
        const auto wrapped = [&](double c, double r) {
            // Column 11.6 mixes cells 11 and 12, and fmod turns 12 into 0. Negative positions skip
            // this so that cell still sees them as outside.
            if (c0 >= 0 && r0 >= 0) {
                c = std::fmod(c, 12);
                r = std::fmod(r, 12);
            }
            return cell(c, r);
        };
        const double value = (wrapped(c0, r0) * (1 - fc) + wrapped(c0 + 1, r0) * fc) * (1 - fr) +
                             (wrapped(c0, r0 + 1) * (1 - fc) + wrapped(c0 + 1, r0 + 1) * fc) * fr;
        // Cell values from 0 to 99 act as the percentage of colour2: neighbours 20 and 60 weighted
        // 0.6 and 0.4 give 36.
        colour = BlendColours(colour1, colour2, value);
        break;
    }
    default:
        break;
    }
    // Applies on top of any kind, including a drape already chosen as the main colour.
    if (useDrape && HasDrape()) {
        const TColorRef drape = DrapePixel(x, y);
        if (!useGrayDrape) {
            colour = BlendColours(colour, drape, drapePercent);
        } else {
            const int grey =
                (platform::RedOf(drape) + platform::GreenOf(drape) + platform::BlueOf(drape)) / 3;
            // The grey drape only darkens. At 40 percent a grey of 51 keeps 8 + 60 = 68% of the
            // colour; white keeps all of it and black keeps 60%.
            colour = BlendColours(0, colour, drapePercent * grey / 255.0 + 100 - drapePercent);
        }
    }
    return colour;
}
