// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPrintBase2.h"

#include "tests/layout/PrintFixture.h"
#include "tests/support/ImageCompare.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using printtest::A4Printer;
using printtest::BlackPage;
using testsupport::CountColour;
using testsupport::FakePrintService;

// Printed sheets are judged by probing single pixels: the test page is solid black, bare paper is
// white and cut lines are this exact grey. One colour therefore tells whether a point shows the
// page, the paper or a line. The match is exact, so the probes need unsmoothed output; the PDF
// test further down uses a range of greys instead.
const QColor kCutGrey(128, 128, 128);
const QColor kBlack(0, 0, 0);

// Ten pixels a millimetre: A4 sheets are 2100 x 2970 pixels.
class PagePrinting : public printtest::PrintTest {
protected:
    // The fake service has to exist before a Tprint is constructed. Tprint takes no argument and
    // already knows the printer and its page when its constructor returns. At 254 dpi an inch of
    // 25.4 mm has 254 pixels, which makes ten pixels a millimetre.
    void SetUp() override {
        PrintTest::SetUp();
        m_service = std::make_unique<FakePrintService>(std::vector{A4Printer("plain", 254)});
    }
    // Built on request rather than in SetUp, so that a test can first write margins or change the
    // fake printer. Changes of that kind have to come before this call.
    std::unique_ptr<Tprint> Manager() { return std::make_unique<Tprint>(); }
    // Documents are numbered in the order they were printed, not by their place on the page. A
    // missing document makes at() throw, which fails the test instead of reading past the end.
    const QImage& Sheet(size_t index) const { return m_service->documents.at(index).image; }
    // Counts the exact grey pixels over the full height of a column one pixel wide. Zero means no
    // cut line at that x, and a few hundred means there is one.
    int GreyInColumn(const QImage& image, int x) const {
        return CountColour(image, kCutGrey, x, 0, x, image.height() - 1);
    }
    int GreyInRow(const QImage& image, int y) const {
        return CountColour(image, kCutGrey, 0, y, image.width() - 1, y);
    }
    // Belongs to the fixture and so outlives the manager, which is local to each test body. Tests
    // alter its printers before making the manager and read its documents after printing.
    std::unique_ptr<FakePrintService> m_service;
};

// Page sizes and the margin are in millimetres. The last two fields are the expected number of
// sheets across and down.
struct SheetCase {
    const char* label;
    double pageWidth;
    double pageHeight;
    double factor;
    double leftMargin; // "margins.ini"
    int columns;
    int rows;
};

// GoogleTest finds this overload through the namespace of the argument, so it must stay beside
// SheetCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.label;
}

class SheetCount : public PagePrinting, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SheetCount, ColumnsAndRowsFollowTheFactorAndThePrintableArea) {
    const SheetCase& c = GetParam();
    // Has to come before the manager is made. Zero leaves the setting unwritten, so those cases
    // also cover a missing margin.
    if (c.leftMargin != 0)
        Margins("left", std::to_string(c.leftMargin));
    auto manager = Manager();
    int columns = 0, rows = 0;
    // The counts come back through the last two arguments. They start at zero, which no case
    // expects, so an output left unset cannot pass.
    manager->SheetsNeeded(BlackPage(c.pageWidth, c.pageHeight), c.factor, columns, rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
}

// Worked through for the A4 printer without margins, the printable area is 206 x 293 mm. The 415
// mm page gives 415 / 210 = 1.98, so two columns on the page width, but 415 / 206 = 2.01, so three
// on the printable width. A4 at double size is 420 x 594 mm: 420 / 206 = 2.04 and 594 / 293 =
// 2.03, so three each way. A3 at half size is 148.5 x 210 mm and stays on one sheet.
INSTANTIATE_TEST_SUITE_P(
    Pages, SheetCount,
    ::testing::Values(SheetCase{"FitsThePaper", 200, 280, 1, 0, 1, 1},
                      // An A4 page is exactly the A4 paper: two by two.
                      SheetCase{"A4OnA4", 210, 297, 1, 0, 2, 2}, SheetCase{"A3OnA4", 297, 420, 1, 0, 2, 2},
                      // Exactly the paper's width: truncation plus one gives two columns.
                      SheetCase{"ExactlyThePaperWidth", 210, 100, 1, 0, 2, 1},
                      // Against the printable width (206 mm) 500 mm need three, not the two the
                      // page width would give.
                      SheetCase{"RecomputedOnThePrintableWidth", 415, 100, 1, 0, 3, 1},
                      SheetCase{"DoubleSizeA4", 210, 297, 2, 0, 3, 3},
                      SheetCase{"HalfSizeA3", 297, 420, 0.5, 0, 1, 1},
                      // Margins are taken off the content: a page 10 mm too wide fits.
                      SheetCase{"MarginsShrinkTheContent", 220, 100, 1, 5, 2, 1}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.label); });

