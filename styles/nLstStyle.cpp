// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nLstStyle.h"

#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "styles/nButtonFace.h"
#include "styles/nLstStLT.h"
#include "styles/nOldSymb.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleSample.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Each item holds its depth here: 0 the root, 1 the two rows of a style, 2 a category, 3 a
// property. Row drawing, the click rules and lazy filling all branch on it, so an item made
// without it would pass for the root.
constexpr int kLevelRole = Qt::UserRole;
// The meaning of the tag hangs on the level: kNameTag or kStyleTag at level 1, a Category at level
// 2, a property code at level 3.
constexpr int kTagRole = Qt::UserRole + 1;
// One sample spans the two rows of a style, so its height and its offset in the second row are
// worked out from this value.
constexpr int kRowHeight = 20;
constexpr int kNameTag = 0;
constexpr int kStyleTag = 1;
constexpr size_t kTreeNameCut = 13;
// A 13-character name plus ": " comes to exactly 15, so names up to kTreeNameCut keep their colon
// in the caption; a longer one loses it.
constexpr size_t kCaptionNameCut = 15;

// `CurrentCategory` answers these divided by ten, so 30 becomes 3. Property codes mostly share the
// tens digit of their category, but custom hatching (80) lists 75 and 76, so a category cannot be
// derived from a code.
enum Category {
    CategoryFill = 10,
    CategoryLine = 20,
    CategoryLabel = 30,
    CategorySymbol = 40,
    CategoryArrow = 50,
    CategoryFillEffects = 70,
    CategoryHatching = 80,
};

std::string YesNo(bool on) {
    return on ? "Yes" : "No";
}

// The digits are decimal, not hexadecimal: 0x0000FF gives "#255". `DrawRow` takes a leading '#' as
// the sign of a colour and parses the rest as decimal, so both ends must change together. The mask
// drops the top byte.
std::string ColourValue(uint32_t colour) {
    return "#" + std::to_string(colour & 0xFFFFFF);
}

std::string WithUnit(long double millimetres) {
    return LineWidthText(static_cast<double>(millimetres)) + " " + LineWidthUnitName();
}

// A null item gives -1, which matches no level, so callers may pass the tree's current item
// untested.
int LevelOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kLevelRole).toInt() : -1;
}

// A null item gives 0, the same value as kNameTag, so callers test the level before they trust the
// tag.
int TagOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kTagRole).toInt() : 0;
}

// The item starts without a parent; the caller has to put it into the tree, which then owns and
// deletes it.
QTreeWidgetItem* NewItem(int level, int tag, const std::string& text) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, kLevelRole, level);
    item->setData(0, kTagRole, tag);
    item->setText(0, QString::fromStdString(text));
    return item;
}

// Both conditions are needed: an object with a style record but an ordinary number, say 3, is
// still shown through the style set.
bool CarriesOwnStyle(const gobRec* object) {
    return object != nullptr && object->ownStyle != nullptr &&
           (object->styleNumber == 255 || object->styleNumber == 65535);
}

} // namespace

// The order returned is the order of the rows under a style. Kind 0, which stands for no object,
// falls to the default list; fill effects need a polygon with its own style, and hatching appears
// in the default list alone.
std::vector<int> StyleTreeCategories(int objectKind, bool ownStyle) {
    switch (objectKind) {
    case ObjectLine:
        return {CategoryLine, CategoryLabel};
    case ObjectPolygon:
        if (ownStyle)
            return {CategoryFill, CategoryFillEffects, CategoryLine, CategoryLabel};
        return {CategoryFill, CategoryLine, CategoryLabel};
    case ObjectPoint:
        return {CategorySymbol, CategoryLabel};
    case ObjectText:
        return {CategoryLabel};
    case ObjectArrow:
        return {CategoryArrow, CategoryLabel};
    default:
        return {CategoryFill, CategoryLine, CategoryLabel, CategorySymbol, CategoryArrow, CategoryHatching};
    }
}

// Codes are listed in display order. An arrow object gets fill colour (11) under its arrow
// category because its category list has no fill entry; a text object loses height and background
// (33, 36, 37) and gains 38.
std::vector<int> StyleTreeProperties(int category, int objectKind, bool) {
    const bool text = objectKind == ObjectText;
    switch (category) {
    case CategoryFill:
        return {11, 12, 13, 14, 15, 16};
    case CategoryLine:
        return {21, 22, 23, 24, 25};
    case CategoryLabel:
        if (text)
            return {31, 32, 34, 35, 38};
        return {31, 32, 33, 34, 35, 36, 37};
    case CategorySymbol:
        return {41, 42, 43, 44};
    case CategoryArrow:
        if (objectKind == ObjectArrow)
            return {51, 52, 11};
        return {51, 52};
    case CategoryFillEffects:
        return {71, 73, 74};
    case CategoryHatching:
        return {75, 76};
    default:
        return {};
    }
}

