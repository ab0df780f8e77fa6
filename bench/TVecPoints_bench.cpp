// SPDX-License-Identifier: GPL-3.0-or-later
// The point-table import: a 1,000,000-record dBase table with ID, X, Y and NAME columns, written
// once from the coordinates of points.shp of the benchmark data and the first column of its table
// ($TMPDIR/kt-peers/data or the folder given), read record by record as point symbols into a
// drawing file; beside ogr2ogr turning the same records, as CSV, into a point shapefile with
// -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y.
//   TVecPoints_bench [data folder]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "data/DbfFile.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"
#include "vectortools/nVecPoints.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The import and ogr2ogr both get this many rounds, so that each figure is a best of three.
constexpr int kRounds = 3;
// In milliseconds: 3600 s times 1000. It is the limit handed to the ogr2ogr and ogrinfo runs.
constexpr int kHour = 3600 * 1000;

// Fits text to a fixed column: short text is filled with blanks on the right, long text is cut.
// "P7" at width 10 becomes P7 and eight blanks. The cut matters as much as the filling, since one
// byte too many would shift every later record of the table.
std::string Padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The table and its CSV twin; the count of records written, -1 on failure.
int64_t WriteTables(const std::string& data, const std::string& table, const std::string& csv) {
    Tvector points;
    nDataRead::TdataRead attributes;
    if (!points.Open(data + "points.shp") || !attributes.Open(data + "points.dbf"))
        return -1;
    // The widths add up to 10 + 16 + 16 + 24 = 66 bytes, and the deletion flag makes 67 a record.
    // The record line below is built by hand to this layout, so a changed width or field order
    // must be changed there too.
    ndDBF::TdbfMake maker;
    maker.AddField("ID", 'C', 10, 0);
    maker.AddField("X", 'N', 16, 3);
    maker.AddField("Y", 'N', 16, 3);
    maker.AddField("NAME", 'C', 24, 0);
    if (!maker.MakeTable(table))
        return -1;
    // Opening for both reading and writing keeps the header that MakeTable has just written;
    // opening for output alone would empty the file.
    std::fstream dbf(table, std::ios::in | std::ios::out | std::ios::binary);
    std::ofstream text(csv, std::ios::binary | std::ios::trunc);
    dbf.seekp(0, std::ios::end);
    text << "ID,X,Y,NAME\n";
    int64_t count = 0;
    std::string record;
    // The cap on the count also keeps the ID within its column: the highest, P99999999, takes 9 of
    // the 10 characters.
    for (gobRecPtr obj = NewObjectRecord(); points.ReadObject(obj.get()) && count < 100000000;) {
        // An object without vertices has no position to write; it is passed over without raising
        // the count, so the IDs stay consecutive.
        if (obj->count < 1)
            continue;
        const std::string id = "P" + std::to_string(count);
        // Only the first vertex gives the position. Three decimals match the X and Y fields
        // declared above, and the CSV gets the same text, so both importers read equal
        // coordinates.
        const std::string x = FormatFixed(static_cast<double>(obj->first->x), 3);
        const std::string y = FormatFixed(static_cast<double>(obj->first->y), 3);
        std::string name;
        attributes.GetText(0, static_cast<int32_t>(count), name);
        // The blanks are trimmed for the CSV; the table gets its filling back from Padded.
        name = BasicTrimBlanks(name);
        // The leading blank is the dBase deletion flag and marks the record as live.
        record = " " + Padded(id, 10) + PadLeft(x, 16) + PadLeft(y, 16) + Padded(name, 24);
        dbf.write(record.data(), static_cast<std::streamsize>(record.size()));
        text << id << ',' << x << ',' << y << ',' << name << '\n';
        ++count;
    }
    // The records were appended behind the back of TdbfMake, so the header must be given their
    // number at the end. A dBase header holds it in bytes 4 to 7, low byte first.
    dbf.seekp(4);
    platform::WriteU32LE(dbf, static_cast<uint32_t>(count));
    return dbf && text ? count : -1;
}

// One timed round: the table is opened and the drawing created anew each time, so the figure
// includes opening and closing both files. Returns the number of points read, or -1 when either
// file cannot be opened.
int64_t ImportPoints(const std::string& table, const std::string& drawing) {
    TVecPoints page;
    Tvector writer;
    if (!page.OpenTable(table, "default") || !writer.CreateFile(drawing))
        return -1;
    int64_t count = 0;
    // A single object record serves all the points. The count goes up after the body, so the read
    // that ends the loop is not counted.
    for (gobRecPtr obj = NewObjectRecord(); page.ReadPoint(obj.get()); ++count)
        writer.WriteObject(obj.get());
    writer.Close();
    return count;
}

// Asks ogrinfo for the layer summary only and picks the number out of its text; -1 when the run
// fails or the line is absent.
long FeatureCount(const std::string& ogrinfo, const std::string& file) {
    const auto info = platform::RunAndRead(ogrinfo, {"-ro", "-so", "-al", file}, kHour);
    if (!info)
        return -1;
    const size_t at = info->find("Feature Count: ");
    // The label is 15 characters long, blank included, and stol stops at the end of the number.
    return at == std::string::npos ? -1 : std::stol(info->substr(at + 15));
}

} // namespace

int main(int argc, char** argv) {
    // A platform chosen by the user is kept. This must come before the QApplication, which reads
    // the variable when it is built.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt is shown the program name only, so the data folder is not taken for a Qt option.
    // QApplication keeps a reference to this count, which therefore has to outlive it.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "points.shp")) {
        std::printf("%s: points.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "TVecPoints_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const std::string table = scratch + "points_xy.dbf";
    const std::string csv = scratch + "points_xy.csv";
    const int64_t records = WriteTables(data, table, csv);
    if (records <= 0) {
        std::printf("the point tables could not be written from %s\n", data.c_str());
        return 1;
    }
    const std::string drawing = scratch + "points.dra";
    int64_t imported = 0;
    const double ours = benchtiming::BestSeconds(kRounds, [&] { imported = ImportPoints(table, drawing); });
    std::printf("point table of %lld records to point symbols: ours %.3f s (%lld points)",
                static_cast<long long>(records), ours, static_cast<long long>(imported));
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    const std::string ogrinfo = platform::ResolveProgram("ogrinfo");
    if (ogr2ogr.empty() || ogrinfo.empty()) {
        std::printf(", ogr2ogr not available: no ratio\n");
        std::filesystem::remove_all(scratch);
        return 1;
    }
    const std::string shapefile = scratch + "peer.shp";
    const double peer = benchtiming::BestSeconds(kRounds, [&] {
        // The open options name the CSV columns that hold the coordinates; -overwrite lets the
        // later rounds replace the shapefile of the first.
        platform::RunAndRead(
            ogr2ogr, {"-overwrite", "-oo", "X_POSSIBLE_NAMES=X", "-oo", "Y_POSSIBLE_NAMES=Y", shapefile, csv},
            kHour);
    });
    // The features are counted after the timing, so the ogrinfo run does not enter the peer's
    // figure.
    std::printf(", ogr2ogr %.3f s (%ld features)\n", peer, FeatureCount(ogrinfo, shapefile));
    benchtiming::PrintRatio("point-table", ours, peer);
    std::filesystem::remove_all(scratch);
    return 0;
}
