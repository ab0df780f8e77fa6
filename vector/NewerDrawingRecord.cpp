// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/NewerDrawingRecord.h"

#include "platform/ByteOrder.h"

// Reads the header fields in their order on disk, so the order of these calls is the layout; the
// values are taken unchecked, and TextFits is a separate test.
NewerRecordHeader NewerRecordHeader::Decode(const uint8_t* bytes) {
    platform::ByteReader fields(bytes, Bytes);
    NewerRecordHeader header;
    header.length = fields.I32();
    header.kind = fields.I32();
    header.minX = fields.F64();
    header.minY = fields.F64();
    header.maxX = fields.F64();
    header.maxY = fields.F64();
    header.id = fields.I32();
    header.textLength = fields.I32();
    return header;
}