// One table serves categories and properties, which works because categories are multiples of ten
// and no property code is. An unknown code gives an empty caption.
std::string StyleTreeCaption(int code, int category) {
    struct TcaptionRow {
        int code;
        int id;
        const char* text;
    };
    static constexpr TcaptionRow kCaptions[] = {
        {CategoryFill, 9301, "Fill"},
        {CategoryLine, 9302, "Line"},
        {CategoryLabel, 9303, "Label"},
        {CategorySymbol, 9304, "Symbol"},
        {CategoryArrow, 9306, "Arrow"},
        {CategoryFillEffects, 8451, "Fill effects"},
        {CategoryHatching, 9390, "Custom hatching"},
        {11, 9472, "Fill colour"},
        {12, 9871, "Fill pattern"},
        {13, 9333, "Label polygons"},
        {14, 9376, "Background colour"},
        {15, 9373, "Tint"},
        {16, 9379, "Edge effects"},
        {21, 9332, "Line colour"},
        {22, 9330, "Line width"},
        {23, 9872, "Line pattern"},
        {24, 9331, "Pattern length"},
        {25, 9334, "Label lines"},
        {31, 10201, "Font"},
        {32, 9337, "Font colour"},
        {33, 9338, "Label height"},
        {34, 9335, "Bold"},
        {35, 9336, "Italic"},
        {36, 9473, "Label background"},
        {37, 9873, "Background colour"},
        {41, 9874, "Symbol size"},
        {42, 9875, "Symbol type"},
        {43, 9876, "Symbol colour"},
        {44, 9877, "Label symbol"},
        {51, 9880, "Arrow type"},
        {52, 9393, "Translucency"},
        {71, 9322, "Pattern fill"},
        {73, 9388, "Offset pattern"},
        {74, 9389, "Multiply size"},
        {75, 9390, "Custom hatching"},
        {76, 9391, "Custom hatch spacing"},
    };
    (void)category;
    // This caption comes from the layout texts, just before the option names that `StyleTreeValue`
    // takes from number 26 on.
    if (code == 38)
        return TextOfLayoutId(25);
    for (const TcaptionRow& row : kCaptions)
        if (row.code == code)
            return TextOfId(row.id, row.text);
    return {};
}

// The text also tells `DrawRow` what to paint: a leading '#' becomes a colour box, "%%" becomes
// the fill pattern, and anything else is written out. `ownStyle` matters just for the symbol codes
// 42 and 43.
std::string StyleTreeValue(int code, const TStyleRec& r, bool ownStyle) {
    std::string name;
    switch (code) {
    case 11:
        return ColourValue(r.FillColour());
    case 12:
        FillTypeName(r.FillType(), name);
        return name;
    case 13:
        return YesNo(r.Byte(StyleOffset::LabelPolygons) != 0);
    case 14:
        return ColourValue(r.BackgroundColour());
    case 15:
        return std::to_string(r.Byte(StyleOffset::BackgroundTint)) + " %";
    case 16:
        // The byte is an offset into a run of texts: effect 2 shows text 9702.
        return TextOfId(9700 + r.Byte(StyleOffset::FillEdgeEffect));
    case 21:
        return ColourValue(r.LineColour());
    case 22:
        return WithUnit(r.LineWidth());
    case 23:
        LineTypeName(r.LineType(), name);
        return name;
    case 24:
        return WithUnit(r.LinePatternLength());
    case 25:
        return YesNo(r.Byte(StyleOffset::LabelLines) != 0);
    case 31:
        return r.FontName();
    case 32:
        return ColourValue(r.LabelColour());
    case 33:
        return WithUnit(r.LabelHeight());
    case 34:
        return YesNo(r.Byte(StyleOffset::Bold) != 0);
    case 35:
        return YesNo(r.Byte(StyleOffset::Italic) != 0);
    case 36:
        BackgroundStyleName(r.Byte(StyleOffset::LabelBackground), name);
        return name;
    case 37:
        return ColourValue(r.LabelBackgroundColour());
    case 38:
        return TextOfLayoutId(26 + r.Byte(StyleOffset::TextOption));
    case 41:
        return WithUnit(r.SymbolSize());
    case 42:
        // The symbol source byte is consulted just for an object's own style; a style from a set
        // goes straight to the point symbol name below.
        if (ownStyle && r.Byte(StyleOffset::OwnSymbolSource) == OwnSymbolOldFile)
            return OldSymbolName(BaseFolder + r.OwnSymbolFileName(), r.SymbolCode());
        if (ownStyle && r.Byte(StyleOffset::OwnSymbolSource) == OwnSymbolEmbedded)
            return "embedded file";
        PointSymbolName(r.SymbolCode(), name);
        return name;
    case 43:
        // An old-file symbol whose coloured byte is 0 shows a word in place of its stored colour.
        // With no leading '#', no colour box is drawn for it.
        if (ownStyle && r.Byte(StyleOffset::OwnSymbolSource) == OwnSymbolOldFile &&
            r.Byte(StyleOffset::OwnSymbolColoured) == 0)
            return "default";
        return ColourValue(r.SymbolColour());
    case 44:
        // The flag is inverted: bit 0 set means "No", and a zero byte means "Yes".
        return YesNo((r.Byte(StyleOffset::SymbolLabelFlags) & 1) == 0);
    case 51:
        // One byte holds two values: the masked low part is the arrow type, and the top two bits,
        // read under code 52, are the translucency. A byte of 0x80 gives translucency 2. Writing
        // one value must keep the other's bits.
        ArrowTypeName(r.Byte(StyleOffset::Arrow) & kArrowTypeMask, name);
        return name;
    case 52:
        FillOpacityName(r.Byte(StyleOffset::Arrow) >> 6, name);
        return name;
    case 71:
        // A marker, not a text to show: `DrawRow` replaces it by the 16 by 16 pattern of the
        // record.
        return "%%";
    case 73:
        return YesNo((r.FillFlags() & FillOffsetRows) != 0);
    case 74: {
        // The multiplier is stored in tenths: 15 shows as "1.5" and 5 as "0.5".
        const int tenths = r.Byte(StyleOffset::PatternMultiplier);
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }
    case 75:
        HatchName(r.CustomHatchCode(), name);
        return name;
    case 76:
        // The spacing is stored in hundredths, so 250 is passed on as 2.5.
        return WithUnit(r.HatchSpacing() / 100.0L);
    default:
        return {};
    }
}

