// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/OwnerDrawItems.h"

#include "platform/Canvas.h"

#include <QAbstractItemView>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStylePainter>

#include <utility>

TownerDrawDelegate::TownerDrawDelegate(QObject* parent, int rowHeight, TdrawItemRoutine draw)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight), m_draw(std::move(draw)) {}

void TownerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (option.rect.isEmpty() || !m_draw)
        return;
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
    FillRect(dc, TRect{rectangle.left, rectangle.top, rectangle.right + 1, rectangle.bottom + 1});
}

QImage OwnerDrawnRowImage(const TdrawItemRoutine& draw, int index, int width, int height, int state) {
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
    list->setItemDelegate(new TownerDrawDelegate(list, rowHeight, std::move(draw)));
    list->setUniformItemSizes(true);
}

void TownerDrawCombo::SetOwnerDrawnRows(int rowHeight, TdrawItemRoutine draw) {
    m_draw = draw;
    setItemDelegate(new TownerDrawDelegate(this, rowHeight, std::move(draw)));
}

void TownerDrawCombo::RepaintRows() {
    update();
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
    if (currentIndex() >= 0 && !field.isEmpty())
        painter.drawImage(field.topLeft(),
                          OwnerDrawnRowImage(m_draw, currentIndex(), field.width(), field.height(), 0));
}

int SortedInsertIndex(const QListWidget* list, const std::string& text) {
    if (list == nullptr)
        return 0;
    const QString key = QString::fromStdString(text);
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
