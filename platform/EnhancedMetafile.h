// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EmfRecords.h"
#include "platform/Screen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An enhanced metafile: a page size in hundredths of a millimetre, and a recording (the header
// record, the drawing records, the end record) as the bytes of an ".emf" file. A recording
// canvas (platform/MetafileCanvas.h) fills it; the player (platform/MetafilePlayer.h) draws it.
//
// The pixel size is the page size at the screen's pixels per millimetre, rounded, unless a pixel
// size was set; setting one leaves the page size alone.
//
// Loading checks the file before anything is kept: the header's signature, the device sizes
// (nothing zero), that each record's size is at least 8 bytes, a multiple of 4 and inside the
// file, that the records fill the size the header gives and that an end record is among them,
// and that every record of a kind the player reads has its counts, strings and bitmaps inside
// it. A refused file leaves the metafile as it was and a message naming the file and the record.
namespace platform {

class EnhancedMetafile {
public:
    EnhancedMetafile();

    int HundredthMmWidth() const { return m_hundredthMmWidth; }
    int HundredthMmHeight() const { return m_hundredthMmHeight; }
    void SetHundredthMmWidth(int width) { m_hundredthMmWidth = width; }
    void SetHundredthMmHeight(int height) { m_hundredthMmHeight = height; }
    int PixelWidth() const;
    int PixelHeight() const;
    void SetPixelWidth(int width) { m_pixelWidth = width; }
    void SetPixelHeight(int height) { m_pixelHeight = height; }

    // Drops the recording and any pixel size set; the page size stays.
    void Clear();
    bool Empty() const { return m_bytes.empty(); }
    // Takes a finished recording, as the recording canvas hands it over, and whether the bounds
    // of its drawing records are known to cover what they draw (as the recording canvas writes
    // them).
    void TakeRecording(std::vector<uint8_t> bytes, bool boundsCover = false);
    // Hands the recording over and leaves none, as `Clear` does.
    std::vector<uint8_t> ReleaseRecording();
    bool BoundsCover() const { return m_boundsCover; }

    // The file bytes: the recording, or a blank recording of the page size when there is none.
    std::vector<uint8_t> FileBytes() const;
    // The header of the recording (of the blank one when there is none).
    EmfHeader Header() const;
    // Every record from the header to the last, in file order; the views point into this
    // object and hold until it changes.
    std::vector<EmfRecordView> Records() const;
    // The same one by one, without a list of them all: the record at the offset (0 for the
    // header), the offset moving on to the next; false past the last record.
    bool NextRecord(size_t& offset, EmfRecordView& record) const;
    // The size of the recording in bytes.
    size_t ByteSize() const { return m_bytes.size(); }

    // False with a message naming the file when it cannot be read or is refused.
    bool LoadFromFile(const std::string& path, std::string& message);
    bool LoadFromBytes(const uint8_t* bytes, size_t size, const std::string& name, std::string& message);
    // Writes the file by a temporary file and a rename; false with a message when that fails.
    bool SaveToFile(const std::string& path, std::string& message) const;

    // Files above this size are refused before they are read.
    static constexpr uint64_t kLargestFile = uint64_t(1) << 30;

private:
    void IndexRecords() const;

    int m_hundredthMmWidth = 0;
    int m_hundredthMmHeight = 0;
    int m_pixelWidth = 0; // 0: from the page size
    int m_pixelHeight = 0;
    std::vector<uint8_t> m_bytes;
    // Where each record starts, worked out when first asked for.
    mutable std::vector<uint32_t> m_offsets;
    mutable bool m_indexed = false;
    bool m_boundsCover = false;
};

// A recording of nothing but a header and an end record, for a page of the size, made against
// the device.
std::vector<uint8_t> BlankRecording(int hundredthMmWidth, int hundredthMmHeight,
                                    const DeviceCapabilities& device);

} // namespace platform