// ---- drawing

class TstyleTreeDelegate : public QStyledItemDelegate {
public:
    // The tree frame is the QObject parent, so Qt deletes the delegate with it and the plain
    // pointer back stays valid for the delegate's life.
    TstyleTreeDelegate(TLstStyle* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QTreeWidgetItem* item = m_tree->Tree->itemFromIndex(index);
        if (item == nullptr)
            return;
        // The row has to come first: it paints an opaque image from the left edge of the viewport,
        // which would cover the box in the indentation.
        m_tree->DrawRow(*painter, option.rect, item);
        m_tree->DrawExpandBox(*painter, option.rect, item);
    }
    // The fixed height keeps the two halves of a sample joined; the width is nominal, as rows are
    // painted to the full viewport width.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {100, kRowHeight};
    }

private:
    TLstStyle* m_tree;
};

TLstStyle::TLstStyle(QWidget* owner) : QWidget(owner) {
    Tree = new QTreeWidget(this);
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setUniformRowHeights(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setItemDelegate(new TstyleTreeDelegate(this));
    // Categories and properties are made when a row is first opened, so loading a large set
    // creates just two items per style.
    QObject::connect(Tree, &QTreeWidget::itemExpanded, this,
                     [this](QTreeWidgetItem* item) { FillChildren(item); });
    // The root reopens itself at once, so the styles under it cannot be folded away.
    QObject::connect(Tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (item == m_root)
            item->setExpanded(true);
    });
    // Bound to clicks, not to changes of the current item, so the `setCurrentItem` calls made in
    // code do not run the rules again.
    QObject::connect(Tree, &QTreeWidget::itemClicked, this, [this] { ClickRules(); });
    Beep = [] { QApplication::beep(); };
    resize(260, 320);
}

TLstStyle::~TLstStyle() = default;

void TLstStyle::resizeEvent(QResizeEvent*) {
    Tree->setGeometry(0, 0, width(), height());
    // Sample width follows the viewport, so the cached images no longer fit after a resize;
    // `Sample` draws them anew when a row is next painted.
    for (Tstyle& style : m_styles)
        style.sample = QImage();
}

// `SetObject` must run before `LoadStyleSet`, since it decides whether the object's own style is
// shown, in which case the load returns without touching the tree. With an object, 24 pixels stay
// free at the top of the parent.
void TLstStyle::Setup(QWidget* parent, const std::string& path, int leftOffset, gobRec* object) {
    m_current = -1;
    m_sampleCaption = "Abc";
    ResetStyleCache();
    if (parent != nullptr) {
        setParent(parent);
        const int top = object != nullptr ? 24 : 0;
        // At least 40 pixels are kept each way, so a small parent never gives a zero or negative
        // size.
        setGeometry(leftOffset, top, std::max(parent->width() - leftOffset, 40),
                    std::max(parent->height() - top, 40));
    }
    SetObject(object);
    LoadStyleSet(path);
}

