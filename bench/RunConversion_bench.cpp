// SPDX-License-Identifier: GPL-3.0-or-later
// The import and export wizard's conversion and its junction pass, beside GDAL:
//   - polygons.shp (100,000 polygons) and polylines.dxf (200,000 polylines) of the benchmark
//     data ($TMPDIR/kt-peers/data, or the folder given) imported into drawing files through
//     `TvecImport::RunConversion`, beside ogr2ogr -f GPKG of the same files;
//   - the junction flagging of a grid of 100,000 square parcels sharing their sides (written
//     here), timed per polygon; it has no peer, its row is shown for scale.
//   RunConversion_bench [data folder]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "surface/nVecImport2.h"
#include "vector/nVector.h"
#include "vectortools/nVecImport.h"

#include <QApplication>
#include <QCheckBox>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kRounds = 3;
constexpr int kHour = 3600 * 1000;
constexpr int kGridSide = 316; // about 100,000 parcels

benchtiming::ClosingLines closing;

double Import(int32_t code, const std::string& source, const std::string& target) {
    return benchtiming::BestSeconds(kRounds, [&] {
        // The junction question is answered No: only the conversion is timed.
        platform::SetNextMessageAnswer(platform::AnswerNo);
        TvecImport wizard(code, false);
        wizard.TargetPage->Preview = false;
        wizard.TargetPage->PreviewBox->setChecked(false);
        wizard.RunConversion(source, target);
    });
}

double Peer(const std::string& ogr2ogr, const std::string& source, const std::string& target) {
    return benchtiming::BestSeconds(kRounds, [&] {
        std::filesystem::remove(target);
        platform::RunAndRead(ogr2ogr, {"-f", "GPKG", target, source}, kHour);
    });
}

void WriteParcels(const std::string& path) {
    Tvector out;
    if (!out.CreateFile(path))
        return;
    gobRecPtr obj = NewObjectRecord();
    for (int row = 0; row < kGridSide; ++row) {
        for (int column = 0; column < kGridSide; ++column) {
            ResetObjectRecord(obj.get());
            obj->kind = ObjectPolygon;
            const double x = column * 10.0, y = row * 10.0;
            AddObjectNode(obj.get(), x, y);
            AddObjectNode(obj.get(), x + 10, y);
            AddObjectNode(obj.get(), x + 10, y + 10);
            AddObjectNode(obj.get(), x, y + 10);
            AddObjectNode(obj.get(), x, y);
            out.WriteObject(obj.get());
        }
    }
    out.Close();
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    const std::string scratch = platform::SystemTempFolder() + "RunConversion_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    const struct {
        const char* file;
        int32_t code;
        const char* row;
    } inputs[] = {{"polygons.shp", FileTypeShape, "wizard-import-polygons"},
                  {"polylines.dxf", FileTypeDxf, "wizard-import-polylines-dxf"}};
    for (const auto& input : inputs) {
        const std::string source = data + input.file;
        if (!std::filesystem::exists(source)) {
            std::printf("%s missing (make the benchmark data first)\n", source.c_str());
            continue;
        }
        const double ours = Import(input.code, source, scratch + "import.dra");
        std::printf("%s through the wizard's conversion: %.3f s", input.file, ours);
        if (ogr2ogr.empty()) {
            std::printf(", ogr2ogr not available: no ratio\n");
            continue;
        }
        const double peer = Peer(ogr2ogr, source, scratch + "peer.gpkg");
        std::printf(", ogr2ogr -f GPKG %.3f s\n", peer);
        closing.Ratio(input.row, ours, peer);
    }
    const std::string parcels = scratch + "parcels.dra";
    WriteParcels(parcels);
    const double flagging = benchtiming::BestSeconds(1, [&] { FlagJunctionsInFile(parcels); });
    const double parcelsCount = static_cast<double>(kGridSide) * kGridSide;
    std::printf("junction flagging of %.0f parcels: %.3f s, %.3g ms per polygon\n", parcelsCount, flagging,
                flagging / parcelsCount * 1000);
    closing.Print();
    std::filesystem::remove_all(scratch);
    return 0;
}
