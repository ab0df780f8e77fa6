// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QFont;
class QWidget;

// Scaling of forms, frames and fonts to the screen and to the user's scaling factor
// (`ScreenScalingFactor` of nUtils.h). Forms and frames are laid out at 96 dpi with an 11-pixel
// "Arial" interface font.
//
// A frame is a widget marked with `MarkAsFrame`; a form is a top-level widget. Font heights are
// in the older units' sense: negative for a character height in pixels, positive for a cell
// height.

extern std::string InterfaceFaceName; // "Arial"

int ScaledItemHeight();
int ScaledRowHeight();
// The rule behind `ScaledFontHeight`, for a given factor and logical resolution.
int ScaledFontHeightFor(int height, double factor, int pixelsPerInch);
int ScaledFontHeight(int height);
// The older units' height of a font (negative: character height in pixels).
int FontHeightOf(const QFont& font);
void SetFontHeight(QFont& font, int height);
void SetScaledFont(QWidget* control, int height);
void ScaleFont(QWidget* control);
void ScaleBounds(QWidget* control);
void MarkAsFrame(QWidget* widget);
bool IsFrame(const QWidget* widget);
void ScaleControl(QWidget* control);
int TextWidthInPixels(const std::string& text);
