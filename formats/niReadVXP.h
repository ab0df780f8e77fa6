// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/IdrisiText.h"
#include "formats/niRead.h"

#include <cstdint>
#include <string>

class Tvector;

// Idrisi vector export files (".vxp", see formats/IdrisiText.h) for the vector front `Tvector`:
// one layer of lines (kind 1), polygons (kind 2) or points (kind 3).
//
// Reading: each feature becomes an object of the layer's kind whose name is the feature's
// "ID or Value"; the first and last vertex of each part carry the key-vertex flag and the last
// vertex of each part before another the pen-up flag; a polygon read whole has its label placed
// inside it. A feature that the file ends inside keeps the vertices read and ends the reading.
//
// Writing: only objects of the layer's kind are written (others leave no trace and take no
// feature number); "ID or Value" is the style number (id mode 1), the object's id (2) or the
// feature number. The header's feature count is the caller's count until the trailer, which
// writes the number of features actually written (the count stands in a field wide enough for
// any count, padded with blanks). Numbers with a point and `decimals` decimals.
class TidrisiV : public niRead::Tread {
public:
    TidrisiV();

    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    void WriteHeader() override;
    void WriteObject(gobRec* obj) override;
    void WriteTrailer() override;

    // The front's kind setting (followed when it changes later), feature count, id mode and
    // decimals.
    void TakeSettings(const Tvector& front);
    void SetDecimals(int n) { decimals = n; }

    int32_t decimals = 6;
    int32_t fileKind = 1;
    int32_t idMode = 0;
    int32_t featureCount = 0;
    int32_t featureCounter = 0;

private:
    // The last stop the log was told of.
    std::string m_reportedFault;
    bool NextLine(std::string& line);
    void WriteCountLine(int32_t count);

    idrisi::FeatureReader m_reader{[this](std::string& line) { return NextLine(line); }};
    const Tvector* m_front = nullptr;
    int32_t m_frontKind = 0;
    int64_t m_countLineAt = -1;
};
