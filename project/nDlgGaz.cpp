// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgGaz.h"

#include "app/MapCommands.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "project/nNavGaz.h"
#include "project/nNavigate.h"
#include "raster/ImageFacts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <filesystem>

namespace {

// All three file pickers of the page pass this same slot.
constexpr int kPickerSlot = 5;
constexpr int kDesignedWidth = 410;
constexpr int kDesignedHeight = 262;
constexpr const char* kNoGuideMap = "No guide map selected";

// Keys count from 1 while grid rows count from 0, so "gazetteer 1" belongs to row 0. NameKey
// follows the same numbering, and the two keys of one number describe one gazetteer.
std::string GazetteerKey(int k) {
    return "gazetteer " + std::to_string(k);
}

std::string NameKey(int k) {
    return "gaz name " + std::to_string(k);
}

// The preview box: its paint is the page's.
class TpreviewBox : public QWidget {
public:
    // The owner is also the Qt parent, which deletes this box with its other children, so the
    // reference does not outlive the page in normal use.
    explicit TpreviewBox(TDlgGaz& owner) : QWidget(&owner), m_owner(owner) {
        setObjectName(QStringLiteral("preview"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        platform::PainterCanvas canvas(this);
        m_owner.previewPaint(canvas, width(), height());
    }

private:
    TDlgGaz& m_owner;
};

} // namespace

TDlgGaz::TDlgGaz(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgGaz"));
    // Qt holds back the resize event of a widget that is not yet shown, so FrameResize is not
    // reached through resizeEvent before the children exist.
    resize(kDesignedWidth, kDesignedHeight);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->AddTaggedTab("Guide map", 0);
    Tabs->AddTaggedTab("Gazetteers", 1);
    Tabs->SelectQuietly(0);
    // The handler marks the tab itself with SelectQuietly and then switches the controls through
    // TabsChange.
    Tabs->OnChange = [this](int index) {
        Tabs->SelectQuietly(index);
        TabsChange(index);
    };
    Label1 = new QLabel(QString::fromUtf8(kNoGuideMap), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    preview = new TpreviewBox(*this);
    Button1 = new QPushButton(QStringLiteral("Create guide map"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("Select guide map"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Button3 = new QPushButton(QStringLiteral("Clear guide map"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    Button4 = new QPushButton(QStringLiteral("Add gazetteer"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    QObject::connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    Button5 = new QPushButton(QStringLiteral("Remove gazetteer"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    QObject::connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    GazGrid = new QTableWidget(0, 2, this);
    GazGrid->setObjectName(QStringLiteral("GazGrid"));
    GazGrid->setHorizontalHeaderLabels({QStringLiteral("File name"), QStringLiteral("Name")});
    GazGrid->verticalHeader()->hide();
    GazGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    GazGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(GazGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Setting an item from code raises cellChanged just as typing does; the flag lets only the
        // user's edits through to the project file.
        if (m_filling)
            return;
        const QTableWidgetItem* cell = GazGrid->item(row, column);
        // The grid counts rows from 0 and the keys from 1, hence the added 1.
        GazGridSetEditText(column, row + 1, cell ? cell->text().toStdString() : std::string());
    });
    MarkAsFrame(this);
    // Comes last because it places every child and would meet unset pointers any earlier.
    FrameResize();
}

void TDlgGaz::Load(const std::string& projectFile) {
    m_projectFile = projectFile;
    const std::string guide = ReadProjectPath(projectFile, "Navigate", "guide map");
    // The constructor left the label at kNoGuideMap and Button3 enabled, so each branch changes
    // only what differs from that.
    if (FileIsThere(guide))
        FitLabelText(Label1, guide);
    else
        Button3->setEnabled(false);
    m_count = static_cast<int>(IniDoubleOr(projectFile, "Navigate", "gazetteers", 0));
    FillGrid();
    // Follows the reading of m_count, on which the visibility of the grid depends. A negative tab
    // index means no selection and falls back to the first tab.
    TabsChange(Tabs->SelectedTab() < 0 ? 0 : Tabs->SelectedTab());
}

void TDlgGaz::FillGrid() {
    for (int k = 1; k <= m_count; ++k) {
        const std::string file = ReadProjectPath(m_projectFile, "Navigate", GazetteerKey(k));
        // A missing file is passed over but its number is not reused: if gazetteer 2 of 3 is gone,
        // the third still lands in row 2 and row 1 stays blank. Row and key therefore keep
        // matching, which renaming and removing rely on.
        if (FileIsThere(file))
            AddRow(file, k);
    }
}

void TDlgGaz::AddRow(const std::string& file, int k) {
    // Without the flag, setting the file cell of row 0 would raise cellChanged and write the file
    // name as "gaz name 1", and the caption read below would then be that file name.
    m_filling = true;
    GazGrid->setRowCount(k);
    const std::string shortName = std::filesystem::path(file).filename().string();
    GazGrid->setItem(k - 1, 0, new QTableWidgetItem(QString::fromStdString(shortName)));
    std::string caption;
    IniTextOr(m_projectFile, "Navigate", NameKey(k), caption, "");
    if (caption.empty()) {
        // Cut at the first dot, so "towns.old.gaz" gives "towns"; a name without a dot is taken
        // whole. The result is stored at once, so the next load finds a caption.
        caption = shortName.substr(0, shortName.find('.'));
        IniWriteText(m_projectFile, "Navigate", NameKey(k), caption);
    }
    GazGrid->setItem(k - 1, 1, new QTableWidgetItem(QString::fromStdString(caption)));
    m_filling = false;
}

void TDlgGaz::TabsChange(int index) {
    const bool guide = index == 0;
    for (QWidget* control : {static_cast<QWidget*>(Label1), preview, static_cast<QWidget*>(Button1),
                             static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3)})
        control->setVisible(guide);
    Button4->setVisible(!guide);
    Button5->setVisible(!guide);
    // The grid needs both its tab and at least one gazetteer, so whatever changes m_count must set
    // the visibility again.
    GazGrid->setVisible(!guide && m_count > 0);
}

void TDlgGaz::Button1Click() {
    std::string file;
    if (!ChooseSaveFile(kPickerSlot, file, "*.bmp"))
        return;
    // The map has to be written before its name is stored, so a failure leaves the project with
    // its earlier guide map.
    if (!MakeGuideMap(m_projectFile, file)) {
        InformUser("The guide map could not be written to " + file);
        return;
    }
    PostCommand(kProjectChanged, 0);
    IniWriteText(m_projectFile, "Navigate", "guide map", file);
    FitLabelText(Label1, file);
    Button3->setEnabled(true);
    preview->update();
}

void TDlgGaz::Button2Click() {
    std::string file;
    if (!ChooseFile(kPickerSlot, file, "*.bmp"))
        return;
    int expectedWidth = 0, expectedHeight = 0;
    // The expected size follows from the project's limits and the screen height, so an image that
    // fits on one screen may be refused on another.
    GuideMapSize(expectedWidth, expectedHeight, IniReal(m_projectFile, "Map", "x min limit"),
                 IniReal(m_projectFile, "Map", "y min limit"), IniReal(m_projectFile, "Map", "x max limit"),
                 IniReal(m_projectFile, "Map", "y max limit"), platform::ScreenHeight());
    // The negative start values cannot match an accepted size, because negative expected sizes are
    // refused by the test below. An image whose size is not filled in is therefore turned down.
    int32_t width = -1, height = -1, bits = 0;
    ImageSizeAndKind(file, width, height, bits);
    if (expectedWidth < 0 || expectedHeight < 0 || width != expectedWidth || height != expectedHeight) {
        InformUser(file + " is not the correct size to be this project's guide map." + "It should be " +
                   std::to_string(expectedWidth) + " pixels wide and " + std::to_string(expectedHeight) +
                   " pixels high");
        return;
    }
    IniWriteText(m_projectFile, "Navigate", "guide map", file);
    FitLabelText(Label1, file);
    Button3->setEnabled(true);
    preview->update();
    PostCommand(kProjectChanged, 0);
}

void TDlgGaz::Button3Click() {
    // The key goes before the repaint is asked for, because previewPaint reads it from the project
    // file.
    IniDeleteKey(m_projectFile, "Navigate", "guide map");
    Button3->setEnabled(false);
    Label1->setText(QString::fromUtf8(kNoGuideMap));
    Label1->setToolTip({});
    preview->update();
    PostCommand(kProjectChanged, 0);
}

void TDlgGaz::previewPaint(TDC& dc, int width, int height) {
    // Read afresh on each paint instead of being kept in a member, so the buttons need only call
    // preview->update() after changing the key.
    const std::string guide = ReadProjectPath(m_projectFile, "Navigate", "guide map");
    if (!FileIsThere(guide))
        return;
    const QImage picture(QString::fromStdString(guide));
    TRect used;
    DrawBitmapFitted(picture, dc, TRect{0, 0, width, height}, true, used);
}

void TDlgGaz::Button4Click() {
    std::string filter;
    GazetteerFileTypes(filter);
    std::string file;
    if (!ChooseFile(kPickerSlot, file, filter))
        return;
    // The new number comes from the count in the project file: with 2 stored, the file becomes
    // "gazetteer 3" and takes grid row 2.
    const int k = static_cast<int>(IniDoubleOr(m_projectFile, "Navigate", "gazetteers", 0)) + 1;
    AddRow(file, k);
    m_count = k;
    GazGrid->setVisible(Tabs->SelectedTab() == 1);
    IniWriteInteger(m_projectFile, "Navigate", "gazetteers", k);
    IniWriteText(m_projectFile, "Navigate", GazetteerKey(k), file);
    PostCommand(kProjectChanged, 0);
}

void TDlgGaz::Button5Click() {
    const int r = GazGrid->currentRow() + 1;
    // With nothing selected currentRow is -1, so r is 0 and nothing is removed.
    if (r < 1)
        return;
    const int n = static_cast<int>(IniDoubleOr(m_projectFile, "Navigate", "gazetteers", 0));
    if (r > n)
        return;
    // Closes the gap by moving each later pair down by one, in rising order so that no value is
    // overwritten before it has been copied. Removing 1 of 3 copies 2 to 1 and 3 to 2, after which
    // the pair numbered 3 is deleted and the count becomes 2.
    for (int j = r + 1; j <= n; ++j) {
        for (const auto& key : {GazetteerKey(j), NameKey(j)}) {
            std::string value;
            IniTextOr(m_projectFile, "Navigate", key, value, "");
            const std::string lower = key == GazetteerKey(j) ? GazetteerKey(j - 1) : NameKey(j - 1);
            IniWriteText(m_projectFile, "Navigate", lower, value);
        }
    }
    IniDeleteKey(m_projectFile, "Navigate", GazetteerKey(n));
    IniDeleteKey(m_projectFile, "Navigate", NameKey(n));
    m_count = n - 1;
    IniWriteInteger(m_projectFile, "Navigate", "gazetteers", m_count);
    m_filling = true;
    GazGrid->clearContents();
    GazGrid->setRowCount(0);
    m_filling = false;
    // The rows are rebuilt from the file because every number after the removed one has changed;
    // m_count must already hold the new value.
    FillGrid();
    GazGrid->setVisible(m_count > 0 && Tabs->SelectedTab() == 1);
    PostCommand(kProjectChanged, 0);
}

// Here row counts from 1, as the keys do.
void TDlgGaz::GazGridSetEditText(int /*column*/, int row, const std::string& value) {
    if (row < 1)
        return;
    IniWriteText(m_projectFile, "Navigate", NameKey(row), value);
}

void TDlgGaz::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TDlgGaz::FrameResize() {
    // At a width of 410 a third is 136, so the buttons start at 0, 136 and 272 and are 134 wide,
    // leaving a gap of 2 between them.
    const int third = width() / 3;
    const int buttonHeight = ScaledPixels(23);
    const int buttonTop = ScaledPixels(46);
    Tabs->setGeometry(0, 0, width(), ScaledPixels(24));
    Label1->setGeometry(4, ScaledPixels(26), width() - 8, ScaledPixels(18));
    Button1->setGeometry(0, buttonTop, third - 2, buttonHeight);
    Button2->setGeometry(third, buttonTop, third - 2, buttonHeight);
    Button3->setGeometry(2 * third, buttonTop, third - 2, buttonHeight);
    // The lower bound of 0 keeps the height from going negative when the page is very low; the
    // grid below is guarded the same way.
    preview->setGeometry(0, ScaledPixels(72), width(),
                         std::max(0, height() - ScaledPixels(48) - ScaledPixels(72)));
    Button4->setGeometry(0, ScaledPixels(30), third - 2, buttonHeight);
    Button5->setGeometry(third, ScaledPixels(30), third - 2, buttonHeight);
    // Measured from Button4, so that button must be placed first. Without scaling, the grid starts
    // at 30 + 30 = 60.
    const int gridTop = Button4->geometry().top() + ScaledPixels(30);
    GazGrid->setGeometry(0, gridTop, width(), std::max(0, height() - gridTop));
    GazGrid->setColumnWidth(0, width() / 2 - 2);
    GazGrid->setColumnWidth(1, width() / 2 - 2);
}
