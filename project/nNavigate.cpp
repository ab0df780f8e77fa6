// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nNavigate.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const char* const kViews = "views";

std::string ViewKey(int n) {
    return "view " + std::to_string(n);
}

std::string ViewLine(const TzoomEntry& view, const std::string& name) {
    return FormatReal(6, static_cast<double>(view.centreX)) + "," +
           FormatReal(6, static_cast<double>(view.centreY)) + "," +
           FormatReal(10, static_cast<double>(view.metresPerPixel)) + "," + name;
}

int StoredViewCount(const std::string& projectFile) {
    return std::max(0, static_cast<int>(IniDoubleOr(projectFile, kViews, kViews, 0)));
}

} // namespace

void LoadViews(const std::string& projectFile, std::vector<std::string>& names, TzoomList& views) {
    names.clear();
    const int count = StoredViewCount(projectFile);
    views.assign(static_cast<size_t>(count), TzoomEntry{});
    for (int n = 1; n <= count; ++n) {
        std::string line;
        IniTextOr(projectFile, kViews, ViewKey(n), line, "unnamed");
        TzoomEntry& view = views[static_cast<size_t>(n - 1)];
        view.centreX = ParseReal(TakeFirstField(line));
        view.centreY = ParseReal(TakeFirstField(line));
        view.metresPerPixel = ParseReal(TakeFirstField(line));
        names.push_back(line);
    }
}

void SaveViews(const std::string& projectFile, const std::vector<std::string>& names,
               const TzoomList& views) {
    try {
        if (names.empty()) {
            IniDeleteKey(projectFile, kViews, "");
            return;
        }
        IniWriteInteger(projectFile, kViews, kViews, static_cast<int64_t>(names.size()));
        for (size_t n = 0; n < names.size(); ++n)
            IniWriteText(projectFile, kViews, ViewKey(static_cast<int>(n) + 1),
                         ViewLine(views.at(n), names[n]));
    } catch (const std::exception&) {
        ShowErrorValues2("Navigate save views:", static_cast<double>(views.size()),
                         static_cast<double>(names.size()));
    }
}

void DeleteSavedView(const std::string& projectFile, int index) {
    const int count = StoredViewCount(projectFile);
    if (index < 0 || index >= count)
        return;
    const int remaining = count - 1;
    IniWriteInteger(projectFile, kViews, kViews, remaining);
    for (int n = index + 1; n <= remaining; ++n) {
        std::string next;
        IniTextOr(projectFile, kViews, ViewKey(n + 1), next, "unnamed");
        IniWriteText(projectFile, kViews, ViewKey(n), next);
    }
    IniDeleteKey(projectFile, kViews, ViewKey(remaining + 1));
}

double GuideMapSize(int& width, int& height, double xMin, double yMin, double xMax, double yMax,
                    int screenHeight) {
    const double aspect = (xMax - xMin) / (yMax - yMin);
    const int cap = static_cast<int>(std::lround(0.7 * screenHeight));
    if (aspect >= 1) {
        width = std::min(ScaledPixels(450), cap);
        height = static_cast<int>(std::lround(width / aspect));
        return (xMax - xMin) / width;
    }
    height = std::min(ScaledPixels(380), cap);
    width = static_cast<int>(std::lround(height * aspect));
    return (yMax - yMin) / height;
}

bool LimitsChangedSinceGuideMap(const std::string& projectFile) {
    static const char* const pairs[][2] = {{"min x", "x min limit"},
                                           {"max x", "x max limit"},
                                           {"min y", "y min limit"},
                                           {"max y", "y max limit"}};
    for (const auto& pair : pairs)
        if (IniReal(projectFile, "Navigate", pair[0]) != IniReal(projectFile, "Map", pair[1]))
            return true;
    return false;
}

double GuideGridStep(double width) {
    double step = 1;
    while (width / step > 20)
        step *= 10;
    return step;
}

bool ScaleTextToMetresPerPixel(const std::string& text, double pixelsPerMM, double& metresPerPixel) {
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    std::string digits = text;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    double denominator = 0;
    if (!ParseReal(digits, denominator) || pixelsPerMM <= 0)
        return false;
    metresPerPixel = denominator / (pixelsPerMM * 1000);
    return true;
}
