// SPDX-License-Identifier: GPL-3.0-or-later
// The command words that rewrite drawings, pass attributes between them, describe images, save
// the view as a picture and export the live layer's table.
#include "actions/nExecute_parts.h"

#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/nInherit.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/MetafilePlayer.h"
#include "raster/nbBitmap.h"
#include "raster/nbRead.h"
#include "render/nScript.h"
#include "styles/nEmf.h"
#include "vectortools/PolygonTidyRoutines.h"
#include "vectortools/nNameCopy.h"

#include <cmath>
#include <cstdio>

namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// A real in the general form of up to 15 significant digits with the user's decimal separator.
std::string LocaleReal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    const char separator = platform::LocaleDecimalSeparator();
    for (char& c : text)
        if (c == '.')
            c = separator;
    return text;
}

} // namespace

bool EditDrawingNames(const std::string& source, const std::string& target, TnameEdit operation,
                      std::string* error) {
    if (!FileIsThere(source))
        return true;
    const std::string written = target.empty() || target == "none" ? source : target;
    if (!CommandMayWrite(written, error))
        return false;
    // In place, the operation reads a copy in "op.dra" and writes the source's name; the source
    // is replaced only once the new file is whole.
    std::string read = source;
    const std::string copy = TempFolder() + "op.dra";
    if (LowerText(written) == LowerText(source)) {
        DeleteFileIfThere(copy);
        if (!platform::CopyFileReplacing(source, copy))
            return Fail(error, copy + ": the drawing could not be copied");
        read = copy;
    }
    bool done = false;
    switch (operation) {
    case TnameEdit::IdsFromCaptions:
        done = IdsFromCaptions(read, written);
        break;
    case TnameEdit::CaptionsFromIds:
        done = CaptionsFromIds(read, written);
        break;
    case TnameEdit::RemoveDuplicateObjects:
        done = RemoveDuplicateObjects(read, written);
        break;
    }
    if (read == copy)
        DeleteFileIfThere(copy);
    if (!done)
        return Fail(error, written + ": the drawing could not be written");
    return true;
}

nInherit::TinheritSetup InheritSetupForCommand(const TcommandSection& keys) {
    nInherit::TinheritSetup setup;
    setup.firstFiles = {keys.TextOrEmpty("target")};
    setup.secondFiles = {keys.TextOrEmpty("source")};
    setup.direction = true;
    // The target's table is read from "target table"; older scripts wrote the key misspelt as
    // "targeet table", which is still taken when the right one is missing.
    std::string targetTable = keys.TextOrEmpty("target table");
    if (targetTable.empty())
        targetTable = keys.TextOrEmpty("targeet table");
    setup.source = {keys.TextOrEmpty("target database"), targetTable, keys.TextOrEmpty("target link column")};
    setup.other = {keys.TextOrEmpty("source database"), keys.TextOrEmpty("source table"),
                   keys.TextOrEmpty("source link column")};
    std::string columns = keys.TextOrEmpty("columns");
    while (!columns.empty()) {
        const std::string name = TakeFirstField(columns);
        if (!name.empty())
            setup.columns.push_back(name);
    }
    setup.inheritData = !setup.columns.empty();
    const auto yes = [&](const char* key) {
        std::string value;
        IniTextOr(keys.file, keys.section, key, value, "yes");
        return value == "yes";
    };
    setup.inheritStyle = yes("inherit styles");
    setup.inheritLabel = yes("inherit labels");
    // "target in source": the target's seeds are tested inside the source's polygons.
    setup.seedRule = !yes("target in source");
    return setup;
}

bool InheritForCommand(const TcommandSection& keys, std::string* error) {
    const nInherit::TinheritSetup setup = InheritSetupForCommand(keys);
    if (!CommandMayWrite(setup.firstFiles.front(), error))
        return false;
    if (!nInherit::RunInheritance(setup))
        return Fail(error, setup.firstFiles.front() + ": the attributes could not be inherited");
    return true;
}

