// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "platform/Canvas.h"
#include "styles/TStyleRec.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// A small project made in a fresh folder, which also serves as the temporary folder: a style set
// of four colours, drawing files of squares, lines and symbols in a view of 200 by 150 metres, and
// the project text the test composes from them.
namespace rendertest {

constexpr int kViewWidth = 200;
constexpr int kViewHeight = 150;
constexpr platform::ColourRef kFieldGreen = platform::RgbColour(64, 192, 64);
constexpr platform::ColourRef kLakeBlue = platform::RgbColour(64, 128, 192);
constexpr platform::ColourRef kRoadRed = platform::RgbColour(220, 0, 0);
constexpr platform::ColourRef kSandYellow = platform::RgbColour(230, 200, 40);

struct DrawnObject {
    uint8_t kind;
    std::string shape;
    std::string id;
    int32_t style;
};

class ProjectFixture {
    testsupport::TempFolder m_folder;

public:
    ProjectFixture() {
        m_savedTemp = TempFolder();
        SetTempFolder(m_folder.path());
        EXPECT_TRUE(WriteDefaultStyleSet(styles, 6));
        PutFill(1, kFieldGreen);
        PutFill(2, kLakeBlue);
        PutFill(4, kSandYellow);
        TStyleRec road = BaseStyle(3);
        road.SetLineColour(kRoadRed);
        road.SetLineWidth(1.0);
        PutStyle(3, road);
        ResetStyleCache();
    }
    ~ProjectFixture() { SetTempFolder(m_savedTemp); }
    ProjectFixture(const ProjectFixture&) = delete;
    ProjectFixture& operator=(const ProjectFixture&) = delete;

    std::string file(const std::string& name) const { return m_folder.file(name); }
    std::string write(const std::string& name, const std::string& text) const {
        return m_folder.write(name, text);
    }
    std::string read(const std::string& name) const { return m_folder.read(name); }

    // A drawing file of the objects.
    std::string Drawing(const std::string& name, const std::vector<DrawnObject>& objects) const {
        const std::string path = file(name);
        draFileRecPtr output;
        EXPECT_TRUE(CreateDrawingFile(output, path));
        for (const auto& object : objects) {
            auto record = ObjectOf(object.kind, object.shape);
            SetObjectString(record->id, object.id);
            SetObjectString(record->name, object.id);
            record->styleNumber = object.style;
            EXPECT_TRUE(WriteDrawingObject(output.get(), record.get())) << object.id;
        }
        CloseDrawingFile(output);
        return path;
    }

    // A square polygon of the side with its lower-left corner at (x, y).
    static DrawnObject Square(double x, double y, double side, const std::string& id, int32_t style) {
        const auto at = [](double a, double b) { return std::to_string(a) + " " + std::to_string(b); };
        return {ObjectPolygon,
                at(x, y) + ", " + at(x + side, y) + ", " + at(x + side, y + side) + ", " + at(x, y + side) +
                    ", " + at(x, y),
                id, style};
    }

    // "[Map]" of a view of 200 by 150 metres at 1 metre per pixel and 4 pixels per millimetre,
    // centred on (100, 75), with the layers and any further lines.
    std::string MapSection(int layers, const std::string& more = "") const {
        return "[Project]\ntype=map\n[Map]\nlayers=" + std::to_string(layers) +
               "\nmetres per pixel=1\ncentre x=100\ncentre y=75\npixels per mm=4\nstyle set=" + styles +
               "\n" + more;
    }
    // A layer section drawing one file with the layer's style set and style choice.
    std::string Layer(int number, const std::string& drawing, const std::string& more = "",
                      const std::string& choice = "internal") const {
        return "[Map-layer " + std::to_string(number) + "]\nfile type=dra\nfiles=1\nfile 1=" + drawing +
               "\nstyles=" + styles + "\nstyle choice=" + choice + "\n" + more;
    }

    const std::string styles = m_folder.file("fixture.stl");

private:
    static TStyleRec BaseStyle(int number) {
        TStyleRec style;
        DefaultStyle(number, style);
        style.SetRecordSize(kStyleRecordNamed);
        return style;
    }
    void PutFill(int number, platform::ColourRef colour) const {
        TStyleRec style = BaseStyle(number);
        style.SetFillType(FillOpaque);
        style.SetFillColour(colour);
        style.SetLineColour(colour);
        PutStyle(number, style);
    }
    void PutStyle(int number, const TStyleRec& style) const {
        std::fstream out(styles, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(number * kStyleRecordNamed);
        out.write(reinterpret_cast<const char*>(style.bytes.data()),
                  static_cast<std::streamsize>(style.bytes.size()));
    }

    std::string m_savedTemp;
};

} // namespace rendertest
