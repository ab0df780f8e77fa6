// SPDX-License-Identifier: GPL-3.0-or-later
// Edge-edit latency on a live drawing of 100,000 polygons (a grid of squares, each vertex shared
// by up to four of them): the press that picks a shared vertex and the release that moves it in
// every polygon at once (one undo entry, taken back after each round so that the file stays the
// same size). The goal is the 10 ms a snap on a mouse move may take (the "snap" row of
// nSnap_bench), printed as the limit beside our time.
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "live/nUndo.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vectortools/Tedge.h"

#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

constexpr int kSide = 316; // 316 x 316 squares: just under 100,000
constexpr double kCell = 10;
constexpr double kGoalSeconds = 0.010;
constexpr int kEdits = 20;

void WriteGrid(const std::string& file) {
    Tvector out;
    out.CreateFile(file);
    gobRecPtr square = NewObjectRecord();
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            ResetObjectRecord(square.get());
            square->kind = ObjectPolygon;
            const double x = column * kCell, y = row * kCell;
            AddObjectNode(square.get(), x, y);
            AddObjectNode(square.get(), x, y + kCell);
            AddObjectNode(square.get(), x + kCell, y + kCell);
            AddObjectNode(square.get(), x + kCell, y);
            AddObjectNode(square.get(), x, y);
            RecalcObjectExtents(square.get());
            out.WriteObject(square.get());
        }
    out.Close();
}

} // namespace

int main() {
    QTemporaryDir folder;
    SetTempFolder(folder.path().toStdString() + "/");
    const std::string file = folder.filePath("live.dra").toStdString();
    WriteGrid(file);
    int moved = 0;
    const double seconds = benchtiming::BestSeconds(3, [&] {
        moved = 0;
        for (int edit = 0; edit < kEdits; ++edit) {
            const double x = (10 + edit * 13 % (kSide - 20)) * kCell,
                         y = (10 + edit * 7 % (kSide - 20)) * kCell;
            if (EdgeEditBegin(file, 0, false, nullptr, 1.0, x + 0.2, y + 0.2))
                moved += static_cast<int>(CurrentEdgeEdit()->hits.size());
            EdgeEditEnd(x + 2, y + 3);
            UndoLast(file);
        }
    });
    const double perEdit = seconds / kEdits;
    std::printf(
        "edge edit, %d polygons, %d edits: %.3f ms from press to release (%d polygons moved); goal %.1f "
        "ms (the snap on a mouse move, nSnap_bench)\n",
        kSide * kSide, kEdits, perEdit * 1000, moved, kGoalSeconds * 1000);
    benchtiming::PrintRatio("edge-edit", perEdit, kGoalSeconds);
    UndoClear();
    return 0;
}
