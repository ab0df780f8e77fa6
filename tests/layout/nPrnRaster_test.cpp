// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPrnRaster.h"

#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "platform/MessageService.h"
#include "styles/nEmf.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>

namespace {

// Twelve bytes once written, in this field order. The value holds the data itself when that fits
// in four bytes, otherwise the file offset where the data stands.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

// A TIFF head built from the file layout by hand: the fixed block, then the directory as listed
// (already in tag order), then the blocks that follow it.
std::vector<uint8_t> HandMadeHead(int bits, uint32_t dpi, const std::vector<Entry>& entries,
                                  const std::vector<uint8_t>& after) {
    platform::ByteWriter out;
    out.U16(0x4949);
    out.U16(42);
    // The directory starts after 8 bytes of file head, two texts of 40 bytes and two resolutions
    // of 8 bytes: 8 + 80 + 16 = 104. At 24 bits three more shorts come first, which makes 110.
    out.U32(bits == 24 ? 110 : 104);
    std::string software = "Kartolo's TIFF file generator";
    // The padding to 40 characters keeps later offsets fixed: entry 305 points to this text at 8,
    // and entry 270 to the blank text after it at 48.
    software.resize(40, ' ');
    out.Raw(software);
    out.Raw(std::string(40, ' '));
    // The horizontal and vertical resolution, at offsets 88 and 96, each a numerator and a
    // denominator: 254 dpi is stored as 254000 / 1000.
    for (int twice = 0; twice < 2; ++twice) {
        out.U32(dpi * 1000);
        out.U32(1000);
    }
    // Three shorts take six bytes and do not fit in an entry, so at 24 bits entry 258 points to
    // them here, at offset 104. At 8 bits the single value stands in the entry.
    if (bits == 24)
        for (int sample = 0; sample < 3; ++sample)
            out.U16(8);
    out.U16(static_cast<uint16_t>(entries.size()));
    for (const Entry& entry : entries) {
        out.U16(entry.tag);
        out.U16(entry.type);
        out.U32(entry.count);
        out.U32(entry.value); // a short fills the low two bytes, the rest 0
    }
    // A next-directory offset of 0 ends the chain: the file holds one image.
    out.U32(0);
    // These blocks start at the directory's offset + 2 + 12 x the number of entries + 4. The
    // offsets in the entries must be worked out from that, since nothing here adjusts them.
    out.Raw(after.data(), after.size());
    return out.Bytes();
}

std::vector<uint8_t> Longs(std::initializer_list<uint32_t> values) {
    platform::ByteWriter out;
    for (const uint32_t value : values)
        out.U32(value);
    return out.Bytes();
}

// Gives an empty string when the program is not on the search path, which callers test before they
// run it.
std::string ToolPath(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Returns standard output alone. A program that cannot start gives an empty string, so the
// caller's searches in the report fail and print it.
std::string RunTool(const std::string& tool, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(tool), arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput().toStdString();
}

class RasterExport : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ClearRecordedMessages();
    }
    // A page of the size whose top tenth is black, the rest white.
    std::string Page(const std::string& name, double widthMm, double heightMm) {
        Temf emf;
        emf.SetWidthMm(widthMm);
        emf.SetHeightMm(heightMm);
        TmyCanvas& canvas = emf.Canvas();
        // Without a pen no outline is drawn, so the black area ends where the rectangle's fill
        // ends.
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 0)});
        // The canvas counts in tenths of a millimetre, so a tenth of the page height in these
        // units is the same number as the height in millimetres: a 100 x 3 mm page is 1000 x 30
        // units and gets a rectangle of 1000 x 3.
        canvas.Rectangle(0, 0, static_cast<int>(widthMm * 10), static_cast<int>(heightMm));
        emf.CloseCanvas();
        const std::string path = m_folder.file(name);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that has a result. A failed save is reported and the test goes on.
        EXPECT_TRUE(emf.SaveToFile(path)) << emf.FileError();
        return path;
    }
    std::unique_ptr<Temf> Loaded(const std::string& path) {
        auto emf = std::make_unique<Temf>();
        EXPECT_TRUE(emf->LoadFromFile(path)) << emf->FileError();
        return emf;
    }
    // The copy to unsigned bytes lets the tests compare with values such as 0xFF, which a signed
    // char would not equal.
    std::vector<uint8_t> Bytes(const std::string& name) {
        const std::string text = m_folder.read(name);
        return {text.begin(), text.end()};
    }

    // GoogleTest builds a new fixture for each test, so the files of one test do not show up in
    // another, and a test can count what its folder holds.
    testsupport::TempFolder m_folder;
};

