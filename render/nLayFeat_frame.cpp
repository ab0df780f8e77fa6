// SPDX-License-Identifier: GPL-3.0-or-later
// The "Features" page of a layer's set-up.
#include "render/nLayFeat.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nTypes.h"
#include "formats/breadNTF.h"
#include "formats/niReadDXF.h"
#include "formats/niReadNTF.h"
#include "links/nGwb.h"
#include "platform/Canvas.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleSample.h"
#include "vector/btypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Gathers the feature names found in a layer's files, lets the user switch each one on or off and
// give it a style, and keeps the result in the layer's section. The constructor builds the
// widgets, then fills `m_features` from the files, and `LoadFeatures` lays the stored choice over
// that list. Clicks change `m_features` first and then rebuild the grid items from it, while the
// style column is painted straight from the list. Destruction writes the list back. Grid row r
// shows feature r - 1, because row 0 holds the titles.
constexpr int kHeaderRowHeight = 18;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The style column: the header row as Qt draws it, the feature rows by the page's style cell.
class StyleCellDelegate : public QStyledItemDelegate {
public:
    // The page is passed as the parent because `setItemDelegateForColumn` does not take ownership
    // of a delegate; Qt deletes it with the page.
    explicit StyleCellDelegate(TLayFeat* page) : QStyledItemDelegate(page), m_page(page) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Row 0 gives -1 here, so the title row falls through to Qt's own painting, as does a row
        // beyond the list.
        const int feature = index.row() - 1;
        if (feature < 0 || feature >= static_cast<int>(m_page->Features().size()) || option.rect.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell is drawn into an image of its own size, so `DrawStyleCell` can work from 0, 0
        // wherever the cell lies in the grid.
        QImage cell(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        {
            // The inner block ends the canvas's life before the image it paints on is copied to
            // the grid.
            platform::PainterCanvas canvas(&cell);
            const TLayFeat::Feature& row = m_page->Features()[static_cast<size_t>(feature)];
            m_page->DrawStyleCell(canvas, TRect{0, 0, cell.width(), cell.height()}, row.active, row.style);
        }
        painter->drawImage(option.rect.topLeft(), cell);
    }

private:
    TLayFeat* m_page;
};

// One stored entry: code 30 with style 2 gives `0030,2` for NTF, while a layer named Roads with
// style 3 gives `"Roads",3`. `LoadFeatures` takes the same form apart again.
std::string FeatureEntryText(const TLayFeat::Feature& feature, bool ntf) {
    if (ntf)
        return NtfFeatureName(feature.code) + "," + std::to_string(feature.style);
    return "\"" + feature.name + "\"," + std::to_string(feature.style);
}

} // namespace

