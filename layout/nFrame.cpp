// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nFrame.h"

#include "app/nMapFrame.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "geodesy/ngLL.h"
#include "layout/nBorder.h"
#include "layout/nMeta98.h"
#include "platform/CanvasTable.h"
#include "platform/EnhancedMetafile.h"
#include "platform/FileSystem.h"
#include "platform/MetafilePlayer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// Loads and saves the frame settings of a map box, works out the margins and grid intervals, and
// draws the map with its border, grid, notes and scale bars. Tframerec fills itself from the ini
// file when constructed and registers its converter as the shared frame converter for as long as
// it lives. DrawFramedMapBox ties the parts together: it loads the frame, subtracts margins and
// border to get the map's area, draws the map, then the frame, then the map a second time. The map
// itself is drawn elsewhere: DrawBoxMap describes the job in "process.ini" and sends a command.
// Sizes are in millimetres until Pixels converts them.
constexpr int kDrawProjectOntoCanvas = 1154;
// Values of the projection setting that are handled apart. Raw latitude and longitude converts the
// scale from degrees and gets an equator scale instead of scale bars; the other two suppress the
// graticule and the north notes.
constexpr int kRawLatLong = 100;
constexpr int kPlainXY = 255;
constexpr int kNoGraticule = 1000;

enum class KeyKind { Integer, YesNo, Real, Text };

// One "frame-" key of the table and the field it fills.
struct FrameKey {
    // One of the four member pointers is set, the one that matches kind; Load and Save switch on
    // kind and dereference that pointer without testing it. The helpers below keep the pair
    // matched. They fill the struct by position, so the order of these members matters.
    const char* name;
    KeyKind kind;
    int32_t TframeSettings::*integer = nullptr;
    bool TframeSettings::*flag = nullptr;
    double TframeSettings::*real = nullptr;
    std::string TframeSettings::*text = nullptr;
};

FrameKey Int(const char* name, int32_t TframeSettings::*field) {
    return {name, KeyKind::Integer, field};
}
FrameKey Flag(const char* name, bool TframeSettings::*field) {
    return {name, KeyKind::YesNo, nullptr, field};
}
FrameKey Real(const char* name, double TframeSettings::*field) {
    return {name, KeyKind::Real, nullptr, nullptr, field};
}
FrameKey Text(const char* name, std::string TframeSettings::*field) {
    return {name, KeyKind::Text, nullptr, nullptr, nullptr, field};
}

// Every key but the type, the border width, "frame-title" and the two preview centres, which
// have rules of their own.
const std::vector<FrameKey>& FrameKeys() {
    static const std::vector<FrameKey> keys = {
        Int("border colour", &TframeSettings::borderColour),
        Int("tint", &TframeSettings::tint),
        Int("grid colour", &TframeSettings::gridColour),
        Int("grid font colour", &TframeSettings::gridFontColour),
        Int("substeps", &TframeSettings::substeps),
        Int("LL colour", &TframeSettings::llColour),
        Int("grid", &TframeSettings::grid),
        Int("LL grid", &TframeSettings::llGrid),
        Int("interval", &TframeSettings::interval),
        Real("LL tick", &TframeSettings::llTick),
        Real("grid text height", &TframeSettings::gridTextHeight),
        Text("grid font", &TframeSettings::gridFont),
        Int("division", &TframeSettings::division),
        Int("LL interval", &TframeSettings::llInterval),
        Int("LL division", &TframeSettings::llDivision),
        Int("grid heavy", &TframeSettings::gridHeavy),
        Flag("scale metric", &TframeSettings::scaleMetric),
        Flag("scale imperial", &TframeSettings::scaleImperial),
        Flag("scale nautical", &TframeSettings::scaleNautical),
        Real("scale width", &TframeSettings::scaleWidth),
        Text("scale font", &TframeSettings::scaleFont),
        Real("scale font size", &TframeSettings::scaleFontSize),
        Text("title font", &TframeSettings::titleFont),
        Real("title font size", &TframeSettings::titleFontSize),
        Flag("title bold", &TframeSettings::titleBold),
        Flag("title italic", &TframeSettings::titleItalic),
        Flag("title outline", &TframeSettings::titleOutline),
        Int("title looseness", &TframeSettings::titleLooseness),
        Flag("title default", &TframeSettings::titleDefault),
        Text("top font", &TframeSettings::topFont),
        Real("top font size", &TframeSettings::topFontSize),
        Text("top left", &TframeSettings::topLeft),
        Text("top right", &TframeSettings::topRight),
        Flag("top bold", &TframeSettings::topBold),
        Text("bottom font", &TframeSettings::bottomFont),
        Real("bottom font size", &TframeSettings::bottomFontSize),
        Text("bottom left", &TframeSettings::bottomLeft),
        Text("bottom right", &TframeSettings::bottomRight),
        Flag("bottom bold", &TframeSettings::bottomBold),
        Text("margin font", &TframeSettings::marginFont),
        Real("margin font size", &TframeSettings::marginFontSize),
        Flag("north note", &TframeSettings::northNote),
        Flag("date note", &TframeSettings::dateNote),
        Flag("location note", &TframeSettings::locationNote),
        Real("preview width", &TframeSettings::previewWidth),
        Real("preview height", &TframeSettings::previewHeight),
        Real("preview scale", &TframeSettings::previewScale),
        Int("projection", &TframeSettings::projection),
        Int("ellipsoid", &TframeSettings::ellipsoid),
        Flag("UTM south option", &TframeSettings::utmSouthOption),
        Flag("OS figure option", &TframeSettings::osFigureOption),
    };
    return keys;
}

