// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the newer MIF/MID reader and writer: the input is a ".mif" and, after a line
// "--MID--", its ".mid". Every object is read, with and without a box, and the objects are
// written as a new pair that is read again. A bad file must end the reading, never crash, hang
// or allocate by a count it holds.
#include "FuzzInput.h"
#include "formats/av_Mif.h"
#include "platform/MessageService.h"

#include <cstdlib>

namespace {

int ReadAll(const std::string& path, bool inBox, av_Mif::Tmif* writer) {
    av_Mif::Tmif reader;
    if (!reader.Open(path))
        return 0;
    reader.SetIdColumn(reader.Columns().ColumnName(0));
    reader.SetCaptionColumn(reader.Columns().ColumnName(1));
    shapeRec geometry;
    int read = 0;
    while (read < 100000 &&
           (inBox ? reader.ReadObjectInBox(geometry, -50, -50, 50, 50) : reader.ReadObject(geometry))) {
        ++read;
        if (writer)
            writer->WriteGeometry(geometry, reader.IdText(), reader.CaptionText(), reader.Values());
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzinput::Pair pair = fuzzinput::SplitPair(data, size);
    const std::string path = fuzzinput::WriteFile("ktx-fuzz-avmif.mif", pair.first);
    fuzzinput::WriteFile("ktx-fuzz-avmif.mid", pair.second);
    ReadAll(path, true, nullptr);
    const std::string copy = fuzzinput::WriteFile("ktx-fuzz-avmif-copy.mif", "");
    int written = 0;
    {
        av_Mif::Tmif reader;
        reader.Open(path);
        av_Mif::Tmif writer;
        if (writer.CreateFile(copy, reader.Columns().Count() > 0 ? &reader.Columns() : nullptr, ""))
            written = ReadAll(path, false, &writer);
        writer.Finish();
    }
    if (ReadAll(copy, false, nullptr) != written)
        std::abort();
    platform::ClearRecordedMessages();
    return 0;
}
