// SPDX-License-Identifier: GPL-3.0-or-later
// The live layer as it grows: a 100,000-object drawing added with live data (a record per
// object), then 10,000 edits at random objects, each superseding its object, appending the
// amended copy, recording the undo entry and refreshing the object's record. Printed: the time
// of the add, the time per edit over the first and the last thousand edits (a cost that grows
// with the file shows as a difference), and the file's size before and after.
//
// The peer is sqlite3 doing the table's share of the same work: 100,000 rows inserted and
// 10,000 rows updated by their id through its primary-key index, each in one transaction.
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "bench/Sqlite3Peer.h"
#include "data/nDataRead.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 100000;
constexpr int kEdits = 10000;

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteSource(const std::string& path) {
    Tvector out;
    out.CreateFile(path);
    for (int i = 0; i < kObjects; ++i) {
        gobRecPtr square = NewObjectRecord();
        square->kind = ObjectPolygon;
        const double x = (i % 400) * 10.0;
        const double y = (i / 400) * 10.0;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}})
            AddObjectNode(square.get(), x + dx, y + dy);
        SetObjectString(square->id, "P" + std::to_string(i));
        RecalcObjectExtents(square.get());
        out.WriteObject(square.get());
    }
    out.Close();
}

} // namespace

int main() {
    const std::string scratch = platform::SystemTempFolder() + "ktx-live-bench/";
    CreateFolderPath(scratch + "work/");
    SetTempFolder(scratch + "work/");
    TempDataFolder = scratch;
    ConfigFolder = scratch;
    IniWriteText(PathOfConfigFile(), "live fields", "automatic area", "AREA");
    const std::string source = scratch + "source.dra";
    WriteSource(source);

    TliveLay live;
    live.SetNumber(1);
    live.SetLiveTable(OpenLiveTable());
    auto start = std::chrono::steady_clock::now();
    live.AddFile(source);
    const double add = Since(start);
    const int64_t sizeBefore = platform::StatPath(live.LiveDrawing()).size;
    std::printf("add %d objects with live data: %.2f s (%d records)\n", kObjects, add,
                live.LiveTable() ? live.LiveTable()->RecordCount() : 0);

    std::vector<int64_t> positions;
    live.ForEachObject([&](const gobRec&, int64_t position) { positions.push_back(position); });
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, positions.size() - 1);
    double first = 0, last = 0;
    start = std::chrono::steady_clock::now();
    for (int edit = 0; edit < kEdits; ++edit) {
        const auto editStart = std::chrono::steady_clock::now();
        const size_t index = pick(random);
        live.current = live.ReadObjectAt(positions[index]);
        live.currentPosition = positions[index];
        live.BeginEditObject();
        gobRecPtr amended = CloneObject(live.current.get());
        amended->first->x = Real48(amended->first->x.ToDouble() - 1);
        RecalcObjectExtents(amended.get());
        const int64_t appendedAt = live.currentPosition;
        live.WriteObject(amended.get(), 5);
        positions[index] = appendedAt;
        const double seconds = Since(editStart);
        if (edit < 1000)
            first += seconds;
        if (edit >= kEdits - 1000)
            last += seconds;
    }
    const double edits = Since(start);
    const int64_t sizeAfter = platform::StatPath(live.LiveDrawing()).size;
    std::printf("%d edits: %.2f s, %.3f ms per edit (first thousand %.3f ms, last thousand %.3f ms)\n",
                kEdits, edits, edits / kEdits * 1000, first, last);
    std::printf("live drawing: %lld bytes before the edits, %lld after (%d undo entries)\n",
                static_cast<long long>(sizeBefore), static_cast<long long>(sizeAfter), UndoEntryCount());

    const std::string inserts = scratch + "inserts.sql";
    const std::string updates = scratch + "updates.sql";
    {
        std::ofstream sql(inserts);
        sql << "CREATE TABLE live(id TEXT PRIMARY KEY COLLATE NOCASE, area REAL, spare REAL);\nBEGIN;\n";
        for (int i = 0; i < kObjects; ++i)
            sql << "INSERT INTO live VALUES('P" << i << "', 64, 0);\n";
        sql << "COMMIT;\n";
    }
    {
        std::ofstream sql(updates);
        sql << "BEGIN;\n";
        std::mt19937 same(7);
        std::uniform_int_distribution<int> row(0, kObjects - 1);
        for (int edit = 0; edit < kEdits; ++edit)
            sql << "UPDATE live SET area = 72 WHERE id = 'P" << row(same) << "';\n";
        sql << "COMMIT;\n";
    }
    // The updates run on the table the inserts made.
    const double peerInserts = benchpeer::Sqlite3Seconds(inserts, scratch + "peer.db", true);
    const double peerUpdates =
        peerInserts < 0 ? -1 : benchpeer::Sqlite3Seconds(updates, scratch + "peer.db", false);
    if (peerInserts < 0 || peerUpdates < 0) {
        std::printf("sqlite3: not installed or failed\n");
        return 0;
    }
    std::printf("sqlite3: %d inserts %.2f s, %d updates by id %.2f s\n", kObjects, peerInserts, kEdits,
                peerUpdates);
    std::printf("ours / sqlite3: add with records %.2f, edits %.2f\n", add / peerInserts,
                edits / peerUpdates);
    std::printf("ratio live-edit %.2f\n", edits / peerUpdates);
    return 0;
}
