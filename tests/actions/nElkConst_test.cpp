// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nElkConst.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

// The texts stored link set-ups and outside programs rely on, as they must read.
const std::map<int, std::pair<std::string, std::string>> kExpectedEvents{
    {0, {"on start", "start"}},
    {1, {"on finish", "finish"}},
    {2, {"on configure", "configure"}},
    {3, {"on metres per pixel", "metresperpixel"}},
    {4, {"on set up", "setup"}},
    {10, {"on move", "move"}},
    {11, {"on hit", "hit"}},
    {12, {"on draw before", "drawbefore"}},
    {13, {"on draw after", "drawafter"}},
    {14, {"on bounds", "bounds"}},
    {15, {"on new object", "new"}},
    {16, {"on draw live", "drawlive"}},
    {18, {"on generate image", "image"}},
    {19, {"on get data", "getdata"}},
    {20, {"on add vertex", "addvertex"}},
    {21, {"on delete last vertex", "deletelastvertex"}},
    {22, {"on add marker", "addmarker"}},
    {23, {"on draw marker", "drawmarker"}},
    {24, {"on get alias", "getalias"}},
    {25, {"on draw live layer", "drawlivelayer"}},
    {26, {"on update geometry", "updategeometry"}},
    {30, {"on get colour", "getcolour"}},
    {31, {"on page change", "onpage"}},
    {32, {"on side resize", "onsideresize"}},
};

TEST(LinkEventWord, GivesTheSettingKeyOrTheMessageWordAndNothingInTheGaps) {
    for (int code = -3; code <= 40; ++code) {
        std::string key = "left over";
        std::string word = "left over";
        LinkEventWord(code, true, key);
        LinkEventWord(code, false, word);
        const auto expected = kExpectedEvents.find(code);
        if (expected == kExpectedEvents.end()) {
            EXPECT_EQ(key, "") << code;
            EXPECT_EQ(word, "") << code;
        } else {
            EXPECT_EQ(key, expected->second.first) << code;
            EXPECT_EQ(word, expected->second.second) << code;
        }
    }
}

TEST(LinkFieldName, NamesSixFieldsAndLeavesOtherIndexesAlone) {
    const char* expected[] = {"Display label", "Area", "Length", "Z", "style", "Geometry"};
    for (int index = 0; index < 6; ++index) {
        std::string name = "before";
        LinkFieldName(index, name);
        EXPECT_EQ(name, expected[index]);
    }
    for (int index : {-1, 6, 100}) {
        std::string name = "before";
        LinkFieldName(index, name);
        EXPECT_EQ(name, "before") << index;
    }
}

} // namespace
