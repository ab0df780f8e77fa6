// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What the drawing-file units share among themselves (bReadDRA.cpp: access to open files;
// bReadDRA_layouts.cpp: the record layouts; bReadDRA_files.cpp: the whole-file services). Not for
// use outside them: everyone else goes through bReadDRA.h.
namespace draRecords {

constexpr int64_t HeaderBytes = 24;
constexpr int64_t EntryBytes = 13;
// The header's object count is 16 bits wide.
constexpr int LargestCount = 65535;
// Record headers carry this version from the writer; a version byte below the oldest read ends
// the file.
constexpr uint8_t WrittenVersion = 240;
constexpr uint8_t OldestVersion = 237;
// The extents of headers of this version and above are hundredths, whole units below.
constexpr uint8_t FirstVersionInHundredths = 239;

bool IsOneOf(int kind, std::initializer_list<int> kinds);

// The marks of a drawing file's first 24 bytes: the newer variant's 100 at offset 4, or an
// old-variant header (version byte 237 to 240, header length 24). A file without them is of
// another kind, whatever its extension, and is neither read nor changed as a drawing.
inline bool IsDrawingFileHeader(const uint8_t* header) {
    constexpr int32_t newerVariantMark = 100;
    if (platform::ReadI32LE(header + 4) == newerVariantMark)
        return true;
    return header[0] >= OldestVersion && header[0] <= WrittenVersion &&
           platform::ReadI32LE(header + 2) == HeaderBytes;
}

// Ground coordinates in hundredths, rounded and held to 32 bits.
int32_t RoundedHundredths(long double value);
// The same for a stored value, rounded in double (where its hundredths are exact).
int32_t RoundedHundredths(const Real48& stored);

// The 24-byte file header; a max equal to its min is written one above it.
void EncodeHeader(const draFileHeader& header, uint8_t* out);
void DecodeHeader(const uint8_t* in, draFileHeader& header);

// Decodes one record (its 24-byte header and its payload, of the length the header states) into
// obj by its kind's layout, over whatever obj held: false for a record whose fields do not fit
// the layout, which leaves obj half filled. A record read gets its stored extents. Vertices come
// from `spare` first when it is given.
bool DecodeRecord(gobRec* obj, const uint8_t* header, int64_t recordPosition,
                  std::span<const uint8_t> payload, TspareVertices* spare = nullptr);

// A stored count of hundredths as the 6-byte real the long-double quotient gives. The quotient in
// double rounds to the same 6-byte real: v / 100 is v / 4 / 25, whose binary fraction repeats
// with a period of at most 20 bits in which no run of like bits is longer than four, so rounding
// to a double first never lands on a halfway point between two 6-byte reals.
//
// The product v × 0.01 in double, within an ulp of the quotient, rounds to the same 6-byte real
// as well: near the 6-byte real's last bit (13 bits above the double's) the quotient's fraction
// never comes within an ulp of a halfway point, and an exact quotient has at most 27 significant
// bits. So rounding is adding half of that bit to the product's bits (a carry runs on into the
// exponent), and the bits are then moved into place; the exponent stays in range for every
// 32-bit count. Checked against the encoding of the quotient for every 32-bit count.
inline uint64_t HundredthsWord(int32_t hundredths) {
    if (hundredths == 0)
        return 0;
    constexpr int droppedBits = 52 - Real48MantissaBits;
    const uint64_t bits =
        std::bit_cast<uint64_t>(static_cast<double>(hundredths) * 0.01) + (uint64_t{1} << (droppedBits - 1));
    const uint64_t exponent = ((bits >> 52) & 0x7FF) - 1023 + Real48ExponentBias;
    const uint64_t mantissa = (bits << 12) >> (12 + droppedBits);
    return exponent | mantissa << 8 | (bits >> 63) << 47;
}

// Four stored counts of hundredths side by side (little-endian, as in a record header) as
// `HundredthsWord` gives each; two at a time in vector registers where there are some. The
// double product rounds as the scalar one does (no contraction: the sum that follows is on its
// bits), and a zero count, which the scalar steps would give an exponent, is masked to zero.
inline void HundredthsWords(const uint8_t* counts, uint64_t (&words)[4]) {
#if defined(__SSE2__)
    constexpr int droppedBits = 52 - Real48MantissaBits;
    const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts));
    const auto twoWords = [](__m128d values) {
        const __m128i bits = _mm_add_epi64(_mm_castpd_si128(_mm_mul_pd(values, _mm_set1_pd(0.01))),
                                           _mm_set1_epi64x(int64_t{1} << (droppedBits - 1)));
        const __m128i exponent =
            _mm_add_epi64(_mm_and_si128(_mm_srli_epi64(bits, 52), _mm_set1_epi64x(0x7FF)),
                          _mm_set1_epi64x(Real48ExponentBias - 1023));
        const __m128i mantissa =
            _mm_slli_epi64(_mm_srli_epi64(_mm_slli_epi64(bits, 12), 12 + droppedBits), 8);
        const __m128i sign = _mm_slli_epi64(_mm_srli_epi64(bits, 63), 47);
        const __m128i nonzero = _mm_castpd_si128(_mm_cmpneq_pd(values, _mm_setzero_pd()));
        return _mm_and_si128(_mm_or_si128(_mm_or_si128(exponent, mantissa), sign), nonzero);
    };
    const __m128i low = twoWords(_mm_cvtepi32_pd(stored));
    const __m128i high = twoWords(_mm_cvtepi32_pd(_mm_shuffle_epi32(stored, 0xEE)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 2), high);
