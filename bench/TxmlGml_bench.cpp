// SPDX-License-Identifier: GPL-3.0-or-later
// MasterMap GML import through the chunk-cutting converter: a generated file of 200,000
// topographic areas (each a square with a hole, as MasterMap writes them), opened and read object
// by object, beside ogr2ogr converting the same file's areas to a shapefile.
//   TxmlGml_bench [member count]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "formats/niReadGML.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Appends one closed square ring, its first corner repeated as the fifth point, as a GML linear
// ring inside the named boundary element. The corners run from the lower left to the lower right,
// upper right and upper left.
void PutRing(std::string& text, const char* boundary, double x, double y, double size) {
    // snprintf cuts off text that does not fit, without an error. With six-digit coordinates an
    // outer ring takes 225 characters, so longer boundary names or more decimals need a larger
    // buffer.
    char ring[256];
    std::snprintf(ring, sizeof ring,
                  "<gml:%s>\n<gml:LinearRing>\n<gml:coordinates>%.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f "
                  "%.3f,%.3f</gml:coordinates>\n</gml:LinearRing>\n</gml:%s>\n",
                  boundary, x, y, x + size, y, x + size, y + size, x, y + size, x, y, boundary);
    text += ring;
}

// Writes the collection one member at a time, so memory use stays at one member's text however
// many are asked for.
bool WriteMembers(const std::string& path, int members) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n"
           "<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' "
           "xmlns:gml='http://www.opengis.net/gml' fid='GDS-BENCH'>\n"
           "<osgb:queryExtent>\n<osgb:Rectangle srsName='osgb:BNG'>\n"
           "<gml:coordinates>400000.000,100000.000 410000.000,110000.000</gml:coordinates>\n"
           "</osgb:Rectangle>\n</osgb:queryExtent>\n";
    std::string text;
    for (int i = 0; i < members; ++i) {
        // Members fill rows of 1,000 on a 10-unit grid, the integer division choosing the row:
        // member 1234 starts at x = 402340, y = 100010.
        const double x = 400000 + (i % 1000) * 10.0, y = 100000 + (i / 1000) * 10.0;
        text.clear();
        text += "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + std::to_string(1000000000 + i) +
                "'>\n<osgb:featureCode>10053</osgb:featureCode>\n<osgb:theme>Land</osgb:theme>\n"
                "<osgb:descriptiveGroup>General Surface</osgb:descriptiveGroup>\n"
                "<osgb:polygon>\n<gml:Polygon srsName='osgb:BNG'>\n";
        PutRing(text, "outerBoundaryIs", x, y, 8);
        // The hole spans 2 to 5 units inside the 8-unit square, so it never touches the outer
        // ring; the square in turn leaves a gap of 2 units to its neighbour.
        PutRing(text, "innerBoundaryIs", x + 2, y + 2, 3);
        text += "</gml:Polygon>\n</osgb:polygon>\n</osgb:TopographicArea>\n</osgb:topographicMember>\n";
        out << text;
    }
    out << "</osgb:FeatureCollection>\n";
    // Stream failure bits stick, so a file that could not be opened, or an earlier write that
    // failed, still shows here.
    return static_cast<bool>(out);
}

// Returns the wall time of one ogr2ogr run, process start included, or -1 when the program is not
// found, does not start or exits with an error.
double OgrShapefileSeconds(const std::string& source, const std::string& target) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty())
        return -1;
    // Output of the previous round goes before the clock starts, so that each run creates the
    // shapefile anew and the removal is not timed.
    QDir(QString::fromStdString(target)).removeRecursively();
    const QStringList arguments{"-f", "ESRI Shapefile", QString::fromStdString(target),
                                QString::fromStdString(source), "TopographicArea"};
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(ogr2ogr, arguments);
    // The -1 waits without a time limit, since a large member count may exceed the default of 30
    // seconds.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for an argument that is not a number, which the test of members below turns
    // away.
    const int members = argc > 1 ? std::atoi(argv[1]) : 200000;
    const std::string scratch = platform::SystemTempFolder() + "kt-txml-gml-bench/";
    platform::MakeFolder(scratch);
    const std::string gml = scratch + "members.gml";
    if (members <= 0 || !WriteMembers(gml, members)) {
        std::printf("%s: cannot be written\n", gml.c_str());
        return 1;
    }
    size_t read = 0;
    const double ours = benchtiming::BestSeconds(3, [&] {
        niReadGML::Txml reader;
        reader.OpenFile(gml);
        gobRecPtr obj = NewObjectRecord();
        // The count starts again in each of the three runs, so the figure printed is that of the
        // last run and not a total.
        read = 0;
        while (reader.ReadNextObject(obj.get()))
            ++read;
    });
    // Stays at 1e300 unless a round succeeds, which is how the report below tells that there is no
    // peer time.
    double peer = 1e300;
    for (int round = 0; round < 3; ++round) {
        // GDAL writes a .gfs schema beside the file on its first read; each round starts without it.
        platform::RemoveFile(scratch + "members.gfs");
        const double seconds = OgrShapefileSeconds(gml, scratch + "members_shp");
        // A failed round returns -1, which would win the minimum if it were let through.
        if (seconds >= 0)
            peer = std::min(peer, seconds);
    }
    std::printf("MasterMap GML of %d areas with a hole each (best of 3)\n", members);
    std::printf("  ours (open + every object)          %9.3f s  (%zu read)\n", ours, read);
    if (peer < 1e300) {
        std::printf("  ogr2ogr TopographicArea -> shapefile %9.3f s\n", peer);
        benchtiming::PrintRatio("mastermap-gml-import", ours, peer);
    } else {
        std::printf("  ogr2ogr failed on the file\n");
    }
    return 0;
}
