// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ByteOrder.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Moves numbers between memory and little-endian bytes in a buffer, under a cursor or on a stream,
// building the larger forms on the fixed-width buffer functions. Extended reals are worked out
// from mantissa and exponent by arithmetic. The cursor gets its bytes through Take, and its
// overrun mark is never cleared, so after one failed read the later ones fail too, even after a
// seek back.
constexpr int ExtendedBias = 16383;
constexpr int ExtendedMaxExponent = 0x7FFF;

} // namespace

// The mantissa counts as a whole number, so its integer bit stands for 2^63 and the power takes
// off 63 besides the bias. For 1.0 the mantissa is 2^63 and the exponent 16383: the power is -63
// and the result 1.
long double ReadExtended80LE(const uint8_t* bytes) {
    const uint64_t mantissa = ReadU64LE(bytes);
    const uint16_t signAndExponent = ReadU16LE(bytes + 8);
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int exponent = signAndExponent & 0x7FFF;
    long double value;
    if (exponent == ExtendedMaxExponent) {
        // The integer bit is ignored here: any fraction is a NaN, none an infinity.
        value = (mantissa << 1) != 0 ? std::numeric_limits<long double>::quiet_NaN()
                                     : std::numeric_limits<long double>::infinity();
    } else {
        // Denormals (exponent 0) use the smallest exponent with no implied bit: the stored
        // integer bit already says it.
        const int power = (exponent == 0 ? 1 : exponent) - ExtendedBias - 63;
        value = std::ldexp(static_cast<long double>(mantissa), power);
    }
    return negative ? -value : value;
}

void WriteExtended80LE(uint8_t* bytes, long double value) {
    uint64_t mantissa = 0;
    int exponent = 0;
    // The sign bit is asked for, not a comparison with 0, so that negative zero keeps its sign.
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        exponent = ExtendedMaxExponent;
        // The bit below the integer bit is set as well: the reader shifts the integer bit out and
        // needs something left to see a NaN. An infinity has the integer bit alone.
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(value)) {
        exponent = ExtendedMaxExponent;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        int power = 0;
        const long double fraction = std::frexp(std::fabs(value), &power); // [0.5, 1)
        // frexp gives 1.0 as 0.5 times 2^1 where the format wants 1 times 2^0, hence the 1 taken
        // off: the exponent becomes 16383 and the mantissa 0.5 times 2^64, which is 2^63.
        exponent = power - 1 + ExtendedBias;
        if (exponent >= ExtendedMaxExponent) {
            exponent = ExtendedMaxExponent;
            mantissa = 0x8000000000000000ULL;
        } else if (exponent <= 0) {
            // Too small for a normal exponent: the value is scaled by 2^16445, which the reader
            // undoes for exponent 0. So 2^-16383 is stored as 2^62.
            mantissa = static_cast<uint64_t>(std::ldexp(std::fabs(value), ExtendedBias - 1 + 63));
            exponent = 0;
        } else {
            mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
        }
    }
    WriteU64LE(bytes, mantissa);
    WriteU16LE(bytes + 8, static_cast<uint16_t>(exponent | (negative ? 0x8000 : 0)));
}

void ByteWriter::Extended80(long double value) {
    uint8_t field[10];
    WriteExtended80LE(field, value);
    Raw(field, sizeof field);
}

// A patch never grows the buffer; one that would reach past the end is dropped without a word.
void ByteWriter::PatchU16(size_t offset, uint16_t value) {
    if (offset + 2 <= m_bytes.size()) {
        WriteU16LE(m_bytes.data() + offset, value);
    }
}

void ByteWriter::PatchU32(size_t offset, uint32_t value) {
    if (offset + 4 <= m_bytes.size()) {
        WriteU32LE(m_bytes.data() + offset, value);
    }
}

const uint8_t* ByteReader::Take(size_t count) {
    // The count is compared with what is left, since position plus count could wrap for a huge
    // count. The position never exceeds the size, so the subtraction cannot. A refused read does
    // not move the cursor.
    if (m_overrun || count > m_size - m_position) {
        m_overrun = true;
        return nullptr;
    }
    const uint8_t* field = m_bytes + m_position;
    m_position += count;
    return field;
}

