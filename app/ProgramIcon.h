// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The program's icon: a folded map sheet with a red marker, drawn on a grid of 16 x 16 cells and
// scaled up by whole cells, so that every size shows the same picture crisply. Sizes that are no
// multiple of 16 are rounded down to one (16 at least). Transparent round the sheet.
QImage ProgramIconImage(int size);

// The file name of the icon beside the program, which the desktop entry of the program shows.
inline constexpr const char* kProgramIconFile = "ktx.png";
// Its size there, in pixels.
inline constexpr int kProgramIconSize = 48;
