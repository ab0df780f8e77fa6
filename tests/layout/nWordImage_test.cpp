// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nWordImage.h"

#include "platform/DocumentRenderer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Stands in for a word processor: a document file holds its page size in millimetres and one
// line of text, and its page is painted as a frame and that text.
class PlainPageRenderer : public platform::DocumentRenderer {
public:
    // The size is read from the first two words of the file, so "210 297 Dear" gives 210 by 297,
    // while "hello" fails at the first number and sets the message.
    bool NaturalSize(const std::string& file, double& widthMm, double& heightMm,
                     std::string& message) override {
        std::ifstream in(file);
        if (!(in >> widthMm >> heightMm)) {
            message = file + ": not a page";
            return false;
        }
        return true;
    }
    // The file is read again from the start, since nothing is kept from NaturalSize. The text is a
    // single word, and the word "broken" makes the painting fail after the size has been accepted.
    bool Paint(const std::string& file, platform::DeviceContext& canvas, std::string& message) override {
        double widthMm = 0;
        double heightMm = 0;
        std::string text;
        std::ifstream in(file);
        in >> widthMm >> heightMm >> text;
        if (text == "broken") {
            message = file + ": page cannot be drawn";
            return false;
        }
        // Ten canvas units make a millimetre, so a 210 by 297 page gets a frame of 2100 by 2970.
        canvas.Rectangle(0, 0, static_cast<int>(widthMm * 10), static_cast<int>(heightMm * 10));
        canvas.TextOut(200, 200, text);
        return true;
    }
};

class DocumentImages : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp(); // the page's text is measured with the font system
        m_old = platform::InstallDocumentRenderer(std::make_unique<PlainPageRenderer>());
    }
    void TearDown() override { platform::InstallDocumentRenderer(std::move(m_old)); }
    testsupport::TempFolder m_folder;
    std::unique_ptr<platform::DocumentRenderer> m_old;
};

TEST_F(DocumentImages, AnA4PageKeepsItsSizeAndRatio) {
    const std::string document = m_folder.write("letter.doc", "210 297 Dear");
    double ratio = 0;
    std::string message;
    ASSERT_TRUE(DocumentToEmf(document, m_folder.file("doc.emf"), ratio, message)) << message;
    EXPECT_NEAR(ratio, 210.0 / 297.0, 1e-9);
    platform::EnhancedMetafile saved;
    ASSERT_TRUE(saved.LoadFromFile(m_folder.file("doc.emf"), message)) << message;
    // The metafile counts hundredths of a millimetre: 210 mm is 21000.
    EXPECT_EQ(saved.HundredthMmWidth(), 21000);
    EXPECT_EQ(saved.HundredthMmHeight(), 29700);
}

TEST_F(DocumentImages, RenderingTwiceGivesTheSameMetafile) {
    const std::string other = m_folder.write("other.doc", "100 50 Other");
    const std::string document = m_folder.write("letter.doc", "210 297 Dear");
    TwordImage image;
    std::string message;
    ASSERT_TRUE(image.Render(document, message)) << message;
    // The bytes are copied because the next Render replaces the metafile. Drawing another document
    // in between shows that the same object carries nothing over into the third rendering.
    const std::vector<uint8_t> first = image.Metafile().FileBytes();
    ASSERT_TRUE(image.Render(other, message)) << message;
    EXPECT_NE(image.Metafile().FileBytes(), first);
    ASSERT_TRUE(image.Render(document, message)) << message;
    EXPECT_EQ(image.Metafile().FileBytes(), first);
}

TEST_F(DocumentImages, FailuresReachTheCallerAndLeaveNoFile) {
    // The two files fail at different stages: this one has a valid size and fails in Paint, the
    // other already fails in NaturalSize.
    const std::string broken = m_folder.write("broken.doc", "210 297 broken");
    const std::string notPage = m_folder.write("notes.doc", "hello");
    for (const std::string& document : {broken, notPage}) {
        // No page can have a ratio of -1, so finding it unchanged afterwards proves that a failure
        // leaves the caller's variable alone.
        double ratio = -1;
        std::string message;
        EXPECT_FALSE(DocumentToEmf(document, m_folder.file("doc.emf"), ratio, message));
        EXPECT_NE(message.find(document), std::string::npos) << message;
        EXPECT_EQ(ratio, -1);
        EXPECT_TRUE(m_folder.read("doc.emf").empty());
    }
    TwordImage image;
    std::string message;
    ASSERT_TRUE(image.Render(m_folder.write("letter.doc", "210 297 Dear"), message));
    // The object holds a good page at this point. A failed rendering must empty it, so that the
    // earlier document cannot be taken for the new one.
    EXPECT_FALSE(image.Render(broken, message));
    EXPECT_TRUE(image.Metafile().Empty());
    EXPECT_EQ(image.Metafile().HundredthMmWidth(), 0);
}

// This test stays outside the fixture so that the plain page renderer is not installed. The file
// would be a valid page for it, so the refusal comes from the renderer and not from the content.
TEST(DocumentRenderer, WithoutAConverterEveryDocumentIsRefused) {
    testsupport::TempFolder folder;
    const std::string document = folder.write("report.doc", "210 297 Text");
    double ratio = 0;
    std::string message;
    EXPECT_FALSE(DocumentToEmf(document, folder.file("doc.emf"), ratio, message));
    EXPECT_EQ(message, "no renderer for " + document);
}

} // namespace