uint8_t ByteReader::U8() {
    const uint8_t* field = Take(1);
    return field ? field[0] : 0;
}

uint16_t ByteReader::U16() {
    const uint8_t* field = Take(2);
    return field ? ReadU16LE(field) : 0;
}

uint32_t ByteReader::U32() {
    const uint8_t* field = Take(4);
    return field ? ReadU32LE(field) : 0;
}

uint64_t ByteReader::U64() {
    const uint8_t* field = Take(8);
    return field ? ReadU64LE(field) : 0;
}

float ByteReader::F32() {
    const uint8_t* field = Take(4);
    return field ? ReadF32LE(field) : 0.0f;
}

double ByteReader::F64() {
    const uint8_t* field = Take(8);
    return field ? ReadF64LE(field) : 0.0;
}

long double ByteReader::Extended80() {
    const uint8_t* field = Take(10);
    return field ? ReadExtended80LE(field) : 0.0L;
}

bool ByteReader::Raw(void* target, size_t count) {
    // Nothing to copy: an empty target may have no storage at all.
    if (count == 0)
        return !m_overrun;
    const uint8_t* field = Take(count);
    if (!field) {
        std::memset(target, 0, count);
        return false;
    }
    std::memcpy(target, field, count);
    return true;
}

// All or nothing: with fewer bytes left than asked for, the text is empty, not shortened. Zero
// bytes inside it are kept.
std::string ByteReader::Text(size_t count) {
    const uint8_t* field = Take(count);
    return field ? std::string(reinterpret_cast<const char*>(field), count) : std::string();
}

bool ByteReader::Skip(size_t count) {
    return Take(count) != nullptr;
}

bool ByteReader::SeekTo(size_t offset) {
    // The end itself is a valid place, with nothing left to read.
    if (offset > m_size) {
        m_overrun = true;
        return false;
    }
    m_position = offset;
    return true;
}

namespace {

// The width comes from the array's own type, so the read cannot outgrow it. A stream that ends
// partway through the field counts as failed.
template <size_t Width> bool ReadField(std::istream& in, uint8_t (&field)[Width]) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(field), Width));
}

} // namespace

std::optional<uint16_t> ReadU16LE(std::istream& in) {
    uint8_t field[2];
    return ReadField(in, field) ? std::optional<uint16_t>(ReadU16LE(field)) : std::nullopt;
}

std::optional<uint32_t> ReadU32LE(std::istream& in) {
    uint8_t field[4];
    return ReadField(in, field) ? std::optional<uint32_t>(ReadU32LE(field)) : std::nullopt;
}

std::optional<uint64_t> ReadU64LE(std::istream& in) {
    uint8_t field[8];
    return ReadField(in, field) ? std::optional<uint64_t>(ReadU64LE(field)) : std::nullopt;
}

std::optional<float> ReadF32LE(std::istream& in) {
    uint8_t field[4];
    return ReadField(in, field) ? std::optional<float>(ReadF32LE(field)) : std::nullopt;
}

std::optional<double> ReadF64LE(std::istream& in) {
    uint8_t field[8];
    return ReadField(in, field) ? std::optional<double>(ReadF64LE(field)) : std::nullopt;
}

// Nothing is returned: a failed write shows only in the stream's state.
void WriteU16LE(std::ostream& out, uint16_t value) {
    uint8_t field[2];
    WriteU16LE(field, value);
    out.write(reinterpret_cast<const char*>(field), sizeof field);
}

void WriteU32LE(std::ostream& out, uint32_t value) {
    uint8_t field[4];
    WriteU32LE(field, value);
    out.write(reinterpret_cast<const char*>(field), sizeof field);
}

void WriteU64LE(std::ostream& out, uint64_t value) {
    uint8_t field[8];
    WriteU64LE(field, value);
    out.write(reinterpret_cast<const char*>(field), sizeof field);
}

// The bits go out unchanged as an integer: 1.0f is 0x3F800000, written as 00 00 80 3F.
void WriteF32LE(std::ostream& out, float value) {
    WriteU32LE(out, std::bit_cast<uint32_t>(value));
}

void WriteF64LE(std::ostream& out, double value) {
    WriteU64LE(out, std::bit_cast<uint64_t>(value));
}

} // namespace platform