// The order matters: the widgets must exist and `m_fileType` and `m_features` must be filled
// before `LoadFeatures` runs at the end, since it fills the style list, compares names by file
// type and marks features already in the list.
TLayFeat::TLayFeat(QWidget* owner, const std::string& projectFile, const std::string& layerSection)
    : QWidget(owner), m_projectFile(projectFile), m_section(layerSection) {
    setObjectName(QStringLiteral("LayFeat"));
    resize(420, 330);
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 4, 300, 16);
    Label1->hide();
    grid = new QTableWidget(1, 3, this);
    grid->setGeometry(8, 8, 300, 280);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->verticalHeader()->setDefaultSectionSize(kHeaderRowHeight + 2);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setItemDelegateForColumn(2, new StyleCellDelegate(this));
    StyleList = new QComboBox(this);
    StyleList->hide();
    const auto button = [this](const char* caption) {
        return new QPushButton(QString::fromUtf8(caption), this);
    };
    Button1 = button("Change style set");
    Button2 = button("Load feature set");
    Button3 = button("Save feature set");
    Button4 = button("Turn all features On");
    Button5 = button("Turn all features Off");
    Button6 = button("Set all features to style of first feature");
    // The style set chooser and the feature set file prompts are not part of the program yet.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    CheckBox1 = new QCheckBox(QStringLiteral("Ignore DXF bounding box"), this);
    CheckBox1->setGeometry(8, 296, 200, 20);
    CheckBox1->hide();
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(Button4); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button4Click(Button5); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    // The signal gives row then column, while `gridSelectCell` takes column then row, hence the
    // swap.
    connect(grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { gridSelectCell(column, row); });
    // `activated` fires only on the user's choice, so filling the list or setting its current
    // index from code does not change a feature's style.
    connect(StyleList, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { styleListClick(index); });

    std::string type;
    IniText(projectFile, layerSection, "file type", type);
    m_fileType = FileTypeOf("layer." + type);
    const int files =
        IniCountWithin(projectFile, layerSection, IniColour(projectFile, layerSection, "files"));
    const std::string folder = ReadProjectPath(projectFile, layerSection, "directory");
    // Sorted without regard to case, each name once.
    std::map<std::string, Feature> found;
    for (int n = 1; n <= files; ++n) {
        std::string name;
        IniText(projectFile, layerSection, "file " + std::to_string(n), name);
        // Without a folder the file's key is resolved as a project path by itself; otherwise
        // folder and name are joined as they stand, with no separator added here.
        const std::string path = folder == "none" || folder.empty()
                                     ? ReadProjectPath(projectFile, layerSection, "file " + std::to_string(n))
                                     : folder + name;
        if (m_fileType == FileTypeDxf) {
            TreadDXF reader;
            if (!reader.OpenFile(path))
                continue;
            // `emplace` leaves an existing key alone, so the spelling met first is the one kept:
            // Roads followed by ROADS gives the single feature Roads.
            for (const std::string& layer : reader.ListLayers())
                found.emplace(LowerText(layer), Feature{layer});
        } else if (m_fileType == FileTypeNtf) {
            TStringChain chain;
            if (!NtfFeatureList(path, chain, true))
                continue;
            for (const TStringCell* cell = chain.get(); cell != nullptr; cell = cell->next.get()) {
                // The first four characters are the code and the rest is the name: "0030 Road"
                // gives 30, which `DefaultNtfStyle` turns into the stored code, and the name
                // "Road". A text of four characters or fewer serves as its own name.
                const std::string text = GetObjectString(cell->text);
                Feature feature;
                feature.code = DefaultNtfStyle(std::atoi(text.substr(0, 4).c_str()));
                feature.name = text.size() > 4 ? BasicTrimBlanks(text.substr(4)) : text;
                found.emplace(LowerText(feature.name), feature);
            }
            NtfClose();
        } else if (m_fileType == FileTypeSendara) {
            // A web layer lists the features of its folder's pages; the first file stands for
            // the whole layer.
            if (n > 1)
                break;
            Tgwb store;
            store.section = layerSection;
            store.Load(projectFile);
            for (const auto& [name, shown] : store.features)
                found.emplace(LowerText(name), Feature{name});
        }
    }
    for (auto& entry : found) {
        Feature& feature = entry.second;
        // Starting styles, used until a stored entry replaces them. NTF takes the last two decimal
        // digits of the code, so 1234 gives 34; other types take the feature's place in the sorted
        // list, counted from 0 because the size is read before the push.
        feature.style =
            m_fileType == FileTypeNtf ? feature.code % 100 : static_cast<int32_t>(m_features.size());
        m_features.push_back(feature);
    }
    LoadFeatures(projectFile, layerSection);
}

// The grid over the page's width, the buttons in three rows below it.
void TLayFeat::resizeEvent(QResizeEvent*) {
    constexpr int margin = 4, buttonHeight = 25, gap = 3;
    const int w = width() - 2 * margin;
    // Works upwards from the bottom edge: three rows of 25 and two gaps of 3 above a margin of 4,
    // so a page 330 high puts the buttons at 245 and leaves the grid 238.
    const int buttonsTop = height() - margin - 3 * buttonHeight - 2 * gap;
    grid->setGeometry(margin, margin, w, std::max(40, buttonsTop - gap - margin));
    // The name column gets what the fixed 50 and 140 of the other two leave over, but at least 60.
    const int nameWidth = std::max(60, grid->viewport()->width() - 50 - 140);
    grid->setColumnWidth(0, nameWidth);
    grid->setColumnWidth(1, 50);
    grid->setColumnWidth(2, 140);
    const int third = (w - 2 * gap) / 3, half = (w - gap) / 2;
    Button1->setGeometry(margin, buttonsTop, third, buttonHeight);
    Button2->setGeometry(margin + third + gap, buttonsTop, third, buttonHeight);
    Button3->setGeometry(margin + 2 * (third + gap), buttonsTop, third, buttonHeight);
    const int second = buttonsTop + buttonHeight + gap;
    Button4->setGeometry(margin, second, half, buttonHeight);
    Button5->setGeometry(margin + half + gap, second, half, buttonHeight);
    Button6->setGeometry(margin, second + buttonHeight + gap, w, buttonHeight);
}

