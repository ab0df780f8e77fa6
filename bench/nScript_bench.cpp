// SPDX-License-Identifier: GPL-3.0-or-later
// A project of one layer of squares with square holes (default 100,000, seeded) drawn with
// `ScriptDraw` on a 1920 x 1080 image at 1 metre per pixel, directly and through the
// intermediate metafile, beside gdal_rasterize filling the same polygons (read from a CSV of WKT
// written here) into a 1920 x 1080 raster. The peer is a whole process (start, reading its file,
// burning, writing the raster), so each drawing is timed both inside this process and as a
// process of its own (this program started again to draw the project once). Ours and the peer
// take turns, and each keeps its best round. Prints the times and, last, one ratio line per row:
// `ratio scriptdraw-metafile` (through the metafile, whole process) and `ratio
// scriptdraw-direct` (direct, whole process).
//   nScript_bench [polygons [direct.png [metafile.png]]]: the pictures drawn are saved when named.
//   nScript_bench --draw direct|metafile <project>: draws the project once (the timed child).
#include "BestTime.h"

#include "base/bbase.h"
#include "platform/Canvas.h"
#include "render/nScript.h"
#include "styles/TStyleRec.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "vector/bReadDRA.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStyles = 10;

// The polygons into the drawing file and, as WKT, into the CSV the peer reads.
bool WritePolygons(const std::string& drawing, const std::string& csv, int count) {
    draFileRecPtr file;
    if (!CreateDrawingFile(file, drawing))
        return false;
    std::ofstream text(csv);
    text << "id,WKT\n";
    uint32_t seed = 4711;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1 << 24);
    };
    auto object = NewObjectRecord();
    char coordinates[512];
    for (int i = 0; i < count; ++i) {
        ResetObjectRecord(object.get());
        object->kind = ObjectPolygon;
        object->styleNumber = i % kStyles;
        const double x = next() * kWidth, y = next() * kHeight, half = 2 + next() * 10, hole = half / 2;
        const double ring[2][5][2] = {{{x - half, y - half},
                                       {x + half, y - half},
                                       {x + half, y + half},
                                       {x - half, y + half},
                                       {x - half, y - half}},
                                      {{x - hole, y - hole},
                                       {x - hole, y + hole},
                                       {x + hole, y + hole},
                                       {x + hole, y - hole},
                                       {x - hole, y - hole}}};
        for (int r = 0; r < 2; ++r) {
            for (const auto& point : ring[r])
                AddObjectNode(object.get(), point[0], point[1]);
            if (r == 0)
                object->last->flag |= NodePenUp;
        }
        SetObjectString(object->id, "Q" + std::to_string(i));
        if (!WriteDrawingObject(file.get(), object.get()))
            return false;
        std::snprintf(
            coordinates, sizeof coordinates,
            "%d,\"POLYGON ((%.6f %.6f,%.6f %.6f,%.6f %.6f,%.6f %.6f,%.6f %.6f),(%.6f %.6f,%.6f %.6f,%.6f "
            "%.6f,%.6f %.6f,%.6f %.6f))\"\n",
            i, ring[0][0][0], ring[0][0][1], ring[0][1][0], ring[0][1][1], ring[0][2][0], ring[0][2][1],
            ring[0][3][0], ring[0][3][1], ring[0][4][0], ring[0][4][1], ring[1][0][0], ring[1][0][1],
            ring[1][1][0], ring[1][1][1], ring[1][2][0], ring[1][2][1], ring[1][3][0], ring[1][3][1],
            ring[1][4][0], ring[1][4][1]);
        text << coordinates;
    }
    CloseDrawingFile(file);
    return text.good();
}

void PutStyle(const std::string& path, int number, const TStyleRec& style) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(number * kStyleRecordNamed);
    file.write(reinterpret_cast<const char*>(style.bytes.data()),
               static_cast<std::streamsize>(style.bytes.size()));
}

// The child: the project drawn once, as a user's script would have it drawn.
int DrawOnce(bool direct, const std::string& project) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(&image);
    ScriptDraw(&canvas, 0, 0, kWidth, kHeight, project, 0, "", direct, nullptr);
    return 0;
}

