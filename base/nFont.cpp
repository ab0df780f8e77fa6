// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFont.h"

// Builds font descriptions as plain values. The public makers all pass through `MakeFont`, which
// cleans the face name by cutting it just before the blank that precedes a bracket; a name that
// starts with the bracket becomes empty. The plain and text variants fix the escapement at 0.
std::string FaceWithoutScript(const std::string& face) {
    const size_t bracket = face.find('[');
    if (bracket == std::string::npos)
        return face;
    // The blank before the bracket goes too.
    return face.substr(0, bracket > 0 ? bracket - 1 : 0);
}

TFontSpec MakeFont(int height, int escapement, bool bold, bool italic, const std::string& face) {
    TFontSpec font;
    // A negative height asks for the character height without internal leading, so 12 is stored as
    // -12; callers pass the positive number.
    font.height = -height;
    font.width = 0;
    font.escapement = escapement;
    font.orientation = 0;
    font.weight = bold ? 700 : 400;
    font.italic = italic;
    font.underline = false;
    font.strikeOut = false;
    font.charSet = 1; // the default character set
    font.outPrecision = 0;
    font.clipPrecision = escapement != 0 ? platform::kClipLhAngles : 0;
    font.quality = 0;
    font.pitchAndFamily = 4;
    font.face = FaceWithoutScript(face);
    return font;
}

TFontSpec MakePlainFont(int height, bool bold, bool italic, const std::string& face) {
    return MakeFont(height, 0, bold, italic, face);
}

TFontSpec MakeTextFont(int height, bool bold, bool italic, const std::string& face) {
    return MakeFont(height, 0, bold, italic, face);
}

TFontSpec MakeAngledFont(int height, int escapement, bool bold, bool italic, const std::string& face) {
    return MakeFont(height, escapement, bold, italic, face);
}