TEST_F(RasterExport, RowBytesAndResolutionFollowTheLayout) {
    // 1001 bits are 125 bytes and one bit, rounded up to 126. This is the unpadded TIFF row; the
    // padding to four bytes belongs to the BMP rows tested further down.
    EXPECT_EQ(RasterBytesPerRow(1, 1001), 126);
    EXPECT_EQ(RasterBytesPerRow(8, 1001), 1001);
    EXPECT_EQ(RasterBytesPerRow(24, 1000), 3000);
    // The second argument is in hundredths of a millimetre: 2100 pixels over 210 mm are 10 per
    // millimetre, and 10 x 25.4 = 254.
    EXPECT_EQ(RasterDpi(2100, 21000), 254);
    EXPECT_EQ(RasterDpi(0, 21000), 100) << "0 dpi gives 100";
    EXPECT_EQ(RasterDpi(10, 0), 100);
}

// 24 bits, 1000 x 30: directory at 110, three strips of 13, 13 and 4 rows of 3000 bytes.
TEST_F(RasterExport, TwentyFourBitHeadMatchesTheLayoutWithAndWithoutGroundPosition) {
    // One pixel is enough, because the width and height in the head come from the last two
    // arguments and not from this image.
    const QImage band(1, 1, QImage::Format_RGB32);
    // 16 entries end at 110 + 2 + 192 + 4 = 308; strip offsets there, counts at 320, rows at 332.
    const std::vector<Entry> plain = {
        {254, 4, 1, 0},  {256, 4, 1, 1000}, {257, 4, 1, 30},  {258, 3, 3, 104},
        {259, 3, 1, 1},  {262, 3, 1, 2},    {270, 2, 40, 48}, {273, 4, 3, 308},
        {277, 3, 1, 3},  {278, 3, 1, 13},   {279, 4, 3, 320}, {282, 5, 1, 88},
        {283, 5, 1, 96}, {284, 3, 1, 1},    {296, 3, 1, 2},   {305, 2, 40, 8},
    };
    const auto strips = [](uint32_t first) {
        // Three offsets, then three byte counts. A full strip is 13 x 3000 = 39000 bytes and the
        // last one 4 x 3000 = 12000. The six longs take 24 bytes, so tables at 308 put the first
        // row at 332.
        std::vector<uint8_t> bytes = Longs({first, first + 39000, first + 78000, 39000, 39000, 12000});
        return bytes;
    };
    EXPECT_EQ(TiffHeaderBytes("", band, -1, 0, 0, 0, 254, 24, 30, 1000),
              HandMadeHead(24, 254, plain, strips(332)));

    // With a ground position three entries more: the GeoTIFF block at 110 + 2 + 228 + 4 = 344.
    std::vector<Entry> geo = plain;
    // Entries 7 and 10 are the strip offsets (273) and strip counts (279). The GeoTIFF block of 24
    // + 48 + 32 = 104 bytes now stands before their tables, moving these to 344 + 104 = 448 and
    // 448 + 12 = 460.
    geo[7].value = 448;
    geo[10].value = 460;
    // The new tags are higher than 305, so appending them keeps the directory in tag order. Their
    // data follow one another: three doubles at 344, six doubles at 368, sixteen shorts at 416.
    geo.push_back({33550, 12, 3, 344});
    geo.push_back({33922, 12, 6, 368});
    geo.push_back({34735, 3, 16, 416});
    platform::ByteWriter block;
    for (int axis = 0; axis < 3; ++axis)
        block.F64(2.5);
    // The tie point pairs pixel column 0, row 30, the bottom edge of the image, with the ground's
    // left 500000 and bottom 4000000. The call below takes the bottom before the left.
    for (const double value : {0.0, 30.0, 0.0, 500000.0, 4000000.0, 0.0})
        block.F64(value);
    // The first four shorts are the key directory's head, whose last number says that three keys
    // follow. Each key takes four shorts, so 4 + 3 x 4 gives the sixteen counted in the entry.
    for (const uint16_t key : {1, 1, 0, 3, 1024, 0, 1, 1, 1025, 0, 1, 1, 3072, 0, 1, 32767})
        block.U16(key);
    std::vector<uint8_t> after = block.Bytes();
    // The tables at 448 take 24 bytes, so the rows start at 472.
    const std::vector<uint8_t> tables = strips(472);
    after.insert(after.end(), tables.begin(), tables.end());
    EXPECT_EQ(TiffHeaderBytes("", band, -1, 2.5, 4000000, 500000, 254, 24, 30, 1000),
              HandMadeHead(24, 254, geo, after));
}

