// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nSvg.h"

#include "base/bbase.h"
#include "layout/nDlgSVG.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "prefs/nDlgAbout.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <filesystem>

namespace {

// The search goes through the PATH, and a tool that is not installed gives an empty string, so
// callers test for that before they run anything.
std::string ToolPath(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Runs the tool on the file; its exit code, -1 when it did not run.
int RunTool(const std::string& tool, const QStringList& arguments, std::string* errors = nullptr) {
    QProcess process;
    process.start(QString::fromStdString(tool), arguments);
    // False means either that the tool never started or that it was still running after 30
    // seconds; both end as -1, and the process object stops a tool still running when it goes out
    // of scope.
    if (!process.waitForFinished(30000))
        return -1;
    if (errors)
        *errors = process.readAllStandardError().toStdString();
    // The exit code has no meaning after a crash, so a crashed tool is also reported as -1 and
    // cannot pass for a success with code 0.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class SvgPage : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // The temp folder setting outlives the test, so the old value is kept before it is
        // replaced. TearDown puts it back while m_folder still exists, and the setting is never
        // left pointing at a deleted folder.
        m_savedTemp = TempFolder();
        SetTempFolder(m_folder.path());
        platform::ClearRecordedMessages();
    }
    void TearDown() override { SetTempFolder(m_savedTemp); }

    // A 210 x 297 mm page, y up, with the drawing of `draw` on its canvas.
    template <typename Draw> std::string Page(const std::string& name, Draw draw) {
        // Canvas units are tenths of a millimetre, so the page is 2100 by 2970 units with 0 at the
        // bottom edge. The size is set before the canvas is asked for, and the canvas is closed
        // before the file is saved.
        Temf emf;
        emf.YAxisUp = true;
        emf.SetWidthMm(210);
        emf.SetHeightMm(297);
        draw(emf.Canvas());
        emf.CloseCanvas();
        const std::string path = m_folder.file(name);
        // EXPECT is needed here because ASSERT returns without a value, which a function returning
        // a string does not allow. After a failed save the path still goes back to the caller.
        EXPECT_TRUE(emf.SaveToFile(path)) << emf.FileError();
        return path;
    }
    // With y up, (x, y) is the lower left corner and the sides are 10 mm long: Square(canvas, 100,
    // 100) covers 10 to 20 mm from the left and from the bottom.
    static void Square(platform::DeviceContext& canvas, int x, int y) {
        const platform::CanvasPoint points[] = {{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}};
        canvas.Polygon(points, 4);
    }
    // The small page of the golden file: a tagged group, a polygon inside a path bracket, lines
    // of move-to and line-to records, two fonts of one rule and texts needing references.
    std::string SmallPage() {
        return Page("small.emf", [](TmyCanvas& canvas) {
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 3, platform::RgbColour(0, 0, 255)});
            canvas.SelectBrush(
                platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 128, 0)});
            // The tag applies to what is drawn after it until the closing tag, so the square at
            // 100 is inside the group and the one at 300 is outside. Moving a drawing call across
            // either tag changes the golden file.
            WriteEmfTagId(canvas, kEmfTagGroup, "<g ID=\"7\" data=\"name=Oak|height=12\" >");
            Square(canvas, 100, 100);
            WriteEmfTagId(canvas, kEmfTagGroup, "</g>");
            Square(canvas, 300, 100);
            // Neither a fill nor a stroke follows EndPath, so this square leaves no ink; the
            // rendering test looks for an empty spot at its centre.
            canvas.BeginPath();
            Square(canvas, 500, 100);
            canvas.EndPath();
            canvas.MoveTo(0, 0);
            canvas.LineTo(50, 10);
            canvas.LineTo(80, 40);
            platform::FontSpec font;
            // A negative height asks for the height of the characters without the leading above
            // them, here 3.5 mm.
            font.height = -35;
            font.weight = 700;
            font.face = "Arial";
            canvas.SelectFont(font);
            canvas.TextOut(1000, 2000, "Oak & <Ash> \"Elm\" caf\xc3\xa9");
            // No text is drawn while the italic font is selected. The upright font that follows
            // has the same attributes as the first one, which is how two selected fonts come to
            // share a rule.
            font.italic = true;
            canvas.SelectFont(font);
            font.italic = false;
            canvas.SelectFont(font);
            canvas.TextOut(1000, 1900, "again");
        });
    }

    testsupport::TempFolder m_folder;
    std::string m_savedTemp;
};

