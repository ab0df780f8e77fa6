// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the XY survey text reader: read through the vector front twice, then written in
// an output mode picked from the input and read again.
#include "ConverterFuzz.h"
#include "formats/niReadXY.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t modes[] = {XyCoordinates,   XyDistance,        XyBearing,       XyAngle,  XyPolar,
                             XyRelativePolar, XyCompassTraverse, XyAngleTraverse, XyOffset, XyAreas};
    const int32_t mode = modes[size % std::size(modes)];
    FuzzThroughVectorFront(data, size, "xy", [mode, size](const std::vector<gobRecPtr>& objects) {
        const std::string path = FuzzFolder() + "ktx-fuzz-written.xy";
        {
            Treadxy writer;
            if (!writer.CreateOutput(path)) {
                return;
            }
            writer.units = static_cast<int32_t>(size / 10 % 4);
            writer.minutes = size % 3 == 0;
            writer.WriteHeader();
            writer.WriteFormatHeader(mode, -10, -20, 30, 40);
            for (const gobRecPtr& obj : objects) {
                writer.WriteObject(obj.get());
            }
            writer.CloseFile();
        }
        Treadxy reader;
        if (reader.OpenFile(path)) {
            gobRecPtr obj = NewObjectRecord();
            for (int i = 0; i < 1024 && reader.ReadObject(obj.get()); ++i) {
            }
        }
    });
    return 0;
}
