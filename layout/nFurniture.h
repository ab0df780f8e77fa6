// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"
#include "platform/MemoryStream.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class Tfurniture;

// Map furniture: one rectangular box on a page or over a map view, described by the section
// "Map-box N" of a project file. On a page ([project] "type" = "page") positions are millimetres
// on paper; over a map they are millimetres on the screen. A box keeps its six distances (top,
// right, bottom, left, width, height) as read, rounded to 0.5 mm; -99 marks a distance that is
// derived from the pixel position when the box is saved.

// Type codes of the "type" words (those of files follow the file-type registry).
enum TfurnitureKind : int32_t {
    FurnitureTitle = 0,
    FurnitureBitmap = 3,
    FurnitureScaleBar = 4,
    FurnitureNorth = 5,
    FurnitureRtfPanel = 6,
    FurnitureBullsEye = 7,
    FurnitureLocationMap = 8,
    FurnitureZoom = 9,
    FurnitureLegend = 10,
    FurnitureButton = 11,
    FurnitureGeo = 17,
    FurnitureEmf = 18,
    FurnitureRtf = 19,
    FurnitureDoc = 32,
    FurnitureMap = 255,
};

// The code of a type word (exact, lower case); unrecognised words are title boxes.
int32_t FurnitureTypeCode(const std::string& word);
std::string FurnitureTypeWord(int32_t code);
// Border styles 0 to 6, backgrounds 0 to 3, anchors 0 to 3: words to codes (unrecognised: 0)
// and back.
int FurnitureBorderCode(const std::string& word);
std::string FurnitureBorderWord(int code);
int FurnitureBackgroundCode(const std::string& word);
std::string FurnitureBackgroundWord(int code);
int FurnitureAnchorCode(const std::string& word);
std::string FurnitureAnchorWord(int code);
// A distance as read: the nearest 0.5 mm, halves to the even count of half millimetres.
double RoundToHalfMM(double mm);

// The extent of the project a map-like box shows, in ground metres, and the zoom of a zoom box.
class TlocBox : public QWidget {
public:
    TlocBox(QWidget* parent, Tfurniture* owner);

    // The magnified window: centred on the middle of the extent, its height derived from the x
    // extent and the shape of this control.
    void ZoomWindow(double& left, double& bottom, double& right, double& top) const;

    QPoint startPoint;
    int startLeft = 0;
    int startTop = 0;
    Tfurniture* owner = nullptr;
    int32_t frameType = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double xExtent = 0;
    double previewScale = 0;
    double zoom = 1;
};

class Tfurniture : public QWidget {
public:
    static constexpr double kUnset = -99;

    explicit Tfurniture(QWidget* parent = nullptr);
    ~Tfurniture() override;

    // Reads the box's section and places the box in the rectangle at the pixels per mm. False
    // when the box's content cannot be used (`loadError` says why); the box then has no content
    // and the caller reports the failure.
    bool LoadFromSection(const std::string& projectFile, const QRect& drawing, double pixelsPerMM);
    // `LoadFromSection` on the place the box lives: the page sheet at the page's pixels per mm,
    // or the parent's client area at the zoomed screen pixels per mm.
    bool Reload(const std::string& projectFile, QWidget* parent);
    // Writes the six distances and "border width mm"; a distance not unset is written as read.
    void SavePosition(const std::string& projectFile, int widthPx, int heightPx);
    // `SavePosition` with the box's size, then its look and its type's keys.
    void SaveToSection(const std::string& projectFile, QWidget* parent);
    // Writes the zoom state of the location box into the file's section of this box.
    void SaveZoomState(const std::string& projectFile, bool changed);
    // Takes the content file and measures its aspect ratio; false when it cannot be used.
    bool LoadContent(const std::string& name);
    std::string SectionName() const { return "Map-box " + std::to_string(number); }

    // The file of a "bmp", "emf", "rtf" or "doc" box (empty: none), and of a map-like box.
    std::string ResolveBoxFile(const std::string& projectFile) const;
    std::string ResolveBoxProject(const std::string& projectFile) const;
    std::string BoxFileForSave(const std::string& projectFile) const;

    std::unique_ptr<platform::MemoryStream> richText;
    std::vector<QPointer<QPushButton>> buttons;
    QPointer<TlocBox> locBox;
    std::string fileName;
    std::string title;
    std::string fontName;
    bool bold = false;
    bool italic = false;
    double topMM = kUnset, rightMM = kUnset, bottomMM = kUnset, leftMM = kUnset, widthMM = kUnset,
           heightMM = kUnset;
    double scale = 0;
    double pixelsPerMM = 0;
    int32_t fontColour = -1;
    int32_t choice = -1;
    int32_t kind = FurnitureTitle;
    int borderStyle = 0;
    int32_t textEffect = 0;
    double borderWidthMM = 0;
    int pressX = 0, pressY = 0;
    int dragMode = 0;
    double aspectRatio = 1.0;
    bool lookChanged = false;
    bool ready = false;
    std::function<void()> onChange;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    int background = 0;
    int32_t fillColour = 0xFFFFFF;
    int32_t borderColour = 0;
    int anchor = 0;
    QImage bitmap;
    int32_t number = 0;
    bool page = false;
    bool locked = false;

    // The content of a "bmp" or "emf" box.
    QImage picture;
    std::unique_ptr<platform::EnhancedMetafile> metafile;
    // What went wrong while the content loaded.
    std::string loadError;

private:
    // The rectangle distances are measured from and the pixels per mm, for saving.
    QRect ReferenceRect(double& pixelsPerMM) const;
    void LoadButtons(const std::string& projectFile);

    std::string m_projectFile; // the furniture file the box was loaded from
    QRect m_drawing;           // the rectangle of the last placing
};
