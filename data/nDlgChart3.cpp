// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgChart3.h"

#include "app/nEMFframe.h"
#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "render/nChart.h"
#include "styles/nDlgFont.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <vector>

namespace {

// Builds a chart legend picture from a layer's settings in the project file and lets the user
// preview and save it. Settings travel through files: the edit fields, fonts and stored data
// columns become an ini text in the temporary folder, the chart drawing reads that file, and the
// resulting metafile is saved beside it for the preview or for copying to the user's file. Display
// names take a different route, being written to the project as soon as a grid cell changes and
// read back when the ini text is built. The frame tells its host dialog to refit after each page
// change, because the pages differ in size.
constexpr double kPictureMm = 80;
constexpr int kPageWidth = 275;
constexpr int kRowHeight = 18;
constexpr int kColumnWidth = 134;
constexpr int kTabsHeight = 25;
constexpr int kSaveSlot = 5;

// Splits the stored "data labels" into column names, so that "a,b,c" gives three. The text "none"
// is what a missing key reads as and gives no columns. The loop ends because each split takes the
// leading field off the text.
std::vector<std::string> DataColumns(const std::string& projectFile, const std::string& section) {
    std::string labels;
    IniText(projectFile, section, "data labels", labels);
    std::vector<std::string> columns;
    if (labels == "none")
        return columns;
    while (!labels.empty()) {
        std::string field;
        SplitCommaField(labels, field);
        columns.push_back(field);
    }
    return columns;
}

// Passes the column's own name as the default, so a column without a stored alias is shown under
// its database name.
std::string AliasOf(const std::string& projectFile, const std::string& section, const std::string& column) {
    std::string alias;
    IniTextOr(projectFile, section, "Alias-" + column, alias, column);
    return alias;
}

std::string YesNo(bool flag) {
    return flag ? "yes" : "no";
}

// The prefix keeps the two fonts apart in one section: "caption" gives "caption font", "caption
// bold" and so on, while "label" gives "label font".
void AppendFont(std::string& text, const std::string& prefix, const TlegendFont& font) {
    text += prefix + " font=" + font.name + "\r\n";
    text += prefix + " font size=" + Real6Text(font.heightMm) + "\r\n";
    text += prefix + " font colour=" + std::to_string(font.colour) + "\r\n";
    text += prefix + " bold=" + YesNo(font.bold) + "\r\n";
    text += prefix + " italic=" + YesNo(font.italic) + "\r\n";
}

std::string LegendIniPath() {
    return TempFolder() + "legend.ini";
}

std::string LegendEmfPath() {
    return TempFolder() + "legend.emf";
}

} // namespace

// Aliases are read from the project at this moment, so grid edits already written there appear in
// the legend. Columns "a,b" give "label 1", "label 2", "labels=2" and then "data colour 1" and
// "data colour 2". Colours are copied as stored text without being parsed.
std::string ChartLegendIni(const std::string& projectFile, const std::string& section, double chartSizeMm,
                           const std::string& caption, const TlegendFont& captionFont,
                           const TlegendFont& labelFont) {
    std::string type;
    IniText(projectFile, section, "data chart", type);
    std::string text = "[chart]\r\ntype=" + type + "\r\n";
    text += "chart size=" + Real6Text(chartSizeMm) + "\r\n";
    text += "caption=" + caption + "\r\n";
    AppendFont(text, "caption", captionFont);
    AppendFont(text, "label", labelFont);
    const std::vector<std::string> columns = DataColumns(projectFile, section);
    for (size_t n = 0; n < columns.size(); ++n)
        text += "label " + std::to_string(n + 1) + "=" + AliasOf(projectFile, section, columns[n]) + "\r\n";
    text += "labels=" + std::to_string(columns.size()) + "\r\n";
    for (size_t n = 1; n <= columns.size(); ++n) {
        std::string colour;
        IniText(projectFile, section, "data colour " + std::to_string(n), colour);
        text += "data colour " + std::to_string(n) + "=" + colour + "\r\n";
    }
    return text;
}

