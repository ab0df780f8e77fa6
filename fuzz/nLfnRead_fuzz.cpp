// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the help book readers: the input is written as a book file, opened by the book
// reader (its pages extracted, its outline, index and compiled index pages written, the outline
// read back by the outline control and opened whole) and added to a page collection whose pages
// are loaded. A bad book must be refused with a message, never
// crash, hang or allocate hugely.
#include "base/bbase.h"
#include "fuzz/FuzzScratch.h"
#include "prefs/nEMFmulti.h"
#include "prefs/nFastTree.h"
#include "prefs/nLfnRead.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
std::string g_folder;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_folder = fuzzscratch::Folder("lfn").string() + "/";
    setenv("XDG_DATA_HOME", g_folder.c_str(), 1);
    SetTempFolder(g_folder);
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string book = g_folder + "fuzz.lfn";
    {
        std::ofstream out(book, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        TlfnRead reader(book);
        if (!reader.IsOpen() && reader.ErrorText().empty())
            std::abort(); // a refusal always says why
        for (int page = 0; page < reader.PageCount() && page < 4; ++page)
            reader.ExtractPage(page);
        const std::string outline = reader.WriteOutlineFile();
        if (!outline.empty()) {
            TFastTree tree(nullptr);
            tree.Load(outline, false);
            tree.ExpandAll();
            tree.CollapseAll();
        }
        reader.WriteIndexFile();
        reader.CompileIndexPages(210, 297);
    }
    DeleteFileIfThere(g_folder + "fuzz.tre");
    DeleteFileIfThere(g_folder + "fuzz.ind");
    tEMFmulti collection;
    if (collection.AddFile(book, true))
        for (int page = 0; page < collection.PageCount() && page < 4; ++page)
            collection.LoadPage(page);
    ReadBookTitle(book);
    return 0;
}