// With no margins the inner edge lies 2 mm inside the paper, leaving 210 - 4 = 206 mm by 297 - 4 =
// 293 mm for each tile. TileRect takes the column first, then the row, and answers in millimetres
// of the unscaled page.
TEST_F(PagePrinting, TileRectanglesAdvanceByThePrintableAreaOverTheFactor) {
    auto manager = Manager();
    double left, top, right, bottom;
    // The first tile begins at 0 and not at the inner edge of 2 mm, so the strip before that edge
    // is not lost. Its far sides are 2 + 206 = 208 and 2 + 293 = 295.
    manager->TileRect(0, 0, 1, left, top, right, bottom);
    EXPECT_DOUBLE_EQ(left, 0);
    EXPECT_DOUBLE_EQ(top, 0);
    EXPECT_DOUBLE_EQ(right, 208);
    EXPECT_DOUBLE_EQ(bottom, 295);
    // Column 2, row 1 at factor 2: a sheet covers only 103 x 146.5 mm of the page. Left is 2 * 103
    // + 2 = 208, top 146.5 + 2 = 148.5, right 3 * 103 + 2 = 311 and bottom 2 * 146.5 + 2 = 295.
    // The 2 mm are added after the division and are not scaled.
    manager->TileRect(2, 1, 2, left, top, right, bottom);
    EXPECT_DOUBLE_EQ(left, 2 * 206 / 2.0 + 2);
    EXPECT_DOUBLE_EQ(top, 293 / 2.0 + 2);
    EXPECT_DOUBLE_EQ(right, 3 * 206 / 2.0 + 2);
    EXPECT_DOUBLE_EQ(bottom, 2 * 293 / 2.0 + 2);
}

// An A3 page on A4 paper makes two by two sheets. The first and the last are enough to see each of
// the four sides once as an inner edge with a line and once as an outer edge without one.
TEST_F(PagePrinting, TiledSheetsShowTheirPartOfThePageAndCutLinesOnlyInside) {
    auto manager = Manager();
    // The pixel positions below are millimetres times ten, so with another resolution they would
    // probe the wrong places. The test stops here in that case.
    ASSERT_DOUBLE_EQ(manager->PixelsPerMM, 10);
    const platform::EnhancedMetafile page = BlackPage(297, 420);
    ASSERT_TRUE(manager->PrintTile(page, 0, 0, 1));
    ASSERT_TRUE(manager->PrintTile(page, 1, 1, 1));
    ASSERT_EQ(m_service->documents.size(), 2u);
    EXPECT_EQ(m_service->documents[0].title, "Kartolo");

    const QImage& first = Sheet(0);
    ASSERT_EQ(first.width(), 2100);
    EXPECT_GT(GreyInColumn(first, 2080), 500); // right: inner left 2 + printable 206 mm
    EXPECT_GT(GreyInRow(first, 2950), 500);    // bottom: 2 + 293 mm
    EXPECT_EQ(GreyInColumn(first, 20), 0);     // no left line
    EXPECT_EQ(GreyInRow(first, 20), 0);        // no top line
    // A point 100 mm in from both edges lies well inside the first tile and shows that the page
    // itself was drawn, not just the lines.
    EXPECT_EQ(first.pixelColor(1000, 1000), kBlack);

    const QImage& last = Sheet(1);
    EXPECT_GT(GreyInColumn(last, 20), 300);
    EXPECT_GT(GreyInRow(last, 20), 300);
    EXPECT_EQ(GreyInColumn(last, 2080), 0);
    EXPECT_EQ(GreyInRow(last, 2950), 0);
    // The page image moved left by one printable width and up by one printable height: its
    // right edge at 297 - 206 = 91 mm, its bottom at 420 - 293 = 127 mm.
    EXPECT_EQ(last.pixelColor(900, 500), kBlack);
    // The probes stand close on both sides of the computed edge: 90 mm is still black and 92.5 mm
    // is white, around 91 mm. The two below do the same for the bottom edge, at 126 and 128.5 mm
    // around 127 mm.
    EXPECT_EQ(last.pixelColor(925, 500), QColor(Qt::white));
    EXPECT_EQ(last.pixelColor(500, 1260), kBlack);
    EXPECT_EQ(last.pixelColor(500, 1285), QColor(Qt::white));
}

