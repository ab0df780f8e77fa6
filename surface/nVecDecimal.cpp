// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nVecDecimal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The whole text as a number, in the C locale's notation whatever the user's locale.
bool ReadNumber(const QString& text, double& value) {
    const std::string typed = text.trimmed().toStdString();
    // Parsing stops at the first character that does not fit, so the check on end is what rejects
    // "1,5" or "12 m". By then value may already hold the leading number, which is why callers
    // pass a local and copy it only on true.
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    return error == std::errc() && end == typed.data() + typed.size() && !typed.empty();
}

bool ReadInteger(const QString& text, int& value) {
    const std::string typed = text.trimmed().toStdString();
    // "2.5" stops at the point and is refused; a number too large for int gives an error code.
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    return error == std::errc() && end == typed.data() + typed.size() && !typed.empty();
}

QString WholeNumberText(double x) {
    return QString::number(x, 'f', 0);
}

} // namespace

TvecDecimal::TvecDecimal(QWidget* owner) : QWidget(owner) {
    resize(360, 130);
    auto* decimalsLabel = new QLabel("Decimal places", this);
    decimalsLabel->setGeometry(8, 10, 180, 20);
    DecimalsEdit = new QLineEdit(this);
    DecimalsEdit->setGeometry(196, 8, 60, 22);
    TextHeightLabel = new QLabel("Height of text for arrow objects", this);
    TextHeightLabel->setGeometry(8, 40, 180, 20);
    TextHeightEdit = new QLineEdit(this);
    TextHeightEdit->setGeometry(196, 38, 60, 22);
    MetresLabel = new QLabel("metres", this);
    MetresLabel->setGeometry(262, 40, 60, 20);
    NullLabel = new QLabel("Null value", this);
    NullLabel->setGeometry(8, 70, 180, 20);
    NullBox = new QComboBox(this);
    NullBox->setEditable(true);
    // Filled before the signal is connected, so the first item becoming current does not alter
    // NullValue.
    NullBox->addItems({"-32766", "-9999"});
    NullBox->setGeometry(196, 68, 90, 22);
    ExportCaptions = new QCheckBox("Export captions", this);
    ExportCaptions->setGeometry(8, 100, 200, 20);
    // Explicitly hidden children stay hidden when the page is shown, until SetTextHeight or
    // SetNullValue shows them.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{TextHeightLabel, TextHeightEdit, MetresLabel, NullLabel, NullBox})
        hidden->hide();
    SetDecimals(Decimals);
    // textEdited fires for the user's typing only, so setText in the setters does not call back.
    QObject::connect(DecimalsEdit, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    QObject::connect(TextHeightEdit, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    // currentTextChanged also fires for a choice from the list and for text set by code.
    QObject::connect(NullBox, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
}

void TvecDecimal::SetDecimals(int n) {
    Decimals = n;
    DecimalsEdit->setText(QString::number(n));
}

void TvecDecimal::SetTextHeight(double x) {
    // The member keeps the exact value while the box shows it rounded: 2.6 appears as "3".
    TextHeight = x;
    TextHeightEdit->setText(WholeNumberText(x));
    TextHeightLabel->show();
    TextHeightEdit->show();
    MetresLabel->show();
}

void TvecDecimal::SetNullValue(double x) {
    NullValue = x;
    NullBox->setEditText(WholeNumberText(x));
    NullLabel->show();
    NullBox->show();
}

void TvecDecimal::Edit1Change() {
    // Runs at each keystroke; an emptied box does not parse, so Decimals keeps its last good
    // value.
    int value = 0;
    if (ReadInteger(DecimalsEdit->text(), value))
        Decimals = value;
}

void TvecDecimal::Edit2Change() {
    double value = 0;
    if (ReadNumber(TextHeightEdit->text(), value))
        TextHeight = value;
}

void TvecDecimal::ComboBox1Change() {
    // On the way to "-9999" a lone "-" is ignored, but "-9" is already taken.
    double value = 0;
    if (ReadNumber(NullBox->currentText(), value))
        NullValue = value;
}
