// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nScale.h"

#include "base/nUtils.h"
#include "platform/Screen.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <cmath>
#include <cstdlib>

// Converts fonts and widget geometry designed at 96 dpi to the current screen and scaling factor.
// `ScaleControl` is the entry point: for a form or a frame it sets the interface font first and
// then passes to `ScaleChildren`, which scales the widget's bounds and calls back into
// `ScaleControl` for its children, so the whole tree is walked. Each child's own font is adjusted
// after its subtree is done. No record of scaled widgets is kept; a frame's own font height is
// what shows that it has been handled.
std::string InterfaceFaceName = "Arial";

int ScaledItemHeight() {
    return ScaledPixels(16);
}

int ScaledRowHeight() {
    return ScaledPixels(25);
}

// Works on the absolute height and puts the sign back at the end. Height -11 with factor 1.5 at 96
// dpi gives 16.5, times 0.9 is 14.85, rounded up to 15, so the answer is -15.
int ScaledFontHeightFor(int height, double factor, int pixelsPerInch) {
    if (pixelsPerInch <= 0)
        pixelsPerInch = 96;
    double value = std::fabs(factor * height * 96.0 / pixelsPerInch);
    if (factor > 1)
        value *= 0.9;
    // No result is smaller than 11, so a factor below 1 cannot shrink text past that; height 0
    // comes back as 11.
    value = std::max(value, 11.0);
    const double whole = std::floor(value);
    // Rounds up once the fraction passes 0.2: 12.375 gives 13, while 12.1 gives 12.
    int result = static_cast<int>(whole) + (value - whole > 0.2 ? 1 : 0);
    return height < 0 ? -result : result;
}

int ScaledFontHeight(int height) {
    return ScaledFontHeightFor(height, ScreenScalingFactor, platform::ScreenLogicalDpiY());
}

int FontHeightOf(const QFont& font) {
    // Qt answers -1 here for a font sized in points, which is then converted: 9 points at 96 dpi
    // give -12.
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -static_cast<int>(std::lround(font.pointSizeF() * platform::ScreenLogicalDpiY() / 72.0));
}

void SetFontHeight(QFont& font, int height) {
    // The sign is dropped, and at least 1 is passed because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, std::abs(height)));
}

void SetScaledFont(QWidget* control, int height) {
    if (!control)
        return;
    QFont font = control->font();
    font.setFamily(QString::fromStdString(InterfaceFaceName));
    SetFontHeight(font, ScaledFontHeight(height));
    control->setFont(font);
}

// Starts from the font the control has now, so a second call scales the scaled height again.
void ScaleFont(QWidget* control) {
    if (control)
        SetScaledFont(control, FontHeightOf(control->font()));
}

void ScaleBounds(QWidget* control) {
    if (!control)
        return;
    control->setGeometry(ScaledPixels(control->x()), ScaledPixels(control->y()),
                         ScaledPixels(control->width()), ScaledPixels(control->height()));
}

void MarkAsFrame(QWidget* widget) {
    if (widget)
        widget->setProperty("ktxFrame", true);
}

bool IsFrame(const QWidget* widget) {
    return widget && widget->property("ktxFrame").toBool();
}

namespace {

// A widget that takes its parent's font has not had a font set on it.
bool TakesParentFont(const QWidget* widget) {
    return !widget->testAttribute(Qt::WA_SetFont);
}

void StopTakingParentFont(QWidget* widget) {
    widget->setFont(widget->font());
}

void SetOwnFontHeight(QWidget* widget, int height) {
    QFont font = widget->font();
    SetFontHeight(font, height);
    widget->setFont(font);
}

void ScaleChildren(QWidget* control);

} // namespace

void ScaleControl(QWidget* control) {
    if (!control)
        return;
    const int interfaceHeight = ScaledFontHeight(-11);
    if (IsFrame(control)) {
        // Both tests are needed: at factor 1 an unscaled frame may already inherit the right
        // height, and only a font of its own shows it was done. Giving a frame this exact height
        // beforehand would leave its children unscaled.
        if (interfaceHeight == FontHeightOf(control->font()) && !TakesParentFont(control))
            return; // scaled before
        SetOwnFontHeight(control, interfaceHeight);
        ScaleChildren(control);
        return;
    }
    if (control->isWindow()) {
        SetOwnFontHeight(control, interfaceHeight);
        ScaleChildren(control);
        return;
    }
    ScaleChildren(control);
}

namespace {

void ScaleChildren(QWidget* control) {
    // A form keeps its place on the screen and only changes size.
    if (control->isWindow())
        control->resize(ScaledPixels(control->width()), ScaledPixels(control->height()));
    else
        ScaleBounds(control);
    const QObjectList children = control->children();
    for (QObject* object : children) {
        auto* child = qobject_cast<QWidget*>(object);
        // Layouts and other non-widgets are passed over, and so are child windows, which need
        // their own `ScaleControl` call.
        if (!child || child->isWindow())
            continue;
        if (IsFrame(child)) {
            ScaleControl(child); // scaled once only, however often it is met
            continue;
        }
        ScaleControl(child);
        // The order of the casts matters: list widgets and table views are also scroll areas, so
        // they must come before that general branch.
        if (auto* label = qobject_cast<QLabel*>(child)) {
            StopTakingParentFont(label);
            const int tag = label->property("tag").toInt();
            // A tag holds the unscaled height, so the result does not depend on the label's
            // current font: tag 14 at factor 1.5 and 96 dpi gives 19 pixels.
            if (tag != 0)
                SetScaledFont(label, -tag);
            else
                ScaleFont(label);
        } else if (qobject_cast<QListWidget*>(child) || qobject_cast<QComboBox*>(child)) {
            ScaleFont(child);
        } else if (auto* table = qobject_cast<QTableView*>(child)) {
            StopTakingParentFont(table);
            const int dpi = platform::ScreenLogicalDpiY();
            // The row height is first brought back to 96 dpi, so 30 at 120 dpi enters the scaling
            // as 24; column widths go in as they are.
            table->verticalHeader()->setDefaultSectionSize(
                ScaledPixels(table->verticalHeader()->defaultSectionSize() * 96.0 / dpi));
            table->horizontalHeader()->setDefaultSectionSize(
                ScaledPixels(table->horizontalHeader()->defaultSectionSize()));
            ScaleFont(table);
        } else if (qobject_cast<QTabWidget*>(child)) {
            StopTakingParentFont(child);
            ScaleFont(child);
        } else if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) ||
                   qobject_cast<QAbstractScrollArea*>(child) || qobject_cast<QDateTimeEdit*>(child) ||
                   qobject_cast<QTreeView*>(child)) {
            StopTakingParentFont(child);
            ScaleFont(child);
        } else if ((qobject_cast<QGroupBox*>(child) || child->metaObject() == &QFrame::staticMetaObject) &&
                   !TakesParentFont(child)) {
            // A panel with a font of its own: scaled once.
            SetScaledFont(child, FontHeightOf(child->font()));
        }
    }
}

} // namespace

// Measures with the interface face at the scaled base height, not with the font of a particular
// widget.
int TextWidthInPixels(const std::string& text) {
    QFont font(QString::fromStdString(InterfaceFaceName));
    SetFontHeight(font, -ScaledBaseFontHeight());
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
}