std::string KeyName(const char* name) {
    return std::string("frame-") + name;
}

// The readings of the table: a value out of range is replaced by the default (the field's value
// on entry), which is written back.
int32_t ReadInteger(const std::string& file, const std::string& section, const std::string& key,
                    int32_t value) {
    const int32_t read = IniColour(file, section, key);
    if (read >= 0)
        return read;
    IniWriteInteger(file, section, key, value);
    return value;
}

// Text other than "yes" and "none" reads as false and stays in the file as it is.
bool ReadFlag(const std::string& file, const std::string& section, const std::string& key, bool value) {
    std::string text;
    IniLower(file, section, key, text);
    if (text == "none") {
        IniWriteYesNo(file, section, key, value);
        return value;
    }
    return text == "yes";
}

// Zero, negative and non-finite values are replaced, so a setting for which 0 is meaningful cannot
// be read through this function.
double ReadPositive(const std::string& file, const std::string& section, const std::string& key,
                    double value) {
    const double read = IniDoubleOr(file, section, key, 0);
    if (read > 0 && std::isfinite(read))
        return read;
    IniWriteReal6(file, section, key, value);
    return value;
}

// "none" marks a missing key, so a setting whose text really is "none" falls back to the default
// as well. An empty text is kept.
std::string ReadText(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) {
    std::string text;
    IniText(file, section, key, text);
    if (text == "none") {
        IniWriteText(file, section, key, value);
        return value;
    }
    return text;
}

// The border width is read from "frame-border thickness" for the neat-line types 10 to 13.
bool ThicknessType(int32_t type) {
    return type >= 10 && type <= 13;
}

// Rounds to the nearest pixel, halves away from zero: 1.5 mm at 5 pixels per mm is 7.5 and gives
// 8.
int Pixels(double millimetres, double pixelsPerMM) {
    return static_cast<int>(std::lround(millimetres * pixelsPerMM));
}

// The box's area inside the frame's margins and border (mm).
struct InnerArea {
    double top, left, height, width;
};

// Margins is called before the type is tested because it also resets borderWidth to 0 when there
// is no frame. The border is taken off both sides: a height of 200 with a border of 15 and no
// margins leaves 170, starting 15 below the top.
InnerArea InsideFrame(Tframerec& frame, double height, double width, double top, double left) {
    double marginLeft = 0, marginTop = 0, marginBottom = 0, marginRight = 0;
    frame.Margins(marginLeft, marginTop, marginBottom, marginRight);
    if (frame.type <= 0)
        return {top, left, height, width};
    const double border = frame.borderWidth;
    return {top + marginTop + border, left + marginLeft + border,
            height - marginTop - marginBottom - 2 * border, width - marginLeft - marginRight - 2 * border};
}

// Exceptions not derived from std::exception still pass through.
template <typename Step> void Guarded(Step step) {
    try {
        step();
    } catch (const std::exception&) {
        // One layer of a framed map that fails leaves that layer undrawn; the next still runs.
    }
}

} // namespace

// The converter is set up from the page first; Load sets it up again if the box names a project of
// its own. It is registered before Load, so the shared pointer is in place as soon as the frame
// exists.
Tframerec::Tframerec(const std::string& pageFileName, const std::string& boxSectionName)
    : pageFile(pageFileName), boxSection(boxSectionName), m_converter(std::make_unique<TgLL>()) {
    m_converter->SetUp(pageFile, "projection");
    SetFrameConverter(m_converter.get());
    Load(pageFile, boxSection);
}