// A printer offset of 3 mm must move the drawing and its cut lines together, or the sheets would
// be cut in the wrong place.
TEST_F(PagePrinting, OffsetXShiftsTheImageAndTheCutLines) {
    // Written before the manager is made, like the other margin settings.
    Margins("offset x", "3");
    auto manager = Manager();
    const platform::EnhancedMetafile page = BlackPage(297, 420);
    ASSERT_TRUE(manager->PrintTile(page, 0, 0, 1));
    // PrintTile takes the row before the column, the reverse of TileRect. Here 0, 1 is the right
    // sheet of the top row, as the edge checked at 94 mm confirms.
    ASSERT_TRUE(manager->PrintTile(page, 0, 1, 1));
    const QImage& first = Sheet(0);
    // The page now begins at 3 mm, so 2.5 mm is bare paper and 3.5 mm is black.
    EXPECT_EQ(first.pixelColor(25, 1000), QColor(Qt::white));
    EXPECT_EQ(first.pixelColor(35, 1000), kBlack);
    // The right cut line moved to 211 mm, off the sheet.
    EXPECT_EQ(GreyInColumn(first, 2080), 0);
    const QImage& second = Sheet(1);
    // The left cut line went from 2 mm to 2 + 3 = 5 mm, which is column 50. The next check makes
    // sure that none stayed behind at column 20.
    EXPECT_GT(GreyInColumn(second, 50), 300);
    EXPECT_EQ(GreyInColumn(second, 20), 0);
    // The page's right edge: 297 - 206 + 3 = 94 mm.
    EXPECT_EQ(second.pixelColor(935, 1000), kBlack);
    EXPECT_EQ(second.pixelColor(945, 1000), QColor(Qt::white));
}

TEST_F(PagePrinting, WholePagesPrintFromTheCornerScaledAndStretched) {
    auto manager = Manager();
    const platform::EnhancedMetafile page = BlackPage(100, 100);
    // Half of 100 mm is 50 mm, so the black square should end at pixel 500 both ways. The probes
    // at 495 and 510 stand on either side of that edge.
    ASSERT_TRUE(manager->PrintMetafileAt(page, 0.5, 0, 0));
    const QImage& half = Sheet(0);
    EXPECT_EQ(half.pixelColor(5, 5), kBlack);
    EXPECT_EQ(half.pixelColor(495, 495), kBlack);
    EXPECT_EQ(half.pixelColor(510, 250), QColor(Qt::white));
    EXPECT_EQ(half.pixelColor(250, 510), QColor(Qt::white));

    manager->StretchWidth = 1.02; // along the paper's width in portrait
    // The last two arguments place the page on the sheet, here 10 mm from the left. Its left edge
    // is therefore sought around pixel 100, between the probes at 95 and 105.
    ASSERT_TRUE(manager->PrintMetafileAt(page, 1, 10, 0));
    const QImage& stretched = Sheet(1);
    EXPECT_EQ(stretched.pixelColor(95, 500), QColor(Qt::white));
    EXPECT_EQ(stretched.pixelColor(105, 500), kBlack);
    EXPECT_EQ(stretched.pixelColor(1115, 500), kBlack); // 100 + 102 mm
    EXPECT_EQ(stretched.pixelColor(1125, 500), QColor(Qt::white));
    // Only the width was stretched. The height stays at 100 mm, so 100.5 mm down is already white.
    EXPECT_EQ(stretched.pixelColor(500, 1005), QColor(Qt::white));
}

