// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nLfnLink.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Edits one page link in a modal dialog: its target page, its style and its rectangle. EditLink
// fills a TLfnLink frame from the caller's values, runs the dialog and writes the fields back only
// on OK. A settings file carries the last chosen style and target over to the next new link.
constexpr const char* kSection = "settings";
// The position in this list is the style number that is stored, so the order must stay. The checks
// against 4 in EditLink have to follow its length.
const char* const kStyles[] = {"Invisible", "gray panel", "red box", "red underline"};

int ReadSetting(const char* key, int fallback) {
    const std::string text = platform::GetPrivateProfileString(kSection, key, "", LinkSettingsFile());
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Text that does not start with a number, including a missing key's empty text, gives the
    // fallback; "3x" reads as 3.
    return end == text.c_str() ? fallback : static_cast<int>(value);
}

void WriteSetting(const char* key, int value) {
    platform::WritePrivateProfileString(kSection, key, std::to_string(value), LinkSettingsFile());
}

// Tenths of a millimetre as millimetres with one decimal (always a point).
QString Millimetres(int32_t tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", tenths / 10, std::abs(tenths % 10));
    // Dividing -5 by 10 gives 0 and loses the sign, so it is put back here: "-0.5". For -35 the
    // quotient -3 already carries it.
    if (tenths < 0 && tenths > -10)
        return QString("-") + text;
    return text;
}

// The edit's number x 10, rounded; the value unchanged when it holds no number.
void TakeTenths(const QLineEdit* edit, int32_t& value) {
    bool ok = false;
    // A decimal comma works like a point: "12,34" is read as 12.34 and stored as 123.
    const double millimetres = edit->text().trimmed().replace(',', '.').toDouble(&ok);
    if (ok && std::isfinite(millimetres) && std::fabs(millimetres) < 1e8)
        value = static_cast<int32_t>(std::lround(millimetres * 10));
}

QLineEdit* LengthRow(QWidget* owner, const char* caption, int top) {
    auto* label = new QLabel(caption, owner);
    label->setGeometry(8, top, 60, 22);
    auto* edit = new QLineEdit(owner);
    edit->setGeometry(70, top, 80, 22);
    auto* unit = new QLabel("mms", owner);
    unit->setGeometry(154, top, 40, 22);
    return edit;
}

} // namespace

std::string LinkSettingsFile() {
    return TempFolder() + "leafnoter.ini";
}

TLfnLink::TLfnLink(QWidget* owner) : QWidget(owner) {
    auto* pageLabel = new QLabel("Link to page...", this);
    pageLabel->setGeometry(8, 8, 100, 22);
    PageBox = new QComboBox(this);
    // The user can type any text, so readers of the box must parse it and not rely on the chosen
    // row.
    PageBox->setEditable(true);
    PageBox->setGeometry(110, 8, 70, 22);
    PlusBut = new QToolButton(this);
    PlusBut->setText("+");
    PlusBut->setObjectName("PLUS");
    PlusBut->setGeometry(184, 8, 22, 22);
    auto* styleLabel = new QLabel("Link style", this);
    styleLabel->setGeometry(8, 36, 100, 20);
    StyleList = new QListWidget(this);
    StyleList->setGeometry(8, 56, 200, 76);
    for (const char* style : kStyles)
        StyleList->addItem(style);
    LeftEdit = LengthRow(this, "Left X", 140);
    TopEdit = LengthRow(this, "Top Y", 166);
    WidthEdit = LengthRow(this, "width", 192);
    HeightEdit = LengthRow(this, "height", 218);
    resize(216, 248);
    QObject::connect(PlusBut, &QToolButton::clicked, this, [this] {
        bool ok = false;
        const int page = PageBox->currentText().toInt(&ok);
        if (ok)
            PageBox->setCurrentText(QString::number(page + 1));
    });
    // The style is remembered as soon as a row is picked, even if the dialog is then cancelled.
    // Row -1 means none is selected.
    QObject::connect(StyleList, &QListWidget::currentRowChanged, this, [](int row) {
        if (row >= 0)
            WriteSetting("box option", row);
    });
}

// A target of 0 on entry means a new link, which gets no Delete button. On Cancel or Delete the
// arguments stay as they were; pageCount only fills the list of pages.
int EditLink(int32_t& target, int32_t& style, int32_t& left, int32_t& top, int32_t& width, int32_t& height,
             int pageCount) {
    TKTdlg shell;
    shell.setWindowTitle("Link");
    auto* frame = new TLfnLink(nullptr);
    for (int page = 1; page <= pageCount; ++page)
        frame->PageBox->addItem(QString::number(page));
    {
        // Setting the row would otherwise store it, so that merely opening a link would change the
        // remembered style.
        const QSignalBlocker blocker(frame->StyleList);
        const int chosen = ReadSetting("box option", 0);
        frame->StyleList->setCurrentRow(chosen >= 0 && chosen < 4 ? chosen : 0);
        if (target != 0) {
            shell.rightBut->setText("Delete");
            shell.rightBut->show();
            TKTdlg::SetButtonModalResult(shell.rightBut, LinkDelete);
            // An existing link's own style replaces the remembered one; outside 0 to 3 the
            // remembered row stays.
            if (style >= 0 && style < 4)
                frame->StyleList->setCurrentRow(style);
        }
    }
    // A new link proposes the target stored last, or page 1 when there is none.
    int shown = target != 0 ? target : ReadSetting("last link", 1);
    frame->PageBox->setCurrentText(QString::number(shown));
    frame->LeftEdit->setText(Millimetres(left));
    frame->TopEdit->setText(Millimetres(top));
    frame->WidthEdit->setText(Millimetres(width));
    frame->HeightEdit->setText(Millimetres(height));
    shell.PlaceFrame(frame);
    const int result = shell.exec();
    if (result == LinkDelete)
        return LinkDelete;
    if (result != mrOk)
        return LinkCancel;
    bool ok = false;
    const int page = frame->PageBox->currentText().trimmed().toInt(&ok);
    // Text that is not a whole number leaves the target unchanged.
    if (ok)
        target = page;
    WriteSetting("last link", target);
    // With no row selected currentRow is -1, which becomes style 0.
    style = std::max(0, frame->StyleList->currentRow());
    // Each length is taken by itself, so an unreadable one keeps its old value while the others
    // change.
    TakeTenths(frame->LeftEdit, left);
    TakeTenths(frame->TopEdit, top);
    TakeTenths(frame->WidthEdit, width);
    TakeTenths(frame->HeightEdit, height);
    return LinkOk;
}
