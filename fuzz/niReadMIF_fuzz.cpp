// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the older MIF/MID converter: the input is a ".mif" and, after a line
// "--MID--", its ".mid". It is opened through the vector front with its MID rows copied into a
// table, read whole, rewound and read again; the objects read are written back as a new pair,
// which is read again. A bad file must end the reading, never crash, hang or allocate by a
// count it holds.
#include "FuzzInput.h"
#include "platform/MessageService.h"
#include "vector/nVector.h"

namespace {

int ReadAll(Tvector& front, Tvector* copy) {
    gobRecPtr obj = NewObjectRecord();
    int read = 0;
    while (read < 100000 && front.ReadObject(obj.get())) {
        if (copy != nullptr && copy->WriteObject(obj.get()))
            ++read;
        else if (copy == nullptr)
            ++read;
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzinput::Pair pair = fuzzinput::SplitPair(data, size);
    const std::string path = fuzzinput::WriteFile("ktx-fuzz-mif.mif", pair.first);
    fuzzinput::WriteFile("ktx-fuzz-mif.mid", pair.second);
    const std::string copy = fuzzinput::WriteFile("ktx-fuzz-mif-copy.mif", "");
    {
        Tvector front;
        front.midTable = fuzzinput::WriteFile("ktx-fuzz-mif.dbf", "");
        if (!front.Open(path))
            return 0;
        ReadAll(front, nullptr);
        front.Rewind();
        Tvector out;
        if (out.CreateFile(copy))
            ReadAll(front, &out);
        out.Close();
    }
    Tvector again;
    if (again.Open(copy))
        ReadAll(again, nullptr);
    ClearVectorLogLines();
    platform::ClearRecordedMessages();
    return 0;
}
