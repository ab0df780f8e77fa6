// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared body of the converter fuzz targets: the input is written to a file of the format's
// extension and read object by object through the vector front, twice (a rewind between, which
// runs the header step again); the objects of the first pass are handed to `write`. A bad file
// must give false or odd objects, never a crash, a hang or a huge allocation.

#include "platform/MessageService.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

inline std::string FuzzFolder() {
    static const std::string folder = std::filesystem::temp_directory_path().string() + "/";
    return folder;
}

inline void FuzzThroughVectorFront(const uint8_t* data, size_t size, const std::string& extension,
                                   const std::function<void(const std::vector<gobRecPtr>&)>& write) {
    const std::string path = FuzzFolder() + "ktx-fuzz-converter." + extension;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<gobRecPtr> objects;
    {
        Tvector front;
        if (front.Open(path)) {
            for (int pass = 0; pass < 2; ++pass) {
                gobRecPtr obj = NewObjectRecord();
                for (int i = 0; i < 512 && front.ReadObject(obj.get()); ++i) {
                    if (pass == 0) {
                        objects.push_back(std::move(obj));
                        obj = NewObjectRecord();
                    }
                    front.PercentDone();
                }
                front.Rewind();
            }
        }
    }
    write(objects);
    // Messages and log lines of bad files would pile up over the run.
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
}

// Writes the objects through the vector front to a file of the extension, then reads it back.
inline void WriteThroughVectorFront(const std::vector<gobRecPtr>& objects, const std::string& extension) {
    const std::string path = FuzzFolder() + "ktx-fuzz-written." + extension;
    {
        Tvector out;
        out.locationCaptions = true;
        if (!out.CreateFile(path)) {
            return;
        }
        for (const gobRecPtr& obj : objects) {
            out.WriteObject(obj.get());
        }
    }
    Tvector back;
    if (back.Open(path)) {
        gobRecPtr obj = NewObjectRecord();
        for (int i = 0; i < 1024 && back.ReadObject(obj.get()); ++i) {
        }
    }
}
