// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/OwnerDrawItems.h"

#include "base/nScale.h"
#include "platform/Canvas.h"

#include <QAbstractItemView>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStylePainter>

#include <utility>

// Lets routines written for the older device context draw the rows of Qt lists and drop-downs and
// the captions of a tab bar. A row is rendered by OwnerDrawnRowImage into an image of its own size
// and then copied into place, both from the delegate and from the closed combo box. The tab bar
// paints on itself instead, and keeps a selected index beside Qt's because the two differ while no
// tab shows as selected.
TownerDrawDelegate::TownerDrawDelegate(QObject* parent, int rowHeight, TdrawItemRoutine draw)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight), m_draw(std::move(draw)) {}

void TownerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (option.rect.isEmpty() || !m_draw)
        return;
    // Selection is the one style state passed on; hover, focus and disabled do not reach the
    // routine.
    const int state = (option.state & QStyle::State_Selected) ? kItemSelected : 0;
    painter->drawImage(option.rect.topLeft(), OwnerDrawnRowImage(m_draw, index.row(), option.rect.width(),
                                                                 option.rect.height(), state));
}

QSize TownerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(m_rowHeight);
    return size;
}

void FillWholeRect(TDC& dc, const TRect& rectangle) {
    // A rectangle of 0, 0, 10, 5 goes to FillRect as 0, 0, 11, 6; with the last column and row
    // left out, columns 0 to 9 and rows 0 to 4 are painted.
    FillRect(dc, TRect{rectangle.left, rectangle.top, rectangle.right + 1, rectangle.bottom + 1});
}

QImage OwnerDrawnRowImage(const TdrawItemRoutine& draw, int index, int width, int height, int state) {
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    // The white fill is needed because a new QImage starts with uninitialised pixels.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (draw) {
        platform::PainterCanvas canvas(&image);
        draw(canvas, index, TRect{0, 0, image.width(), image.height()}, state);
    }
    return image;
}

void SetOwnerDrawnRows(QListWidget* list, int rowHeight, TdrawItemRoutine draw) {
    if (list == nullptr)
        return;
    // setItemDelegate takes no ownership; the list deletes the delegate as its parent.
    list->setItemDelegate(new TownerDrawDelegate(list, rowHeight, std::move(draw)));
    // Holds because sizeHint gives the same height for every row, so the view need not measure
    // each one.
    list->setUniformItemSizes(true);
}

void TownerDrawCombo::SetOwnerDrawnRows(int rowHeight, TdrawItemRoutine draw) {
    // Copied before the routine is moved into the delegate: paintEvent needs its own for the
    // closed box.
    m_draw = draw;
    setItemDelegate(new TownerDrawDelegate(this, rowHeight, std::move(draw)));
}

void TownerDrawCombo::RepaintRows() {
    update();
    // The pop-up rows live in a separate view, which update() on the box does not reach.
    if (view() != nullptr)
        view()->viewport()->update();
}

void TownerDrawCombo::paintEvent(QPaintEvent* event) {
    if (!m_draw) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Without a current row the index is -1 and the frame stays empty.
    if (currentIndex() >= 0 && !field.isEmpty())
        painter.drawImage(field.topLeft(),
                          OwnerDrawnRowImage(m_draw, currentIndex(), field.width(), field.height(), 0));
}

int SortedInsertIndex(const QListWidget* list, const std::string& text) {
    if (list == nullptr)
        return 0;
    const QString key = QString::fromStdString(text);
    // Stays at the count, which appends, when no entry sorts after the text. The list must already
    // be in this order, as the scan stops at the first greater entry: "ALPHA" put into "Alpha",
    // "beta" gets index 1.
    int index = list->count();
    // The first entry that sorts after the text; equal texts keep the order they came in.
    for (int i = 0; i < list->count(); ++i) {
        if (QString::compare(list->item(i)->text(), key, Qt::CaseInsensitive) > 0) {
            index = i;
            break;
        }
    }
    return index;
}

int AddSortedTagged(QListWidget* list, const std::string& text, int tag) {
    if (list == nullptr)
        return -1;
    const int index = SortedInsertIndex(list, text);
    list->insertItem(index, QString::fromStdString(text));
    SetTagAt(list, index, tag);
    return index;
}

TownerDrawTabs::TownerDrawTabs(QWidget* owner) : QTabBar(owner) {
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(false);
    // Also runs when code changes the current tab with signals on, not just for clicks.
    QObject::connect(this, &QTabBar::currentChanged, this, [this](int index) {
        m_selected = index;
        if (OnChange)
            OnChange(index);
    });
    // A click on Qt's current tab changes nothing in Qt's eyes, but selects it when none shows.
    QObject::connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on another tab is left to currentChanged, so OnChange is not called twice. After
        // SelectQuietly(-1) with Qt's current tab 0, a click on tab 0 passes this test, because
        // m_selected is -1.
        if (index < 0 || index != currentIndex() || index == m_selected)
            return;
        m_selected = index;
        update();
        if (OnChange)
            OnChange(index);
    });
}

int TownerDrawTabs::AddTaggedTab(const std::string& caption, int tag) {
    // Adding the first tab makes it current; unblocked, that would call OnChange before the tag is
    // stored.
    const QSignalBlocker quiet(this);
    const int index = addTab(QString::fromStdString(caption));
    setTabData(index, tag);
    if (count() == 1)
        m_selected = -1; // Qt selects a first tab by itself; the owner chooses
    return index;
}

int TownerDrawTabs::TagOfTab(int index) const {
    return index >= 0 && index < count() ? tabData(index).toInt() : -1;
}

void TownerDrawTabs::SetTagOfTab(int index, int tag) {
    if (index >= 0 && index < count())
        setTabData(index, tag);
}

int TownerDrawTabs::IndexOfTabTag(int tag) const {
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toInt() == tag)
            return i;
    }
    return -1;
}

void TownerDrawTabs::SelectQuietly(int index) {
    const QSignalBlocker quiet(this);
    // An index out of range leaves Qt's current tab alone and clears just m_selected. The signal
    // handler is blocked here, so m_selected is set by hand below.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
    m_selected = index >= 0 && index < count() ? index : -1;
    update();
}

void TownerDrawTabs::paintEvent(QPaintEvent*) {
    platform::PainterCanvas canvas(this);
    platform::FontSpec font;
    font.height = ScaledFontHeight(-11);
    font.face = InterfaceFaceName;
    canvas.SelectFont(font);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    SelectNewBrush(canvas, BasePanelGrey);
    for (int i = 0; i < count(); ++i) {
        const QRect bounds = tabRect(i);
        // QRect's right() is the last column inside: a tab at 0 that is 50 wide gives 49, so the
        // rectangle's right is 50 and the separator is drawn at 49.
        const TRect rectangle{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
        SelectNewBrush(canvas, BasePanelGrey);
        DrawTabCaption(canvas, tabText(i).toStdString(), rectangle, i == m_selected, isTabEnabled(i));
        SelectNewPen(canvas, BaseMidGrey);
        canvas.MoveTo(rectangle.right - 1, rectangle.top + 2);
        canvas.LineTo(rectangle.right - 1, rectangle.bottom - 2);
        RestoreBlackPen(canvas);
    }
    RestoreWhiteBrush(canvas);
}