Tframerec::~Tframerec() {
    // Clears the shared pointer only while it still points at this frame's converter, so a frame
    // created later keeps its own registration. Without this the pointer would outlive the
    // converter.
    if (FrameConverter() == m_converter.get())
        SetFrameConverter(nullptr);
}

// Gives the full path of the project shown in the box, or an empty string when the box has no
// section, names no file or names one that is not there. Callers then fall back on the page. It
// reads iniFile and section, so Load sets those two before anything else.
std::string Tframerec::BoxProject() const {
    if (section.empty())
        return {};
    std::string stored;
    IniText(iniFile, section, "filename", stored);
    if (stored == "none" || stored.empty())
        return {};
    const std::string path = ReadProjectPath(iniFile, section, "filename");
    return !path.empty() && FileIsThere(path) ? path : std::string();
}

void Tframerec::Load(const std::string& file, const std::string& sectionName) {
    iniFile = file;
    section = sectionName;
    // The defaults of the scale bars follow the user's linear unit.
    const bool imperialUnit = LinearUnit >= 2 && LinearUnit <= 4;
    // Read first, because the type decides which key holds the border width and which default
    // applies.
    type = ReadInteger(file, section, "frame-type", 0);
    if (type == 0)
        borderWidth = 0;
    else if (ThicknessType(type))
        borderWidth = ReadPositive(file, section, "frame-border thickness", 1.5);
    else
        borderWidth = ReadPositive(file, section, "frame-border width", 15);
    // A fresh set of defaults, so loading a second file does not inherit values from the first
    // one.
    TframeSettings defaults;
    defaults.scaleMetric = !imperialUnit;
    defaults.scaleImperial = imperialUnit;
    for (const FrameKey& key : FrameKeys()) {
        const std::string name = KeyName(key.name);
        switch (key.kind) {
        case KeyKind::Integer:
            // Each key is read into this object, with the same member of defaults as the fallback.
            // The readers write that fallback into the file, so loading a frame can change the
            // file it reads.
            this->*key.integer = ReadInteger(file, section, name, defaults.*key.integer);
            break;
        case KeyKind::YesNo:
            this->*key.flag = ReadFlag(file, section, name, defaults.*key.flag);
            break;
        case KeyKind::Real:
            this->*key.real = ReadPositive(file, section, name, defaults.*key.real);
            break;
        case KeyKind::Text:
            this->*key.text = ReadText(file, section, name, defaults.*key.text);
            break;
        }
    }
    // The preview centre may be anywhere, 0 and below too; it is not written back.
    previewX = IniDoubleOr(file, section, "frame-preview x", defaults.previewX);
    previewY = IniDoubleOr(file, section, "frame-preview y", defaults.previewY);
    title.clear();
    // titleDefault comes from the table above, so the title has to be settled after the loop. With
    // the default on, it is taken from the box's project, else from the page, else from the file
    // being loaded.
    if (!titleDefault)
        IniTextOr(file, section, "frame-title", title, "");
    const std::string project = BoxProject();
    if (!project.empty()) {
        m_converter->SetUp(project, "projection");
        if (titleDefault)
            IniTextOr(project, "project", "title", title, "");
    } else if (titleDefault) {
        IniTextOr(pageFile.empty() ? file : pageFile, "project", "title", title, "");
    }
    // Comes after SetUp so that the box's own setting wins over the projection read from a
    // project.
    if (projection == kPlainXY)
        m_converter->ProjectionCode = kPlainXY;
}

