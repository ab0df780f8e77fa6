// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of an attribute-document fuzz target into the folder given: the tree
// of every type code of the tests, with a column model and chains added, in the binary form
// ("stream") or the text form ("xml").
//   af_Att_seeds stream|xml <folder>
#include "data/ad_base.h"
#include "tests/vector/AttributeSample.h"
#include "vector/af_Att.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: af_Att_seeds stream|xml <folder>\n";
        return 2;
    }
    const std::string form = argv[1];
    const std::string folder = std::string(argv[2]) + "/";
    TattFile file;
    attsample::BuildEveryTypeTree(file.document);
    Tcolumns columns;
    columns.SetCount(3);
    const int types[] = {1, 6, 9};
    for (int i = 0; i < 3; ++i) {
        columns.Column(i)->SetType(types[i]);
        columns.Column(i)->name = "column " + std::to_string(i);
    }
    columns.Column(0)->pickList.choices = {"a", "b"};
    TattFile::WriteColumns(file.document, "layer 1.attributes.objectdata", columns);
    TattFile::WriteChains(file.document, "layer 1.ob.xy", {{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}}});
    TattFile::WriteIntLists(file.document, "layer 1.ob.chains", {{1, 2}, {3}});
    file.minX = 1;
    file.maxY = 2;
    file.attributes.WriteText("author", "seed");
    const bool saved =
        form == "xml" ? file.SaveXml(folder + "every.ktxml") : file.SaveBinary(folder + "every.vector");
    if (!saved) {
        std::cerr << file.lastError << "\n";
        return 1;
    }
    return 0;
}