TEST_F(PagePrinting, TheUnprintableStripIsLeftOutOfTheDrawingOrigin) {
    // The strip is given in printer pixels: 50 and 30 at ten a millimetre are 5 mm and 3 mm. It is
    // set before the manager is made, which reads the printer as it is constructed.
    m_service->printers[0].offsetX = 50;
    m_service->printers[0].offsetY = 30;
    auto manager = Manager();
    ASSERT_TRUE(manager->PrintMetafile(BlackPage(100, 100)));
    // The image's corner is the paper's: 5 mm and 3 mm of it fall on the unprintable strip.
    const QImage& sheet = Sheet(0);
    // The sheet image starts where the printer can begin to print, so the 1000 pixel page loses
    // the strip on screen: it ends at 1000 - 50 = 950 across and 1000 - 30 = 970 down.
    EXPECT_EQ(sheet.pixelColor(945, 500), kBlack);
    EXPECT_EQ(sheet.pixelColor(955, 500), QColor(Qt::white));
    EXPECT_EQ(sheet.pixelColor(500, 965), kBlack);
    EXPECT_EQ(sheet.pixelColor(500, 975), QColor(Qt::white));
}

TEST_F(PagePrinting, CompositionBitmapsPrintAtTheResolutionTheyWereDrawnAt) {
    auto manager = Manager();
    // The bitmap is a global and not an argument, so this call has to come before it is set below.
    // With no bitmap the answer is false.
    EXPECT_FALSE(manager->PrintCompositionBitmap()); // none yet
    CompositionBitmap = std::make_unique<QImage>(1000, 500, QImage::Format_RGB32);
    CompositionBitmap->fill(Qt::black);
    CompositionResolution = 0; // 10 px/mm then
    ASSERT_TRUE(manager->PrintCompositionBitmap());
    // At ten pixels a millimetre the 1000 x 500 bitmap is 100 x 50 mm and fills the same number of
    // printer pixels, one for one.
    EXPECT_EQ(Sheet(0).pixelColor(995, 495), kBlack);
    EXPECT_EQ(Sheet(0).pixelColor(1005, 250), QColor(Qt::white));

    // Drawn at 5 px/mm the same bitmap is a 200 x 100 mm page, whole or tiled.
    CompositionResolution = 5;
    ASSERT_TRUE(manager->PrintCompositionBitmap());
    ASSERT_TRUE(manager->PrintTile(*CompositionBitmap, 0, 0, 1));
    // Document 1 is the whole page and document 2 the tile. The 200 mm page ends before the first
    // tile's edge at 208 mm, so both must show the same picture: 2000 x 1000 pixels, black just
    // inside the corner and white just below.
    for (size_t sheet : {1u, 2u}) {
        EXPECT_EQ(Sheet(sheet).pixelColor(1990, 995), kBlack) << sheet;
        EXPECT_EQ(Sheet(sheet).pixelColor(1500, 1010), QColor(Qt::white)) << sheet;
    }
}

TEST_F(PagePrinting, FileCopiesAreSeparateDocumentsAndNoneForZero) {
    auto manager = Manager();
    const std::string file = m_folder.file("preview.emf");
    std::string message;
    ASSERT_TRUE(BlackPage(50, 50).SaveToFile(file, message)) << message;
    // Two copies make two documents of one page each, not one document with a copy count.
    EXPECT_TRUE(manager->PrintMetafileFile(file, 2));
    EXPECT_EQ(m_service->documents.size(), 2u);
    // Zero copies and a missing file both answer false and add no document. That is why the total
    // at the end is four: two from the first call and two from the list.
    EXPECT_FALSE(manager->PrintMetafileFile(file, 0));
    EXPECT_FALSE(manager->PrintMetafileFile(m_folder.file("missing.emf"), 1));
    // The same file listed twice prints twice; the list is not reduced to distinct names.
    EXPECT_TRUE(manager->PrintMetafileFiles({file, file}, 1));
    EXPECT_EQ(m_service->documents.size(), 4u);
}