void TLstStyle::Reload() {
    SetObject(m_object);
    LoadStyleSet(m_path);
}

// Deleting the items leaves `m_root` dangling, so it is reset in the same breath, and the styles
// go with their rows. The path and the object are kept; callers make a new root before adding
// styles.
void TLstStyle::Clear() {
    Tree->clear();
    m_root = nullptr;
    m_styles.clear();
    m_current = -1;
}

// Keeps the rule the whole class leans on: style n owns root children 2n (name row) and 2n + 1
// (style row). Inserting at 2 fills children 4 and 5 and pushes later styles down by two rows.
// Needs a root; an index outside the list appends. `m_current` is not adjusted here.
void TLstStyle::AddStyle(const TStyleRec& record, const std::string& name, int at) {
    if (at < 0 || at > StyleCount())
        at = StyleCount();
    m_styles.insert(m_styles.begin() + at, Tstyle{record, name, {}});
    QTreeWidgetItem* nameItem = NewItem(1, kNameTag, name);
    QTreeWidgetItem* styleItem = NewItem(1, kStyleTag, name);
    // Marks the row as one that can be opened although its children do not exist yet; without it
    // `DrawExpandBox` would draw no box.
    styleItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_root->insertChild(2 * at, nameItem);
    m_root->insertChild(2 * at + 1, styleItem);
}

// Without an own style this just notes the object and leaves the tree for `LoadStyleSet`. With
// one, it builds a tree of that single style, opens it and reports the selection itself.
void TLstStyle::SetObject(gobRec* object) {
    m_object = object;
    m_objectKind = object != nullptr ? object->kind : 0;
    m_ownShown = CarriesOwnStyle(object);
    if (!m_ownShown)
        return;
    Clear();
    m_modified = false;
    m_root = NewItem(0, 0, TextOfId(8448, "Custom style"));
    Tree->addTopLevelItem(m_root);
    // The row works on a copy of the object's record; `StyleEdited` fetches it again after a
    // change.
    AddStyle(TStyleRec(*object->ownStyle), TextOfId(8448, "Custom style"));
    m_root->setExpanded(true);
    QTreeWidgetItem* style = StyleItem(0);
    FillChildren(style);
    style->setExpanded(true);
    m_current = 0;
    // Starts on the first category, such as the fill of a polygon, or on the style row if it got
    // no children.
    Tree->setCurrentItem(style->childCount() > 0 ? style->child(0) : style);
    Tree->scrollToTop();
    Tree->viewport()->update();
    UpdateCaption();
    if (OnSelect)
        OnSelect();
}

void TLstStyle::LoadStyleSet(const std::string& path) {
    // The own style's tree is already built by `SetObject` and must not be replaced by the set.
    // The path is not remembered in this case.
    if (m_ownShown)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_path = path;
    Clear();
    m_modified = false;
    // The last four characters are compared in lower case, so "LIST.TXT" counts as a text list;
    // the length test keeps `substr` within the string.
    const bool textList =
        path.size() >= 4 && QString::fromStdString(path.substr(path.size() - 4)).toLower() == ".txt";
    if (textList || path.empty()) {
        m_root = NewItem(0, 0, TextOfId(9852, "New"));
        Tree->addTopLevelItem(m_root);
        if (textList) {
            QFile file(QString::fromStdString(path));
            // Each line becomes a default style named after it. A file that cannot be opened
            // leaves the root without styles.
            if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                QTextStream in(&file);
                while (!in.atEnd()) {
                    const std::string line = in.readLine().toStdString();
                    TStyleRec style;
                    DefaultStyle(0, style);
                    style.SetName(line.substr(0, kTreeNameCut));
                    // The row takes its name back from the record, so it shows what the record
                    // really holds.
                    AddStyle(style, style.Name());
                }
            }
        } else {
            TStyleRec style;
            DefaultStyle(0, style);
            style.SetName("New");
            AddStyle(style, "New");
        }
        // An empty path marks a list that belongs to no style file yet, which `ClickRules` relies
        // on. It is cleared only here because `Reload` passes `m_path` itself as `path`, and
        // clearing it earlier would empty the argument as well.
        m_path.clear();
        m_modified = true;
    } else {
        m_root = NewItem(0, 0, StyleSetTitle(path));
        Tree->addTopLevelItem(m_root);
        // The `::` is needed, as the member `StyleCount` hides the free function that counts the
        // styles of a file.
        const int count = ::StyleCount(path);
        for (int i = 0; i < count; ++i) {
            TStyleRec style;
            ReadStyle(style, path, i);
            std::string name;
            // The name is kept beside the record because it may be longer than the record can
            // hold; `SaveStyleSet` writes this one.
            ReadStyleName(path, static_cast<uint16_t>(i), name);
            AddStyle(style, name);
        }
    }
    m_root->setExpanded(true);
    // A number outside the set selects the root instead, and `m_current` stays at the -1 left by
    // `Clear`.
    if (m_object != nullptr && m_object->styleNumber >= 0 && m_object->styleNumber < StyleCount())
        SelectStyle(m_object->styleNumber);
    else
        Tree->setCurrentItem(m_root);
    // Qt stacks override cursors, so an early return added above would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    UpdateCaption();
    if (OnLoad)
        OnLoad();
}

