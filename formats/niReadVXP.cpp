// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadVXP.h"

#include "vector/nHit.h"
#include "vector/nVector.h"

#include <string>

namespace {

// Wide enough for any 32-bit count, so that the trailer can write the final count in place.
constexpr size_t CountFieldWidth = 11;

// Any kind other than point or line counts as polygon, as in FileKindOf.
idrisi::Layer LayerOf(int32_t kind) {
    if (kind == ObjectPoint)
        return idrisi::Layer::Point;
    if (kind == ObjectLine)
        return idrisi::Layer::Line;
    return idrisi::Layer::Polygon;
}

// Folds other kinds into polygon, so that WriteObject can compare an object's kind directly with
// fileKind.
int32_t FileKindOf(int32_t kind) {
    return kind == ObjectLine || kind == ObjectPoint ? kind : ObjectPolygon;
}

std::string PaddedCount(int32_t count) {
    // 12 becomes "12" and nine blanks; the maximum keeps a longer text from being cut.
    std::string text = std::to_string(count);
    text.resize(std::max(text.size(), CountFieldWidth), ' ');
    return text;
}

} // namespace

TidrisiV::TidrisiV() = default;

// Feeds m_reader its lines; false tells it that the file has ended.
bool TidrisiV::NextLine(std::string& line) {
    if (AtEnd())
        return false;
    ReadLine(line);
    return true;
}

// The values are copied, but the pointer is kept because WriteObject looks at the front's kind
// again. The front must therefore outlive the writing.
void TidrisiV::TakeSettings(const Tvector& front) {
    m_front = &front;
    m_frontKind = front.outputKind;
    fileKind = front.outputKind;
    featureCount = front.featureCount;
    idMode = front.idMode;
    decimals = front.decimals;
}

void TidrisiV::ReadHeader() {
    switch (m_reader.ReadHeader()) {
    case idrisi::Layer::Point:
        fileKind = ObjectPoint;
        break;
    case idrisi::Layer::Polygon:
        fileKind = ObjectPolygon;
        break;
    case idrisi::Layer::Line:
        fileKind = ObjectLine;
        break;
    }
}

bool TidrisiV::ReadObject(gobRec* obj) {
    if (obj == nullptr || !IsOpen() || InOutputMode())
        return false;
    ResetObjectRecord(obj);
    obj->kind = static_cast<uint8_t>(fileKind);
    // Cleared so that a feature without an id does not take the name of the one before.
    m_reader.idText.clear();
    TpolyXyValues parts;
    const bool found = m_reader.ReadFeature(LayerOf(fileKind), parts);
    // Once a file: the extents and the reading after them meet the same end.
    if (!m_reader.fault.empty() && m_reader.fault != m_reportedFault)
        Report("reading stopped: " + m_reader.fault);
    m_reportedFault = m_reader.fault.empty() ? m_reportedFault : m_reader.fault;
    if (!m_reader.idText.empty())
        SetObjectString(obj->name, m_reader.idText);
    // The pen-up flag goes on the last vertex so far just before a further part is added. An empty
    // part thus sets none, and the final part ends without it.
    for (const Txyvalues& part : parts) {
        if (obj->last != nullptr && !part.empty())
            obj->last->flag |= NodePenUp;
        for (size_t i = 0; i < part.size(); ++i) {
            const bool end = i == 0 || i + 1 == part.size();
            AddObjectNodeFlagged(obj, end ? NodeKeep : 0, part[i].x, part[i].y);
        }
    }
    if (parts.size() > 1 && fileKind != ObjectPoint)
        obj->flags |= ObjectSeveralParts;
    // A polygon cut off by the end of the file gets no label placement, since its outline is
    // incomplete.
    if (found && fileKind == ObjectPolygon && obj->count > 0)
        CentreLabelInPolygon(obj);
    return found;
}

// The padded count keeps this line as long as the one in the header, so writing it in place does
// not run into the lines that follow.
void TidrisiV::WriteCountLine(int32_t count) {
    const std::string line = idrisi::FeatureCountLine(PaddedCount(count)) + "\r\n";
    WriteBlock(line.data(), static_cast<int64_t>(line.size()));
}

void TidrisiV::WriteHeader() {
    fileKind = FileKindOf(fileKind);
    const std::vector<std::string> lines =
        idrisi::HeaderLines(idrisi::LayerNameOf(Path()), LayerOf(fileKind), PaddedCount(featureCount));
    for (size_t i = 0; i < lines.size(); ++i) {
        // The file size just before the count line is written is the byte where that line starts;
        // WriteTrailer seeks back to it.
        if (i == idrisi::FeatureCountLineIndex)
            m_countLineAt = FileSize();
        WriteLine(lines[i]);
    }
    featureCounter = 0;
}

void TidrisiV::WriteObject(gobRec* obj) {
    if (obj == nullptr)
        return;
    if (m_front != nullptr && m_front->outputKind != m_frontKind) {
        // The front's kind setting changed after the header: the layer follows it.
        m_frontKind = m_front->outputKind;
        fileKind = FileKindOf(m_frontKind);
    }
    if (obj->kind != fileKind)
        return;
    idrisi::Feature feature;
    // Counted after the kind test, so skipped objects leave no gap in the numbers.
    feature.number = ++featureCounter;
    feature.id = idMode == 1   ? std::to_string(obj->styleNumber)
                 : idMode == 2 ? GetObjectString(obj->id)
                               : std::to_string(feature.number);
    feature.minX = static_cast<double>(obj->xmin);
    feature.maxX = static_cast<double>(obj->xmax);
    feature.minY = static_cast<double>(obj->ymin);
    feature.maxY = static_cast<double>(obj->ymax);
    feature.parts.emplace_back();
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        feature.parts.back().push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y)});
        // A pen-up vertex closes a polygon's part. One on the last vertex opens nothing, which
        // avoids an empty part at the end; lines and points stay in one part.
        if (fileKind == ObjectPolygon && (vertex->flag & NodePenUp) != 0 && vertex->next)
            feature.parts.emplace_back();
    }
    std::vector<std::string> lines;
    idrisi::AppendFeatureLines(feature, LayerOf(fileKind), decimals, lines);
    for (const std::string& line : lines)
        WriteLine(line);
    niRead::Tread::WriteObject(obj);
}

// Needs the position noted by WriteHeader; -1 means that no count line was written.
void TidrisiV::WriteTrailer() {
    if (m_countLineAt < 0 || WriteFailed())
        return;
    // The end is remembered so that the position returns there once the count has been
    // overwritten.
    const int64_t end = FileSize();
    Seek(m_countLineAt);
    WriteCountLine(featureCounter);
    Seek(end);
}
