// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsSection.h"

// Builds a section store with its own Tintersect and clears its sections.
Tsection::Tsection() : m_intersect(std::make_unique<Tintersect>()) {}

Tsection::~Tsection() {
    Clear();
}

void Tsection::Clear() {
    m_sections.clear();
}