// Whole pages and tiles share this rule: if the document cannot be begun, the caller gets false
// and nothing is recorded as printed.
TEST_F(PagePrinting, APrinterThatCannotBeginADocumentAnswersFalse) {
    m_service->printers[0].failsToPrint = true;
    auto manager = Manager();
    EXPECT_FALSE(manager->PrintMetafile(BlackPage(50, 50)));
    EXPECT_FALSE(manager->PrintTile(BlackPage(297, 420), 0, 0, 1));
    EXPECT_TRUE(m_service->documents.empty());
}

// Qt's own PDF output, read back by poppler's tools.
class PdfPrinting : public printtest::PrintTest {};

// Gives an empty string when the program is not on the search path, which the test below uses to
// skip itself.
QString Tool(const char* name) {
    return QStandardPaths::findExecutable(name);
}

// Runs the program to its end, for at most 30 seconds, and gives back its standard output. A
// failed start or a bad exit is not reported here; it shows up in the callers as missing text or
// an image that does not load.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PdfPrinting, TilesArePagesOfThePaperWithTheCutLineWhereItBelongs) {
    if (Tool("pdfinfo").isEmpty() || Tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are needed to read the PDF back";
    // This test makes its own service because it needs 100 dpi and a folder for PDF files. It is
    // declared before the manager and so is destroyed after it.
    FakePrintService service({A4Printer("pdf", 100)});
    service.pdfFolder = m_folder.path();
    Tprint manager;
    const platform::EnhancedMetafile page = BlackPage(297, 420);
    ASSERT_TRUE(manager.PrintTile(page, 0, 0, 1));
    ASSERT_TRUE(manager.PrintTile(page, 1, 1, 1));
    ASSERT_EQ(service.documents.size(), 2u);
    for (const auto& document : service.documents) {
        const QString info = Output(Tool("pdfinfo"), {QString::fromStdString(document.pdfFile)});
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Kartolo\\n"))) << info.toStdString();
        // The line end in the pattern matters: without it a count of 10 or more pages would match
        // as well.
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        // A4 in points of 1/72 inch: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9, rounded
        // to whole points.
        EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
    }
    const QString prefix = QString::fromStdString(m_folder.file("sheet"));
    // With -singlefile pdftoppm adds just the extension to the prefix and no page number, so the
    // names read back below are known beforehand. At 100 dpi the paper is 210 / 25.4 * 100 = 827
    // pixels wide.
    Output(Tool("pdftoppm"), {"-r", "100", "-png", "-singlefile",
                              QString::fromStdString(service.documents[0].pdfFile), prefix + "1"});
    Output(Tool("pdftoppm"), {"-r", "100", "-png", "-singlefile",
                              QString::fromStdString(service.documents[1].pdfFile), prefix + "2"});
    const QImage first(prefix + "1.png");
    const QImage last(prefix + "2.png");
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(first.width(), 827);
    // Grey among black at 208 mm (819 px), nothing grey a few millimetres away.
    auto greyish = [](const QImage& image, int x) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int value = qGray(image.pixel(x, y));
            count += value > 60 && value < 200;
        }
        return count;
    };
    // 208 / 25.4 * 100 = 818.9, so the line may fall on either neighbour or be spread over them.
    // The three columns are added up for that reason.
    EXPECT_GT(greyish(first, 819) + greyish(first, 818) + greyish(first, 820), 200);
    EXPECT_EQ(greyish(first, 700), 0);
    // The last sheet's image ends at 91 mm (358 px).
    EXPECT_LT(qGray(last.pixel(350, 300)), 30);
    EXPECT_GT(qGray(last.pixel(366, 300)), 225);
}

} // namespace