// 13 rows or fewer: one strip whose offset and count stand in the entries; the 8-bit colour map
// follows the directory and holds each palette byte x 256.
TEST_F(RasterExport, ShortEightBitImageHasOneInlineStripAndTheColourMap) {
    QImage band(1, 1, QImage::Format_Indexed8);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    // Three different channel values make a mix-up of red, green and blue show in the map.
    table[1] = qRgb(10, 20, 30);
    band.setColorTable(table);
    // 16 entries end at 104 + 2 + 192 + 4 = 302; the map takes 1536 bytes; rows at 1838.
    const std::vector<Entry> entries = {
        {254, 4, 1, 0},  {256, 4, 1, 20},  {257, 4, 1, 13},  {258, 3, 1, 8},
        {259, 3, 1, 1},  {262, 3, 1, 3},   {270, 2, 40, 48}, {273, 4, 1, 1838},
        {278, 3, 1, 13}, {279, 4, 1, 260}, {282, 5, 1, 88},  {283, 5, 1, 96},
        {284, 3, 1, 1},  {296, 3, 1, 2},   {305, 2, 40, 8},  {320, 3, 768, 302},
    };
    // The map lists all 256 reds, then the greens, then the blues, two bytes each: 3 x 256 x 2 =
    // 1536. Index 1 holds 10 x 256 = 2560 in the first block, 5120 in the second and 7680 in the
    // third.
    platform::ByteWriter map;
    for (int channel = 0; channel < 3; ++channel)
        for (int index = 0; index < 256; ++index)
            map.U16(index == 1 ? static_cast<uint16_t>((10 + 10 * channel) * 256) : 0);
    // One byte per pixel gives 13 x 20 = 260 bytes in the single strip, which is the count written
    // directly into entry 279.
    EXPECT_EQ(TiffHeaderBytes("", band, -1, 0, 0, 0, 100, 8, 13, 20),
              HandMadeHead(8, 100, entries, map.Bytes()));
}

TEST_F(RasterExport, BandWriterWritesTiffRowsTopDownBehindItsHead) {
    auto page = Loaded(Page("page.emf", 100, 3));
    std::string message;
    // 1000 px over 100 mm: 30 rows, the top three black.
    ASSERT_EQ(WriteLargeBitmap(m_folder.file("page.tif"), 24, 1000, 0, 0, 0, *page, message),
              TlargeBitmap::Written)
        << message;
    const std::vector<uint8_t> file = Bytes("page.tif");
    // The expected head comes from the function checked byte by byte above. 1000 pixels over 100
    // mm give the 254 dpi passed here.
    const std::vector<uint8_t> head =
        TiffHeaderBytes("", QImage(1, 1, QImage::Format_RGB32), -1, 0, 0, 0, 254, 24, 30, 1000);
    // Rows follow each other without padding, so row n starts at the head's size + n x 3000.
    ASSERT_EQ(file.size(), head.size() + 30 * 3000);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), file.begin()));
    EXPECT_EQ(file[head.size()], 0) << "the first row is the page's black top";
    EXPECT_EQ(file[head.size() + 29 * 3000], 255) << "the last row is white";

    // A second reader checks the file where it is installed; without it the test still rests on
    // the byte checks above.
    if (const std::string tiffinfo = ToolPath("tiffinfo"); !tiffinfo.empty()) {
        const std::string report = RunTool(tiffinfo, {QString::fromStdString(m_folder.file("page.tif"))});
        EXPECT_NE(report.find("Image Width: 1000 Image Length: 30"), std::string::npos) << report;
        EXPECT_NE(report.find("Rows/Strip: 13"), std::string::npos) << report;
    }
}

