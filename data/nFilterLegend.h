// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The legend of a filter file: a title, one sample and caption per band (the highest band at
// the top), optionally the entry for values in no band and a footnote. It is drawn into a
// metafile in tenths of a millimetre with y growing upwards from the bottom edge, and saved as
// an ".emf" file for the previews of the filter editor and the data link and for pages.
//
// All settings come from the filter file's [legend], band, [undefined] and [footnote] sections;
// a missing [legend] "caption" is written back as "Legend".

// The size of the legend in millimetres, as `MakeFilterLegend` draws it.
struct TfilterLegendSize {
    double width = 0;
    double height = 0;
};
TfilterLegendSize FilterLegendSize(const std::string& filterFile);

// Draws the legend of the filter file with the styles of the style set and saves it at the
// path. A fills-only legend shows every sample as an opaque fill. False with the reason when
// the file cannot be written.
bool MakeFilterLegend(const std::string& filterFile, const std::string& styleSet,
                      const std::string& metafilePath, bool fillsOnly, std::string* error = nullptr);

// The preview file that the filter editor and the data link share, in the temporary folder.
std::string FilterLegendPreviewFile();
