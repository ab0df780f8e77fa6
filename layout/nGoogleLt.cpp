// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nGoogleLt.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/nZip.h"
#include "geodesy/ngLL.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/ab_File.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// Writes a georeferenced image as a ground overlay and can open the result in a viewer.
// WriteOverlay chooses between a plain file with an image copy beside it and an archive staged in
// a work folder; both take their text from OverlayText, which gets the box in degrees from
// LatLonBox. SetImage must come first, and Converter too when the image lies in a grid. A step
// that fails leaves its reason in m_error, which WriteOverlay clears at its start.
constexpr const char* kNamespace = "http://earth.google.com/kml/2.0";
constexpr const char* kWebAddress = "https://kartolo.example.org";
constexpr const char* kViewName = "Kartolo View.kmz";

// The decimal sign of snprintf follows the process's numeric locale, so the overlay is only valid
// while that is the C locale.
std::string Degrees(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.14f", value); // the C locale's point
    return text;
}

// Works character by character, so the ampersands it inserts are not escaped again. Quotation
// marks stay as they are, which is enough for text between tags but not for an attribute value.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

// A dot counts only after the last slash: "maps/view.kml" gives "maps/view", while "maps.v2/view"
// is returned whole.
std::string BaseOf(const std::string& target) {
    const size_t dot = target.rfind('.');
    const size_t slash = target.find_last_of("/\\");
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? target
                                                                                   : target.substr(0, dot);
}

} // namespace

bool Tzip::ZipFiles(const std::vector<std::string>& files, const std::string& archive) {
    // The leading :: selects the free function; without it this method would call itself.
    return ::ZipFiles(files, archive);
}

bool Tzip::ZipTo(const std::string& archive) {
    const bool zipped = ZipFiles(m_files, archive);
    // The list is emptied after a failure as well, so the next archive does not inherit these
    // files.
    m_files.clear();
    return zipped;
}

std::string OverlayColour(int opacity) {
    // An opacity of 45 gives 114.75, rounded to 115, and so "73ffffff". The clamp keeps the alpha
    // at two digits for percentages outside 0 to 100.
    const int alpha = std::clamp(static_cast<int>(std::lround(opacity * 2.55)), 0, 255);
    char text[16];
    std::snprintf(text, sizeof text, "%02xffffff", alpha);
    return text;
}

bool TgoogleLt::LatLonBox(double& north, double& south, double& east, double& west) {
    TbitmapFile image;
    image.OpenFile(m_image);
    if (image.OpenFailed || image.Width <= 0) {
        m_error = m_image + ": the image cannot be read";
        return false;
    }
    // Equal left and right sides mean the image brought no extent of its own, so a calibration is
    // looked for.
    if (image.Xmin == image.Xmax)
        image.FindCalibration();
    const double left = image.Xmin;
    const double bottom = image.Ymin;
    const double right = image.Xmax;
    const double top = image.Ymax;
    if (right > 181 || top > 90 || left < -181 || bottom < -90) {
        if (Converter == nullptr) {
            m_error = m_image + ": the image lies in a grid and there is no converter to degrees";
            return false;
        }
        // A grid rectangle is generally not a rectangle in degrees. North and south are therefore
        // taken at the middle of the top and bottom sides, east and west at the middle of the
        // right and left sides.
        const double middleX = (left + right) / 2;
        const double middleY = (bottom + top) / 2;
        double longitude = 0;
        bool converted = Converter->GridToLatLongD(longitude, north, middleX, top);
        // The call stands before the && so that it is made even when an earlier one failed.
        converted = Converter->GridToLatLongD(longitude, south, middleX, bottom) && converted;
        double latitude = 0;
        converted = Converter->GridToLatLongD(east, latitude, right, middleY) && converted;
        converted = Converter->GridToLatLongD(west, latitude, left, middleY) && converted;
        if (!converted) {
            m_error = m_image + ": the image's corners could not be converted to degrees";
            return false;
        }
        return true;
    }
    north = top;
    south = bottom;
    east = right;
    west = left;
    return true;
}

