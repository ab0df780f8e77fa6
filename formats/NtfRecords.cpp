// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/NtfRecords.h"

#include "platform/TextCodec.h"

#include <charconv>
#include <cmath>

namespace {

// The code cuts fixed-column NTF lines and records into fields and turns these into text, numbers
// and vertices. NtfField does the cutting by columns counted from 1, and the text, integer and
// number readers build on it, giving an empty text or 0 for a field that is missing or malformed.
// ReadNtfSectionHeader fills the coordinate form that ReadNtfVertices scales and shifts with, so a
// section's header has to be read before its geometry.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Drops the two type digits in front and the two closing characters: "15ABC0%" gives "ABC". The
// result is a view into `line`.
std::string_view NtfLineData(std::string_view line) {
    if (line.size() < 4) {
        return {};
    }
    return line.substr(2, line.size() - 4);
}

// The mark is the last character but one, so the line must come without its CR or LF, which would
// shift it.
bool NtfLineContinues(std::string_view line) {
    return line.size() >= 2 && line[line.size() - 2] == '1';
}

int NtfLineType(std::string_view line) {
    if (line.size() < 2 || !IsDigit(line[0]) || !IsDigit(line[1])) {
        return -1;
    }
    return (line[0] - '0') * 10 + (line[1] - '0');
}

std::string NtfRecordTooLongText(const NtfRecord& record) {
    return "a record of type " + std::to_string(record.type) + " goes on for " +
           std::to_string(record.lines) + " lines, past the " + std::to_string(MaxNtfRecordBytes) +
           " bytes a record can hold; it was passed over";
}

// Both columns are included: 3 to 5 gives three characters from index 2. A field running past the
// end comes back shortened, one starting past it empty.
std::string_view NtfField(std::string_view data, size_t from, size_t to) {
    if (from < 1 || to < from || from > data.size()) {
        return {};
    }
    return data.substr(from - 1, to - from + 1);
}

std::string_view NtfFieldFrom(std::string_view data, size_t from) {
    if (from < 1 || from > data.size()) {
        return {};
    }
    return data.substr(from - 1);
}

std::string NtfText(std::string_view bytes) {
    return platform::DecodeTextBytes(bytes);
}

std::string NtfFieldText(std::string_view data, size_t from, size_t to) {
    return NtfText(TrimBlanks(NtfField(data, from, to)));
}

// A blank field, an overflow and a true 0 all give 0, so a caller cannot tell them apart.
int64_t NtfFieldInteger(std::string_view data, size_t from, size_t to) {
    std::string_view text = TrimBlanks(NtfField(data, from, to));
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole field: "12A" is 0, not 12.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

double NtfFieldNumber(std::string_view data, size_t from, size_t to) {
    std::string_view text = TrimBlanks(NtfField(data, from, to));
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "inf" and "nan" are no numbers of a file.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0;
}

std::string WithoutLeadingZeros(std::string_view text) {
    // The last character stays, so "000" becomes "0" and not an empty text.
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    return std::string(text);
}

void ReadNtfSectionHeader(std::string_view data, NtfCoordinateForm& form) {
    const int64_t length = NtfFieldInteger(data, 13, 17);
    // A length beyond what a line could hold is a damaged header: the default is kept, which at
    // worst reads nonsense coordinates but never loops over the whole record for one vertex.
    form.length = length <= 0 || length > 20 ? 10 : static_cast<int>(length);
    // A blank multiplier would put every vertex on the origin: the one in force stays.
    const double multiplier = NtfFieldNumber(data, 19, 28) / 1000.0;
    if (multiplier > 0) {
        form.multiplier = multiplier;
    }
    // Unlike the multiplier, a blank origin replaces the old one with 0.
    form.originX = NtfFieldNumber(data, 45, 54);
    form.originY = NtfFieldNumber(data, 55, 64);
}

void ReadNtfVertices(const NtfRecord& record, const NtfCoordinateForm& form,
                     std::vector<std::pair<double, double>>& vertices, size_t* end) {
    vertices.clear();
    constexpr size_t firstCoordinate = 12;
    // Set before the early returns, so that the caller has a valid column even when no vertex is
    // read.
    if (end != nullptr) {
        *end = firstCoordinate;
    }
    if (record.type != NtfGeometry2D && record.type != NtfGeometry3D) {
        return;
    }
    const size_t length = static_cast<size_t>(form.length);
    const bool threeD = record.type == NtfGeometry3D;
    // From one x to the next: with length 10 a 2D vertex takes 21 columns (x in 12 to 21, y in 22
    // to 31, next x at 33), a 3D one 32. The height is stepped over, not read.
    const size_t stride = threeD ? 3 * length + 2 : 2 * length + 1;
    const int64_t count = NtfFieldInteger(record.data, 8, 11);
    if (count <= 0) {
        return;
    }
    // The vertices that can begin within the data: 52 characters at stride 21 give 40 / 21 + 1 =
    // 2. This bounds the count from the file before anything is reserved.
    const size_t available =
        record.data.size() < firstCoordinate ? 0 : (record.data.size() - firstCoordinate) / stride + 1;
    const size_t taken = std::min(static_cast<size_t>(count), available);
    vertices.reserve(taken);
    size_t at = firstCoordinate;
    for (size_t i = 0; i < taken; ++i, at += stride) {
        const double x = NtfFieldNumber(record.data, at, at + length - 1);
        const double y = NtfFieldNumber(record.data, at + length, at + 2 * length - 1);
        // Scaled first, then shifted: 12345 with multiplier 1 and origin 400000 is 412345.
        vertices.emplace_back(x * form.multiplier + form.originX, y * form.multiplier + form.originY);
    }
    if (end != nullptr) {
        *end = at;
    }
}

int NtfTextAlignment(char digit) {
    switch (digit) {
    case '3':
    case '4':
    case '5':
        return 1;
    case '6':
    case '7':
    case '8':
        return 2;
    // Any other character, a blank included, falls back to 0.
    default:
        return 0;
    }
}
