// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the older DXF converter, ASCII and binary (an input that starts with the binary
// sentinel is read as binary, with two-byte or release 12's one-byte group codes): the input is opened
// through the vector front, read to its end and read again after a rewind, and its layers are listed. Inserts
// may nest and repeat without bound in the input: the reader must weigh them and stop expanding, never
// recurse, hang or crash. The bound of block expansion is lowered, so that an input just within it still
// reads in a moment under the fuzzer's instrumentation; the weighing is the same at any bound.
#include "ConverterFuzz.h"
#include "formats/niReadDXF.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dxf::SetDefaultExpansionLimit({2000, 20000});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzThroughVectorFront(data, size, "dxf", [](const std::vector<gobRecPtr>&) {});
    TreadDXF reader;
    if (reader.OpenFile(FuzzFolder() + "ktx-fuzz-converter.dxf"))
        reader.ListLayers();
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
    return 0;
}
