// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "styles/TStyleRec.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
class TownerDrawCombo;

// What the style editor's pages share. A page is bound to a 180-byte style owned by its host,
// edits it in place and tells the host after every change through its on-change routine, which
// gets the page itself. A routine that fails is reported to the user (`RunChangeRoutine`), not
// passed up through the event handler.
using TstylePageChanged = std::function<void(QWidget& page)>;
void ReportStyleChange(const TstylePageChanged& onChange, QWidget& page);

// A thickness typed in the paper unit as hundredths of a millimetre: false (and nothing set) when
// the text does not read as a number; the value is kept within 0 to 65535.
bool HundredthsOfThickness(const std::string& text, uint16_t& hundredths);
// A whole number 0 to 100 typed as a percentage.
bool PercentOfText(const std::string& text, uint8_t& percent);
// The text reads as a number (in the locale's decimal separator).
bool TextIsNumber(const std::string& text, double& value);

// A row caption of the pages' owner-drawn lists in the interface font, black (grey when the
// list is disabled), transparent over what lies below.
void WriteRowText(TDC& dc, int x, int y, const std::string& text, bool enabled = true);
// Fills the rectangle with white, or the selection colour when selected.
void FillRow(TDC& dc, const TRect& rectangle, bool selected);

// A drop-down list drawn in the program's list-box style (rows of `DrawListEntry`).
TownerDrawCombo* ListStyleCombo(QWidget* owner);