#else
    for (size_t index = 0; index < 4; ++index)
        words[index] = HundredthsWord(platform::ReadI32LE(counts + 4 * index));
#endif
}

inline Real48 HundredthsValue(int32_t hundredths) {
    return Real48::FromWord(HundredthsWord(hundredths));
}

// The record an object is written as. Checks and fills the object as the writer must (written
// flags, circle extents, node names, the own style's number); false, with nothing to write, for
// an object the file cannot hold.
struct EncodedRecord {
    int kind = 0;
    // The record's extents in hundredths; zero for a record without extents.
    bool hasExtents = false;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    platform::ByteWriter payload;
    size_t vertexOffset = 0;
};
bool EncodeObject(gobRec* obj, EncodedRecord& record);

// The last fault of the drawing-file routines, naming the file (`LastDrawingFileError`).
void NoteFault(const std::string& path, const std::string& fault);
void ClearFault();

// Opening with or without the steps that may rewrite the file first (a header repair, the new
// layout of a file a text tool touched).
bool OpenForReading(draFileRecPtr& rec, const std::string& path, bool repair);
// `recounted` (when given) tells whether the header count was taken from the records the file
// holds, which it is whenever they run whole to the end of the file.
bool OpenForAppend(draFileRecPtr& rec, const std::string& path, bool mayRewrite, bool* recounted = nullptr);
bool WriteFileAt(draFileRec* rec, int64_t position, const void* data, int64_t count);

// A record that is there whole, readable and not deleted.
bool IsLiveRecordAt(int file, int64_t position, int64_t length);
bool RecordCountsAsObject(const uint8_t* header);

// Walks the records from the first by their lengths; stops at a record that is incomplete, has
// a version byte below the oldest read or a length that does not advance. Calls
// visit(position, header).
template <typename Visit> void WalkRecords(int file, int64_t length, Visit visit) {
    int64_t position = HeaderBytes;
    uint8_t bytes[HeaderBytes];
    while (position + HeaderBytes <= length &&
           platform::ReadHandleAt(file, bytes, HeaderBytes, position) == HeaderBytes) {
        const int64_t recordLength = platform::ReadI32LE(bytes + 2);
        if (bytes[0] < OldestVersion || recordLength < HeaderBytes || recordLength > length - position) {
            return;
        }
        visit(position, bytes);
        position += recordLength;
    }
}

// A file of the newer variant (int32 100 at offset 4), whose layout the old-variant routines
// must neither walk nor write.
bool IsNewerVariantFile(int file);

// Cuts a last record that a killed write left short (fewer bytes than its header, or fewer than
// its stated length) off the open file, so that what is appended next is read back; the cut is
// noted in the log. A file whose walk stops at damage before its end is left alone. Gives the
// file's length afterwards (-1 when the cut fails). When given, `liveRecords` receives the
// number of live records of a file whose records run whole to its end (after the cut), and -1
// for any other (newer variant, damage in the middle).
int64_t CutTornLastRecord(int file, int64_t length, const std::string& path, int* liveRecords = nullptr);

// Drawings this process last closed after writing, ending in a whole record: the file's
// identity, its length and where its last record starts. An append to one that still has that
// length and a last record that runs exactly to its end needs no walk for a torn last record,
// which on a large drawing costs a read per record; the check of the last record alone finds
// what the walk would.
void NoteWholeEnd(const std::string& path, int64_t lastRecord);
bool EndsWhole(const std::string& path, int file, int64_t length);
// After a change in place of a noted file (its count or a kind byte), that left its end as it
// was: the note follows the new header.
void RenoteWholeEnd(const std::string& path);

// Requests refused because a file is read through a linked drawing.
bool RefusedWhileLinked(const draFileRec& rec, const std::string& what);
// The open files whose last object came through a linked drawing.
const std::vector<const draFileRec*>& FilesReadThroughLinks();

} // namespace draRecords
