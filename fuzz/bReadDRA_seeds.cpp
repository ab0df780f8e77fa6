// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of bReadDRA_fuzz into the folder given: an old-variant drawing with an
// object of every kind the writer takes (own styles, long names, an embedded style set, a
// linked drawing), the same file left unclosed, and the newer-variant sample of the tests.
#include "tests/vector/NewerDrawingSample.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <fstream>
#include <iostream>

namespace {

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line-end bytes as they are on every platform, and truncation makes a
    // second run replace the file instead of leaving an old tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<gobRecPtr> EveryKind() {
    std::vector<gobRecPtr> objects;
    // Returns a plain pointer so a caller can set further fields on the object. The vector owns
    // it, and the pointer outlives later additions because growth moves only the owning handles.
    // An empty points text takes a blank record, so the kind is set here for both cases.
    auto add = [&](uint8_t kind, const char* points, const std::string& name) {
        auto obj = points[0] != '\0' ? ObjectFromText(kind, points) : NewObjectRecord();
        obj->kind = kind;
        SetObjectString(obj->name, name);
        objects.push_back(std::move(obj));
        return objects.back().get();
    };
    add(1, "1 2, 3 4; 5 6, 7 8", "road")->styleNumber = 300;
    add(2, "0 0, 0 1, 1 1, 0 0", "lake")->ownStyle = std::make_unique<StyleRecordBytes>();
    SetObjectString(add(3, "10 20", "well")->extra, "cross");
    add(4, "5 5, 6 5", "Hello");
    add(5, "0 0, 2 2", "arrow");
    // At 300 characters, this name is longer than a one-byte length (at most 255) could count.
    add(6, "0 0, 0 2, 2 2, 0 0", std::string(300, 'n'));
    gobRec* file = add(9, "", "");
    file->name.assign(12, 7);
    add(11, "", "");
    add(12, "1 1", "note");
    add(13, "", "linked.dra");
    gobRec* styles = add(14, "", "");
    // Raw bytes, zeros among them, replace the empty name directly instead of passing through the
    // text setter.
    styles->name = {0, 0, 0, 0, 0xED, '<', 8, 0, 0, 0, 'a', 'b'};
    add(15, "", "fifteen");
    add(16, "3 3", "s")->extra = {0, 0, 0, 0, 1, 2, 3};
    add(17, "1 0, 2 0", "k");
    add(18, "", "p.emf");
    add(19, "10 10, 12 10", "circle");
    add(20, "1 1", "")->params[0] = 42;
    add(21, "0 0, 1 0", "");
    add(22, "0 0, 1 1", "t");
    add(24, "2 2", "font=Arial");
    add(3, "4 5", "sym")->extra = {0, 0, 0, 0, 0xCF, 0xED, 1, 0, 0, 0, 9, 9, 9, 9, 9};
    add(99, "", "");
    return objects;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bReadDRA_seeds folder\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    auto objects = EveryKind();
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, folder + "every_kind.dra")) {
        return 1;
    }
    for (auto& obj : objects) {
        WriteDrawingObject(rec.get(), obj.get());
    }
    CloseDrawingFile(rec);
    if (!CreateDrawingFile(rec, folder + "unclosed.dra")) {
        return 1;
    }
    // Builds a fresh set, so this file does not depend on anything the first round of writing did
    // to its objects.
    for (auto& obj : EveryKind()) {
        WriteDrawingObject(rec.get(), obj.get());
    }
    // Dropping the record without CloseDrawingFile is what makes this the unclosed sample; a close
    // here would turn it into a second copy of the finished one.
    rec.reset();
    WriteFileBytes(folder + "newer_variant.dra", newerdrawing::SampleFile());
    return 0;
}
