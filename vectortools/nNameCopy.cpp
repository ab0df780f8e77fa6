// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nNameCopy.h"

#include "vector/nVector.h"

#include <functional>
#include <memory>

namespace {

// Copies a vector file through one reused record: the given change edits the record in place
// before it is written, and the loop ends at the first failed write.
bool CopyChanging(const std::string& source, const std::string& target,
                  const std::function<void(gobRec&)>& change) {
    Tvector reader;
    if (!reader.Open(source))
        return false;
    auto writer = std::make_unique<Tvector>();
    // Made after the source has opened, so an unreadable source never gets as far as the target.
    if (!writer->CreateFile(target))
        return false;
    gobRecPtr object = NewObjectRecord();
    bool written = true;
    while (written && reader.ReadObject(object.get())) {
        change(*object);
        written = writer->WriteObject(object.get());
    }
    reader.Close();
    writer->Close();
    return written;
}

} // namespace

// The caption itself stays, so both names hold the same text afterwards.
bool IdsFromCaptions(const std::string& source, const std::string& target) {
    return CopyChanging(source, target,
                        [](gobRec& object) { SetObjectString(object.id, GetObjectString(object.name)); });
}

bool CaptionsFromIds(const std::string& source, const std::string& target) {
    return CopyChanging(source, target,
                        [](gobRec& object) { SetObjectString(object.name, GetObjectString(object.id)); });
}
