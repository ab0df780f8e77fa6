// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadDXF.h"

#include "base/bbase.h"
#include "platform/ByteOrder.h"

#include <cmath>
#include <numbers>

namespace {

// Turns drawing objects into R12 ASCII DXF text, gathers it in `m_lines` and passes it to the file
// in blocks of about a megabyte. `WriteHeader` must come first, since it clears the extents and
// starts a fresh writer. Each object then goes through `WriteEntity`, which also widens the
// extents by what it writes. `WriteTrailer` comes last, because only then are the extents final
// and can be put in their place near the start of the file.
constexpr size_t FlushBytes = 1 << 20;
constexpr double TextHeightWritten = 0.7;
constexpr double ArrowLineSpacing = 1.4;
constexpr int CentredText = 1;

// The vertices of an object, part by part (a part ends at a vertex with the pen-up flag).
std::vector<std::vector<std::pair<double, double>>> PartsOf(const gobRec* obj) {
    // A pen-up on the last vertex opens no new part, so no empty part trails: five vertices with
    // pen-up on the third give parts of 3 and 2.
    std::vector<std::vector<std::pair<double, double>>> parts(1);
    for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
        parts.back().emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
        if ((v->flag & NodePenUp) != 0 && v->next != nullptr) {
            parts.emplace_back();
        }
    }
    return parts;
}

// The lines of an arrow's text: split at CR, an LF after a CR dropped (a lone LF splits too).
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            lines.emplace_back();
            continue;
        }
        lines.back() += text[i];
    }
    return lines;
}

} // namespace

void TreadDXF::Flush() {
    const std::string text = m_lines.TakeText();
    WriteBlock(text.data(), static_cast<int64_t>(text.size()));
}

void TreadDXF::WriteHeaderWithLayers(const std::vector<std::string>& names) {
    ResetExtents();
    m_lines = dxf::TdxfR12Writer(decimals);
    m_lines.Header(names);
    Flush();
}

void TreadDXF::WriteHeader() {
    WriteHeaderWithLayers(layers);
}

void TreadDXF::WriteObject(gobRec* obj) {
    WriteEntity(obj, currentLayer.empty() ? "0" : currentLayer);
}

void TreadDXF::WriteEntity(gobRec* obj, const std::string& layer) {
    if (obj == nullptr || obj->first == nullptr) {
        return;
    }
    const auto widen = [&](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    const double x = static_cast<double>(obj->first->x);
    const double y = static_cast<double>(obj->first->y);
    switch (obj->kind) {
    case ObjectLine:
    case ObjectPolygon:
        for (const auto& part : PartsOf(obj)) {
            if (part.size() < 2) {
                continue;
            }
            m_lines.Chain(layer, part);
            for (const auto& [px, py] : part) {
                widen(px, py);
            }
        }
        break;
    case ObjectPoint:
        m_lines.Point(layer, x, y);
        widen(x, y);
        break;
    case ObjectText: {
        double angle = obj->angle / 10.0;
        // With two or more vertices the direction from first to last replaces the stored angle,
        // which is in tenths of a degree: (0, 0) to (10, 10) gives 45.
        if (obj->count > 1) {
            const double dx = static_cast<double>(obj->last->x) - x;
            const double dy = static_cast<double>(obj->last->y) - y;
            angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
        }
        const double height = DecodeReal48Double(obj->params.data()) * TextHeightWritten;
        m_lines.Text(layer, x, y, height, GetObjectLongString(obj->name), angle, obj->placement);
        widen(x, y);
        break;
    }
    case ObjectArrow: {
        if (obj->count < 2) {
            break;
        }
        const double x2 = static_cast<double>(obj->first->next->x);
        const double y2 = static_cast<double>(obj->first->next->y);
        m_lines.Line(layer, x, y, x2, y2);
        widen(x, y);
        widen(x2, y2);
        const std::vector<std::string> lines = TextLines(GetObjectLongString(obj->name));
        for (size_t k = 0; k < lines.size(); ++k) {
            // Lines step down by 1.4 text heights: at height 10, with the second vertex at y 100,
            // they stand at 100, 86 and 72.
            const double lineY = y2 - arrowTextHeight * ArrowLineSpacing * static_cast<double>(k);
            m_lines.Text(layer, x2, lineY, arrowTextHeight, lines[k], 0, CentredText);
            widen(x2, lineY);
        }
        break;
    }
    default:
        break;
    }
    if (m_lines.Pending() >= FlushBytes) {
        Flush();
    }
}

void TreadDXF::WriteTrailer() {
    // Buffered text must be out before the seek, or it would land inside the header. The extents
    // overwrite bytes in place, so their text must fill exactly the room left for it.
    m_lines.Trailer();
    Flush();
    const std::string extents = m_lines.ExtentsText(minX, minY, maxX, maxY);
    Seek(m_lines.ExtentsOffset());
    WriteBlock(extents.data(), static_cast<int64_t>(extents.size()));
}

bool TreadDXF::ExportDrawing(const std::string& drawingPath, const std::string& outputPath) {
    std::string name = FileNameOf(drawingPath);
    // Cuts the last four characters, a dot and three letters: "roads.abc" gives the layer "ROADS".
    // A name of four characters or fewer leaves the layer empty, and `WriteObject` then uses "0".
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    currentLayer = UpperText(name);
    return niRead::Tread::ExportDrawing(drawingPath, outputPath);
}
