// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault.h"

#include "vector/btypes.h"

#include <cctype>

namespace {

bool IsIdWord(const std::string& text) {
    return text.size() == 2 && std::tolower(static_cast<unsigned char>(text[0])) == 'i' &&
           std::tolower(static_cast<unsigned char>(text[1])) == 'd';
}

} // namespace

// Without `nameByRule` the name is the new id. With it the name comes from NewObjectLabel, and a
// label that reads "id" in either case stands for the id itself.
void StampNewObject(gobRec* object, bool markParts, bool nameByRule) {
    if (object == nullptr)
        return;
    const std::string id = NewObjectId();
    SetObjectString(object->id, id);
    std::string name = id;
    if (nameByRule) {
        name = NewObjectLabel();
        if (IsIdWord(name))
            name = id;
    }
    SetObjectString(object->name, name);
    if (object->first)
        object->first->flag |= NodeKeep;
    if (object->last != nullptr)
        object->last->flag |= NodeKeep;
    // One vertex with `NodePenUp` is enough to set `ObjectSeveralParts`; without one the bit is
    // cleared, so a mark left from earlier does not survive. Without `markParts` the bit stays as
    // it was.
    if (markParts) {
        bool severalParts = false;
        for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            if (vertex->flag & NodePenUp)
                severalParts = true;
        }
        if (severalParts)
            object->flags |= ObjectSeveralParts;
        else
            object->flags &= static_cast<uint8_t>(~ObjectSeveralParts);
    }
}
