// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/OutlinesToLines.h"

#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <memory>

namespace {

// Writes the part, or with `split` its stretches between kept vertices.
void WritePart(Tvector& out, gobRec* part, bool split) {
    // A ring taken from a polygon of several parts can end in a pen-up vertex. It is now a line of
    // its own with nothing after it, so the flag goes before either branch uses the part.
    if (part->last != nullptr)
        part->last->flag &= static_cast<uint8_t>(~NodePenUp);
    if (!split) {
        RecalcObjectExtents(part);
        out.WriteObject(part);
        return;
    }
    gobRecPtr stretch = NewObjectRecord();
    CopyObjectAttributes(part, stretch.get());
    bool firstVertex = true;
    for (const gobNodeRec* vertex = part->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        AddObjectNodeFlagged(stretch.get(), vertex->flag, vertex->x, vertex->y);
        // The first vertex never cuts, even when it is kept: it only opens a stretch, and a cut
        // there would write a line of one vertex.
        if (!firstVertex && (vertex->flag & NodeKeep) != 0) {
            RecalcObjectExtents(stretch.get());
            out.WriteObject(stretch.get());
            ClearObjectNodes(stretch.get());
            // The kept vertex ends one stretch and starts the next: A b C d, with A and C kept,
            // gives A b C and C d.
            AddObjectNodeFlagged(stretch.get(), vertex->flag, vertex->x, vertex->y);
        }
        firstVertex = false;
    }
    // When the part ends on a kept vertex, only that vertex is left over, and it has already been
    // written as the end of the stretch before.
    if (stretch->count > 1) {
        RecalcObjectExtents(stretch.get());
        out.WriteObject(stretch.get());
    }
}

} // namespace

void OutlinesToLines(const std::string& source, const std::string& target, bool split) {
    std::unique_ptr<Tvector> in = Tvector::CreateOpen(source);
    std::unique_ptr<Tvector> out = Tvector::CreateOutput(target);
    gobRecPtr object = NewObjectRecord();
    gobRecPtr part = NewObjectRecord();
    while (in->ReadObject(object.get())) {
        if (object->kind != ObjectPolygon && !(split && object->kind == ObjectLine)) {
            out->WriteObject(object.get());
            continue;
        }
        // Changed before CopyObjectAttributes, so that the part takes its attributes from a record
        // that is already a line.
        object->kind = ObjectLine;
        ClearObjectNodes(part.get());
        CopyObjectAttributes(object.get(), part.get());
        // Each ring leaves as an object of its own, so the flag for several parts no longer
        // applies.
        part->flags &= static_cast<uint8_t>(~ObjectSeveralParts);
        for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            AddObjectNodeFlagged(part.get(), vertex->flag, vertex->x, vertex->y);
            // The last vertex ends a ring with or without the flag. Ten vertices with pen up on
            // the sixth give parts of six and four.
            if ((vertex->flag & NodePenUp) != 0 || vertex->next == nullptr) {
                WritePart(*out, part.get(), split);
                ClearObjectNodes(part.get());
            }
        }
    }
    in->Close();
    out->Close();
}