// The box is worked out before the text is cleared, so on failure the caller's text is left as it
// was.
bool TgoogleLt::OverlayText(const std::string& href, const std::string& name, int opacity,
                            std::string& text) {
    double north = 0, south = 0, east = 0, west = 0;
    if (!LatLonBox(north, south, east, west))
        return false;
    const auto line = [&text](const std::string& each) { text += each + "\n"; };
    text.clear();
    line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line(std::string("<kml xmlns=\"") + kNamespace + "\">");
    line("<GroundOverlay>");
    line("<name>" + Escaped(name) + "</name>");
    // The CDATA section lets the link's markup stand in the description without escaping.
    line(std::string("<description><![CDATA[Created with <a href=\"") + kWebAddress +
         "\">Kartolo</a>]]></description>");
    line("<color>" + OverlayColour(opacity) + "</color>");
    line("<Icon>");
    line("<href>" + Escaped(href) + "</href>");
    line("</Icon>");
    line("<LatLonBox>");
    line("<north>" + Degrees(north) + "</north>");
    line("<south>" + Degrees(south) + "</south>");
    line("<east>" + Degrees(east) + "</east>");
    line("<west>" + Degrees(west) + "</west>");
    line("</LatLonBox>");
    line("</GroundOverlay>");
    line("</kml>");
    return true;
}

bool TgoogleLt::WriteOverlay(const std::string& target, const std::string& name, int opacity) {
    m_error.clear();
    const int32_t type = FileTypeOf(target);
    const std::string extension = FileTypeExtension(FileTypeOf(m_image));
    // For the target "out/view.kml" and an image of type png this gives "out/view_Google.png". An
    // archive uses only the name part of it.
    const std::string copy = BaseOf(target) + "_Google." + extension;
    const std::string copyName = std::filesystem::path(copy).filename().string();
    if (type == FileTypeKml) {
        // The image is put in place before the overlay is written, so a failed copy leaves the
        // target untouched.
        if (!FileIsThere(copy) && !platform::CopyFileReplacing(m_image, copy)) {
            m_error = copy + ": the image could not be copied";
            return false;
        }
        std::string text;
        if (!OverlayText(copy, name, opacity, text))
            return false;
        if (!platform::ReplaceFileContent(target, text)) {
            m_error = target + ": the overlay could not be written";
            return false;
        }
        return true;
    }
    // Any other type ends here with false and an empty error text.
    if (type != FileTypeKmz)
        return false;
    // The archive's two files are staged in a private folder, so no file beside the target is
    // made, overwritten or deleted.
    const std::string work = ToolWorkFolder("kmz");
    if (work.empty()) {
        m_error = target + ": no folder to make the archive in";
        return false;
    }
    std::string kmlName = std::filesystem::path(target).filename().string();
    // Changes the last letter only, so "view.kmz" becomes "view.kml".
    kmlName.back() = 'l';
    const std::string kml = work + kmlName;
    const std::string image = work + copyName;
    std::string text;
    // Inside the archive both files lie side by side, so the overlay refers to the image by name
    // alone and not by its path as above.
    bool made = OverlayText(copyName, name, opacity, text);
    if (made && !(platform::ReplaceFileContent(kml, text) && platform::CopyFileReplacing(m_image, image))) {
        m_error = target + ": the overlay could not be staged";
        made = false;
    }
    if (made) {
        m_zip.Add(kml);
        m_zip.Add(image);
        if (!m_zip.ZipTo(target)) {
            m_error = ZipErrorText();
            made = false;
        }
    }
    // The work folder goes away after success and failure alike. An error in removing it is
    // ignored and does not change the result.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return made;
}

bool TgoogleLt::ViewInViewer(const std::string& name) {
    // The file name is fixed, so each call replaces the view written by the one before.
    const std::string file = TempFolder() + kViewName;
    if (!WriteOverlay(file, name, 45))
        return false;
    const std::string viewer = ProgramForExtension("kml");
    if (viewer.empty() || !platform::StartDetached(viewer, {file})) {
        m_error = "No program to view \"" + file + "\" is registered for KML files";
        return false;
    }
    return true;
}

bool KmlViewerPresent() {
    std::string viewer = ProgramForExtension("kml");
    if (viewer.empty() || !FileIsThere(viewer))
        return false;
    // Lowering the case comes after the file test, because the path may be case-sensitive. The
    // unsigned char parameter matters: tolower is undefined for negative values.
    std::transform(viewer.begin(), viewer.end(), viewer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return viewer.find("google") != std::string::npos;
}
