// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

// MrSID images through the two optional programs of the plugin folder: "mrsidgeoinfo_win.exe"
// writes an image's facts into a log, "mrsidgeodecode_win.exe" decodes a region into a BMP file
// (platform/PluginLibrary.h gives their names on this system and which files are trusted). The
// programs are started directly with an argument list, never through a shell, and waited for;
// their logs and bitmaps go into a private work folder that is removed afterwards.
//
// The facts are kept in an info file, an ini file named as the image with "info" appended
// (map.sidinfo for map.sid) beside the image, or in the temporary folder when the image's
// folder is read-only, section [calibration]: "width", "height", "bitdepth", "leftx", "topy",
// "mpx", "mpy" (metres per pixel, both positive). Edges are the outer edges of the image.
namespace ab_MrSid_old {

inline constexpr const char* kInfoProgram = "mrsidgeoinfo_win.exe";
inline constexpr const char* kDecodeProgram = "mrsidgeodecode_win.exe";

struct TmrSidFacts {
    int width = 0;
    int height = 0;
    int bitDepth = 24;
    double leftX = 0;
    double topY = 0;
    double metresPerPixelX = 1;
    double metresPerPixelY = 1;
};

// The facts of an info log: a line holding " width:", " height:", " nband:" (bands; the depth is
// 8 a band, 1 without such a line), " X UL:", " Y UL:", " X res:" or " Y res:" has its value from
// its 22nd character on; the corner values are pixel centres, so left x moves left and top y up
// by half a pixel; the y resolution is negative in the log. Nothing when the log names neither
// a width nor a height.
std::optional<TmrSidFacts> ReadInfoLog(const std::string& text);

// The arguments of the two programs (without the program itself).
std::vector<std::string> InfoArguments(const std::string& image, const std::string& log);
std::vector<std::string> DecodeArguments(const std::string& image, const std::string& bitmap, double column,
                                         double row, double width, double height, int level);
// The reduction level of a region of `regionWidth` pixels decoded into `outputWidth`: the whole
// part of log2(regionWidth / outputWidth), at least 0.
int DecodeLevel(double regionWidth, double outputWidth);

// The info file of an image (see above).
std::string InfoFileName(const std::string& image);

class TMrSidOld {
public:
    TMrSidOld();
    // Both programs present and trusted.
    static bool ToolsPresent();
    bool Available() const { return m_available; }

    // Reads the facts from the info file, or runs the info program and writes the info file.
    // False when unavailable or when no facts could be had (width and height stay 0).
    bool Open(const std::string& fileName);
    // Decodes the region of the full image (columns from `leftColumn`, rows from `topRow`,
    // `regionWidth` x `regionHeight` pixels) at the reduction level that fits `outputWidth`, and
    // stretches it into `Output` at outputWidth x outputHeight. Shows "MrSid bitmap not
    // generated", "MrSid bitmap failed to load" or "MrSid bitmap failed to draw" on failure.
    bool Decode(int outputWidth, int outputHeight, double regionHeight, double regionWidth, double topRow,
                double leftColumn);
    // Decodes the part of the image inside a ground window at `metresPerPixel` screen metres a
    // pixel; `LeftOffset`/`TopOffset` say where `Output` goes when the window passes the image's
    // left or top edge. False when the window misses the image.
    bool DrawWindow(double metresPerPixel, double top, double right, double lower, double left);

    const std::string& FileName() const { return m_fileName; }
    const TmrSidFacts& Facts() const { return m_facts; }
    double RightX() const { return m_rightX; }
    double LowerY() const { return m_lowerY; }
    int RowBytes() const { return m_facts.width * 3; }
    const QImage& Output() const { return m_output; }
    int LeftOffset() const { return m_leftOffset; }
    int TopOffset() const { return m_topOffset; }
    // How long a program may take, in milliseconds.
    int TimeoutMs = 60000;

private:
    bool m_available = false;
    std::string m_fileName;
    TmrSidFacts m_facts;
    double m_rightX = 0;
    double m_lowerY = 0;
    QImage m_output;
    int m_leftOffset = 0;
    int m_topOffset = 0;
};

} // namespace ab_MrSid_old