void Tframerec::Save(const std::string& file) {
    // The box's own section is used only when the target is the page this frame came from,
    // compared as native paths. In another file the settings go to the section "Frame".
    const std::string target =
        !pageFile.empty() && platform::NativePath(file) == platform::NativePath(pageFile) ? boxSection
                                                                                          : "Frame";
    // Types -11 and -16 are stored as 15, since Load would not accept a negative type.
    IniWriteInteger(file, target, "frame-type", type == -11 || type == -16 ? 15 : type);
    IniWriteReal6(file, target, "frame-border width", borderWidth);
    for (const FrameKey& key : FrameKeys()) {
        const std::string name = KeyName(key.name);
        switch (key.kind) {
        case KeyKind::Integer:
            IniWriteInteger(file, target, name, this->*key.integer);
            break;
        case KeyKind::YesNo:
            IniWriteYesNo(file, target, name, this->*key.flag);
            break;
        case KeyKind::Real:
            IniWriteReal6(file, target, name, this->*key.real);
            break;
        case KeyKind::Text:
            IniWriteText(file, target, name, this->*key.text);
            break;
        }
    }
    IniWriteReal6(file, target, "frame-preview x", previewX);
    IniWriteReal6(file, target, "frame-preview y", previewY);
    IniWriteText(file, target, "frame-title", title);
    // Handlers of pending events run here, before Save returns. The test covers use without an
    // application object.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

// Works out, in millimetres, the room that notes, corner texts and scale bars need outside the
// border. It is more than a query: without a frame it also sets borderWidth to 0, which the
// callers then use.
void Tframerec::Margins(double& left, double& top, double& bottom, double& right) {
    left = top = bottom = right = 0;
    if (type <= 0) {
        borderWidth = 0;
        return;
    }
    if (northNote && type > 10)
        left = right = 1.5 * marginFontSize;
    if (dateNote)
        top = 1.5 * marginFontSize;
    // The date note and the corner texts share one strip at the top, so the taller of them counts
    // and they are not added up.
    if (!topLeft.empty() || !topRight.empty())
        top = std::max(top, 1.2 * topFontSize);
    // Bars are stacked, so their heights add up: two bars at a font size of 4 take 20 mm. The
    // bottom texts sit in the same strip and enlarge it only if they need more than that.
    for (const bool bar : {scaleMetric, scaleImperial, scaleNautical})
        if (bar)
            bottom += 2.5 * scaleFontSize;
    if (!bottomLeft.empty() || !bottomRight.empty())
        bottom = std::max(bottom, 1.2 * bottomFontSize);
}

// Takes the scale's denominator. At 25,000 the decade grows to 10,000 with a step of 500; 25,000
// is below 50,000, so the interval is 500.
int32_t AutoGridInterval(double scale) {
    // Written as a negation so that NaN ends here too instead of running through the loop.
    if (!(scale >= 100))
        return 1;
    // 5 and 10 times each power of ten from 100 on: 1:100 to 1:500 gives 5 m, 1:500 to 1:1,000
    // 10 m, and so on, on past 1:1,000,000,000 in the same series.
    double decade = 100;
    double step = 5;
    while (true) {
        if (scale < 5 * decade)
            return static_cast<int32_t>(std::min(step, 2e9));
        if (scale < 10 * decade)
            return static_cast<int32_t>(std::min(step * 2, 2e9));
        decade *= 10;
        step *= 10;
        // Ends the loop for huge or infinite scales and keeps the result within int32_t.
        if (step >= 2e9)
            return 2000000000;
    }
}

// Returns seconds of arc. The limits descend and there is no early exit, so the last limit that
// still holds decides: 500 passes the limits down to 500 and gives 60 seconds. Reordering the
// rules would change the results. Above 300,000 the starting value of 54,000 seconds remains.
int32_t AutoGraticuleInterval(int32_t gridInterval) {
    int32_t seconds = 54000;
    const std::pair<int32_t, int32_t> rules[] = {{300000, 18000}, {60000, 3600}, {30000, 1800}, {15000, 900},
                                                 {5000, 300},     {500, 60},     {250, 30},     {125, 15},
                                                 {50, 5},         {10, 1}};
    for (const auto& [limit, value] : rules)
        if (gridInterval <= limit)
            seconds = value;
    return seconds;
}

// The divisors split the intervals from AutoGraticuleInterval into round parts: 60 seconds by 12
// gives 5, 3600 by 12 gives 300, 18,000 by 5 gives 3600. One second is split into tenths.
int32_t AutoGraticuleDivisions(int32_t seconds) {
    switch (seconds) {
    case 1:
        return 10;
    case 15:
    case 900:
    case 54000:
        return 15;
    case 30:
    case 1800:
        return 6;
    case 60:
    case 3600:
        return 12;
    default:
        return 5;
    }
}

void Tframerec::SetAutoIntervals(double scale) {
    // The scale is in degrees here, so it is turned into metres before the metric rules are
    // applied.
    if (projection == kRawLatLong)
        scale *= kFrameMetresPerDegree;
    interval = AutoGridInterval(scale);
    division = 5;
    // At 1:25,000 the interval is 500, so minor lines fall every 100 and heavy ones every 5000.
    // From an interval of 1000 on, every fifth line is heavy, which again gives 5000 for 1000.
    gridHeavy = interval < 1000 ? 10 : 5;
    llInterval = AutoGraticuleInterval(interval);
    llDivision = AutoGraticuleDivisions(llInterval);
}

// Passes everything on to DrawBoxMap and uses none of the frame's settings, so the caller must
// already have taken margins and border off the area.
void Tframerec::DrawMap(const std::string& page, const std::string& box, int furnitureMode, double height,
                        double width, double top, double left, double pixelsPerMM, double scale,
                        double centreY, double centreX, platform::DeviceContext& canvas) {
    DrawBoxMap(page, box, furnitureMode, height, width, top, left, pixelsPerMM, scale, centreY, centreX,
               canvas);
}

// Takes the outer size of the box and subtracts the margins itself, unlike DrawMap, which expects
// the inner area. The border goes first and texts, notes and scale bars follow on top of it.
void Tframerec::Draw(platform::DeviceContext& canvas, double height, double width, double top, double left,
                     double pixelsPerMM, double scale, double centreY, double centreX) {
    if (type <= 0)
        return;
    // Raw latitude and longitude ignores the stored intervals. SetAutoIntervals overwrites the
    // fields of this object, so a later Save would store the computed values.
    if (autoIntervals || projection == kRawLatLong)
        SetAutoIntervals(scale);
    // A division of 0 gives a step of 0 instead of dividing by zero. With an interval of 500 and 5
    // divisions the step is 100.
    const double minorStep = division > 0 ? static_cast<double>(interval) / division : 0;
    const double minorGraticule = llDivision > 0 ? static_cast<double>(llInterval) / llDivision : 0;
    const double heavyStep = static_cast<double>(interval) * gridHeavy;
    // The collar is a blend of white and the border colour, with tint as the proportion handed to
    // BlendColours.
    const platform::ColourRef collar = BlendColours(platform::RgbColour(255, 255, 255), borderColour, tint);
    double marginLeft = 0, marginTop = 0, marginBottom = 0, marginRight = 0;
    Margins(marginLeft, marginTop, marginBottom, marginRight);
    TframeBorderRequest request;
    request.type = type;
    request.borderColour = borderColour;
    request.collarColour = collar;
    request.borderWidthPx = Pixels(borderWidth, pixelsPerMM);
    request.left = Pixels(left + marginLeft, pixelsPerMM);
    request.top = Pixels(top + marginTop, pixelsPerMM);
    // The border lies inside this rectangle: only the margins are taken off here, and the border's
    // width is passed separately.
    request.width = Pixels(width - marginLeft - marginRight, pixelsPerMM);
    request.height = Pixels(height - marginTop - marginBottom, pixelsPerMM);
    request.centreX = centreX;
    request.centreY = centreY;
    // A map in raw latitude and longitude has its scale in degrees per paper length.
    request.scale = projection == kRawLatLong ? scale * kFrameMetresPerDegree : scale;
    request.minorStep = minorStep;
    request.interval = interval;
    request.heavyStep = heavyStep;
    request.minorGraticule = minorGraticule;
    request.graticuleInterval = llInterval;
    request.pixelsPerMM = pixelsPerMM;
    request.gridFont = gridFont;
    request.gridTextHeightPx = Pixels(gridTextHeight * 1.5, pixelsPerMM);
    request.locationNote = locationNote;
    request.gridStyle = grid;
    request.gridColour = gridColour;
    request.gridFontColour = gridFontColour;
    request.graticuleColour = llColour;
    request.substeps = substeps;
    request.rawLatLong = projection == kRawLatLong;
    request.degreesMode = MapInDegrees;
    DrawFrameBorder(canvas, request);
    // The graticule is left out for the two projection values without one, even if the setting
    // asks for it.
    if (llGrid > 0 && projection != kNoGraticule && projection != kPlainXY)
        DrawGraticuleLines(canvas, llGrid, llTick);
    const std::string tokensFile = pageFile;
    DrawCornerText(canvas, tokensFile, topLeft, Pixels(topFontSize, pixelsPerMM), true, true, topFont);
    DrawCornerText(canvas, tokensFile, topRight, Pixels(topFontSize, pixelsPerMM), true, false, topFont);
    DrawCornerText(canvas, tokensFile, bottomLeft, Pixels(bottomFontSize, pixelsPerMM), false, true,
                   bottomFont);
    DrawCornerText(canvas, tokensFile, bottomRight, Pixels(bottomFontSize, pixelsPerMM), false, false,
                   bottomFont);
    // Title and north notes belong to type 15. The notes are also left out for raw latitude and
    // longitude and for the two projection values without a graticule.
    if (type == 15) {
        DrawFrameTitle(canvas, tokensFile, Pixels(titleFontSize, pixelsPerMM), titleLooseness, title,
                       titleFont, titleItalic, titleBold, titleOutline);
        if (northNote && projection != kNoGraticule && projection != kPlainXY && projection != kRawLatLong)
            DrawNorthNotes(canvas, Pixels(marginFontSize, pixelsPerMM), marginFont);
    }
    if ((type == 10 || type == 15) && dateNote)
        DrawDateNote(canvas, Pixels(marginFontSize, pixelsPerMM), marginFont, Today());
    const int fontPx = Pixels(scaleFontSize, pixelsPerMM);
    const int barLength = Pixels(scaleWidth, pixelsPerMM);
    // Ordinary bars are skipped here: any of the three switches brings up one equator scale, which
    // is given the converted scale from the request.
    if (projection == kRawLatLong) {
        if (scaleMetric || scaleImperial || scaleNautical)
            DrawEquatorScale(canvas, fontPx, scaleFont, barLength, request.scale, interval, pixelsPerMM);
        return;
    }
    // True when a type 10 frame has exactly one of the metric and imperial bars switched on; the
    // nautical switch plays no part.
    const bool singleBar = type == 10 && scaleMetric != scaleImperial;
    // A scale of exactly 5000 still takes the small-scale routine, which is passed false for the
    // nautical bar whatever the setting.
    if (scale > 5000)
        DrawBorderScaleBars(canvas, fontPx, scaleFont, barLength, scaleMetric, scaleImperial, scaleNautical,
                            singleBar);
    else
        DrawSmallScaleBars(canvas, fontPx, scaleFont, barLength, scaleMetric, scaleImperial, false,
                           singleBar);
}

// Draws one map into a rectangle of the canvas. The centre and the scale come from the caller, and
// the work is handed over through "process.ini" and a command. Nothing is drawn when neither the
// box's project nor the page exists.
void DrawBoxMap(const std::string& page, const std::string& box, int furnitureMode, double height,
                double width, double top, double left, double pixelsPerMM, double scale, double centreY,
                double centreX, platform::DeviceContext& canvas) {
    std::string project;
    if (!box.empty()) {
        std::string stored;
        IniText(page, box, "filename", stored);
        if (stored != "none" && !stored.empty()) {
            const std::string path = ReadProjectPath(page, box, "filename");
            if (FileIsThere(path))
                project = path;
        }
    }
    // A box without a usable project of its own shows the page's map.
    if (project.empty())
        project = page;
    if (!FileIsThere(project))
        return;
    // Right and bottom are rounded from the sums and not from width and height alone, so two boxes
    // that meet in millimetres also meet in pixels.
    const platform::CanvasRect rect{Pixels(left, pixelsPerMM), Pixels(top, pixelsPerMM),
                                    Pixels(left + width, pixelsPerMM), Pixels(top + height, pixelsPerMM)};
    const std::string insert = TempFolder() + "previewinsert.emf";
    // A prepared metafile in the temporary folder takes the place of the live map. The return
    // stands outside the load test, so a metafile that cannot be loaded leaves the area empty.
    // Starting one pixel in from the left and top leaves those edges uncovered.
    if (FileIsThere(insert)) {
        platform::EnhancedMetafile metafile;
        std::string message;
        if (metafile.LoadFromFile(insert, message))
            platform::PlayMetafile(canvas, metafile, {rect.left + 1, rect.top + 1, rect.right, rect.bottom});
        return;
    }
    // Gives the canvas a handle that can be written to the file as text. The entry must stay alive
    // until SendCommand has returned, because the receiver finds the canvas through that handle.
    platform::RegisteredCanvas entry(&canvas);
    const std::string process = TempFolder() + "process.ini";
    const std::string section = "Map box";
    IniWriteText(process, section, "canvas", std::to_string(entry.Handle()));
    IniWriteInteger(process, section, "left", rect.left);
    IniWriteInteger(process, section, "top", rect.top);
    IniWriteInteger(process, section, "width", rect.Width());
    IniWriteInteger(process, section, "height", rect.Height());
    IniWriteReal(process, section, "pixels per mm", pixelsPerMM);
    // Paper millimetres become ground metres: at 1:25,000 and 10 pixels per mm, one pixel covers
    // 25,000 / 10,000 = 2.5 m.
    IniWriteReal(process, section, "metres per pixel", scale / (pixelsPerMM * 1000));
    IniWriteReal(process, section, "centre x", centreX);
    IniWriteReal(process, section, "centre y", centreY);
    IniWriteText(process, section, "project", project);
    IniWriteText(process, section, "live layer", project);
    std::string savedMode;
    // The mode is set in the project file itself for the length of the command, so the earlier
    // value is read first and put back afterwards. This relies on the drawing being finished when
    // SendCommand returns.
    IniText(project, "Map", "furniture mode", savedMode);
    IniWriteInteger(project, "Map", "furniture mode", furnitureMode);
    SendCommand(kDrawProjectOntoCanvas, 1);
    // A key that was missing before is removed again, so the project does not end up with a
    // literal "none".
    if (savedMode == "none")
        IniDeleteKey(project, "Map", "furniture mode");
    else
        IniWriteText(project, "Map", "furniture mode", savedMode);
}

// Returns the scale's denominator at which the project's limits fit into the given millimetres and
// sets the centre to their middle. 10,000 m across 200 mm needs 50,000; the larger of the two
// directions wins, and 1 per cent is added as a margin, giving 50,500. A size of 0 or less leaves
// that direction out.
double FitScaleToLimits(const std::string& projectFile, double& centreX, double& centreY, double height,
                        double width) {
    const double xMin = IniDoubleOr(projectFile, "Map", "x min limit", 0);
    const double xMax = IniDoubleOr(projectFile, "Map", "x max limit", 1);
    const double yMin = IniDoubleOr(projectFile, "Map", "y min limit", 0);
    const double yMax = IniDoubleOr(projectFile, "Map", "y max limit", 1);
    centreX = (xMin + xMax) / 2;
    centreY = (yMin + yMax) / 2;
    const double byHeight = height > 0 ? (yMax - yMin) / height * 1000 : 0;
    const double byWidth = width > 0 ? (xMax - xMin) / width * 1000 : 0;
    return std::max(byHeight, byWidth) * 1.01;
}

// Draws the page's map with a plain outline instead of a frame. Styles 2 and 3 have a second line
// inside the first, and the map is drawn smaller to make room for both.
void DrawPageMapWithBorder(platform::DeviceContext& canvas, const std::string& pageFile,
                           const std::string& boxSection, int borderStyle, double lineWidth, double height,
                           double width, double top, double left, double pixelsPerMM, double scale,
                           double centreY, double centreX) {
    const double inset = borderStyle == 2 ? 3 * lineWidth : borderStyle == 3 ? 4 * lineWidth : 0;
    const double mapHeight = height - 2 * inset, mapWidth = width - 2 * inset;
    // A negative scale asks for a fit to the limits. It also replaces the caller's centre, and the
    // scale found is stored in the page for later use.
    if (scale < 0) {
        scale = FitScaleToLimits(pageFile, centreX, centreY, mapHeight, mapWidth);
        IniWriteReal(pageFile, "printer", "scale", scale);
    }
    Guarded([&] {
        DrawBoxMap(pageFile, boxSection, 1, mapHeight, mapWidth, top + inset, left + inset, pixelsPerMM,
                   scale, centreY, centreX, canvas);
    });
    // Runs even after a failed map, since a clip left behind by the map would cut off the outline.
    canvas.RemoveClip();
    if (borderStyle <= 0)
        return;
    // At least one pixel, so a thin line does not vanish at low resolution.
    const int pen = std::max(1, Pixels(lineWidth, pixelsPerMM));
    const auto outline = [&](double insetMM, int penWidth) {
        canvas.SelectPen(
            platform::PenSpec{platform::PenStyle::Solid, penWidth, platform::RgbColour(0, 0, 0)});
        // The null brush leaves the inside unfilled; otherwise the rectangle would cover the map
        // just drawn.
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0});
        canvas.Rectangle(Pixels(left + insetMM, pixelsPerMM), Pixels(top + insetMM, pixelsPerMM),
                         Pixels(left + width - insetMM, pixelsPerMM),
                         Pixels(top + height - insetMM, pixelsPerMM));
    };
    // Style 3 has a double-width outer line and a normal one three line widths in, with the map
    // starting at four. For a line width of 0.5 mm that is 1.5 and 2 mm. Style 2 uses two and
    // three line widths.
    if (borderStyle == 3) {
        outline(0, 2 * pen);
        outline(3 * lineWidth, pen);
    } else {
        outline(0, pen);
        if (borderStyle == 2)
            outline(2 * lineWidth, pen);
    }
    canvas.SelectPen(platform::PenSpec{});
    canvas.SelectBrush(platform::BrushSpec{});
}