bool WriteImageCalibration(const std::string& source, const std::string& target, std::string* error) {
    if (!CommandMayWrite(target, error))
        return false;
    Tmapbits image;
    image.LoadImage(source);
    if (image.isNull())
        return Fail(error, source + ": the image cannot be read");
    const double m = image.MetresPerPixel();
    const double x = image.Left();
    const double y = image.Bottom();
    const std::string text = "pixel width=" + std::to_string(image.width()) + "\r\n" +
                             "pixel height=" + std::to_string(image.height()) + "\r\n" +
                             "metres per pixel=" + LocaleReal(m) + "\r\n" + "minx=" + LocaleReal(x) + "\r\n" +
                             "miny=" + LocaleReal(y) + "\r\n" + "maxx=" + LocaleReal(x + image.width() * m) +
                             "\r\n" + "maxy=" + LocaleReal(y + image.height() * m) + "\r\n";
    DeleteFileIfThere(target);
    if (!platform::ReplaceFileContent(target, text))
        return Fail(error, target + ": the calibration could not be written");
    return true;
}

bool SaveScreenImage(TMapFrame& frame, const std::string& target, int width, std::string* error) {
    if (!CommandMayWrite(target, error))
        return false;
    const int32_t kind = FileTypeOf(target);
    // Bitmaps and JPEG pictures only; a kind that is not written fails the section with the
    // reason, so that a script does not go on as if the picture were there.
    if (kind == FileTypeEcw)
        return Fail(error, target + ": the view cannot be saved as an ECW image: ECW compression is not "
                                    "available in this version of the program");
    if (kind != FileTypeBitmap && kind != FileTypeJpeg)
        return Fail(error, target + ": the view is saved only as a bitmap (.bmp) or JPEG picture (.jpg)");
    const TMapPanel* panel = frame.MapPanel();
    if (!panel || panel->width() < 1)
        return Fail(error, target + ": there is no map view to save");
    if (width < 1)
        return Fail(error, target + ": the picture width must be at least one pixel");
    const std::string preview = TempFolder() + "preview.emf";
    // A metafile of an earlier render must not pass for this one's.
    DeleteFileIfThere(preview);
    frame.SaveScreenImage(TMapFrame::kImageForCaller);
    return SaveViewImage(target, width, error);
}

bool SaveViewImage(const std::string& target, int width, std::string* error) {
    const std::string preview = TempFolder() + "preview.emf";
    platform::EnhancedMetafile metafile;
    std::string message;
    double widthMm = 0, heightMm = 0;
    const bool loaded = metafile.LoadFromFile(preview, message) &&
                        EmfFileSizeMm(preview, widthMm, heightMm) && widthMm > 0 && heightMm > 0;
    bool saved = false;
    if (loaded) {
        const int height = std::max(1, static_cast<int>(std::lround(width * heightMm / widthMm)));
        TbmRead writer;
        const QImage picture =
            platform::RenderMetafile(metafile, width, height).convertToFormat(QImage::Format_RGB888);
        saved = writer.SaveBitmap(picture, target, 0, 0, width, height, 1, TbmRead::SaveUncalibrated);
    }
    DeleteFileIfThere(preview);
    if (!loaded)
        return Fail(error, target + ": the view could not be rendered");
    if (!saved)
        return Fail(error, target + ": the view could not be saved");
    return true;
}

bool SaveLiveTable(TMapFrame& frame, const std::string& database, const std::string& table,
                   std::string* error) {
    if (!CommandMayWrite(database, error))
        return false;
    TliveLay* live = frame.LiveLayer();
    nDataRead::TdataRead* reader = live ? live->LiveTable() : nullptr;
    if (!reader)
        return true;
    if (!reader->SaveAs(database, table))
        return Fail(error, database + ": the live table could not be written");
    return true;
}
