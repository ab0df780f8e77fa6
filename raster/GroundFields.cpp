// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/GroundFields.h"

#include "base/nUnits.h"
#include "platform/Locale.h"

#include <QLocale>

#include <cmath>

// Converts between the text of edit fields and numbers, with ground lengths passing through the
// project's linear unit. Parsing trims the text, turns the locale's decimal separator into a point
// and reads it in the C locale, so with a decimal comma "2,5" and "2.5" both give 2.5. Text that
// is no finite number returns false and leaves the caller's value as it was.
bool ParseNumberField(const QString& text, double& value) {
    QString plain = text.trimmed();
    plain.replace(QChar(platform::LocaleDecimalSeparator()), QChar('.'));
    bool ok = false;
    const double read = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

QString NumberFieldText(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    text.replace(QChar('.'), QChar(platform::LocaleDecimalSeparator()));
    return text;
}

QString GroundFieldText(double metres, int decimals) {
    return NumberFieldText(MetresToLinearUnit(metres), decimals);
}

bool ParseGroundField(const QString& text, double& metres) {
    double value = 0;
    if (!ParseNumberField(text, value))
        return false;
    metres = LinearUnitToMetres(value);
    return true;
}