TDlgChart3::TDlgChart3(QWidget* owner, const std::string& section, const std::string& projectFile)
    : QWidget(owner), m_projectFile(projectFile), m_section(section) {
    setObjectName(QStringLiteral("DlgChart3"));
    Tabs = new TownerDrawTabs(this);
    Tabs->AddTaggedTab("Size and title", 0);
    Tabs->AddTaggedTab("Labels", 1);
    Tabs->AddTaggedTab("Preview", 2);
    // Page 0 is selected before OnChange is set, so ShowPage cannot run while the controls it
    // touches are still null.
    Tabs->SelectQuietly(0);
    Tabs->OnChange = [this](int index) { TabsChange(index); };
    const QString unit = QString::fromStdString(LineWidthUnitName());
    const auto row = [this, &unit](QLabel*& label, QLineEdit*& edit, QLabel*& unitLabel, const char* caption,
                                   int top) {
        label = new QLabel(QString::fromLatin1(caption), this);
        label->setGeometry(4, top, 80, 22);
        edit = new QLineEdit(this);
        edit->setGeometry(88, top, 80, 22);
        unitLabel = new QLabel(unit, this);
        unitLabel->setGeometry(172, top, 100, 22);
    };
    row(Label4, Edit2, Label2, "Width", 30);
    row(Label5, Edit3, Label3, "Height", 56);
    row(Label7, Edit4, Label6, "Chart size", 82);
    Label1 = new QLabel(QStringLiteral("Caption"), this);
    Label1->setGeometry(4, 108, 80, 22);
    Edit1 = new QLineEdit(QStringLiteral("Legend"), this);
    Edit1->setGeometry(88, 108, 180, 22);

    m_metafile.SetWidthMm(kPictureMm);
    m_metafile.SetHeightMm(kPictureMm);
    Edit2->setText(QString::fromStdString(LineWidthText(kPictureMm)));
    Edit3->setText(QString::fromStdString(LineWidthText(kPictureMm)));
    // The chart starts at half the picture size, 40 mm in an 80 mm square, shown in the user's
    // line width unit like the other two sizes.
    Edit4->setText(QString::fromStdString(LineWidthText(kPictureMm / 2)));

    CaptionFont = new TDlgFont(this);
    CaptionFont->setObjectName(QStringLiteral("dlgFont1"));
    // The font frame is given the addresses of this object's flags and colour, and DrawLegend
    // later reads those members. They must therefore stay in place for as long as the frame is in
    // use.
    CaptionFont->Bind("Arial", &m_captionBold, 7, &m_captionColour, &m_captionItalic);
    CaptionFont->move(0, Edit1->y() + 30);
    CaptionFont->resize(kPageWidth, CaptionFont->height());
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->hide();
    LabelFont = new TDlgFont(this);
    LabelFont->Bind("Arial", &m_labelBold, 5, &m_labelColour, &m_labelItalic);
    LabelFont->hide();
    QObject::connect(grid, &QTableWidget::cellChanged, this, [this](int r, int c) { gridSetEditText(r, c); });
    // Comes last because ShowPage uses the grid and both font frames. OnRefit is still empty here,
    // so this first call only sizes the frame.
    ShowPage(0);
}

TDlgChart3::~TDlgChart3() = default;

// The page is chosen by the tab's tag, not its position, so the tags given in the constructor must
// match the page numbers in ShowPage.
void TDlgChart3::TabsChange(int index) {
    Tabs->SelectQuietly(index);
    ShowPage(Tabs->TagOfTab(index));
}

// Shows one page's controls, then sizes the frame to fit them. The grid is filled on the first
// visit to page 1 and kept afterwards, while the legend is drawn anew on each visit to page 2.
void TDlgChart3::ShowPage(int page) {
    m_page = page;
    grid->setVisible(page == 1);
    Edit4->setVisible(page == 0);
    CaptionFont->setVisible(page == 0);
    LabelFont->setVisible(page == 1);
    if (Preview != nullptr)
        Preview->setVisible(page == 2);
    for (QWidget* control : std::initializer_list<QWidget*>{Label4, Edit2, Label2, Label5, Edit3, Label3,
                                                            Label7, Label6, Label1, Edit1})
        control->setVisible(page == 0);
    if (page == 0) {
        resize(kPageWidth, CaptionFont->geometry().bottom() + 1);
    } else if (page == 1) {
        if (!m_gridLaidOut) {
            m_gridLaidOut = true;
            // Setting items emits cellChanged, which leads to gridSetEditText. Without this flag,
            // filling the grid would write an "Alias-" key for each column the user never renamed.
            m_fillingGrid = true;
            const std::vector<std::string> columns = DataColumns(m_projectFile, m_section);
            grid->setColumnCount(2);
            grid->setRowCount(static_cast<int>(columns.size()));
            grid->setHorizontalHeaderLabels({QStringLiteral("Database ID"), QStringLiteral("Label")});
            grid->verticalHeader()->hide();
            grid->horizontalHeader()->setFixedHeight(kRowHeight);
            grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
            grid->setColumnWidth(0, kColumnWidth);
            grid->setColumnWidth(1, kColumnWidth);
            for (size_t n = 0; n < columns.size(); ++n) {
                auto* name = new QTableWidgetItem(QString::fromStdString(columns[n]));
                // The first column must stay read-only because its text is used to form the
                // "Alias-" key when a label is edited.
                name->setFlags(name->flags() & ~Qt::ItemIsEditable);
                grid->setItem(static_cast<int>(n), 0, name);
                grid->setItem(static_cast<int>(n), 1,
                              new QTableWidgetItem(
                                  QString::fromStdString(AliasOf(m_projectFile, m_section, columns[n]))));
            }
            // The extra row is the header, and 10 pixels are spare: three columns give 4 * 18 + 10
            // = 82 pixels.
            grid->setGeometry(0, kTabsHeight, kPageWidth,
                              (static_cast<int>(columns.size()) + 1) * kRowHeight + 10);
            m_fillingGrid = false;
        }
        LabelFont->setGeometry(0, grid->geometry().bottom() + 1, grid->width(), LabelFont->height());
        resize(kPageWidth, grid->height() + LabelFont->height() + kTabsHeight);
    } else {
        // The picture is drawn before the preview loads it, so it follows the present fields,
        // fonts and aliases.
        DrawLegend();
        if (Preview == nullptr) {
            Preview = new TemfFrame(this);
            Preview->setGeometry(0, kTabsHeight, 375, 275);
        }
        Preview->ShowFile(LegendEmfPath());
        resize(375, 300);
    }
    // The tab bar takes its width from the frame, so it is placed after the page has been resized,
    // and the host refits only after that.
    Tabs->setGeometry(0, 0, width(), 22);
    if (OnRefit)
        OnRefit();
}