// Seconds of one run of the program with its arguments, -1 when it fails.
double ProcessSeconds(const QString& program, const QStringList& arguments) {
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--draw") {
        // Work files go beside the project, into the folder the parent made.
        SetTempFolder(QFileInfo(QString::fromLocal8Bit(argv[3])).absolutePath().toStdString() + "/");
        return DrawOnce(std::string(argv[2]) == "direct", argv[3]);
    }
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString() + "/";
    SetTempFolder(root);
    const std::string layer = root + "squares.dra";
    const std::string csv = root + "squares.csv";
    const std::string styles = root + "squares.stl";
    if (!WritePolygons(layer, csv, count) || !WriteDefaultStyleSet(styles, kStyles)) {
        std::fprintf(stderr, "cannot write the polygons\n");
        return 1;
    }
    for (int number = 0; number < kStyles; ++number) {
        TStyleRec style;
        DefaultStyle(number, style);
        style.SetRecordSize(kStyleRecordNamed);
        style.SetFillType(FillOpaque);
        style.SetLineWidth(0.1L);
        PutStyle(styles, number, style);
    }
    ResetStyleCache();
    const std::string project = root + "squares.geo";
    {
        std::ofstream text(project);
        text << "[Project]\ntype=map\n[Map]\nlayers=1\nmetres per pixel=1\ncentre x=" << kWidth / 2
             << "\ncentre y=" << kHeight / 2 << "\npixels per mm=3.5\n[Map-layer 1]\nfile type=dra\nfiles=1\n"
             << "file 1=" << layer << "\nstyles=" << styles << "\nstyle choice=internal\n";
    }

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const auto draw = [&](bool direct) {
        return benchtiming::BestSeconds(3, [&]() {
            image.fill(Qt::white);
            platform::PainterCanvas canvas(&image);
            ScriptDraw(&canvas, 0, 0, kWidth, kHeight, project, 0, "", direct, nullptr);
        });
    };
    const double direct = draw(true);
    if (argc > 2)
        image.save(QString::fromLocal8Bit(argv[2]));
    const double recorded = draw(false);
    if (argc > 3)
        image.save(QString::fromLocal8Bit(argv[3]));

    std::printf("polygons with holes: %d on %d x %d\n", count, kWidth, kHeight);
    std::printf("ScriptDraw direct, in process:            %.1f ms\n", direct * 1000);
    std::printf("ScriptDraw through metafile, in process:  %.1f ms\n", recorded * 1000);
    const QString rasterize = QStandardPaths::findExecutable("gdal_rasterize");
    if (rasterize.isEmpty()) {
        std::printf("gdal_rasterize is not installed (package gdal-bin): no peer figure\n");
        return 0;
    }
    const QString raster = QString::fromStdString(root + "squares.tif");
    const QStringList arguments{"-q",
                                "-burn",
                                "255",
                                "-ot",
                                "Byte",
                                "-ts",
                                QString::number(kWidth),
                                QString::number(kHeight),
                                "-te",
                                "0",
                                "0",
                                QString::number(kWidth),
                                QString::number(kHeight),
                                "-of",
                                "GTiff",
                                QString::fromStdString(csv),
                                raster};
    const QString self = QCoreApplication::applicationFilePath();
    const QString projectArgument = QString::fromStdString(project);
    double peer = 1e300, directProcess = 1e300, recordedProcess = 1e300;
    for (int round = 0; round < 5; ++round) {
        QFile::remove(raster);
        const double burnt = ProcessSeconds(rasterize, arguments);
        const double ownDirect = ProcessSeconds(self, {"--draw", "direct", projectArgument});
        const double ownRecorded = ProcessSeconds(self, {"--draw", "metafile", projectArgument});
        if (burnt < 0 || ownDirect < 0 || ownRecorded < 0) {
            std::printf("gdal_rasterize or the drawing child failed: no peer figure\n");
            return 0;
        }
        peer = std::min(peer, burnt);
        directProcess = std::min(directProcess, ownDirect);
        recordedProcess = std::min(recordedProcess, ownRecorded);
    }
    std::printf("ScriptDraw direct, whole process:         %.1f ms\n", directProcess * 1000);
    std::printf("ScriptDraw through metafile, whole process: %.1f ms\n", recordedProcess * 1000);
    std::printf("gdal_rasterize, whole process:            %.1f ms\n", peer * 1000);
    std::printf("in process / gdal_rasterize: direct %.2f, metafile %.2f\n", direct / peer, recorded / peer);
    std::printf("ratio scriptdraw-metafile %.2f\n", recordedProcess / peer);
    std::printf("ratio scriptdraw-direct %.2f\n", directProcess / peer);
    return 0;
}