TEST_F(RasterExport, GeoTiffPlacesTheTopLeftCornerForGdal) {
    const std::string gdalinfo = ToolPath("gdalinfo");
    if (gdalinfo.empty())
        GTEST_SKIP() << "gdalinfo is not installed";
    auto page = Loaded(Page("page.emf", 100, 3));
    std::string message;
    // Each pixel covers 2 ground units; then come the ground's bottom and left.
    ASSERT_EQ(WriteLargeBitmap(m_folder.file("geo.tif"), 8, 1000, 2, 4000000, 500000, *page, message),
              TlargeBitmap::Written)
        << message;
    // The file stores the bottom-left corner, so the reader has to work out the top itself:
    // 4000000 + 30 rows x 2 = 4000060.
    const std::string report = RunTool(gdalinfo, {QString::fromStdString(m_folder.file("geo.tif"))});
    EXPECT_NE(report.find("Size is 1000, 30"), std::string::npos) << report;
    // The tie point puts the bottom-left pixel corner at the ground's left and bottom.
    EXPECT_NE(report.find("Origin = (500000.000000000000000,4000060.000000000000000)"), std::string::npos)
        << report;
    // The vertical size is negative because rows run down the image while the ground coordinate
    // grows upwards.
    EXPECT_NE(report.find("Pixel Size = (2.000000000000000,-2.000000000000000)"), std::string::npos)
        << report;
}

TEST_F(RasterExport, OneBitBitmapRowsArePaddedToFourBytesBottomUp) {
    // 100.1 mm at ten pixels per millimetre makes 1001 pixels, a width that fills neither whole
    // bytes nor whole groups of four bytes.
    auto page = Loaded(Page("page.emf", 100.1, 3));
    std::string message;
    ASSERT_EQ(WriteLargeBitmap(m_folder.file("mono.bmp"), 1, 1001, 0, 0, 0, *page, message),
              TlargeBitmap::Written)
        << message;
    const std::vector<uint8_t> file = Bytes("mono.bmp");
    const int height = RasterHeightOf(*page, 1001);
    ASSERT_EQ(height, 30);
    // The rows start after 14 bytes of file head, 40 of image head and 8 for the two colours. Each
    // row needs 126 bytes and is padded to 128.
    ASSERT_EQ(file.size(), 62u + 128u * height);
    EXPECT_EQ(platform::ReadU32LE(file.data() + 2), file.size());
    EXPECT_EQ(platform::ReadU32LE(file.data() + 10), 62u);
    // In a BMP a positive height means that the rows are stored from the bottom up.
    EXPECT_EQ(platform::ReadI32LE(file.data() + 22), height);
    EXPECT_EQ(platform::ReadU32LE(file.data() + 34), 128u * height);
    // The file's first row is the image's bottom (white), its last the black top.
    EXPECT_EQ(file[62], 0xFF);
    EXPECT_EQ(file[62 + 128 * (height - 1)], 0x00);
    // The first 125 bytes hold 1000 pixels. The last pixel takes the top bit of the next byte, and
    // white is 1, hence 0x80.
    EXPECT_EQ(file[62 + 125], 0x80) << "one pixel in the last byte, the padding bits cleared";
    EXPECT_EQ(file[62 + 126], 0x00) << "row padding is zero";
}

TEST_F(RasterExport, RefusalsLeaveNothingAndAnAbortKeepsTheOldFile) {
    auto page = Loaded(Page("page.emf", 100, 3));
    std::string message;
    // The three refused calls each have one unsuitable value: the extension, a width of one pixel,
    // which gives this page only 0.03 of a row, and 4 bits per pixel.
    EXPECT_EQ(WriteLargeBitmap(m_folder.file("a.jpg"), 24, 100, 0, 0, 0, *page, message),
              TlargeBitmap::NotHandled);
    EXPECT_EQ(WriteLargeBitmap(m_folder.file("a.bmp"), 24, 1, 0, 0, 0, *page, message),
              TlargeBitmap::NotHandled);
    EXPECT_EQ(WriteLargeBitmap(m_folder.file("a.bmp"), 4, 100, 0, 0, 0, *page, message),
              TlargeBitmap::NotHandled);

    // 40000 x 1200 at 24 bits is 144 MB; 1,300,000 pixels wide (39,000 rows) passes 4 GiB.
    EXPECT_EQ(WriteLargeBitmap(m_folder.file("huge.tif"), 24, 1300000, 0, 0, 0, *page, message),
              TlargeBitmap::Failed);
    // The image would need 1300000 x 3 x 39000 bytes, about 152 GB, so the refusal has to come
    // before a file is made.
    EXPECT_NE(message.find("4 GiB"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("huge.tif")));

    const std::string old = m_folder.write("old.tif", "old image");
    {
        const TprogressScope progress("outer", 1);
        // The flag is set on the window of the outer scope before the write begins, so the write
        // finds the abort already requested.
        ProgressWindow()->aborted = true;
        EXPECT_EQ(WriteLargeBitmap(old, 24, 1000, 0, 0, 0, *page, message), TlargeBitmap::Aborted);
    }
    EXPECT_EQ(m_folder.read("old.tif"), "old image") << "an aborted image never replaces the old file";
    // The two files are page.emf and old.tif, so this also shows that the refused calls above left
    // nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()), {}), 2)
        << "no temporary file is left beside it";
}