// The order of the steps is the stacking order: the first map pass lies underneath, the frame and
// grid above it, and the second pass on top. Each step is guarded separately, so one that fails
// does not stop the next.
void DrawFramedMapBox(platform::DeviceContext& canvas, const std::string& pageFile,
                      const std::string& boxSection, bool autoIntervals, bool withMap, bool withGrid,
                      double pixelsPerMM, double height, double width, double top, double left, double scale,
                      double centreY, double centreX) {
    // Section "Map" is the page's own map, not a box.
    const std::string box = LowerText(boxSection) == "map" ? std::string() : boxSection;
    // The page's own map keeps its frame keys in section "Map".
    Tframerec frame(pageFile, box.empty() ? std::string("Map") : box);
    // Worked out once from the loaded settings, so both map passes cover the same area.
    const InnerArea inner = InsideFrame(frame, height, width, top, left);
    const std::string project = frame.BoxProject().empty() ? pageFile : frame.BoxProject();
    if (withMap) {
        // The fit uses the inner area, as the border and margins take room away from the map. The
        // centre and scale found here carry over to the frame and the second pass, which keeps the
        // grid aligned with the map.
        if (scale < 0) {
            scale = FitScaleToLimits(project, centreX, centreY, inner.height, inner.width);
            IniWriteReal(pageFile, "printer", "scale", scale);
            if (!box.empty())
                IniWriteReal6(pageFile, box, "frame-preview scale", scale);
        }
        Guarded([&] {
            frame.DrawMap(pageFile, box, 0, inner.height, inner.width, inner.top, inner.left, pixelsPerMM,
                          scale, centreY, centreX, canvas);
        });
    }
    // The map pass may leave its own clip behind, and the frame lies outside the map's area, so
    // the base clip has to come back before the frame is drawn.
    RestoreBaseClip(canvas);
    // A stored interval of 0 passes ReadInteger but gives no usable grid, so the intervals are
    // then computed from the scale.
    frame.autoIntervals = autoIntervals || frame.interval <= 0;
    if (!withGrid) {
        // Changes this temporary frame only and is not saved, so the box keeps its grid settings
        // in the page.
        frame.grid = 0;
        frame.llGrid = 0;
    }
    if (frame.projection == kNoGraticule || frame.projection == kPlainXY)
        frame.llGrid = 0;
    if (frame.type > 0)
        Guarded([&] { frame.Draw(canvas, height, width, top, left, pixelsPerMM, scale, centreY, centreX); });
    if (withMap)
        Guarded([&] {
            // The same area, scale and centre as in the first pass, with a different furniture
            // mode.
            frame.DrawMap(pageFile, box, 3, inner.height, inner.width, inner.top, inner.left, pixelsPerMM,
                          scale, centreY, centreX, canvas);
        });
}

