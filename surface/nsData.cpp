// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsData.h"

#include "surface/nSurface.h"
#include "surface/nsTer.h"

#include <cctype>
#include <cmath>

namespace {

// Computes a new grid by working a formula over several surfaces at each node. AddSurface ties
// each surface to the next letter, SetFormula parses the text and marks the letters it names, and
// ValueAt loads the heights of just those surfaces into the evaluator before asking for the
// result. WriteGrid calls ValueAt for every node of the window held in the public extent fields.
// Surfaces must be added before the formula is set, because the marks are sized by the surfaces
// present at that moment.
bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Which of the letters "A" .. "A" + count - 1 the formula names: every name of the formula made
// of one letter, outside quoted texts and hexadecimal literals ("$" and digits).
std::vector<char> NamedLetters(const std::string& formula, size_t count) {
    std::vector<char> named(count, 0);
    size_t i = 0;
    while (i < formula.size()) {
        const char c = formula[i];
        // A quoted text is skipped whole; without a closing quote the rest of the formula is
        // skipped.
        if (c == '"') {
            const size_t close = formula.find('"', i + 1);
            i = close == std::string::npos ? formula.size() : close + 1;
            continue;
        }
        if (!IsNameCharacter(c)) {
            ++i;
            continue;
        }
        const size_t start = i;
        // Takes the whole run of name characters, so a letter inside a longer name does not count:
        // "A - B2" marks A but not B.
        while (i < formula.size() && IsNameCharacter(formula[i]))
            ++i;
        const bool hex = start > 0 && formula[start - 1] == '$';
        if (!hex && i - start == 1) {
            const int letter = std::toupper(static_cast<unsigned char>(c)) - 'A';
            if (letter >= 0 && static_cast<size_t>(letter) < count)
                named[static_cast<size_t>(letter)] = 1;
        }
    }
    return named;
}

} // namespace

TsData::TsData() {
    m_equate.DeclaredOnly = true;
    m_equate.AllowedResults = {EquateResultNumber};
}

// Defined here, where Tsurface is a complete type, as the unique_ptr members need that to delete
// their surfaces.
TsData::~TsData() = default;

bool TsData::AddSurface(const std::string& file) {
    if (m_surfaces.size() >= kMaxSurfaces)
        return false;
    auto surface = std::make_unique<Tsurface>();
    if (surface->Open(file) && surface->Kind() != Tsurface::kNothing) {
        minX = std::min(minX, surface->XMin());
        minY = std::min(minY, surface->YMin());
        maxX = std::max(maxX, surface->XMax());
        maxY = std::max(maxY, surface->YMax());
        if (surface->CellWidth() > 0 && surface->CellWidth() < cellWidth)
            cellWidth = surface->CellWidth();
    }
    // The letter comes from the count before the push, which keeps m_variables and m_surfaces in
    // step: the same index serves both.
    const std::string letter(1, static_cast<char>('A' + m_surfaces.size()));
    m_variables.push_back(m_equate.AddVariable(letter, EquateTypeReal));
    m_surfaces.push_back(std::move(surface));
    return true;
}

void TsData::Clear() {
    m_surfaces.clear();
    m_variables.clear();
    m_named.clear();
    m_equate.Clear();
    // The extremes are reversed so that the first surface opened replaces them all. Until then the
    // width is negative and WriteGrid refuses.
    minX = minY = kUnset;
    maxX = maxY = -kUnset;
    cellWidth = kUnset;
}

bool TsData::SetFormula(const std::string& formula) {
    m_equate.Parse(formula);
    m_named = NamedLetters(formula, m_surfaces.size());
    return m_equate.Valid;
}

double TsData::ValueAt(double x, double y) {
    if (firstValid) {
        for (auto& surface : m_surfaces) {
            double height = 0;
            if (surface->Contains(x, y) && surface->TryHeightAt(height, x, y))
                return height;
        }
        return kNullValue;
    }
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        // A surface the formula does not name is passed over, so its gaps do not blank the node.
        // One added after SetFormula has no mark and is skipped too.
        if (i >= m_named.size() || !m_named[i])
            continue;
        Tsurface& surface = *m_surfaces[i];
        if (!surface.Contains(x, y))
            return kNullValue;
        const double height = surface.HeightAt(x, y);
        // The null value must not enter the arithmetic: with null -99 in B, A - B at A = 50 would
        // give a believable 149.
        if (height == surface.NullValue())
            return kNullValue;
        m_equate.SetVariableByIndex(m_variables[i], height);
    }
    try {
        const double value = m_equate.Evaluate().AsReal();
        // An infinite or NaN result is stored as null, just like a failed evaluation.
        return std::isfinite(value) ? value : kNullValue;
    } catch (const EEquateError&) {
        return kNullValue;
    }
}

bool TsData::WriteGrid(const std::string& file) {
    // The comparisons are negated so that NaN in the window or cell width is refused as well.
    if (!(maxX - minX >= cellWidth) || !(cellWidth <= maxY - minY) || !(cellWidth > 0) ||
        !(m_equate.Valid || firstValid))
        return false;
    // A window of whole cells computed in floating point may fall a hair short of its last node.
    const double slack = 1e-9;
    // In floating point 0.3 / 0.1 comes out just under 3 and would truncate to 2; the slack
    // restores 3, giving 4 nodes.
    const double across = std::trunc((maxX - minX) / cellWidth + slack) + 1;
    const double up = std::trunc((maxY - minY) / cellWidth + slack) + 1;
    // Checked while still a double, since converting a value outside the int32_t range is
    // undefined.
    if (across > INT32_MAX || up > INT32_MAX)
        return false;
    const auto columns = static_cast<int32_t>(across);
    const auto rows = static_cast<int32_t>(up);
    nsTer::Tter output;
    if (!output.Create(file, minX, minY, cellWidth, columns, rows, kNullValue))
        return false;
    for (int32_t r = 0; r < rows; ++r) {
        // Each position is computed from its index, so rounding errors do not add up across the
        // grid.
        const double y = minY + r * cellWidth;
        for (int32_t c = 0; c < columns; ++c)
            output.WriteCell(c, r, ValueAt(minX + c * cellWidth, y));
    }
    // The sources are let go before the new grid takes its name, which may be one of theirs.
    Clear();
    return output.Close();
}

bool CombineSurfaces(const std::string& target, const std::vector<std::string>& files, int32_t columns,
                     const std::string& formula, int32_t rows, double cellWidth, double minY, double minX) {
    TsData data;
    // Stops only when the letters run out; a file that does not open still returns true here and
    // holds its letter.
    for (const std::string& file : files)
        if (!data.AddSurface(file))
            return false;
    // Set after the surfaces are added, because AddSurface changes these same fields. The count
    // less 1 turns nodes into cells: 11 columns of cell 10 span 100, from which WriteGrid gets 11
    // again. A single column or row spans nothing, and WriteGrid refuses it.
    data.minX = minX;
    data.minY = minY;
    data.maxX = minX + cellWidth * (columns - 1);
    data.maxY = minY + cellWidth * (rows - 1);
    data.cellWidth = cellWidth;
    if (!data.SetFormula(formula))
        return false;
    return data.WriteGrid(target);
}
