// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nEmfTag.h"

#include "platform/ByteOrder.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <limits>

// Packs object tags into metafile comment records and unpacks them again. Writing converts the
// text first, because its byte count sizes the block, then fills in the header, copies the text
// behind it and hands the canvas one comment. Reading checks record type, size and marker before
// it takes the fields.
std::vector<uint8_t> MakeEmfTag(uint16_t id, uint16_t length) {
    std::vector<uint8_t> block(kEmfTagHeaderSize + length, 0);
    platform::WriteU32LE(block.data(), kEmfTagMarker);
    platform::WriteU32LE(block.data() + 4, id);
    platform::WriteU16LE(block.data() + 8, length);
    return block;
}

bool WriteEmfTagId(platform::DeviceContext& canvas, uint16_t id, const std::string& text) {
    const std::string bytes = platform::Utf8ToWindows1252(text);
    // The limit applies to the converted bytes, not the UTF-8 input. Testing before the cast keeps
    // 65536 from wrapping to a length of 0.
    if (bytes.size() > std::numeric_limits<uint16_t>::max())
        return false;
    std::vector<uint8_t> block = MakeEmfTag(id, static_cast<uint16_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), block.begin() + kEmfTagHeaderSize);
    canvas.Comment(block.data(), block.size());
    return true;
}

bool WriteEmfTag(platform::DeviceContext& canvas, const std::string& text) {
    return WriteEmfTagId(canvas, kEmfTagPlain, text);
}

std::optional<TEmfTagRec> ReadEmfTag(const platform::EmfRecordView& record) {
    if (record.type != platform::EmrGdiComment)
        return std::nullopt;
    const std::optional<platform::EmrCommentRecord> comment = platform::EmrCommentRecord::Read(record);
    if (!comment || comment->data.size() < kEmfTagHeaderSize)
        return std::nullopt;
    const std::vector<uint8_t>& data = comment->data;
    if (platform::ReadU32LE(data.data()) != kEmfTagMarker)
        return std::nullopt;
    TEmfTagRec tag;
    tag.id = platform::ReadI32LE(data.data() + 4);
    tag.length = platform::ReadU16LE(data.data() + 8);
    // The size test above keeps the subtraction from wrapping. A stored length of 20 in 25 bytes
    // of data gives 15 text bytes, while tag.length stays 20.
    const size_t available = std::min<size_t>(tag.length, data.size() - kEmfTagHeaderSize);
    tag.text = platform::Windows1252ToUtf8(
        std::string_view(reinterpret_cast<const char*>(data.data()) + kEmfTagHeaderSize, available));
    return tag;
}