// Stores an edited display name at once. Changes made while filling, changes in the ID column and
// rows that lack either item are ignored.
void TDlgChart3::gridSetEditText(int row, int column) {
    if (m_fillingGrid || column != 1 || row < 0 || grid->item(row, 0) == nullptr ||
        grid->item(row, 1) == nullptr)
        return;
    IniWriteText(m_projectFile, m_section, "Alias-" + grid->item(row, 0)->text().toStdString(),
                 grid->item(row, 1)->text().toStdString());
}

// Name and height are held by the font frame itself, whereas bold, italic and colour come from the
// members bound to it, so the two sources are joined here.
TlegendFont TDlgChart3::FontOf(const TDlgFont& frame, uint8_t bold, uint8_t italic, TColorRef colour) const {
    return {frame.FontName, frame.Height, colour, bold != 0, italic != 0};
}

// The order matters: the size is set on a cleared metafile, the ini file must exist before
// DrawChartSample reads its "chart" section, and the canvas is closed before saving. An ini file
// that cannot be written ends the work before anything is drawn.
bool TDlgChart3::DrawLegend() {
    m_metafile.Clear();
    m_metafile.SetWidthMm(ParseLineWidth(Edit2->text().toStdString()));
    m_metafile.SetHeightMm(ParseLineWidth(Edit3->text().toStdString()));
    const std::string ini = ChartLegendIni(
        m_projectFile, m_section, ParseLineWidth(Edit4->text().toStdString()), Edit1->text().toStdString(),
        FontOf(*CaptionFont, m_captionBold, m_captionItalic, m_captionColour),
        FontOf(*LabelFont, m_labelBold, m_labelItalic, m_labelColour));
    if (!platform::ReplaceFileContent(LegendIniPath(), ini))
        return false;
    DrawChartSample(m_metafile, LegendIniPath(), "chart");
    m_metafile.CloseCanvas();
    return m_metafile.SaveToFile(LegendEmfPath());
}

// Draws again before copying, so the saved file has the current settings even if the preview was
// never opened. Leaving the file choice returns false without a message, while a failed drawing or
// copy is reported.
bool TDlgChart3::SaveToEmf() {
    std::string file;
    if (!ChooseSaveFile(kSaveSlot, file, "emf"))
        return false;
    if (DrawLegend() && OsCopyFile(LegendEmfPath(), file))
        return true;
    ShowError("Make legend: " + file + " could not be written");
    return false;
}

void OpenLegendBuilder(const std::string& projectFile, const std::string& section, int labels) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Make legend"));
    auto* frame = new TDlgChart3(&dialog, section, projectFile);
    frame->Labels = labels;
    dialog.PlaceFrame(frame);
    // Set only after the frame has been placed in the dialog, so the first refit request comes
    // from a later page change.
    frame->OnRefit = [&dialog] { dialog.RefitFrame(); };
    dialog.CancelBut->hide();
    dialog.rightBut->show();
    dialog.rightBut->setFixedWidth(120);
    dialog.rightBut->setText(QStringLiteral("Save to EMF file"));
    dialog.OnRight = [frame, &dialog](QObject*) {
        // The dialog closes only after a successful save. If the file choice is left or the
        // writing fails, it stays open with the settings intact.
        if (frame->SaveToEmf())
            dialog.SetModalResult(mrOk);
    };
    dialog.exec();
    // The frame goes while the dialog its callbacks refer to still exists. Deleting it also takes
    // it off the dialog's child list, so it is not deleted twice.
    delete frame;
}
