// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The edit fields of the raster dialogs: numbers typed in the user's locale (a point is taken
// too) and ground lengths shown and typed in the project's linear unit, whatever the map's scale.
bool ParseNumberField(const QString& text, double& value);
QString NumberFieldText(double value, int decimals);
QString GroundFieldText(double metres, int decimals);
bool ParseGroundField(const QString& text, double& metres);
