// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the older Idrisi vector converter: the input is taken as a ".vxp" file, opened
// through the vector front, read whole, rewound and read again; the features read are written
// to a new file of the same layer kind, which must read back feature for feature.
#include "FuzzInput.h"
#include "formats/niReadVXP.h"
#include "vector/nVector.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path =
        fuzzinput::WriteFile("ktx-fuzz-vxp.vxp", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string copy = fuzzinput::WriteFile("ktx-fuzz-vxp-copy.vxp", "");
    int written = 0;
    {
        TidrisiV probe;
        if (!probe.OpenFile(path))
            return 0;
        Tvector front;
        if (!front.Open(path))
            return 0;
        gobRecPtr obj = NewObjectRecord();
        while (front.ReadObject(obj.get())) {
        }
        front.Rewind();
        Tvector out;
        out.SetOutputKind(probe.fileKind);
        out.idMode = 2;
        if (!out.CreateFile(copy))
            return 0;
        for (int i = 0; i < 100000 && front.ReadObject(obj.get()); ++i)
            if (obj->count > 0 && out.WriteObject(obj.get()))
                ++written;
        out.Close();
    }
    Tvector again;
    int read = 0;
    if (again.Open(copy)) {
        gobRecPtr obj = NewObjectRecord();
        while (again.ReadObject(obj.get()))
            ++read;
    }
    if (read != written)
        std::abort();
    ClearVectorLogLines();
    return 0;
}
