// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"

#include <cstdint>
#include <cstring>
#include <string>

// Little-endian byte strings for drawing-file fixtures, built field by field.
struct DrawingBytes {
    std::string bytes;
    DrawingBytes& u8(int v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    DrawingBytes& u16(int v) { return u8(v).u8(v >> 8); }
    DrawingBytes& i32(int64_t v) {
        const auto u = static_cast<uint32_t>(v);
        return u8(u).u8(u >> 8).u8(u >> 16).u8(u >> 24);
    }
    DrawingBytes& f64(double v) {
        uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) {
            u8(static_cast<int>(u >> (8 * i)));
        }
        return *this;
    }
    DrawingBytes& r6(long double v) {
        uint8_t six[6];
        EncodeReal48(v, six);
        bytes.append(reinterpret_cast<const char*>(six), 6);
        return *this;
    }
    DrawingBytes& text(const std::string& t) {
        bytes += t;
        return *this;
    }
    DrawingBytes& shortName(const std::string& t) { return u8(static_cast<int>(t.size())).text(t); }
    DrawingBytes& zeros(size_t n) {
        bytes.append(n, '\0');
        return *this;
    }
    DrawingBytes& vertex(long double x, long double y, int flag) { return r6(x).r6(y).u8(flag); }
    DrawingBytes& label(int dx100, int dy100, int angle, int placement, int size) {
        return i32(dx100).i32(dy100).u16(angle).u8(placement).u8(size).u8(64);
    }
    size_t size() const { return bytes.size(); }
};
