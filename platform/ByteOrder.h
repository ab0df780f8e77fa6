// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Little-endian fields of binary files, read and written one by one at an offset of a byte
// buffer, appended to a growing buffer, or taken from and put on a stream. Every binary format of
// the program goes through these: no packed struct is ever laid over file bytes.
//
// The buffer readers take a pointer the caller has checked to hold the field's bytes. The
// `ByteReader` cursor checks for itself: a read past the end gives 0 and marks the reader as
// overrun, so a parser can read a whole record and test once.
namespace platform {

// The buffer forms are defined here so that a reader's inner loop compiles them in place.
inline uint16_t ReadU16LE(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
inline uint32_t ReadU32LE(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
inline uint64_t ReadU64LE(const uint8_t* bytes) {
    return static_cast<uint64_t>(ReadU32LE(bytes)) | static_cast<uint64_t>(ReadU32LE(bytes + 4)) << 32;
}
inline int16_t ReadI16LE(const uint8_t* bytes) {
    return static_cast<int16_t>(ReadU16LE(bytes));
}
inline int32_t ReadI32LE(const uint8_t* bytes) {
    return static_cast<int32_t>(ReadU32LE(bytes));
}
inline int64_t ReadI64LE(const uint8_t* bytes) {
    return static_cast<int64_t>(ReadU64LE(bytes));
}
inline float ReadF32LE(const uint8_t* bytes) {
    return std::bit_cast<float>(ReadU32LE(bytes));
}
inline double ReadF64LE(const uint8_t* bytes) {
    return std::bit_cast<double>(ReadU64LE(bytes));
}

inline void WriteU16LE(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}
inline void WriteU32LE(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
inline void WriteU64LE(uint8_t* bytes, uint64_t value) {
    WriteU32LE(bytes, static_cast<uint32_t>(value));
    WriteU32LE(bytes + 4, static_cast<uint32_t>(value >> 32));
}
inline void WriteI16LE(uint8_t* bytes, int16_t value) {
    WriteU16LE(bytes, static_cast<uint16_t>(value));
}
inline void WriteI32LE(uint8_t* bytes, int32_t value) {
    WriteU32LE(bytes, static_cast<uint32_t>(value));
}
inline void WriteI64LE(uint8_t* bytes, int64_t value) {
    WriteU64LE(bytes, static_cast<uint64_t>(value));
}
inline void WriteF32LE(uint8_t* bytes, float value) {
    WriteU32LE(bytes, std::bit_cast<uint32_t>(value));
}
inline void WriteF64LE(uint8_t* bytes, double value) {
    WriteU64LE(bytes, std::bit_cast<uint64_t>(value));
}

// The 10-byte extended real of the x87 (64-bit mantissa with explicit integer bit, 15-bit
// exponent biased by 16383, sign), as older binary records store their "extended" fields.
// Portable: built from the fields, whatever `long double` is on this machine. Values outside
// the range of `long double` become infinities; NaN stays NaN.
long double ReadExtended80LE(const uint8_t* bytes);
void WriteExtended80LE(uint8_t* bytes, long double value);

// A byte buffer that grows as fields are appended.
class ByteWriter {
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value) { Append(value); }
    void U32(uint32_t value) { Append(value); }
    void U64(uint64_t value) { Append(value); }
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
    void F64(double value) { U64(std::bit_cast<uint64_t>(value)); }
    void Extended80(long double value);
    void Raw(const void* bytes, size_t count) {
        const auto* first = static_cast<const uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), first, first + count);
    }
    void Raw(const std::string& bytes) { Raw(bytes.data(), bytes.size()); }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    // Overwrites a field already written (a size or count known only at the end).
    void PatchU16(size_t offset, uint16_t value);
    void PatchU32(size_t offset, uint32_t value);

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    template <typename Unsigned> void Append(Unsigned value) {
        for (size_t i = 0; i < sizeof value; ++i) {
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }

    std::vector<uint8_t> m_bytes;
};

// A cursor over bytes the caller owns; reads past the end give 0 and set `Overrun`.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    float F32();
    double F64();
    long double Extended80();
    // Copies count bytes out; on overrun copies nothing and fills the target with zeros.
    bool Raw(void* target, size_t count);
    std::string Text(size_t count);
    bool Skip(size_t count);
    bool SeekTo(size_t offset);

    size_t Position() const { return m_position; }
    size_t Size() const { return m_size; }
    // The bytes read over, for decoders that work on a field in place.
    const uint8_t* Data() const { return m_bytes; }
    size_t Remaining() const { return m_size - m_position; }
    bool Overrun() const { return m_overrun; }

private:
    const uint8_t* Take(size_t count);

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_position = 0;
    bool m_overrun = false;
};

// Stream forms: a read that hits the end answers nothing and leaves the stream failed.
std::optional<uint16_t> ReadU16LE(std::istream& in);
std::optional<uint32_t> ReadU32LE(std::istream& in);
std::optional<uint64_t> ReadU64LE(std::istream& in);
std::optional<float> ReadF32LE(std::istream& in);
std::optional<double> ReadF64LE(std::istream& in);
void WriteU16LE(std::ostream& out, uint16_t value);
void WriteU32LE(std::ostream& out, uint32_t value);
void WriteU64LE(std::ostream& out, uint64_t value);
void WriteF32LE(std::ostream& out, float value);
void WriteF64LE(std::ostream& out, double value);

} // namespace platform
