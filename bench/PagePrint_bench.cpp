// SPDX-License-Identifier: GPL-3.0-or-later
// An A0 page (841 x 1189 mm) of the seeded polygons printed tiled onto A4 sheets through Qt's
// PDF output (one PDF a sheet, the printer manager's tile printing), beside ghostscript's
// pdfwrite converting the same page, exported as one A0 PDF by the same metafile player. Then
// the composition bitmap of the page at 10 pixels per millimetre (about 300 MB) is made and
// printed as one tile in a process of its own: its peak memory should stay near the bitmap's.
//   PagePrint_bench [polygons.shp]   (else $KTX_BENCH_DATA/polygons.shp, else the data folder)
#include "BestTime.h"
#include "ChildPeak.h"
#include "RatioLine.h"
#include "SeededPolygons.h"
#include "layout/nPrintBase2.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/PrintService.h"

#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both sizes are in millimetres, and the other page sizes are derived from them: times 100 for the
// metafile frame (84100 x 118900), times 10 for the reference device and the composition bitmap
// (8410 x 11890).
constexpr double kPageWidth = 841;
constexpr double kPageHeight = 1189;

// One A4 printer at 300 dpi whose documents are PDF files in a scratch folder.
class PdfPrinters : public platform::PrintService {
public:
    // The constructor registers this object by raw pointer as the print service and the destructor
    // clears it, so the object has to outlive any printing done through the service.
    explicit PdfPrinters(std::string folder) : m_folder(std::move(folder)) {
        platform::SetPrintService(this);
    }
    ~PdfPrinters() override { platform::SetPrintService(nullptr); }
    std::vector<std::string> PrinterNames() override { return {"pdf"}; }
    std::string DefaultPrinterName() override { return "pdf"; }
    bool DefaultSettings(const std::string&, platform::PrinterSettings& settings) override {
        settings = platform::PrinterSettings{};
        settings.printQuality = 300;
        return true;
    }
    bool Papers(const std::string&, std::vector<platform::PaperEntry>& papers) override {
        // The paper size is in tenths of a millimetre: 2100 x 2970 is the 210 x 297 mm of A4.
        papers = {{9, 2100, 2970}};
        return true;
    }
    std::vector<int> Resolutions(const std::string&) override { return {300}; }
    bool LargestExtent(const std::string&, int&, int&) override { return false; }
    bool Page(const std::string&, const platform::PrinterSettings& settings,
              platform::PrinterPage& page) override {
        // A throwaway printer is measured after the same `Setup` that `Begin` uses, so the
        // reported page geometry matches that of the sheets printed later.
        QPrinter printer(QPrinter::HighResolution);
        Setup(printer, settings);
        page = platform::PageOfPrinter(printer);
        return true;
    }
    std::unique_ptr<platform::PrintDocument>
    Begin(const std::string&, const platform::PrinterSettings& settings, const std::string& title) override {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        Setup(*printer, settings);
        printer->setDocName(QString::fromStdString(title));
        // The counter is raised before use and never reset: the first document is sheet1.pdf, and
        // repeated timing runs go on to new numbers instead of overwriting earlier sheets.
        printer->setOutputFileName(
            QString::fromStdString(m_folder + "sheet" + std::to_string(++m_sheets) + ".pdf"));
        return platform::BeginPrinterDocument(std::move(printer));
    }
    bool SetupDialog(std::string&, platform::PrinterSettings&, QWidget*) override { return false; }

private:
    static void Setup(QPrinter& printer, const platform::PrinterSettings& settings) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        platform::ApplyPrinterSettings(printer, settings);
        // Resolution and margins are set after the settings are applied, so 300 dpi and zero
        // margins hold whatever the settings carry.
        printer.setResolution(300);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    std::string m_folder;
    int m_sheets = 0;
};