QTreeWidgetItem* TLstStyle::StyleItem(int number) const {
    if (m_root == nullptr || number < 0 || number >= StyleCount())
        return nullptr;
    return m_root->child(2 * number + 1);
}

QTreeWidgetItem* TLstStyle::NameItem(int number) const {
    if (m_root == nullptr || number < 0 || number >= StyleCount())
        return nullptr;
    return m_root->child(2 * number);
}

// Fills an item once: one that has children is left alone, so repeated calls are harmless. Name
// rows, the root and properties get nothing. A style row gets categories and a category gets its
// properties, chosen by the object kind.
void TLstStyle::FillChildren(QTreeWidgetItem* item) {
    if (item == nullptr || item->childCount() > 0)
        return;
    const int level = LevelOf(item);
    if (level == 1 && TagOf(item) == kStyleTag) {
        for (int category : StyleTreeCategories(m_objectKind, m_ownShown)) {
            QTreeWidgetItem* child = NewItem(2, category, StyleTreeCaption(category, 0));
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            item->addChild(child);
        }
    } else if (level == 2) {
        for (int code : StyleTreeProperties(TagOf(item), m_objectKind, m_ownShown))
            item->addChild(NewItem(3, code, StyleTreeCaption(code, TagOf(item))));
    }
}

// Creates the missing rows on the way without opening them. Null when the number is outside the
// list or the category is not offered for this object kind.
QTreeWidgetItem* TLstStyle::CategoryItem(int number, int category) {
    QTreeWidgetItem* style = StyleItem(number);
    FillChildren(style);
    for (int i = 0; style && i < style->childCount(); ++i)
        if (TagOf(style->child(i)) == category) {
            FillChildren(style->child(i));
            return style->child(i);
        }
    return nullptr;
}

std::vector<std::string> TLstStyle::PropertyTexts(int number, int category) {
    std::vector<std::string> texts;
    QTreeWidgetItem* item = CategoryItem(number, category);
    // A bad number gives a null item and so an empty list, which keeps the index into `m_styles`
    // within range.
    for (int i = 0; item && i < item->childCount(); ++i) {
        const int code = TagOf(item->child(i));
        texts.push_back(StyleTreeCaption(code, category) + ": " +
                        StyleTreeValue(code, m_styles[static_cast<size_t>(number)].record, m_ownShown));
    }
    return texts;
}

// Climbs to the level 1 ancestor and halves its position: children 6 and 7 both give style 3. The
// root and a null item give -1.
int TLstStyle::StyleOf(const QTreeWidgetItem* item) const {
    while (item != nullptr && LevelOf(item) > 1)
        item = item->parent();
    if (item == nullptr || LevelOf(item) != 1 || m_root == nullptr)
        return -1;
    return m_root->indexOfChild(const_cast<QTreeWidgetItem*>(item)) / 2;
}

// Hands out a record even for an empty list, by adding a default style first; a `m_current` of -1
// is read as style 0. The reference points into the vector, so adding or deleting a style
// invalidates it.
TStyleRec& TLstStyle::CurrentStyle() {
    if (m_styles.empty()) {
        if (m_root == nullptr) {
            m_root = NewItem(0, 0, TextOfId(9852, "New"));
            Tree->addTopLevelItem(m_root);
        }
        TStyleRec style;
        DefaultStyle(0, style);
        AddStyle(style, style.Name());
    }
    return m_styles[static_cast<size_t>(std::clamp(m_current, 0, StyleCount() - 1))].record;
}

// The root answers 10, a category its tag over ten (40 gives 4). Style and property rows answer 0.
int TLstStyle::CurrentCategory() const {
    const QTreeWidgetItem* item = Tree->currentItem();
    if (item == nullptr)
        return 0;
    if (item == m_root)
        return 10;
    if (LevelOf(item) == 2)
        return TagOf(item) / 10;
    return 0;
}

// Moves the selection silently: neither the caption nor `OnSelect` follows, so a caller that needs
// them has to see to it.
void TLstStyle::MakeCurrent(int number, QTreeWidgetItem* select) {
    m_current = number;
    if (select != nullptr)
        Tree->setCurrentItem(select);
}

