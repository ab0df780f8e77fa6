// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "formats/niRead.h"

#include <cstdint>
#include <string>
#include <vector>

// What the head of one geo-tagged web page says: its position, date, label, priority and
// feature, read from META tags of the form <META NAME="GEO REFERENCE" CONTENT="100, 200">.
//
// The head is read tag by tag up to "</HEAD>" (a page without one is read to its end); a tag is
// the text up to and including the next ">". Attributes are parsed, so NAME and CONTENT may be
// written in any letter case and spacing, with double, single or no quotes.
class Thtm : public niRead::Tread {
public:
    // Reads the head of the file just opened.
    void ReadHeader() override;

    std::vector<std::string> bodyLines; // the tags that were not recognised, in reading order
    bool latLong = false;               // the position came from GEO LATLONG
    std::string title;
    std::string keywords;
    std::string label; // GEO LABEL, else the title, else the page's file name
    std::string timeZone;
    std::string feature = "default";
    TDateTime dateTime = 0; // GEO DATETIME, else the moment of reading
    int32_t priority = 0;
    int32_t style = 0;
    double x = 0, y = 0, z = 0;
    bool placed = false; // a GEO REFERENCE or GEO LATLONG tag was found
};

// A GEO DATETIME value: ISO 8601 ("2026-12-17T10:30:00", "2026-12-17 10:30", a date alone)
// first, then the program's own date and time forms; false when neither reads it.
bool ParseGeoDateTime(const std::string& text, TDateTime& dateTime);
