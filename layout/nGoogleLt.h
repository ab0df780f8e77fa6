// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class TgLL;

// The map view as a KML 2.0 ground overlay for an outside globe viewer: a picture of the view
// placed by a latitude/longitude box, written as a ".kml" file beside a copy of the image or as
// a ".kmz" archive holding both.
//
// The box comes from the image's ground extent (raster/ab_File.h): an extent inside -181..181
// by -90..90 is taken as degrees; any other is in the project's grid and is converted with the
// map frame's converter (not owned; set before writing). Numbers carry 14 decimals and a point.

// Zip archives of a list of files (base/nZip.h): each file under its name alone; the archive is
// replaced whole or not at all.
class Tzip {
public:
    void Add(const std::string& file) { m_files.push_back(file); }
    // Makes the archive from the list, then empties the list.
    bool ZipTo(const std::string& archive);
    static bool ZipFiles(const std::vector<std::string>& files, const std::string& archive);

private:
    std::vector<std::string> m_files;
};

class TgoogleLt {
public:
    void SetImage(const std::string& image) { m_image = image; }
    TgLL* Converter = nullptr;

    // Writes a ".kml" target (the image copied beside it as <base>_Google.<ext> unless that file
    // exists) or a ".kmz" target (the overlay and the image copy inside, nothing left beside
    // it). Opacity in percent. False, with `Error`, when something could not be written; a
    // target of another type gets nothing.
    bool WriteOverlay(const std::string& target, const std::string& name, int opacity);
    // Writes "Kartolo View.kmz" into the instance's private temporary folder at opacity 45 and
    // starts the program registered for ".kml" with it. False when either step failed.
    bool ViewInViewer(const std::string& name);

    // The overlay's lines for the image reference; false when the box cannot be found.
    bool OverlayText(const std::string& href, const std::string& name, int opacity, std::string& text);
    const std::string& Error() const { return m_error; }

private:
    bool LatLonBox(double& north, double& south, double& east, double& west);

    std::string m_image;
    Tzip m_zip;
    std::string m_error;
};

// The KML colour of an overlay at the opacity: alpha round(percent x 2.55) in two lower-case
// hexadecimal digits, then "ffffff".
std::string OverlayColour(int opacity);

// True when a program is registered for ".kml", it exists and its path, in lower case, holds
// "google".
bool KmlViewerPresent();