TEST_F(RasterExport, FormStartsAtTenPixelsPerMillimetreAndJpegForcesTwentyFourBits) {
    TPrnRaster form;
    ASSERT_TRUE(form.SetMetafile(Page("a4.emf", 210, 297)));
    EXPECT_EQ(form.Edit1->text(), "2100");
    EXPECT_EQ(form.HeightPixels(), 2970);
    EXPECT_EQ(form.HeightLabel->text(), "Height 2970 pixels");
    // The first item means one bit per pixel. The formula gives 761.35, shown as 761.
    form.ColourBox->setCurrentIndex(0);
    // round(2100 / 1024 x 2970 x 1 / 8)
    EXPECT_EQ(form.SizeLabel->text(), "Approximate size: 761 Kbs");
    // The form is not shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the group itself was hidden.
    EXPECT_TRUE(form.Calibration->isHidden()) << "no calibration without an extent";
    EXPECT_EQ(form.Format->count(), 3) << "no ECW item without its library";

    // JPEG is the third format. Choosing it overrides the one-bit colour choice made above.
    form.Format->setCurrentIndex(2);
    EXPECT_EQ(form.Bits(), 24);
    EXPECT_FALSE(form.ColourBox->isEnabled());
    EXPECT_TRUE(form.SizeLabel->isHidden());

    form.Edit1->setText("12.5");
    EXPECT_EQ(form.HeightPixels(), 2970) << "a width that is not whole changes nothing";
}

TEST_F(RasterExport, CalibrationChoiceFollowsTheFormat) {
    TPrnRaster form;
    ASSERT_TRUE(form.SetMetafile(Page("a4.emf", 210, 297)));
    // A ground position of 0, 0 is a valid one: the calibration group must appear for it too.
    form.SetExtent(2100, 0, 0);
    ASSERT_FALSE(form.Calibration->isHidden());
    EXPECT_EQ(form.Calibration->title(), "BMP Calibration options");
    // The buttons are looked up anew on each call, because a change of format changes the items on
    // offer.
    auto items = [&] {
        QStringList texts;
        for (QRadioButton* item : form.Calibration->findChildren<QRadioButton*>())
            texts << item->text();
        return texts;
    };
    EXPECT_EQ(items(), (QStringList{"None", "Kartolo calibration", "BPW \"world\" file"}));
    form.Format->setCurrentIndex(1);
    EXPECT_EQ(form.Calibration->title(), "TIF Calibration options");
    EXPECT_EQ(items().size(), 4);
    EXPECT_EQ(form.CalibrationIndex(), 0) << "the first item is chosen";
}

// The screen-image entry: the extent gives the GeoTIFF tags; the world file item writes one.
TEST_F(RasterExport, ScreenImageEntryWritesTheChosenFileWithItsWorldFile) {
    const std::string page = Page("view.emf", 100, 3);
    // The handler must be registered first: ShowRasterExport does not return until the dialog is
    // closed, which accept does at the handler's end.
    testsupport::WhenModalShows([this](QWidget* modal) {
        auto* form = dynamic_cast<TPrnRaster*>(modal);
        ASSERT_NE(form, nullptr);
        form->Format->setCurrentIndex(2);
        // The format is set before the item is picked, since the list of items follows the format.
        // The third one writes the world file read below.
        form->Calibration->findChildren<QRadioButton*>()[2]->setChecked(true);
        EXPECT_TRUE(form->Export(m_folder.file("view.jpg"), TPrnRaster::FormatJpeg, 30, 1000, form->Bits()));
        form->accept();
    });
    EXPECT_TRUE(ShowRasterExport(page, 1000, 2, 4000000, 500000));
    const QImage image(QString::fromStdString(m_folder.file("view.jpg")));
    EXPECT_EQ(image.size(), QSize(1000, 30));
    // JPEG is lossy, so the black top is accepted as any grey below 40.
    EXPECT_LT(qGray(image.pixel(500, 0)), 40);
    const std::string world = m_folder.read("view.jgw");
    // The world file gives the pixel size and the top edge: 4000000 + 30 x 2 = 4000060.
    EXPECT_NE(world.find("2.00000000"), std::string::npos) << world;
    EXPECT_NE(world.find("4000060.00000000"), std::string::npos) << world;
}

} // namespace