void TLstStyle::SelectStyle(int number) {
    if (QTreeWidgetItem* item = StyleItem(number))
        MakeCurrent(number, item);
}

// Only drops the cached image; the drawing waits for the next paint. A number outside the list
// still repaints the view.
void TLstStyle::Redraw(int number) {
    if (number >= 0 && number < StyleCount())
        m_styles[static_cast<size_t>(number)].sample = QImage();
    Tree->viewport()->update();
}

// To be called after the current record was changed. An own style is copied afresh from the object
// first, so the repaint shows the new values.
void TLstStyle::StyleEdited() {
    if (m_current < 0 || m_current >= StyleCount())
        return;
    if (m_ownShown && m_object != nullptr && m_object->ownStyle)
        m_styles[static_cast<size_t>(m_current)].record = TStyleRec(*m_object->ownStyle);
    Redraw(m_current);
    // With a style row selected the caption may show the record's name, which the edit may have
    // changed.
    if (LevelOf(Tree->currentItem()) == 1)
        UpdateCaption();
    m_modified = true;
}

// With `invalidate` the caller may write to the record right after the call, since the sample is
// rendered at the next paint. The pointer is good until styles are added, removed or reloaded.
TStyleRec* TLstStyle::StyleRecord(int number, bool invalidate) {
    if (number < 0 || number >= StyleCount())
        return nullptr;
    if (invalidate) {
        Redraw(number);
        m_modified = true;
    }
    return &m_styles[static_cast<size_t>(number)].record;
}

bool TLstStyle::NewStyle() {
    // Refused with a beep when no style is current or the set is full at 255.
    if (m_current < 0 || m_current >= StyleCount() || StyleCount() >= kMaxStylesInSet) {
        if (Beep)
            Beep();
        return false;
    }
    // Copied by value before the insert, which may move the vector's storage.
    TStyleRec copy = m_styles[static_cast<size_t>(m_current)].record;
    copy.SetName("New");
    // The copy goes in front of its source: with style 3 current it becomes style 3 and the source
    // style 4, so `m_current` already names the copy.
    AddStyle(copy, "New", m_current);
    MakeCurrent(m_current, StyleItem(m_current));
    m_modified = true;
    return true;
}

bool TLstStyle::DeleteStyle() {
    // The tree always keeps a style: the last one is not deleted.
    if (m_current < 0 || m_current >= StyleCount() || StyleCount() <= 1)
        return false;
    const int deleted = m_current;
    // The higher row goes first, so the position of the other does not shift. `takeChild` gives up
    // ownership, hence the `delete`.
    delete m_root->takeChild(2 * deleted + 1);
    delete m_root->takeChild(2 * deleted);
    m_styles.erase(m_styles.begin() + deleted);
    // The style above becomes current; after deleting style 0 it is the one that moved into its
    // place.
    const int next = deleted == 0 ? 0 : deleted - 1;
    MakeCurrent(next, StyleItem(next));
    m_modified = true;
    return true;
}

// Swaps the styles but not the tree items: `DrawRow` looks up names, samples and values by number,
// so a repaint is enough. Opened branches therefore stay at their position and do not travel with
// the style.
bool TLstStyle::MoveUp() {
    if (m_current <= 0 || m_current >= StyleCount())
        return false;
    std::swap(m_styles[static_cast<size_t>(m_current)], m_styles[static_cast<size_t>(m_current - 1)]);
    MakeCurrent(m_current - 1, StyleItem(m_current - 1));
    m_modified = true;
    Tree->viewport()->update();
    return true;
}

bool TLstStyle::MoveDown() {
    if (m_current < 0 || m_current >= StyleCount() - 1)
        return false;
    std::swap(m_styles[static_cast<size_t>(m_current)], m_styles[static_cast<size_t>(m_current + 1)]);
    MakeCurrent(m_current + 1, StyleItem(m_current + 1));
    m_modified = true;
    Tree->viewport()->update();
    return true;
}

bool TLstStyle::SaveStyleSet(const std::string& path) {
    // Written with the slots' 60-byte names, so names longer than a record holds are kept.
    std::vector<TstyleListRow> rows;
    // A style without a listed name falls back to the name inside its record. Saving changes
    // neither `m_path` nor `m_modified`.
    for (const Tstyle& style : m_styles)
        rows.push_back({style.name.empty() ? style.record.Name() : style.name, style.record});
    std::string message;
    return WriteStyleListRows(path, rows, message);
}

void TLstStyle::SetCaptionControl(QLabel* panel) {
    m_caption = panel;
    // Fills the new label at once, but by the full click rules, so the selection may move and
    // `OnSelect` may be called.
    ClickRules();
}

