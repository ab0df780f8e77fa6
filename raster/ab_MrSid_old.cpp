// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_MrSid_old.h"

#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "platform/FileSystem.h"
#include "platform/PluginLibrary.h"
#include "platform/PrivateFiles.h"
#include "platform/Process.h"
#include "raster/RasterPlugins.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace ab_MrSid_old {
namespace {

// Gets the facts of a MrSID image, and bitmaps of its regions, by running two outside programs and
// reading the files they leave. `Open` takes the facts from an info file, or else runs the info
// program, parses its log and writes that file; then it derives the right and lower edges.
// `DrawWindow` clips a ground window to those edges and converts it to image pixels for `Decode`,
// which runs the other program and stretches its bitmap into `m_output`. Both work on the image
// last given to `Open`.
const char* const kSection = "calibration";

// A number that is not finite reads 0.
double Finite(double value) {
    return std::isfinite(value) ? value : 0;
}

// A count: 0 for what is no whole number of pixels in range.
int Count(double value) {
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. Fractions are cut: 2.9 gives 2.
    return std::isfinite(value) && value >= 0 && value <= std::numeric_limits<int>::max()
               ? static_cast<int>(value)
               : 0;
}

double ValueOf(const std::string& line) {
    // The value stands from the 22nd character on.
    if (line.size() <= 21)
        return 0;
    // `strtod` skips leading blanks and stops at the first character that is not part of a number,
    // so text after the value does no harm; with no number at all the result is 0.
    return Finite(std::strtod(line.c_str() + 21, nullptr));
}

bool Holds(const std::string& line, const char* label) {
    return line.find(label) != std::string::npos;
}

std::string Short(int maxDecimals, double x) {
    return nOS::EnsureOS().RealToShortTextPoint(maxDecimals, x);
}

// Only a missing file gives false. Absent keys take the defaults below, and an existing file is
// used as it stands, so the info program runs again only once that file is gone.
bool ReadInfoFile(const std::string& file, TmrSidFacts& facts) {
    if (!FileIsThere(file))
        return false;
    facts.width = Count(IniDoubleOr(file, kSection, "width", 1));
    facts.height = Count(IniDoubleOr(file, kSection, "height", 1));
    facts.bitDepth = Count(IniDoubleOr(file, kSection, "bitdepth", 24));
    facts.leftX = Finite(IniDoubleOr(file, kSection, "leftx", 0));
    facts.topY = Finite(IniDoubleOr(file, kSection, "topy", facts.width));
    facts.metresPerPixelX = Finite(IniDoubleOr(file, kSection, "mpx", 1));
    facts.metresPerPixelY = Finite(IniDoubleOr(file, kSection, "mpy", 1));
    return true;
}

// The section and key names must stay the same as those in `ReadInfoFile`, which reads this text
// back on the next open.
void WriteInfoFile(const std::string& file, const TmrSidFacts& facts) {
    const std::string text = "[calibration]\r\nwidth=" + std::to_string(facts.width) +
                             "\r\nheight=" + std::to_string(facts.height) +
                             "\r\nleftx=" + Short(8, facts.leftX) + "\r\ntopy=" + Short(8, facts.topY) +
                             "\r\nmpx=" + Short(8, facts.metresPerPixelX) +
                             "\r\nmpy=" + Short(8, facts.metresPerPixelY) +
                             "\r\nbitdepth=" + std::to_string(facts.bitDepth) + "\r\n";
    platform::ReplaceFileContent(file, text);
}

// A file that cannot be opened gives empty text, which `ReadInfoLog` then reports as no facts.
std::string ReadWholeFile(const std::string& path) {
    int handle = -1;
    if (!OpenToRead(handle, path))
        return {};
    std::string text;
    char buffer[4096];
    // An info log is a page of text; a longer file is not one.
    for (int64_t got = 0; text.size() < (1u << 20) && (got = ReadBytes(handle, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    CloseFileHandle(handle);
    return text;
}

} // namespace

std::optional<TmrSidFacts> ReadInfoLog(const std::string& text) {
    TmrSidFacts facts;
    facts.bitDepth = 1;
    bool sized = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // `getline` splits at the line feed only, so a carriage return would otherwise count
        // towards the line length tested in `ValueOf`.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Holds(line, " width:")) {
            facts.width = Count(ValueOf(line));
            sized = true;
        } else if (Holds(line, " height:")) {
            facts.height = Count(ValueOf(line));
            sized = true;
        } else if (Holds(line, " nband:")) {
            facts.bitDepth = Count(ValueOf(line) * 8);
        } else if (Holds(line, " X UL:")) {
            facts.leftX = ValueOf(line);
        } else if (Holds(line, " Y UL:")) {
            facts.topY = ValueOf(line);
        } else if (Holds(line, " X res:")) {
            facts.metresPerPixelX = ValueOf(line);
        } else if (Holds(line, " Y res:")) {
            // The sign is turned because `Open` accepts only positive pixel sizes: -0.5 in the log
            // becomes 0.5.
            facts.metresPerPixelY = -ValueOf(line);
        }
    }
    if (!sized)
        return std::nullopt;
    // Done after the loop because the shift needs the resolutions, whatever the order of the
    // lines. With 0.5 m pixels a left centre of 1000.25 becomes 1000, and a top centre of 1999.75
    // becomes 2000.
    facts.leftX -= facts.metresPerPixelX / 2;
    facts.topY += facts.metresPerPixelY / 2;
    return facts;
}

std::vector<std::string> InfoArguments(const std::string& image, const std::string& log) {
    return {image, "-quiet", "-log", log};
}

// Column, row, width and height are counted in pixels of the reduced image at `level`, not of the
// full one; `Decode` divides them beforehand.
std::vector<std::string> DecodeArguments(const std::string& image, const std::string& bitmap, double column,
                                         double row, double width, double height, int level) {
    return {"-quiet",
            "-i",
            image,
            "-o",
            bitmap,
            "-ulxy",
            Short(6, column),
            Short(6, row),
            "-wh",
            Short(6, width),
            Short(6, height),
            "-s",
            std::to_string(level)};
}

// Rounding down keeps the decoded region at least as wide as the output, so the later stretch does
// not have to enlarge it. For 3000 pixels into 700 the ratio is about 4.29, which gives level 2
// and 750 decoded pixels. The negated comparisons also send NaN to level 0.
int DecodeLevel(double regionWidth, double outputWidth) {
    if (!(outputWidth > 0) || !(regionWidth > outputWidth))
        return 0;
    return static_cast<int>(std::floor(std::log2(regionWidth / outputWidth)));
}

std::string InfoFileName(const std::string& image) {
    const std::string folder = FolderPart(image);
    // A name without a folder part skips the read-only test and gets its info file under the same
    // relative name.
    if (!folder.empty() && nOS::EnsureOS().IsReadOnlyFolder(folder))
        return TempFolder() + FileNameOf(image) + "info";
    return image + "info";
}

TMrSidOld::TMrSidOld() : m_available(ToolsPresent()) {}

bool TMrSidOld::ToolsPresent() {
    return !platform::TrustedPluginPath(RasterPluginFolder(), kDecodeProgram).empty() &&
           !platform::TrustedPluginPath(RasterPluginFolder(), kInfoProgram).empty();
}

bool TMrSidOld::Open(const std::string& fileName) {
    m_fileName = fileName;
    // Reset first, so that every early return leaves the width and height at 0.
    m_facts = TmrSidFacts{};
    if (!m_available || !FileIsThere(fileName))
        return false;
    const std::string infoFile = InfoFileName(fileName);
    if (!ReadInfoFile(infoFile, m_facts)) {
        const std::string program = platform::TrustedPluginPath(RasterPluginFolder(), kInfoProgram);
        // Has to stay in scope until the log has been read, since the folder and its contents go
        // away with it.
        platform::PrivateFolder work;
        if (program.empty() || !work.Make(TempFolder(), "sid"))
            return false;
        const std::string log = work.Path() + "sid9999.txt";
        // The outcome of the run is not looked at here; whether a log with a size in it exists
        // decides.
        platform::RunToEnd(program, InfoArguments(fileName, log), TimeoutMs);
        const std::optional<TmrSidFacts> facts =
            FileIsThere(log) ? ReadInfoLog(ReadWholeFile(log)) : std::nullopt;
        if (!facts)
            return false;
        m_facts = *facts;
        // Written before the depth is set to 24 below, so the info file keeps the depth found in
        // the log.
        WriteInfoFile(infoFile, m_facts);
    }
    // No size, or pixels of no size: the image cannot be placed or rendered.
    if (m_facts.width <= 0 || m_facts.height <= 0 || !(m_facts.metresPerPixelX > 0) ||
        !(m_facts.metresPerPixelY > 0)) {
        // A width of 0 is also what makes `DrawWindow` refuse an image that did not open.
        m_facts.width = m_facts.height = 0;
        return false;
    }
    // Left x 1000 with 4000 columns of 0.5 m gives a right edge of 3000; the lower edge is counted
    // down from the top in the same way.
    m_rightX = m_facts.leftX + m_facts.width * m_facts.metresPerPixelX;
    m_lowerY = m_facts.topY - m_facts.height * m_facts.metresPerPixelY;
    // `Decode` delivers 24-bit RGB whatever depth the facts gave.
    m_facts.bitDepth = 24;
    return true;
}

bool TMrSidOld::Decode(int outputWidth, int outputHeight, double regionHeight, double regionWidth,
                       double topRow, double leftColumn) {
    const std::string program = platform::TrustedPluginPath(RasterPluginFolder(), kDecodeProgram);
    if (!m_available || program.empty() || outputWidth <= 0 || outputHeight <= 0)
        return false;
    const int level = DecodeLevel(regionWidth, outputWidth);
    // Each level halves the image, so the factor is 2 to the power of the level. At level 2 a
    // region starting at column 800 and 3000 wide is asked for as column 200, width 750.
    const double factor = std::ldexp(1.0, level);
    platform::PrivateFolder work;
    if (!work.Make(TempFolder(), "sid"))
        return false;
    const std::string bitmap = work.Path() + "sid.bmp";
    platform::RunToEnd(program,
                       DecodeArguments(m_fileName, bitmap, leftColumn / factor, topRow / factor,
                                       regionWidth / factor, regionHeight / factor, level),
                       TimeoutMs);
    // The bitmap's presence is the test of success, as the result of the run is not used.
    if (!FileIsThere(bitmap)) {
        ShowError("MrSid bitmap not generated");
        return false;
    }
    m_output = QImage(outputWidth, outputHeight, QImage::Format_RGB888);
    if (m_output.isNull()) {
        ShowError("MrSid bitmap failed to draw");
        return false;
    }
    // Loaded while `work` still exists, because the file lies in that folder.
    const QImage decoded(QString::fromStdString(bitmap), "BMP");
    if (decoded.isNull()) {
        ShowError("MrSid bitmap failed to load");
        return false;
    }
    m_output.fill(Qt::white);
    QPainter painter(&m_output);
    // The decoded size seldom equals the output size, so the picture is smoothed as it is scaled,
    // for example from 750 to 700 pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_output.rect(), decoded);
    return true;
}

bool TMrSidOld::DrawWindow(double s, double top, double right, double lower, double left) {
    m_leftOffset = 0;
    m_topOffset = 0;
    if (!(s > 0) || m_facts.width <= 0)
        return false;
    if (left < m_facts.leftX) {
        m_leftOffset = static_cast<int>(std::nearbyint((m_facts.leftX - left) / s));
        left = m_facts.leftX;
    }
    if (top > m_facts.topY) {
        // Taken before `top` is lowered to the image: a window top of 2030 over an image top of
        // 2000 at 2 m a pixel gives 15 rows.
        m_topOffset = static_cast<int>(std::nearbyint((top - m_facts.topY) / s));
        top = m_facts.topY;
    }
    right = std::min(right, m_rightX);
    lower = std::max(lower, m_lowerY);
    // After clipping, a window outside the image has crossed or touching edges. An overlap too
    // thin for one output pixel passes here and is refused by `Decode`.
    if (right <= left || top <= lower)
        return false;
    const double mpp = m_facts.metresPerPixelX;
    // Two scales meet here: `s` gives the output size and `mpp` the region in image pixels. A
    // strip 800 m wide at 2 m a screen pixel and 0.5 m an image pixel is 400 pixels of output from
    // 1600 of the image. The start row is counted down from the top edge.
    return Decode(static_cast<int>(std::nearbyint((right - left) / s)),
                  static_cast<int>(std::nearbyint((top - lower) / s)), (top - lower) / mpp,
                  (right - left) / mpp, (m_facts.topY - top) / mpp, (left - m_facts.leftX) / mpp);
}

} // namespace ab_MrSid_old