TEST_F(SvgPage, SmallPageMatchesTheGoldenFile) {
    Tsvg writer;
    ASSERT_TRUE(writer.Create(SmallPage())) << writer.Error();
    // The selection is made after Create and before Write, which is when the data is filtered. Of
    // "name=Oak|height=12" just "height=12" reaches the text.
    writer.SelectedFields = {"height"};
    ASSERT_TRUE(writer.Write());
    const std::optional<std::string> expected =
        platform::ReadWholeFile(std::string(KTX_LAYOUT_TEST_DATA) + "/small.svg");
    // This has to stop the test, since reading an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(expected.has_value());
    std::string golden = *expected;
    const std::string version = "@VERSION@";
    // The golden file holds a placeholder, so a new program version needs no new golden file. One
    // occurrence is replaced; without the placeholder, find gives npos and replace throws
    // std::out_of_range.
    golden.replace(golden.find(version), version.size(), ProgramVersionText());
    EXPECT_EQ(writer.Text(), golden);
}

TEST_F(SvgPage, PageSizeIsWrittenInMillimetres) {
    Tsvg writer;
    ASSERT_TRUE(writer.Create(Page("empty.emf", [](TmyCanvas&) {})));
    ASSERT_TRUE(writer.Write());
    EXPECT_NE(writer.Text().find("<svg width=\"210.00mm\" height=\"297.00mm\"\n  viewBox=\"0 0 2100 2970\""),
              std::string::npos)
        << writer.Text();
    EXPECT_NE(writer.Text().find("function cursorover(evt)"), std::string::npos)
        << "written without tags too";
    EXPECT_EQ(writer.Text().find("onclick"), std::string::npos);
}

// The data filter: every field, the selected one, or one no item carries.
TEST_F(SvgPage, DataFilterKeepsTheSelectedFields) {
    // The group is left open on purpose of the test's data: the square follows the tag and takes
    // its ID and data without a closing tag.
    const std::string page = Page("tagged.emf", [](TmyCanvas& canvas) {
        WriteEmfTagId(canvas, kEmfTagGroup, "<g ID=\"7\" data=\"name=Oak|height=12\" >");
        Square(canvas, 100, 100);
    });
    const struct {
        std::vector<std::string> fields;
        const char* data;
    } rows[] = {
        {{}, "name=Oak|height=12"},
        {{"height"}, "height=12"},
        {{"width"}, ""},
    };
    for (const auto& row : rows) {
        // Each row gets a fresh writer, so no selection or text carries over from the row before.
        Tsvg writer;
        ASSERT_TRUE(writer.Create(page));
        writer.SelectedFields = row.fields;
        ASSERT_TRUE(writer.Write());
        // The pattern runs from the start of the element to the quote and line break after the
        // data, so an extra field on either side fails. For "width" the attribute must still be
        // there, with an empty value.
        EXPECT_NE(writer.Text().find("<path ID=\"7\" data=\"" + std::string(row.data) + "\"\n"),
                  std::string::npos)
            << row.data << "\n"
            << writer.Text();
    }
}

// Ids, data and texts from a drawing can add no markup: every one is escaped, and group texts
// other than the drawing's own forms are not copied.
TEST_F(SvgPage, OutsideTextsCannotBreakTheDocument) {
    const std::string page = Page("hostile.emf", [](TmyCanvas& canvas) {
        // The ID contains a quote and a closing bracket that would end the attribute and the
        // element if they were copied as they are.
        WriteEmfTagId(canvas, kEmfTagGroup, "<g ID=\"1\"/><script>x()</script>\" data=\"a=<b>'q'\" >");
        Square(canvas, 100, 100);
        WriteEmfTagId(canvas, kEmfTagGroup, "<g onload=\"evil()\">");
        // One of the two opening tags above is in the accepted form, so the second closing tag has
        // no group to close. Copied blindly it would unbalance the document, which xmllint would
        // report.
        WriteEmfTagId(canvas, kEmfTagGroup, "</g>");
        WriteEmfTagId(canvas, kEmfTagGroup, "</g>");
        canvas.TextOut(10, 10, "]]></style><script>y()</script>");
    });
    Tsvg writer;
    ASSERT_TRUE(writer.Create(page));
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(writer.Text().find("<script>"), std::string::npos) << writer.Text();
    EXPECT_EQ(writer.Text().find("onload"), std::string::npos);
    EXPECT_NE(writer.Text().find("data=\"a=&lt;b&gt;&apos;q&apos;\""), std::string::npos) << writer.Text();
    const std::string xmllint = ToolPath("xmllint");
    // The skip leaves the test at once, so it comes after the checks on the text, which need no
    // tool.
    if (xmllint.empty())
        GTEST_SKIP() << "xmllint is not installed";
    const std::string file = m_folder.file("hostile.svg");
    ASSERT_TRUE(writer.SaveAs(file));
    std::string errors;
    EXPECT_EQ(RunTool(xmllint, {"--noout", QString::fromStdString(file)}, &errors), 0) << errors;
}

