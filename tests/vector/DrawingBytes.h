// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"
#include "platform/ByteOrder.h"

#include <cstdint>
#include <string>

// Little-endian byte strings for drawing-file fixtures, built field by field.
struct DrawingBytes {
    std::string bytes;
    DrawingBytes& u8(int v) {
        // Keeps the low 8 bits, so -1 is written as FF.
        bytes.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    DrawingBytes& u16(int v) {
        uint8_t field[2];
        platform::WriteU16LE(field, static_cast<uint16_t>(v));
        return raw(field, sizeof field);
    }
    // Takes 64 bits so that sums of sizes pass without a cast; the low 32 are stored, and -8
    // becomes F8 FF FF FF.
    DrawingBytes& i32(int64_t v) {
        uint8_t field[4];
        platform::WriteU32LE(field, static_cast<uint32_t>(v));
        return raw(field, sizeof field);
    }
    DrawingBytes& f64(double v) {
        uint8_t field[8];
        platform::WriteF64LE(field, v);
        return raw(field, sizeof field);
    }
    DrawingBytes& r6(long double v) {
        uint8_t six[6];
        // Uses the program's own encoder, so values are rounded as that encoder rounds them.
        EncodeReal48(v, six);
        return raw(six, sizeof six);
    }
    DrawingBytes& raw(const uint8_t* field, size_t count) {
        bytes.append(reinterpret_cast<const char*>(field), count);
        return *this;
    }
    DrawingBytes& text(const std::string& t) {
        bytes += t;
        return *this;
    }
    // One length byte, then the text, which must therefore stay within 255 bytes.
    DrawingBytes& shortName(const std::string& t) { return u8(static_cast<int>(t.size())).text(t); }
    DrawingBytes& zeros(size_t n) {
        bytes.append(n, '\0');
        return *this;
    }
    // 13 bytes: two 6-byte reals and the flag.
    DrawingBytes& vertex(long double x, long double y, int flag) { return r6(x).r6(y).u8(flag); }
    // Also 13 bytes: 4 + 4 + 2 + 1 + 1, and a closing byte fixed at 64.
    DrawingBytes& label(int dx100, int dy100, int angle, int placement, int size) {
        return i32(dx100).i32(dy100).u16(angle).u8(placement).u8(size).u8(64);
    }
    size_t size() const { return bytes.size(); }
};
