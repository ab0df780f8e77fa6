// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the datum and ellipsoid editors: the input is taken as the projection settings
// file; a datum's fields and the ellipsoid list are read as the editors show them, each entry is
// cut into its texts and its axes worked out, an ellipsoid is renamed in the datums and the
// datum written back. Odd values must give odd texts, never a crash or undefined behaviour.
#include "base/NumberFormat.h"
#include "geodesy/ngDatumEdit.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("datumedit") / "projections.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    const TdatumFields fields = ReadDatumFields(path, "datum 1");
    std::string lastName;
    for (const TsettingsEntry& entry : EllipsoidEntries(path)) {
        const auto value =
            platform::ReadProfileValue(path, "ellipsoids", "ellipsoid " + std::to_string(entry.tag));
        const TellipsoidTexts texts = EllipsoidTextsOf(value.value_or(""));
        const long double a = NumberOrZero(texts.semiMajor);
        long double b = 0, inverse = 0;
        if (MinorAxisOf(a, NumberOrZero(texts.inverseFlattening), b))
            InverseFlatteningOf(a, b, inverse);
        std::string fault;
        if (EllipsoidNameStorable(texts.name, fault))
            EllipsoidEntryText(texts.name, a, inverse);
        lastName = entry.text;
    }
    if (!lastName.empty())
        RenameEllipsoidReferences(path, lastName, "renamed");
    EnsureEllipsoidList(path);
    std::string fault;
    WriteDatumFields(path, "datum 1", fields, fault);
    return 0;
}
