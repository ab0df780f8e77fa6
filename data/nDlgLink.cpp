// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgLink.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/ColumnTypes.h"
#include "data/nDataRead.h"
#include "data/nDlgFilter.h"
#include "data/nFilterLegend.h"
#include "data/ndColumn.h"
#include "platform/Canvas.h"
#include "layout/nMeta98.h"
#include "styles/nEmf.h"
#include "vector/bReadDRA.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// The two page numbers serve both as tab tags and as tab positions: the constructor adds the tabs
// in this order, and ListClick passes kFilterPage to setTabText as an index. Changing the order of
// the tabs would rename the wrong one.
constexpr int kColumnPage = 0;
constexpr int kFilterPage = 1;
constexpr const char* kNoFilter = "No filter file has been selected";

// A paint box that hands its painting to the frame.
class PreviewBox : public QWidget {
public:
    PreviewBox(QWidget* owner, std::function<void(QWidget*)> paint) : QWidget(owner), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override { m_paint(this); }

private:
    std::function<void(QWidget*)> m_paint;
};

} // namespace

// Fits a picture of the given size into the box without distorting it. In a 200 x 100 box a 50 x
// 50 mm picture has aspect 1, below the box's 2, so it gets width 100 and runs from left 50 to
// right 150. Any zero or negative size returns the whole box, which also keeps the divisions below
// from dividing by zero.
TpreviewArea LinkPreviewArea(int boxWidth, int boxHeight, double widthMm, double heightMm) {
    TpreviewArea area{0, 0, boxWidth, boxHeight};
    if (boxWidth <= 0 || boxHeight <= 0 || widthMm <= 0 || heightMm <= 0)
        return area;
    const double aspect = widthMm / heightMm;
    // The cast keeps the division from being done in integers, where a 150 x 100 box would count
    // as ratio 1 instead of 1.5.
    if (static_cast<double>(boxWidth) / boxHeight > aspect) {
        const int width = static_cast<int>(std::lround(boxHeight * aspect));
        area.left = (boxWidth - width) / 2;
        area.right = area.left + width;
    } else {
        // A picture relatively wider than the box takes the full width and stays at the top, not
        // centred: 50 x 25 mm in a 100 x 200 box ends at bottom 50.
        area.bottom = static_cast<int>(std::lround(boxWidth / aspect));
    }
    return area;
}

