// SPDX-License-Identifier: GPL-3.0-or-later
// The column merge on two dBase tables of 100,000 records each: the first (ID, AREA) keyed
// "P0" ... in order, the second (ID, OWNER, VALUE) holding the same keys in another order and
// another case, half of them plus 50,000 keys the first lacks. Printed: the merge's time with
// unmatched records added, the records written, and the ratio to the peer.
//
// The peer is sqlite3 doing the same join: both tables loaded, an index on the lower-cased key,
// the first table left-joined with the second into a new table and the unmatched rows of the
// second appended, in one transaction.
#include "RatioLine.h"
#include "base/bbase.h"
#include "bench/Sqlite3Peer.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "live/nMergeTables.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kRecords = 100000;

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Key of the second table's record i: every odd record of the first table in upper case, then
// keys the first table lacks.
std::string SecondKey(int i) {
    return i < kRecords / 2 ? "p" + std::to_string((kRecords - 1) - 2 * i) : "Q" + std::to_string(i);
}

bool WriteTables(const std::string& first, const std::string& second) {
    ndDBF::TdbfMake firstMaker;
    firstMaker.AddField("ID", 'C', 12, 0);
    firstMaker.AddField("AREA", 'N', 12, 2);
    ndDBF::TdbfMake secondMaker;
    secondMaker.AddField("ID", 'C', 12, 0);
    secondMaker.AddField("OWNER", 'C', 20, 0);
    secondMaker.AddField("VALUE", 'N', 10, 0);
    if (!firstMaker.MakeTable(first) || !secondMaker.MakeTable(second))
        return false;
    nDataRead::TdataRead a, b;
    if (!a.Open(first) || !b.Open(second))
        return false;
    for (int i = 0; i < kRecords; ++i) {
        const int32_t record = a.AppendRecordWithText(0, "P" + std::to_string(i));
        a.SetReal(1, record, i * 0.5);
        const int32_t other = b.AppendRecordWithText(0, SecondKey(i));
        b.SetText(1, other, "Owner " + std::to_string(i));
        b.SetInteger(2, other, i);
    }
    a.Close();
    b.Close();
    return true;
}

} // namespace

int main() {
    const std::string scratch = platform::SystemTempFolder() + "ktx-merge-bench/";
    CreateFolderPath(scratch + "work/");
    SetTempFolder(scratch + "work/");
    const std::string first = scratch + "first.dbf";
    const std::string second = scratch + "second.dbf";
    const std::string output = scratch + "merge.dbf";
    if (!WriteTables(first, second)) {
        std::printf("cannot write the tables\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool done =
        MergeTables(first, "default", "ID", true, false, true, "", output, "ID", "default", second);
    const double ours = Since(start);
    nDataRead::TdataRead result;
    result.Open(output);
    std::printf("merge %d x %d records: %s in %.2f s, %d records written\n", kRecords, kRecords,
                done ? "done" : "failed", ours, result.RecordCount());

    const std::string script = scratch + "join.sql";
    {
        std::ofstream sql(script);
        sql << "BEGIN;\nCREATE TABLE a(id TEXT, area REAL);\nCREATE TABLE b(id TEXT, owner TEXT, value "
               "INTEGER);\n";
        for (int i = 0; i < kRecords; ++i)
            sql << "INSERT INTO a VALUES('P" << i << "'," << i * 0.5 << ");\n";
        for (int i = 0; i < kRecords; ++i)
            sql << "INSERT INTO b VALUES('" << SecondKey(i) << "','Owner " << i << "'," << i << ");\n";
        sql << "CREATE INDEX bkey ON b(lower(id));\nCREATE INDEX akey ON a(lower(id));\n"
               "CREATE TABLE merged AS SELECT a.id, a.area, b.owner, b.value FROM a LEFT JOIN b "
               "ON lower(b.id) = lower(a.id);\n"
               "INSERT INTO merged SELECT b.id, NULL, b.owner, b.value FROM b WHERE NOT EXISTS "
               "(SELECT 1 FROM a WHERE lower(a.id) = lower(b.id));\nCOMMIT;\n";
    }
    const double peer = benchpeer::Sqlite3Seconds(script, scratch + "peer.db", true);
    if (peer < 0) {
        std::printf("sqlite3: not installed or failed\n");
        return 0;
    }
    std::printf("sqlite3 load, index and join: %.2f s\n", peer);
    std::printf("ratio sqlite3 / ours: %.2f\n", peer / ours);
    benchtiming::PrintRatio("merge-tables", ours, peer);
    return 0;
}
