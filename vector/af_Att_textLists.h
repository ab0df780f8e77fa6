// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/af_Att.h"

#include <cstdint>

// How the text form lays out lists, for its writer and its reader.
namespace AttText {

// Items per line of a long list, and the length from which a list is long.
struct ListLayout {
    int numbersPerItem;
    int64_t itemsPerLine;
    int64_t longerThan;
};

inline const ListLayout* LayoutOf(int32_t type) {
    static constexpr ListLayout pairs{2, 5, 2}, triples{3, 4, 2}, integers{1, 15, 6}, doubles{1, 10, 6};
    switch (type) {
    case AttType::XyList:
        return &pairs;
    case AttType::XyzList:
        return &triples;
    case AttType::IntList:
        return &integers;
    case AttType::DoubleList:
        return &doubles;
    default:
        return nullptr;
    }
}

} // namespace AttText