void TLstStyle::SetSampleCaption(const std::string& text) {
    // The caption text is part of the cached images, so each of them has to be dropped.
    m_sampleCaption = text;
    for (int i = 0; i < StyleCount(); ++i)
        Redraw(i);
}

std::string TLstStyle::RootText() const {
    return m_root ? m_root->text(0).toStdString() : std::string();
}

// The wording has three cases: without an object it follows the selected row, for an own style it
// names the selected part, and for an object drawn from a set it gives the style's number and
// name.
void TLstStyle::UpdateCaption() {
    if (m_caption == nullptr)
        return;
    const QTreeWidgetItem* item = Tree->currentItem();
    // With no current style the caption speaks of style 0; in an empty list the name is blank.
    const int number = std::max(m_current, 0);
    const std::string recordName =
        number < StyleCount() ? m_styles[static_cast<size_t>(number)].record.Name() : "";
    const std::string style = TextOfId(10281, "Style");
    std::string text;
    if (m_object == nullptr) {
        if (item == m_root)
            text = "Style set: " + RootText();
        else if (LevelOf(item) == 1)
            text = style + " " + std::to_string(number) + ": " + recordName;
        else
            text = (recordName + ": ").substr(0, kCaptionNameCut) + (item ? item->text(0).toStdString() : "");
    } else if (m_ownShown) {
        const std::string selected = item ? item->text(0).toStdString() : "";
        text =
            TextOfId(8448, "Custom style") + ": " + (selected.empty() ? TextOfId(8691, "Preview") : selected);
    } else {
        text = style + " " + std::to_string(number) + ": " + recordName;
    }
    m_caption->setText(QString::fromStdString(text));
}

// Turns the clicked row into the one that should be selected, then updates `m_current`, caption
// and view. `OnSelect` comes last so that it finds them all in agreement.
void TLstStyle::ClickRules() {
    QTreeWidgetItem* item = Tree->currentItem();
    if (m_root == nullptr || item == nullptr)
        return;
    const bool firstThree = item == m_root || item == m_root->child(0) || item == m_root->child(1);
    // While no path is held, a click on the root or on either row of style 0 opens that style and
    // goes to its first category.
    if (firstThree && m_path.empty() && StyleItem(0) != nullptr) {
        FillChildren(StyleItem(0));
        StyleItem(0)->setExpanded(true);
        if (StyleItem(0)->childCount() > 0)
            item = StyleItem(0)->child(0);
    } else if ((m_object != nullptr || mode == 1) && item == m_root && StyleItem(0) != nullptr) {
        // When choosing for an object, or in mode 1, the root is no valid choice, so style 0 is
        // taken.
        item = StyleItem(0);
    }
    // A property cannot stay selected; its category is taken instead.
    if (LevelOf(item) == 3)
        item = item->parent();
    // The name row passes the selection to the style row just below it, from child 2n to 2n + 1.
    if (LevelOf(item) == 1 && TagOf(item) == kNameTag) {
        const int index = m_root->indexOfChild(item);
        item = m_root->child(index + 1);
    }
    Tree->setCurrentItem(item);
    // Selecting the root keeps the previous current style.
    if (item != m_root)
        m_current = StyleOf(item);
    UpdateCaption();
    Tree->viewport()->update();
    if (OnSelect)
        OnSelect();
}

bool TLstStyle::HasCachedSample(int number) const {
    return number >= 0 && number < StyleCount() && !m_styles[static_cast<size_t>(number)].sample.isNull();
}

