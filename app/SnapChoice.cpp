// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SnapChoice.h"

#include "base/nUtils.h"

#include <cmath>

namespace {

// Turns choices in the snapping menu into new snap codes, and codes and grid tags back into item
// names and captions. The table kItems serves both directions: SnapItemOfName searches it by name,
// NameOf by kind and digit. Nothing is remembered between calls; the caller holds the code and
// passes it in.
constexpr int32_t kRedrawCommand = 1108;
constexpr int32_t kLiveRepaintCommand = 8637;

struct TnamedItem {
    const char* name;
    TsnapItem item;
};

constexpr TnamedItem kItems[] = {
    {"WhenDrawingSnapVerticesToNone", {TsnapItemKind::None, 0}},
    {"SelectedObjects", {TsnapItemKind::Target, 2}},
    {"LiveLayer", {TsnapItemKind::Target, 3}},
    {"PassiveVectorLayers", {TsnapItemKind::Target, 4}},
    {"SelectionAndPassiveLayers", {TsnapItemKind::Target, 5}},
    {"LiveAndPassiveLayers", {TsnapItemKind::Target, 6}},
    {"VerticesOnClick", {TsnapItemKind::Behaviour, 1}},
    {"FindVerticesWhenMoving", {TsnapItemKind::Behaviour, 2}},
    {"InfillVerticesBetweenClicks", {TsnapItemKind::Behaviour, 3}},
    {"VerticesOrLinesOnClick", {TsnapItemKind::Behaviour, 4}},
};

std::string NameOf(TsnapItemKind kind, int digit) {
    for (const TnamedItem& each : kItems)
        if (each.item.kind == kind && each.item.digit == digit)
            return each.name;
    // Reached for a digit without a row, such as the tens digit 1 of the grid code or a units
    // digit of 0.
    return {};
}

} // namespace

std::optional<TsnapItem> SnapItemOfName(const std::string& name) {
    for (const TnamedItem& each : kItems)
        if (name == each.name)
            return each.item;
    return std::nullopt;
}

int32_t SnapCodeAfter(int32_t code, TsnapItem item) {
    switch (item.kind) {
    case TsnapItemKind::None:
        return kNoSnap;
    case TsnapItemKind::Grid:
        return kGridSnap;
    case TsnapItemKind::Target: {
        // Target 3 turns code 42 into 32, keeping the behaviour; from 0 or 10, which have no
        // behaviour, it gives 31.
        const int32_t units = code % 10;
        return item.digit * 10 + (units == 0 ? 1 : units);
    }
    case TsnapItemKind::Behaviour:
        // The division drops the old units: behaviour 3 turns code 42 into 43.
        return code / 10 * 10 + item.digit;
    }
    return code;
}

int32_t SnapRepaintCommand(int32_t oldCode, bool editorAsksRedraw) {
    if (editorAsksRedraw)
        return kRedrawCommand;
    return oldCode == kGridSnap ? kLiveRepaintCommand : 0;
}

bool SnapBehaviourApplies(int32_t code) {
    // No snapping (0) and the grid (10) both have units of 0, so this one test rules out both.
    return code % 10 > 0;
}

std::string SnapTargetItemName(int32_t code) {
    return NameOf(TsnapItemKind::Target, code / 10);
}

std::string SnapBehaviourItemName(int32_t code) {
    return NameOf(TsnapItemKind::Behaviour, code % 10);
}

int32_t CustomGridTag(double size) {
    return kCustomGridTagBase + static_cast<int32_t>(std::nearbyint(size * 10));
}

double GridSpacingOfTag(int32_t tag) {
    // Both kinds of tag end up as tenths: 25 and 10000025 each give 2.5. The bare base leaves 0,
    // which counts as no size.
    if (tag >= kCustomGridTagBase)
        tag -= kCustomGridTagBase;
    return tag > 0 ? tag / 10.0 : 0;
}

std::string GridSizeCaption(int32_t tag, const std::string& unitName) {
    const int32_t tenths = tag >= kCustomGridTagBase ? tag - kCustomGridTagBase : tag;
    // The remainder chooses the decimals: 50 tenths are shown with none, 25 tenths with one.
    return FormatReal(tenths % 10 == 0 ? 0 : 1, tenths / 10.0) + " " + unitName;
}

std::string SnapToGridCaption(double spacing, const std::string& unitName) {
    if (spacing <= 0)
        return "Snap to grid [none]";
    const int32_t tenths = static_cast<int32_t>(std::nearbyint(spacing * 10));
    return "Snap to grid [" + GridSizeCaption(tenths, unitName) + "]";
}

std::string SnapDistanceCaption(double pixels) {
    return "Snap distance [" + FormatReal(1, pixels) + " pixels]";
}