// Saves without asking, whether or not anything was changed. The child widgets are still alive
// here, as `QWidget` deletes them only after this body, so `SaveFeatures` can read the check box.
TLayFeat::~TLayFeat() {
    SaveFeatures(m_projectFile, m_section);
}

std::string TLayFeat::DefaultStyleSet() const {
    const std::string library = ConfigFolder + "Style library/Ordnance Survey.stl";
    return FileIsThere(library) ? library : StyleSetOfProject(m_projectFile);
}

// The program's table serves only for its entry count; the entries themselves are read again from
// the section and matched against `m_features`. Names that match nothing on the page are passed
// over.
void TLayFeat::LoadFeatures(const std::string& file, const std::string& section) {
    LoadFeatureTable(file, section);
    std::string styles;
    IniText(file, section, "styles", styles);
    if (styles == "none" || styles == "default") {
        if (m_fileType == FileTypeNtf) {
            m_styleSet = DefaultStyleSet();
            // Loading can therefore write: an NTF section without a style set of its own gets the
            // default recorded at once.
            IniWriteText(file, section, "styles", m_styleSet);
        } else {
            m_styleSet = StyleSetOfProject(m_projectFile);
        }
    } else {
        m_styleSet = ReadProjectPath(file, section, "styles");
    }
    Label1->setText(Q(m_styleSet));
    Label1->setToolTip(Q(m_styleSet));
    FillStyleList();
    // With no stored entries the features keep their present state. A positive count yields at
    // least one entry even when no feature key exists, so a layer saved with everything off comes
    // back all off rather than all on.
    const int entries = FeatureTableSize();
    if (entries > 0) {
        for (Feature& feature : m_features)
            feature.active = false;
        for (int n = 1; n <= entries; ++n) {
            std::string value;
            IniText(file, section, "Feature " + std::to_string(n), value);
            std::string rest = value;
            std::string name = TakeFirstField(rest);
            name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
            name = BasicTrimBlanks(name);
            const int32_t style =
                static_cast<int32_t>(std::strtol(BasicTrimBlanks(rest).c_str(), nullptr, 10));
            for (Feature& feature : m_features) {
                // NTF entries match by number, so "0030" finds code 30; the test for "none" is
                // needed because `atoi` turns that word into 0, which would match a code of 0.
                // Other types need the exact name, case included.
                const bool same = m_fileType == FileTypeNtf
                                      ? std::atoi(name.c_str()) == feature.code && name != "none"
                                      : feature.name == name;
                if (same) {
                    feature.active = true;
                    feature.style = style;
                    break;
                }
            }
        }
    }
    // The table is shared by the whole program; entries left in it would make `FeatureStyle`
    // answer -1 for names of other layers that it does not hold.
    ClearFeatureTable();
    RefreshGrid();
}

void TLayFeat::SaveFeatures(const std::string& file, const std::string& section) {
    // The old entries must go before "Features" is overwritten, since the old count tells which
    // keys to delete. Going from five active features to two would otherwise leave entries 3 to 5
    // behind, to be read as active next time.
    const int old = IniCountWithin(file, section, IniColourOr(file, section, "Features", 0));
    for (int n = 1; n <= old; ++n)
        IniDeleteKey(file, section, "Feature " + std::to_string(n));
    IniWriteText(file, section, "styles", m_styleSet);
    if (m_fileType == FileTypeDxf)
        IniWriteText(file, section, "ignore bounding box", CheckBox1->isChecked() ? "yes" : "no");
    // Counts all the features, not just the active ones, so that a layer with every feature off
    // still stores a positive count. The entries below are numbered without gaps, and the numbers
    // left over read as "none".
    IniWriteInteger(file, section, "Features", static_cast<int64_t>(m_features.size()));
    int n = 0;
    for (const Feature& feature : m_features)
        if (feature.active)
            IniWriteText(file, section, "Feature " + std::to_string(++n),
                         FeatureEntryText(feature, m_fileType == FileTypeNtf));
}

// Depends on `m_styleSet` being set already. An item's position is its style number, which
// `gridSelectCell` and `styleListClick` both rely on, so the items must stay in file order without
// additions.
void TLayFeat::FillStyleList() {
    StyleList->clear();
    std::vector<std::string> names;
    ReadStyleNames(names, m_styleSet);
    for (size_t i = 0; i < names.size(); ++i)
        StyleList->addItem(Q(std::to_string(i) + " " + names[i]));
}