// The number must be within the list, as it is not checked here. Draws the sample on first use and
// keeps it until `Redraw` or a resize drops it; the reference lasts as long as `m_styles` is
// unchanged.
const QImage& TLstStyle::Sample(int number) {
    Tstyle& style = m_styles[static_cast<size_t>(number)];
    if (style.sample.isNull()) {
        const int indent = Tree->indentation();
        // A viewport of 260 with an indentation of 20 gives 130 - 20 - 4 = 106 pixels, so the
        // sample ends before the name button at half the row; the height is 2 * 20 - 4 = 36.
        const int width = std::max(Tree->viewport()->width() / 2 - indent - 4, 8);
        const int height = 2 * kRowHeight - 4;
        style.sample = QImage(width, height, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before drawing.
        style.sample.fill(Qt::white);
        platform::PainterCanvas canvas(&style.sample);
        const int kind = m_objectKind <= ObjectArrow ? m_objectKind : 0;
        DrawStyleSample(&canvas, canvas, kind, sampleFlag, m_sampleCaption, style.record,
                        TRect{0, 0, width / 2, height});
    }
    return style.sample;
}

void TLstStyle::DrawRow(QPainter& painter, const QRect& rect, const QTreeWidgetItem* item) {
    const QTreeWidgetItem* selected = Tree->currentItem();
    const int level = LevelOf(item);
    const int number = StyleOf(item);
    // Every row of the style that holds the selection gets the highlight; blue text marks the
    // selected row alone.
    const bool inBranch =
        selected != nullptr && number >= 0 && number == StyleOf(selected) && selected != m_root;
    // Starts at 0 and not at the item's left edge, so the background also covers the indentation;
    // `x` below puts the contents back in place.
    const QRect row(0, rect.top(), Tree->viewport()->width(), rect.height());
    QImage image(row.size(), QImage::Format_RGB32);
    {
        // The inner block ends the painting on the image before it is copied to the view.
        platform::PainterCanvas dc(&image);
        SelectNewBrush(dc, inBranch || item == selected ? BaseHighlight : BasePanelGrey);
        FillWholeRect(dc, TRect{0, 0, row.width(), row.height()});
        RestoreWhiteBrush(dc);
        dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
        dc.SetTextColour(item == selected ? BaseBlue : BaseBlack);
        const int x = rect.left();
        const std::string text = item->text(0).toStdString();
        if (level == 0) {
            if (m_object == nullptr)
                DrawLightButton(dc, x + 2, 2, item == selected, "Style set: " + text, row.height() - 4,
                                std::max(row.width() - x - 4, 20));
            else
                dc.TextOut(x + 2, 3, m_ownShown ? text : "Style set: " + text);
        } else if (level == 1 && number >= 0) {
            const QImage& sample = Sample(number);
            const bool nameRow = TagOf(item) == kNameTag;
            dc.Painter().drawImage(x, nameRow ? 2 : 2 - kRowHeight, sample);
            if (nameRow) {
                dc.MoveTo(0, 0);
                dc.LineTo(row.width(), 0);
                dc.TextOut(2, 3, std::to_string(number));
                const std::string name = m_ownShown ? TextOfId(8691, "Preview")
                                                    : m_styles[static_cast<size_t>(number)].record.Name();
                const int half = row.width() / 2;
                DrawLightButton(dc, half, 2, selected == StyleItem(number), name, row.height() - 4,
                                std::max(row.width() - half - 4, 20));
            }
        } else if (level == 2) {
            if (m_object == nullptr || m_ownShown)
                DrawLightButton(dc, x, 2, item == selected, text, 15, 100);
            else
                dc.TextOut(x, 3, text);
        } else if (level == 3 && number >= 0) {
            const std::string value =
                StyleTreeValue(TagOf(item), m_styles[static_cast<size_t>(number)].record, m_ownShown);
            const bool colour = !value.empty() && value[0] == '#';
            dc.TextOut(x, 3, text + ": ");
            const int captionWidth = dc.TextWidth(text + ": ");
            dc.SetTextColour(BaseBlue);
            int after = x + captionWidth;
            // Colours and patterns are painted below, so their coded text must not appear.
            if (!colour && value != "%%") {
                dc.TextOut(after, 3, value);
                after += dc.TextWidth(value);
            }
            if (colour) {
                // Reads back the decimal number written by `ColourValue`.
                SelectNewBrush(dc, static_cast<TColorRef>(std::stoul(value.substr(1))));
                dc.Rectangle(after + 4, 3, after + 54, row.height() - 3);
                RestoreWhiteBrush(dc);
            } else if (value == "%%") {
                const TStyleRec& record = m_styles[static_cast<size_t>(number)].record;
                for (int y = 0; y < 16; ++y) {
                    const uint16_t bits = record.PatternRow(y);
                    for (int px = 0; px < 16; ++px)
                        if ((bits & (0x8000 >> px)) == 0)
                            dc.SetPixel(after + 4 + px, 2 + y, BaseBlack);
                }
            }
        }
    }
    painter.drawImage(row.topLeft(), image);
}

// Draws a minus for an open item and adds the upright stroke of the plus for a closed one. Items
// that can have no children get no box.
void TLstStyle::DrawExpandBox(QPainter& painter, const QRect& rect, const QTreeWidgetItem* item) {
    if (item->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator && item->childCount() == 0)
        return;
    const int size = 8;
    // Centred in the indentation column left of the item: with an indentation of 20 the box starts
    // 14 pixels before the row's contents.
    const int left = rect.left() - Tree->indentation() + (Tree->indentation() - size) / 2;
    const int top = rect.top() + (rect.height() - size) / 2;
    // The painter belongs to the view and serves other rows too, so its pen and brush are put back
    // at the end.
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(left, top, size, size);
    painter.drawLine(left + 2, top + size / 2, left + size - 2, top + size / 2);
    if (!item->isExpanded())
        painter.drawLine(left + size / 2, top + 2, left + size / 2, top + size - 2);
    painter.restore();
}
