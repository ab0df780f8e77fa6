// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nDefault.h"
#include "geometry/npPolyCell.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/vector/ObjectText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the tests of the polygon builder share: line work written from coordinate text into a
// drawing file of the test's folder, and counts read off a builder.
namespace geometrytest {

class PolyCellTest : public LineToolTest {
protected:
    void SetUp() override {
        LineToolTest::SetUp();
        m_savedConfigFolder = ConfigFolder;
        ConfigFolder = config.path();
        // New object ids come from here, so that no test touches a configuration file.
        GlobalDefault.OnNewName = [this](Tdefault& sender) {
            sender.Name = "P" + std::to_string(++m_nextId);
        };
    }
    void TearDown() override {
        GlobalDefault.OnNewName = nullptr;
        ConfigFolder = m_savedConfigFolder;
        LineToolTest::TearDown();
    }

    // A line or polygon of the coordinate text with a name (and id).
    static gobRecPtr Shape(uint8_t kind, const std::string& text, const std::string& name = "",
                           const std::string& id = "", int style = 0) {
        return Named(ObjectFromText(kind, text), name, id, style);
    }
    static gobRecPtr Line(const std::string& text, const std::string& name = "") {
        return Shape(ObjectLine, text, name);
    }
    // Every vertex carries the keep bit, as after the line intersection engine.
    static gobRecPtr Kept(gobRecPtr object) {
        for (gobNodeRec* v = object->first.get(); v != nullptr; v = v->next.get())
            v->flag |= NodeKeep;
        return object;
    }
    std::string Write(const std::string& name, std::vector<gobRecPtr> objects) {
        const std::string path = files.path() + name;
        EXPECT_TRUE(WriteDrawing(path, objects));
        return path;
    }
    // The square 0 0 - side side as four lines, one per side.
    static std::vector<gobRecPtr> SquareLines(double side, double x = 0, double y = 0) {
        const auto at = [](double px, double py) { return std::to_string(px) + " " + std::to_string(py); };
        std::vector<gobRecPtr> lines;
        lines.push_back(Line(at(x, y) + ", " + at(x, y + side)));
        lines.push_back(Line(at(x, y + side) + ", " + at(x + side, y + side)));
        lines.push_back(Line(at(x + side, y + side) + ", " + at(x + side, y)));
        lines.push_back(Line(at(x + side, y) + ", " + at(x, y)));
        return lines;
    }
    static int ActiveLinks(const Tpolycell& cells) {
        int count = 0;
        for (const cellLinkRec& link : cells.Links)
            count += link.active != 0 ? 1 : 0;
        return count;
    }
    static int ActiveNodes(const Tpolycell& cells) {
        int count = 0;
        for (size_t node = 0; node < cells.Nodes.size(); ++node)
            count += cells.NodeDegree(static_cast<int32_t>(node)) > 0 ? 1 : 0;
        return count;
    }
    // The bearings of a node's arms in list order.
    static std::vector<int32_t> ArmLinks(const Tpolycell& cells, int32_t node) {
        std::vector<int32_t> links;
        for (const cellArmRec* arm = cells.Nodes[static_cast<size_t>(node)].arms; arm != nullptr;
             arm = arm->next)
            links.push_back(arm->link);
        return links;
    }

    testsupport::TempFolder config;

private:
    std::string m_savedConfigFolder;
    int m_nextId = 0;
};

} // namespace geometrytest