TEST_F(SvgPage, GoldenPageIsWellFormedAndRenders) {
    Tsvg writer;
    ASSERT_TRUE(writer.Create(SmallPage()));
    ASSERT_TRUE(writer.Write());
    const std::string file = m_folder.file("small.svg");
    ASSERT_TRUE(writer.SaveAs(file));
    // A missing xmllint passes over this check without a skip, because a skip here would also drop
    // the rendering checks below.
    if (const std::string xmllint = ToolPath("xmllint"); !xmllint.empty()) {
        std::string errors;
        EXPECT_EQ(RunTool(xmllint, {"--noout", QString::fromStdString(file)}, &errors), 0) << errors;
    }
    const std::string rsvg = ToolPath("rsvg-convert");
    if (rsvg.empty())
        GTEST_SKIP() << "rsvg-convert is not installed";
    const std::string png = m_folder.file("small.png");
    // At 210 by 297 pixels one pixel stands for one millimetre, so the pixel positions below can
    // be read as millimetres on the page.
    ASSERT_EQ(RunTool(rsvg, {"-w", "210", "-h", "297", "-o", QString::fromStdString(png),
                             QString::fromStdString(file)}),
              0);
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(210, 297));
    // The tagged square lies 10 to 20 mm from the left and bottom edges: green inside.
    const QRgb inside = image.pixel(15, 297 - 15);
    EXPECT_GT(qGreen(inside), 100);
    EXPECT_LT(qRed(inside), 60);
    // The square inside the path bracket is not drawn.
    EXPECT_EQ(qAlpha(image.pixel(55, 297 - 15)), 0);
}

// The HTM page of a "with data" export: escaped title and text, the fields of the dialog, and
// the SVG beside it.
TEST_F(SvgPage, DialogWritesTheSvgAndItsPage) {
    // The field names are the keys of the section. They must be written before the dialog is made,
    // because its constructor reads the file and deletes it.
    platform::WritePrivateProfileString("fields", "height", "dummy", m_folder.file("dataused.ini"));
    platform::WritePrivateProfileString("fields", "name", "dummy", m_folder.file("dataused.ini"));
    Tsvg writer;
    ASSERT_TRUE(writer.Create(SmallPage()));
    TDlgSVG dialog(writer);
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("dataused.ini"))) << "read once, then deleted";
    ASSERT_EQ(dialog.Fields->count(), 2);
    EXPECT_FALSE(dialog.FieldsAndScript->isEnabled())
        << "fields and script need custom handling and the page";
    // Both boxes are checked before FieldsAndScript, which is disabled until then.
    dialog.CustomHandling->setChecked(true);
    dialog.GenerateHtm->setChecked(true);
    EXPECT_TRUE(dialog.FieldsAndScript->isEnabled());
    dialog.FieldsAndScript->setChecked(true);
    dialog.PageTitle->setText("Trees & <shrubs>");
    dialog.Description->setPlainText("first\nsecond \"line\"");
    // The page is built as text from the SVG's full path, but it embeds the bare file name, so the
    // two files find each other as long as they share a folder.
    const std::string page = dialog.HtmPage(m_folder.file("map.svg"));
    EXPECT_NE(page.find("<p><h1>Trees &amp; &lt;shrubs&gt;</h1></p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<embed SRC=\"map.svg\""), std::string::npos);
    EXPECT_NE(page.find("name=\"height\" size=\"25\""), std::string::npos);
    EXPECT_NE(page.find("<p align=\"right\"><font face=\"Arial\">name "), std::string::npos);
    EXPECT_NE(page.find("second &quot;line&quot;<p>"), std::string::npos);
    EXPECT_EQ(page.find("onload"), std::string::npos) << "no svginclude.txt in the program folder";

    ASSERT_TRUE(dialog.Export(m_folder.file("map.svg"), ""));
    const std::string svg = m_folder.read("map.svg");
    EXPECT_EQ(svg.find("function click(evt)"), std::string::npos) << "custom handling writes no click script";
    EXPECT_NE(svg.find("function cursorover(evt)"), std::string::npos);
}

// The plain command given an ".htm" target writes the page and the SVG under the same name.
TEST_F(SvgPage, PlainExportToAPageWritesBoth) {
    // The result is false although both files are written, as the next lines show, so it cannot be
    // read as a failed export.
    EXPECT_FALSE(ExportSvg(SmallPage(), m_folder.file("web.htm"), false));
    EXPECT_TRUE(std::filesystem::exists(m_folder.file("web.svg")));
    const std::string page = m_folder.read("web.htm");
    EXPECT_NE(page.find("<p><h1>Kartolo</h1></p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<form name =\"myform\" >"), std::string::npos);
    // Without custom handling the click script is written, the opposite of the dialog export
    // above.
    EXPECT_NE(m_folder.read("web.svg").find("function click(evt)"), std::string::npos);
}

} // namespace
