// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tinherit.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

namespace {

// Seeks to a record whose position was noted earlier and reads it into the object, whose old
// contents are replaced. False when the reader has no open drawing or the record cannot be read;
// the callers then act as if no match had been found.
bool ReadAt(Tvector& reader, int64_t position, gobRec* object) {
    reader.Seek(position);
    return reader.DrawingFile() != nullptr && ReadDrawingObject(reader.DrawingFile(), object);
}

// Replaces the file by the finished work file and removes the work file.
bool PutInPlace(const std::string& work, const std::string& file) {
    // The work file goes whether or not the copy succeeded, so a failed replacement leaves nothing
    // behind in the temporary folder.
    const bool replaced = ReplaceFileByCopy(work, file);
    platform::RemoveFileAsWritten(work);
    return replaced;
}

} // namespace

namespace seedpoints {

Tinherit::Tinherit() = default;

Tinherit::~Tinherit() {
    // The name is set only by LoadSeeds, so an object that loaded no seeds deletes nothing.
    if (!m_seedsFile.empty())
        platform::RemoveFileAsWritten(m_seedsFile);
}

bool Tinherit::LoadSeeds(const std::string& file) {
    // The name is stored before the file is created, so the destructor also removes a seeds file
    // that was left half written.
    m_seedsFile = TempFolder() + "seeds.dra";
    m_seeds.clear();
    Tvector writer;
    if (!writer.CreateFile(m_seedsFile))
        return false;
    Tvector reader;
    if (!reader.Open(file)) {
        writer.Close();
        return false;
    }
    gobRecPtr object = NewObjectRecord();
    gobRecPtr seed = NewObjectRecord();
    while (reader.ReadObject(object.get())) {
        if (object->kind == ObjectPolygon) {
            CentreLabelInPolygon(object.get());
            long double x = 0, y = 0;
            if (!ObjectLabelPoint(object.get(), x, y))
                continue;
            ResetObjectRecord(seed.get());
            CopyObjectAttributes(object.get(), seed.get());
            // CopyObjectAttributes has just passed on the polygon's kind as well, so the kind must
            // be set to point after the copy, not before it.
            seed->kind = ObjectPoint;
            AddObjectNode(seed.get(), x, y);
            writer.SyncPosition();
            // The position is taken before the write because it must be the start of the record,
            // where Inherit seeks later. A seed enters the list only when its record was written.
            const int64_t position = writer.DrawingPosition();
            if (writer.WriteObject(seed.get()))
                m_seeds.push_back({static_cast<double>(x), static_cast<double>(y), position});
        } else if (object->kind == ObjectPoint && object->first != nullptr) {
            writer.SyncPosition();
            const int64_t position = writer.DrawingPosition();
            if (writer.WriteObject(object.get()))
                m_seeds.push_back({object->first->x.ToDouble(), object->first->y.ToDouble(), position});
        }
    }
    reader.Close();
    return writer.Close();
}

bool Tinherit::CopySeeds(const std::string& target) const {
    return !m_seedsFile.empty() && FileIsThere(m_seedsFile) && ReplaceFileByCopy(m_seedsFile, target);
}

// Tests the seeds one by one and stops at the first hit: with seeds 2 and 5 both inside the
// polygon the answer is 2.
int32_t Tinherit::FindSeed(const gobRec& polygon) const {
    for (size_t seed = 0; seed < m_seeds.size(); ++seed)
        if (PointInObject(&polygon, m_seeds[seed].x, m_seeds[seed].y))
            return static_cast<int32_t>(seed);
    return -1;
}

bool Tinherit::Inherit(const std::string& file, bool discardUnseeded) {
    if (!ProgressPoll())
        return false;
    ProgressTitle("Inheriting attributes");
    const std::string work = TempFolder() + "inherit.dra";
    Tvector reader;
    Tvector seeds;
    Tvector writer;
    if (!reader.Open(file) || !seeds.Open(m_seedsFile) || !writer.CreateFile(work))
        return false;
    gobRecPtr object = NewObjectRecord();
    gobRecPtr seed = NewObjectRecord();
    bool whole = true;
    while (reader.ReadObject(object.get())) {
        ProgressPercent(reader.PercentDone());
        if (object->kind == ObjectPolygon) {
            const int32_t found = FindSeed(*object);
            // A seed whose record cannot be read back counts as no seed, so its polygon is treated
            // as unseeded.
            if (found >= 0 && ReadAt(seeds, m_seeds[static_cast<size_t>(found)].position, seed.get())) {
                CopyObjectAttributes(seed.get(), object.get());
                // The seed is a point record and its kind came along with the attributes; without
                // this line the polygon would be written as a point.
                object->kind = ObjectPolygon;
            } else {
                SetObjectString(object->name, "unnamed");
                if (discardUnseeded)
                    continue;
            }
        }
        // The write stands before the && so that later objects are still written after one has
        // failed, while the failure is remembered.
        whole = writer.WriteObject(object.get()) && whole;
    }
    reader.Close();
    seeds.Close();
    // The list serves one run only. LoadSeeds must be called again before another Inherit, or no
    // polygon would find a seed.
    m_seeds.clear();
    if (!writer.Close() || !whole) {
        platform::RemoveFileAsWritten(work);
        return false;
    }
    return PutInPlace(work, file);
}

} // namespace seedpoints

bool RelinkLineAttributes(const std::string& oldFile, const std::string& newFile) {
    struct Item {
        double x, y;
        int64_t link;
    };
    std::vector<Item> items;
    gobRecPtr object = NewObjectRecord();
    {
        // This reader lives in its own block, so the new file is closed before it is opened a
        // second time below.
        Tvector reader;
        if (!reader.Open(newFile))
            return false;
        while (reader.ReadObject(object.get()))
            if (object->kind == ObjectLine && object->first != nullptr)
                items.push_back({object->first->x.ToDouble(), object->first->y.ToDouble(), -1});
    }
    Tvector old;
    if (!old.Open(oldFile))
        return false;
    while (old.ReadObject(object.get())) {
        if (object->kind != ObjectLine || object->first == nullptr)
            continue;
        const double fx = object->first->x.ToDouble(), fy = object->first->y.ToDouble();
        const double lx = object->last->x.ToDouble(), ly = object->last->y.ToDouble();
        // A link once set is not overwritten. If old line A ends at (5, 5) and a later line B
        // starts there, a new line starting at (5, 5) keeps A.
        for (Item& item : items)
            if (item.link < 0 && ((fx == item.x && fy == item.y) || (lx == item.x && ly == item.y)))
                item.link = old.position;
    }
    const std::string work = TempFolder() + "newlines.dra";
    Tvector reader;
    Tvector writer;
    if (!reader.Open(newFile) || !writer.CreateFile(work))
        return false;
    gobRecPtr oldLine = NewObjectRecord();
    // Items are matched to lines by count alone, so the condition on kind and first vertex in this
    // loop must stay the same as in the loop that filled the list.
    size_t next = 0;
    bool whole = true;
    while (reader.ReadObject(object.get())) {
        if (object->kind == ObjectLine && object->first != nullptr && next < items.size()) {
            const Item& item = items[next++];
            if (item.link > 0 && ReadAt(old, item.link, oldLine.get()))
                CopyObjectAttributes(oldLine.get(), object.get());
        }
        whole = writer.WriteObject(object.get()) && whole;
    }
    // The new file must be closed here, as PutInPlace is about to replace it.
    reader.Close();
    old.Close();
    if (!writer.Close() || !whole) {
        platform::RemoveFileAsWritten(work);
        return false;
    }
    return PutInPlace(work, newFile);
}