TDlgLink::TDlgLink(QWidget* owner, const std::string& projectFile, const std::string& layerSection)
    : QWidget(owner), m_projectFile(projectFile), m_section(layerSection) {
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->AddTaggedTab("Data column", kColumnPage);
    Tabs->AddTaggedTab("Filter", kFilterPage);
    Tabs->OnChange = [this](int index) { TabsChange(index); };
    Label1 = new QLabel(QStringLiteral("Choose the column you want to display"), this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    SetOwnerDrawnRows(List, ScaledPixels(16), [this](TDC& dc, int index, const TRect& rectangle, int state) {
        ListDrawItem(dc, index, rectangle, state);
    });
    Label3 = new QLabel(QStringLiteral("Unassigned value"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(QString::fromLatin1(kNoFilter), this);
    Button1 = new QPushButton(QStringLiteral("New filter"), this);
    Button4 = new QPushButton(QStringLiteral("Edit filter"), this);
    Button2 = new QPushButton(QStringLiteral("Choose filter"), this);
    Button3 = new QPushButton(QStringLiteral("Clear filter"), this);
    miniPreview = new PreviewBox(this, [this](QWidget* box) { PaintPreview(box); });
    miniPreview->setObjectName(QStringLiteral("miniPreview"));
    Button3->setEnabled(false);
    Button4->setEnabled(false);

    // itemClicked comes only from the mouse, not from setCurrentRow, so Bind has to call ListClick
    // itself, with false.
    QObject::connect(List, &QListWidget::itemClicked, this, [this] { ListClick(true); });
    // textEdited reports typing but not setText, so code that fills the field must call
    // Edit1Change itself to have the value stored.
    QObject::connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    QObject::connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    Tabs->SelectQuietly(kColumnPage);
    resize(ScaledPixels(300), ScaledPixels(220));
    // Qt holds back the resize event of a widget that is not shown yet, so the first layout is
    // done by hand. It needs every control to exist already, as does ShowPage.
    PlaceControls();
    ShowPage();
}

TDlgLink::~TDlgLink() = default;

std::string TDlgLink::LayerKey(const std::string& key) const {
    std::string value;
    IniText(m_projectFile, m_section, key, value);
    return value;
}

void TDlgLink::WriteKey(const std::string& key, const std::string& value) {
    IniWriteText(m_projectFile, m_section, key, value);
}

// Fills the column list from the table and restores the layer's stored column and filter. Binding
// also writes to the project: ListClick(false) stores the selected column, its type and its
// unassigned value again.
void TDlgLink::Bind(nDataRead::TdataRead* reader) {
    // Without an open table, or one without columns, the frame stays empty and writes nothing.
    if (reader == nullptr || reader->ColumnCount() == 0)
        return;
    m_reader = reader;
    List->clear();
    for (int column = 0; column < reader->ColumnCount(); ++column) {
        std::string name;
        reader->ColumnName(column, name);
        auto* item = new QListWidgetItem(QString::fromStdString(name), List);
        item->setData(Qt::UserRole, reader->ColumnKind(column));
    }
    const QString wanted = QString::fromStdString(LayerKey("data column"));
    // The first column is the fallback when the stored name matches none; the match ignores case
    // and the first hit wins.
    int row = 0;
    for (int i = 0; i < List->count(); ++i) {
        if (List->item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    }
    List->setCurrentRow(row);
    List->scrollToItem(List->item(row));
    // Has to pass false, because true would delete the layer's filter key before the next line
    // reads it.
    ListClick(false);
    SetFilterFile(ReadProjectFile(m_projectFile, m_section, "filter"));
    ShowPage();
}

// Makes the current row the layer's data column: stores its name and type, then finds the text
// that stands for an unassigned value. A click by the user also drops the filter, while loading
// keeps it.
void TDlgLink::ListClick(bool byUser) {
    QListWidgetItem* item = List->currentItem();
    if (item == nullptr)
        return;
    if (byUser) {
        IniDeleteKey(m_projectFile, m_section, "filter");
        SetFilterFile({});
    }
    const std::string name = item->text().toStdString();
    Tabs->setTabText(kFilterPage, QString::fromStdString("Filter data in " + name));
    // Must be set before Edit1Change runs below, which picks the key to write by this kind.
    m_kind = item->data(Qt::UserRole).toInt();
    WriteKey("data column", name);
    WriteKey("data type", ColumnKindName(m_kind));

    std::string value;
    // Text and yes/no columns get an empty value, and Edit1Change then stores it under "null
    // value". When a number column is chosen next, that empty text counts as not set, so the
    // preference or else -99 takes over.
    if (m_kind == ColumnTypeText || m_kind == ColumnTypeYesNo) {
        value.clear();
    } else if (m_kind == ColumnTypeDate) {
        value = LayerKey("null date");
        // For dates only "none" leads to the preference and then to 1/1/1900; a stored empty text
        // is kept as it is.
        if (value == "none") {
            value = ReadPreference("Miscellaneous:Unspecified date value");
            if (value.empty() || value == "none")
                value = "1/1/1900";
        }
    } else {
        value = LayerKey("null value");
        if (value.empty() || value == "none")
            value = ReadPreference("Miscellaneous:Unspecified data value");
        if (value.empty() || value == "none")
            value = "-99";
    }
    {
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(QString::fromStdString(value));
    }
    Edit1Change();
    const bool enabled = m_kind != ColumnTypeYesNo;
    Edit1->setEnabled(enabled);
    Label3->setEnabled(enabled);
}

void TDlgLink::ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    // Rows are added only in Bind, after m_reader is set, so an index that passes this check also
    // has a reader to draw with.
    if (index < 0 || index >= List->count())
        return;
    const QListWidgetItem* item = List->item(index);
    const TListItemInfo info{item->text().toStdString(), index, item->data(Qt::UserRole).toInt(), true, false};
    DrawColumnListItem(m_reader, dc, "TListBox", info, state, rectangle);
}

void TDlgLink::Edit1Change() {
    // Dates have a key of their own, so switching between a date and a number column does not
    // overwrite the other's value.
    WriteKey(m_kind == ColumnTypeDate ? "null date" : "null value", Edit1->text().toStdString());
}

// Shows a filter in the frame without writing to the project; callers change the "filter" key
// themselves. A path with no dot counts as no filter, which covers both an empty text and "none".
void TDlgLink::SetFilterFile(const std::string& path) {
    m_filter = path.find('.') == std::string::npos ? std::string() : path;
    // Cleared first, so that when no legend can be made PaintPreview draws only the background and
    // not the previous filter's picture.
    m_previewFile.clear();
    if (!m_filter.empty()) {
        FitLabelText(Label2, m_filter);
        Button3->setEnabled(true);
        Button4->setEnabled(true);
        const std::string preview = FilterLegendPreviewFile();
        if (MakeFilterLegend(m_filter, StyleSetOfLayer(), preview, false))
            m_previewFile = preview;
    } else {
        Label2->setText(QString::fromLatin1(kNoFilter));
        Button3->setEnabled(false);
        Button4->setEnabled(false);
    }
    // Comes after the buttons are switched, since ShowPage decides from Button4 whether the
    // preview is visible.
    ShowPage();
    miniPreview->update();
}

// Works out the layer's style set on the first call and returns the remembered result after that,
// so a later change of the "styles" key is not picked up by this frame. The first call also shows
// or hides the tabs by the type of the set.
std::string TDlgLink::StyleSetOfLayer() {
    if (m_styleSetKnown)
        return m_styleSet;
    std::string styles = LayerKey("styles");
    if (styles == "none")
        styles = "default";
    const std::string lower = LowerText(styles);
    if (lower == "default") {
        m_styleSet = ReadProjectPath(m_projectFile, "Map", "style set");
        // When the project's own style set is not on disk, the one named through the configuration
        // file is used.
        if (!FileIsThere(m_styleSet))
            m_styleSet = StyleSetOfProject(PathOfConfigFile());
    } else if (lower == "embedded") {
        const std::string drawing = ReadProjectPath(m_projectFile, m_section, "directory") + LayerKey("file 1");
        m_styleSet = TempFolder() + "embed.stl";
        ExtractEmbeddedStyles(drawing, m_styleSet);
    } else if (styles.find('.') != std::string::npos) {
        // A dot marks the text as a file name, so the key is read again as a path; a text without
        // one is kept as written.
        m_styleSet = ReadProjectPath(m_projectFile, m_section, "styles");
    } else {
        m_styleSet = styles;
    }
    m_styleSetKnown = true;
    Tabs->setVisible(FileTypeOf(m_styleSet) == FileTypeStyleSet);
    return m_styleSet;
}

bool TDlgLink::EditFilter(const std::string& file) {
    return EditFilterFile(m_projectFile, m_section, StyleSetOfLayer(), m_reader, file);
}

void TDlgLink::Button1Click() {
    std::string file;
    if (!ChooseSaveFile(5, file, "*.txt"))
        return;
    // Removes a file already there, so that no keys of an older filter survive in the new one.
    DeleteFileIfThere(file);
    // Button2Click compares this entry with the column's type, so the file needs it to be chosen
    // again later.
    IniWriteText(file, "Filter", "data type", ColumnKindName(m_kind));
    if (!EditFilter(file))
        return; // the new file stays; the layer does not use it
    WriteKey("filter", file);
    SetFilterFile(file);
}

void TDlgLink::Button2Click() {
    std::string file;
    if (!ChooseFile(5, file, "*.txt"))
        return;
    std::string type;
    IniText(file, "Filter", "data type", type);
    // IniText giving "none" here means the file has no data type entry. This and the type check
    // come before WriteKey, so a refused file leaves the layer's filter and preview as they were.
    if (type == "none") {
        InformUser(file + " is not a filter file");
        return;
    }
    const std::string kindName = ColumnKindName(m_kind);
    if (type != kindName) {
        InformUser("This filter file is not suitable for this data type. It is for a \"" + type + "\" not a \"" +
                   kindName + "\"");
        return;
    }
    WriteKey("filter", file);
    SetFilterFile(file);
}

void TDlgLink::Button3Click() {
    IniDeleteKey(m_projectFile, m_section, "filter");
    SetFilterFile({});
}

void TDlgLink::Button4Click() {
    const std::string file = ReadProjectPath(m_projectFile, m_section, "filter");
    EditFilter(file);
    SetFilterFile(file); // whatever the editor's answer: the preview follows the file
}

void TDlgLink::TabsChange(int index) {
    // The tab must be selected before ShowPage, which reads the selected tab to decide which
    // controls to show.
    Tabs->SelectQuietly(index);
    ShowPage();
}

void TDlgLink::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TDlgLink::PlaceControls() {
    const int w = width();
    const int h = height();
    Tabs->setGeometry(0, 0, w, ScaledPixels(22));
    const int listTop = ScaledPixels(45);
    Label1->setGeometry(0, ScaledPixels(27), w, ScaledPixels(16));
    // The list takes the height between its top and the value row; max keeps it from going
    // negative in a very low frame. With unscaled pixels a height of 220 leaves 220 - 30 - 45 =
    // 145.
    List->setGeometry(0, listTop, w, std::max(0, h - ScaledPixels(30) - listTop));
    Label3->setGeometry(0, h - ScaledPixels(23), ScaledPixels(100), ScaledPixels(16));
    Edit1->setGeometry(ScaledPixels(104), h - ScaledPixels(27), std::max(0, w - ScaledPixels(104)),
                       ScaledPixels(22));
    // Both labels share one place, because ShowPage never shows them together.
    Label2->setGeometry(Label1->geometry());
    const int buttonWidth = ScaledPixels(90);
    const int buttonHeight = ScaledPixels(23);
    Button1->setGeometry(List->x(), listTop, buttonWidth, buttonHeight);
    Button4->setGeometry(List->x(), listTop + ScaledPixels(24), buttonWidth, buttonHeight);
    Button2->setGeometry(List->x(), listTop + ScaledPixels(48), buttonWidth, buttonHeight);
    Button3->setGeometry(List->x(), listTop + ScaledPixels(72), buttonWidth, buttonHeight);
    // QRect::right() is the last pixel inside, so 1 is added to reach the edge and 2 more for the
    // gap: a button 90 wide at 0 gives 92.
    const int previewLeft = Button1->geometry().right() + 1 + 2;
    miniPreview->setGeometry(previewLeft, listTop, std::max(0, w - 4 - previewLeft),
                             Button3->geometry().bottom() + 1 - listTop);
}

// Any selected tab other than the filter page counts as the column page. The preview needs the
// filter page and an enabled Button4, which SetFilterFile grants only while there is a filter.
void TDlgLink::ShowPage() {
    const bool columns = Tabs->SelectedTab() != kFilterPage;
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(List),
                             static_cast<QWidget*>(Label3), static_cast<QWidget*>(Edit1)})
        control->setVisible(columns);
    for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Button1),
                             static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                             static_cast<QWidget*>(Button4)})
        control->setVisible(!columns);
    miniPreview->setVisible(!columns && Button4->isEnabled());
}

// Loads the legend picture from its file at each repaint; without a file, or when loading fails,
// only the window background is left.
void TDlgLink::PaintPreview(QWidget* box) {
    QPainter painter(box);
    painter.fillRect(box->rect(), box->palette().window());
    if (m_previewFile.empty())
        return;
    Temf metafile;
    if (!metafile.LoadFromFile(m_previewFile))
        return;
    const TpreviewArea area =
        LinkPreviewArea(box->width(), box->height(), metafile.Metafile().HundredthMmWidth() / 100.0,
                        metafile.Metafile().HundredthMmHeight() / 100.0);
    const platform::CanvasRect rectangle{area.left, area.top, area.right, area.bottom};
    // White goes only under the picture's area, before it is played, so the strips beside or below
    // it keep the window colour.
    painter.fillRect(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top), Qt::white);
    platform::PainterCanvas canvas(painter.device());
    PlayMetafileClipped(canvas, metafile.Metafile(), rectangle, true);
}
