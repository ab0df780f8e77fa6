// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reprojection of whole vector files, object by object, through the vector file front
// (`Tvector`): every vertex of every object moves from grid coordinates to latitude/longitude,
// back, or from a datum to WGS84 and back, and the objects are written to the target, whose
// format its file type picks. Latitude/longitude files hold longitude in x and latitude in y,
// in degrees (WGS84 unless a datum shift says otherwise).
//
// The settings come from an ini file, by default "projections.ini" of the configuration folder:
// a projection section as the converter reads it (ngLL.h `TgLL::SetUp`) for directions 0 and 1,
// a datum section (nDatum.h `ReadDatumRec`) for directions 2 and 3. A section that sets up no
// projection leaves the converter at code -1, which converts as the National Grid.
//
// Every routine answers true when it wrote the target. The target is written under a temporary
// name beside it and renamed over it once whole, so a failed or aborted run (Escape held, a
// vertex that does not convert, a write that fails) leaves the old target, or none, as it was;
// a file converted onto itself is replaced the same way. An existing target is replaced only
// when the user confirms (`ConfirmOverwrite`). Failures leave a line naming the file and the
// fault in `ReprojectionLogLines`. KML sources and GPX targets are not converted in this build
// (false and a log line).

enum ReprojectionDirection : int32_t {
    kGridToLatLong = 0,
    kLatLongToGrid = 1,
    kDatumToWgs84 = 2,
    kWgs84ToDatum = 3,
};

bool ReprojectVectorFile(const std::string& source, const std::string& target, const std::string& section,
                         int32_t direction, const std::string& settingsFile = "");

// The four directions with the default settings file.
bool GridFileToLatLong(const std::string& source, const std::string& target, const std::string& section);
bool LatLongFileToGrid(const std::string& source, const std::string& target, const std::string& section);
bool DatumFileToWgs84(const std::string& source, const std::string& target, const std::string& section);
bool Wgs84FileToDatum(const std::string& source, const std::string& target, const std::string& section);

// Directions 0 and 1 for the actions, from a projection text: "osgb" (any case) is the National
// Grid (the section "use os"); a text holding ": " names a datum of the default settings file
// ("<name>: <location>", compared exactly), and the file then shifts from that datum to WGS84
// (`GridFileToLatLongSpec`) or from WGS84 to it (`LatLongFileToGridSpec`); any other text is a
// section of the default settings file.
bool GridFileToLatLongSpec(const std::string& source, const std::string& target,
                           const std::string& projectionText);
bool LatLongFileToGridSpec(const std::string& source, const std::string& target,
                           const std::string& projectionText);

// Grid to grid through latitude/longitude: the source, in the projection of the text, goes to a
// scratch file "tempconvert.<target's extension>" in the temporary folder and from there to the
// target in the target section; the scratch file is deleted. The target is confirmed once.
bool GridFileToGrid(const std::string& source, const std::string& sourceProjectionText,
                    const std::string& target, const std::string& targetSection);

// Lines logged by the reprojection, oldest first; also written to the standard log stream.
const std::vector<std::string>& ReprojectionLogLines();
void ClearReprojectionLogLines();
