// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nIdList.h"

#include "base/npWait.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"

// Gathers the ids in memory through one reused record and writes the target after the source is
// closed; an abort is checked after the append, so the object just read is still listed.
bool WriteObjectIdList(const std::string& sourceFile, const std::string& targetFile) {
    Tvector source;
    if (!source.Open(sourceFile))
        return false;
    std::string list;
    gobRecPtr obj = NewObjectRecord();
    while (source.ReadObject(obj.get())) {
        list += GetObjectString(obj->id);
        list += "\r\n";
        if (!ProgressPercent(source.PercentDone()))
            break;
    }
    source.Close();
    return platform::ReplaceFileContent(targetFile, list);
}