// The polygons recorded into an A0 page metafile at 10 units per millimetre.
platform::EnhancedMetafile PolygonPage(const std::vector<TpolyXyValues>& polygons) {
    // The bounds start inverted, so the first point replaces all four of them.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const TpolyXyValues& rings : polygons)
        for (const auto& ring : rings)
            for (const auto& point : ring) {
                minX = std::min(minX, point.x);
                maxX = std::max(maxX, point.x);
                minY = std::min(minY, point.y);
                maxY = std::max(maxY, point.y);
            }
    platform::EnhancedMetafile page;
    page.SetHundredthMmWidth(static_cast<int>(kPageWidth * 100));
    page.SetHundredthMmHeight(static_cast<int>(kPageHeight * 100));
    platform::DeviceCapabilities reference;
    reference.pixelWidth = static_cast<int>(kPageWidth * 10);
    reference.pixelHeight = static_cast<int>(kPageHeight * 10);
    reference.mmWidth = static_cast<int>(kPageWidth);
    reference.mmHeight = static_cast<int>(kPageHeight);
    // 254 dots per inch is 10 units per millimetre (254 / 25.4), in step with the pixel and
    // millimetre sizes above.
    reference.logicalDpiX = reference.logicalDpiY = 254;
    platform::MetafileCanvas canvas(page, reference);
    // Taking 200 units off each side leaves a margin of 100 units, or 10 mm, all round. The
    // smaller ratio keeps the proportions and fits both directions: for an extent of 1000 x 1000
    // it is min(8210 / 1000, 11690 / 1000) = 8.21.
    const double scale =
        std::min((reference.pixelWidth - 200) / (maxX - minX), (reference.pixelHeight - 200) / (maxY - minY));
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 2, platform::RgbColour(0, 0, 128)});
    int colour = 0;
    for (const TpolyXyValues& rings : polygons) {
        // The value runs 37, 74, 111, 148, 185, 22 and so on, staying within 0 to 199, so red
        // stays within 55 to 254 and blue within 56 to 255. As 37 and 200 share no factor, a fill
        // colour returns only after 200 polygons.
        colour = (colour + 37) % 200;
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid,
                                               platform::RgbColour(55 + colour, 200, 255 - colour)});
        std::vector<platform::CanvasPoint> points;
        std::vector<int> counts;
        // The points of all rings go into one flat array, with `counts` telling where each ring
        // ends, so that one call draws the polygon's rings together. Y is flipped because map y
        // grows upwards and page y downwards: a point at `maxY` lands on 100, the top margin.
        for (const auto& ring : rings) {
            for (const auto& point : ring)
                points.push_back({static_cast<int>(100 + (point.x - minX) * scale),
                                  static_cast<int>(100 + (maxY - point.y) * scale)});
            counts.push_back(static_cast<int>(ring.size()));
        }
        if (!points.empty())
            canvas.PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));
    }
    // The canvas records into `page` by reference, so the recording is ended before `page` is
    // returned.
    canvas.Close();
    return page;
}

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already chosen in the environment. The variable must be
    // set before QApplication is constructed, which reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::string shapes = argc > 1 ? argv[1] : "";
    if (shapes.empty()) {
        const char* folder = std::getenv("KTX_BENCH_DATA");
        const char* temp = std::getenv("TMPDIR");
        shapes = folder ? std::string(folder) + "/polygons.shp"
                        : std::string(temp ? temp : "/tmp") + "/kt-peers/data/polygons.shp";
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-page-print-bench";
    std::filesystem::create_directories(folder);
    const std::string scratch = folder.string() + "/";
    const std::optional<std::vector<TpolyXyValues>> polygons = seededpolygons::Load(shapes, scratch);
    if (!polygons || polygons->empty()) {
        std::fprintf(stderr, "PagePrint_bench: %s cannot be read (make the benchmark data first)\n",
                     shapes.c_str());
        return 1;
    }
    const platform::EnhancedMetafile page = PolygonPage(*polygons);
    // Declared before `printer`, so the service is registered when `Tprint` is constructed and is
    // still there when it is destroyed.
    PdfPrinters printers(scratch);
    Tprint printer;
    int columns = 0, rows = 0;
    // Fills `columns` and `rows`, which bound the tile loops below; the same 1 is passed to
    // `PrintTile` there, so the sheets printed match the grid counted here.
    printer.SheetsNeeded(page, 1, columns, rows);
    std::printf("A0 page of %zu polygons on A4: %d x %d sheets at %d dpi\n", polygons->size(), columns, rows,
                printer.Resolution);

    const double ours = benchtiming::BestSeconds(3, [&] {
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                printer.PrintTile(page, row, column, 1);
    });

    // The same page as one A0 PDF, the peer's input.
    const std::string exported = scratch + "page.pdf";
    {
        // The inner block destroys the canvas and then the printer, which completes the PDF file
        // before gs reads it. This export is not part of either timing.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setPageSize(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setOutputFileName(QString::fromStdString(exported));
        platform::PainterCanvas canvas(&pdf);
        platform::PlayMetafile(canvas, page, platform::CanvasRect{0, 0, pdf.width(), pdf.height()});
    }
    const double peer = benchtiming::BestSeconds(3, [&] {
        QProcess gs;
        // With -dBATCH and -dNOPAUSE gs neither stops between pages nor stays at its prompt;
        // otherwise the wait without a time limit below could hang.
        gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                        QString::fromStdString("-sOutputFile=" + scratch + "gs.pdf"),
                        QString::fromStdString(exported)});
        gs.waitForFinished(-1);
    });
    std::printf("tiled print %.3f s, gs pdfwrite %.3f s\n", ours, peer);

    // The composition bitmap and one tile from it, in a process of its own.
    const double bitmapBytes = kPageWidth * 10 * kPageHeight * 10 * 3;
    // The expected size is 8410 x 11890 x 3 = 299,984,700 bytes, printed as 286 MB after division
    // by 1048576. Running in a child keeps the memory used by the earlier print runs from setting
    // the peak.
    const auto [bitmapSeconds, peak] = benchtiming::InChild([&] {
        CompositionResolution = 10;
        CompositionBitmap = std::make_unique<QImage>(
            static_cast<int>(kPageWidth * 10), static_cast<int>(kPageHeight * 10), QImage::Format_RGB888);
        // A new QImage has uninitialised pixels. Filling it gives a white page and also touches
        // the whole bitmap, so its memory really counts in the peak.
        CompositionBitmap->fill(Qt::white);
        printer.PrintTile(*CompositionBitmap, 0, 0, 1);
    });
    std::printf("composition bitmap %.0f MB, peak %.0f MB, %.3f s\n", bitmapBytes / 1048576, peak / 1048576,
                bitmapSeconds);

    benchtiming::ClosingLines closing;
    closing.Ratio("PagePrint", ours, peer);
    closing.Print();
    return 0;
}