// Returns the margins and the border width separately; the caller adds them up. Margins runs first
// because it resets the border width when there is no frame. Constructing the frame may write
// defaults into the page.
void FrameMarginsOfBox(const std::string& pageFile, const std::string& boxSection, double& left,
                       double& borderWidth, double& top, double& bottom, double& right) {
    Tframerec frame(pageFile, boxSection);
    frame.Margins(left, top, bottom, right);
    borderWidth = frame.borderWidth;
}

// Returns width divided by height of the map's area and hands back the width in millimetres. A box
// of 200 by 200 with a border of 15 and no margins gives 170 and a ratio of 1. If margins and
// border use up the whole height, the answer is 0, while width is still set.
double MapAreaOfBox(const std::string& pageFile, const std::string& boxSection, double& width) {
    double height = IniDoubleOr(pageFile, boxSection, "height mm", 200);
    width = IniDoubleOr(pageFile, boxSection, "width mm", 200);
    Tframerec frame(pageFile, boxSection);
    if (frame.type > 0) {
        double left = 0, top = 0, bottom = 0, right = 0;
        frame.Margins(left, top, bottom, right);
        width -= left + right + 2 * frame.borderWidth;
        height -= top + bottom + 2 * frame.borderWidth;
    }
    return height > 0 ? width / height : 0;
}

// Width in millimetres of the map area that MainMapAspect last found; it keeps its old value when
// a page has no map box.
double MainMapWidth = 0;

double MainMapAspect(const std::string& pageFile) {
    const int boxes = static_cast<int>(IniDoubleOr(pageFile, "Map", "boxes", 0));
    std::string mapBox;
    for (int n = 1; n <= boxes; ++n) {
        std::string kind;
        IniLower(pageFile, "Map-box " + std::to_string(n), "type", kind);
        // The loop does not stop at a match, so with several map boxes the one with the highest
        // number counts. Boxes are numbered from 1.
        if (kind == "map")
            mapBox = "Map-box " + std::to_string(n);
    }
    // A ratio of 0 tells the caller that there is no map box.
    if (mapBox.empty())
        return 0;
    double width = 0;
    const double aspect = MapAreaOfBox(pageFile, mapBox, width);
    MainMapWidth = width;
    return aspect;
}
