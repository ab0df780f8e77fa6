// SPDX-License-Identifier: GPL-3.0-or-later
// PostScript path lines into a drawing: a file of 200,000 moveto/lineto paths after a
// "%%BeginDocument" line, converted by our PostScript lines import, beside pstoedit converting
// the same file to DXF. The ratio is our time over the peer's: below 1 we are faster.
//   Tpsdra_bench [paths]
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "formats/Tpsdra.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Paths of a moveto and two linetos on a wandering grid, integer and fractional coordinates
// mixed, as drawing programs write them; the operators are defined so that ghostscript runs it.
bool WritePaths(const std::string& path, long paths) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "%!PS-Adobe-3.0\n/m {moveto} def /l {lineto} def /c {curveto} def\n"
           "0.1 setlinewidth\n%%BeginDocument: bench\n";
    char line[96];
    for (long i = 0; i < paths; ++i) {
        const double x = static_cast<double>(i % 500) * 1.1;
        const double y = static_cast<double>(i / 500) * 0.7;
        std::snprintf(line, sizeof line, "newpath\n%.2f %.2f m\n%.2f %.2f l\n%.1f %.1f l\nstroke\n", x, y,
                      x + 0.5, y + 0.25, x + 1.0, y);
        out << line;
    }
    out << "%%EndDocument\nshowpage\n";
    return static_cast<bool>(out);
}

double PstoeditSeconds(const std::string& source, const std::string& target) {
    const QString pstoedit = QStandardPaths::findExecutable("pstoedit");
    if (pstoedit.isEmpty())
        return -1;
    QFile::remove(QString::fromStdString(target));
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(pstoedit,
                  {"-q", "-f", "dxf", QString::fromStdString(source), QString::fromStdString(target)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const long paths = argc > 1 ? std::atol(argv[1]) : 200000;
    const std::string scratch = platform::SystemTempFolder() + "kt-psdra-bench/";
    platform::MakeFolder(scratch);
    SetTempFolder(scratch);
    const std::string source = scratch + "paths.ps";
    if (paths <= 0 || !WritePaths(source, paths)) {
        std::printf("%s: the benchmark file cannot be written\n", source.c_str());
        return 1;
    }
    bool converted = false;
    const double ours = benchtiming::BestSeconds(3, [&] {
        Tpsdra converter;
        converter.source = source;
        converter.target = scratch + "paths.dra";
        converted = converter.Convert();
    });
    if (!converted) {
        std::printf("the conversion wrote no lines\n");
        return 1;
    }
    // One round: the peer runs the whole file through ghostscript.
    const double peer = PstoeditSeconds(source, scratch + "paths.dxf");
    std::printf("PostScript file of %ld paths of 3 vertices (ours best of 3)\n", paths);
    std::printf("  ours (paths -> drawing)   %9.3f s  %10.0f paths/s\n", ours, paths / ours);
    if (peer > 0) {
        std::printf("  pstoedit -f dxf           %9.3f s  %10.0f paths/s\n", peer, paths / peer);
        benchtiming::PrintRatio("ps-lines", ours, peer);
    } else {
        std::printf("  pstoedit is not installed or failed on the file\n");
    }
    return 0;
}