// `index` counts from 0 in `m_features`. The grid must already have the row, which `RefreshGrid`
// ensures; `setItem` takes ownership of the new items and deletes those they replace.
void TLayFeat::RefreshRow(int index) {
    const Feature& feature = m_features[static_cast<size_t>(index)];
    const int row = index + 1;
    grid->setItem(row, 0, new QTableWidgetItem(Q(feature.name)));
    auto* tick = new QTableWidgetItem(feature.active ? QStringLiteral("\u2714") : QString());
    tick->setForeground(QColor(255, 0, 0));
    tick->setTextAlignment(Qt::AlignCenter);
    grid->setItem(row, 1, tick);
    // The style cell is drawn by `DrawStyleCell`; its item only marks the cell for repainting.
    grid->setItem(row, 2, new QTableWidgetItem());
}

void TLayFeat::DrawStyleCell(TDC& dc, const TRect& rectangle, bool active, int32_t styleNumber) const {
    // White goes over the whole cell first, so an inactive feature ends as a blank cell.
    SelectNewBrush(dc, BaseWhite);
    FillWholeRect(dc, rectangle);
    if (!active)
        return;
    TStyleRec style;
    // A negative style number is drawn as style 0.
    ReadStyle(style, m_styleSet, std::max(0, styleNumber));
    const TRect left{rectangle.left, rectangle.top, rectangle.left + (rectangle.right - rectangle.left) / 2,
                     rectangle.bottom};
    DrawStyleSample(&dc, dc, m_fileType == FileTypeWebPage ? SamplePoint : SamplePolygon, 0, "Abc", style,
                    left);
}

void TLayFeat::RefreshGrid() {
    // The rows have to exist before items are set in them, so the count comes first; the extra one
    // is the title row.
    grid->setRowCount(static_cast<int>(m_features.size()) + 1);
    grid->setRowHeight(0, kHeaderRowHeight);
    const char* titles[] = {"Feature", "Active", "Style"};
    for (int column = 0; column < 3; ++column) {
        auto* title = new QTableWidgetItem(QString::fromUtf8(titles[column]));
        title->setBackground(QColor(212, 208, 200));
        grid->setItem(0, column, title);
    }
    for (size_t i = 0; i < m_features.size(); ++i)
        RefreshRow(static_cast<int>(i));
}

void TLayFeat::gridSelectCell(int column, int row) {
    if (row < 1 || row > static_cast<int>(m_features.size()))
        return;
    Feature& feature = m_features[static_cast<size_t>(row - 1)];
    if (column == 1) {
        feature.active = !feature.active;
        RefreshRow(row - 1);
    } else if (column == 2 && feature.active) {
        // The item's rectangle is in viewport coordinates, but the style list is a child of the
        // page, so its corner is mapped to the page before the list is laid over the cell.
        const QRect cell = grid->visualItemRect(grid->item(row, 2));
        const QPoint at = grid->viewport()->mapTo(this, cell.topLeft());
        StyleList->setGeometry(at.x(), at.y(), cell.width(), StyleList->sizeHint().height());
        StyleList->setCurrentIndex(feature.style);
        // Remembered as a grid row, counted from 1, for `styleListClick` to know which feature the
        // choice belongs to.
        m_styleRow = row;
        StyleList->show();
        StyleList->showPopup();
    }
}

void TLayFeat::styleListClick(int index) {
    // `m_styleRow` is -1 until a style cell has been opened, so a call before that only hides the
    // list.
    if (m_styleRow >= 1 && m_styleRow <= static_cast<int>(m_features.size()) && index >= 0) {
        m_features[static_cast<size_t>(m_styleRow - 1)].style = index;
        RefreshRow(m_styleRow - 1);
    }
    StyleList->hidePopup();
    StyleList->hide();
}

void TLayFeat::Button4Click(QObject* sender) {
    // Both buttons come here, and any sender other than `Button4` switches everything off.
    const bool on = sender == Button4;
    for (Feature& feature : m_features)
        feature.active = on;
    RefreshGrid();
}

void TLayFeat::Button6Click() {
    if (m_features.empty())
        return;
    // The first feature is the first in the sorted list, active or not; the on and off states stay
    // as they are. The check above matters because `front` on an empty vector is undefined.
    const int32_t first = m_features.front().style;
    for (Feature& feature : m_features)
        feature.style = first;
    RefreshGrid();
}
