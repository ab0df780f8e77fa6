// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Placeable Windows metafiles and old symbol files written byte by byte for the tests: records
// of the 16-bit metafile format (a 32-bit size in 16-bit words, the function number, the
// parameters), behind the 22-byte placeable header and the 18-byte metafile header.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace wmffixture {

// The methods append records in playing order, and Bytes puts the headers in front. Most arguments
// are cut to 16 bits without a check, so callers must keep them in range.
class TwmfWriter {
public:
    void Record(uint16_t function, const std::vector<int16_t>& words) { Raw(function, words, {}); }
    // A record whose parameters are the words followed by the bytes (padded to a whole word).
    void Raw(uint16_t function, const std::vector<int16_t>& words, const std::vector<uint8_t>& bytes) {
        // The size counts itself as two words and the function as one, and rounds the bytes up to
        // whole words. A font record for "Arial" has 5 words and 14 bytes, so 3 + 5 + 7 = 15.
        const uint32_t size = static_cast<uint32_t>(3 + words.size() + (bytes.size() + 1) / 2);
        U32(m_records, size);
        U16(m_records, function);
        for (const int16_t word : words)
            U16(m_records, static_cast<uint16_t>(word));
        m_records.insert(m_records.end(), bytes.begin(), bytes.end());
        // This padding byte matches the rounding in the size above. Without it the next record
        // would start one byte too early for a reader.
        if (bytes.size() % 2 != 0)
            m_records.push_back(0);
        // These functions create a font, pen or brush. The header needs their number, and Delete
        // does not lower it, so it counts the objects created and not those alive together.
        if (function == 0x02FA || function == 0x02FB || function == 0x02FC || function == 0x0142)
            ++m_objects;
    }
    // The low word comes first: 0x00332211 gives 0x2211 and then 0x0033.
    static std::vector<int16_t> Colour(uint32_t colour) {
        return {static_cast<int16_t>(colour & 0xFFFF), static_cast<int16_t>(colour >> 16)};
    }
    // The width is stored as a point, so a zero for its unused y follows it.
    void Pen(int style, int width, uint32_t colour) {
        std::vector<int16_t> words = {static_cast<int16_t>(style), static_cast<int16_t>(width), 0};
        for (const int16_t w : Colour(colour))
            words.push_back(w);
        Record(0x02FA, words);
    }
    void Brush(int style, uint32_t colour) {
        std::vector<int16_t> words = {static_cast<int16_t>(style)};
        for (const int16_t w : Colour(colour))
            words.push_back(w);
        // A brush record ends with a hatch word, which is zero here.
        words.push_back(0);
        Record(0x02FC, words);
    }
    void Font(int height, int escapement, const std::string& face) {
        // The order is height, width, escapement, orientation and weight. The escapement is in
        // tenths of a degree, so 900 is a quarter turn.
        std::vector<int16_t> words = {static_cast<int16_t>(height), 0, static_cast<int16_t>(escapement), 0,
                                      400};
        // The eight one-byte font properties, from italic to pitch and family, come before the
        // zero-terminated face name.
        std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), face.begin(), face.end());
        bytes.push_back(0);
        Raw(0x02FB, words, bytes);
    }
    // The index is the object's slot in the player's table, counted from 0 in order of creation. A
    // slot freed by Delete is used again by the next object created.
    void Select(int index) { Record(0x012D, {static_cast<int16_t>(index)}); }
    void Delete(int index) { Record(0x01F0, {static_cast<int16_t>(index)}); }
    void TextColour(uint32_t colour) { Record(0x0209, Colour(colour)); }
    void Points(uint16_t function, const std::vector<std::pair<int, int>>& points) {
        std::vector<int16_t> words = {static_cast<int16_t>(points.size())};
        for (const auto& [x, y] : points) {
            words.push_back(static_cast<int16_t>(x));
            words.push_back(static_cast<int16_t>(y));
        }
        Record(function, words);
    }
    void Polygon(const std::vector<std::pair<int, int>>& points) { Points(0x0324, points); }
    void Polyline(const std::vector<std::pair<int, int>>& points) { Points(0x0325, points); }
    void Rectangle(int left, int top, int right, int bottom) {
        // The metafile format stores these parameters from last to first, so bottom leads and left
        // ends the record. The points of Polygon and Polyline are kept in x, y order instead.
        Record(0x041B, {static_cast<int16_t>(bottom), static_cast<int16_t>(right), static_cast<int16_t>(top),
                        static_cast<int16_t>(left)});
    }
    void Ellipse(int left, int top, int right, int bottom) {
        Record(0x0418, {static_cast<int16_t>(bottom), static_cast<int16_t>(right), static_cast<int16_t>(top),
                        static_cast<int16_t>(left)});
    }
    void PatBlt(int x, int y, int width, int height, uint32_t operation) {
        // The raster operation comes first, low word before high word, and the rest follows in
        // reverse order.
        std::vector<int16_t> words = Colour(operation);
        for (const int v : {height, width, y, x})
            words.push_back(static_cast<int16_t>(v));
        Record(0x061D, words);
    }
    // A device-independent pattern brush of the image, as a 24-bit bottom-up bitmap.
    void PatternBrush(const QImage& image) {
        std::vector<uint8_t> dib;
        // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets
        // 16.
        const uint32_t stride = (static_cast<uint32_t>(image.width()) * 3 + 3) & ~3u;
        U32(dib, 40);
        U32(dib, static_cast<uint32_t>(image.width()));
        U32(dib, static_cast<uint32_t>(image.height()));
        U16(dib, 1);
        U16(dib, 24);
        // The last six header fields are zero except the second, the size of the pixel data. With
        // them the header has the 40 bytes announced at its start.
        for (int i = 0; i < 6; ++i)
            U32(dib, i == 1 ? stride * static_cast<uint32_t>(image.height()) : 0);
        // A positive height in the header means that the bottom row comes first, and each pixel is
        // stored as blue, green, red.
        for (int row = image.height() - 1; row >= 0; --row) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, row);
                dib.push_back(static_cast<uint8_t>(qBlue(pixel)));
                dib.push_back(static_cast<uint8_t>(qGreen(pixel)));
                dib.push_back(static_cast<uint8_t>(qRed(pixel)));
            }
            // Adds the padding that the stride allows for, one byte for a width of 5.
            dib.resize(dib.size() + (stride - 3 * static_cast<uint32_t>(image.width())));
        }
        Raw(0x0142, {0, 0}, dib);
    }

    // The whole placeable metafile of the bounding box (units per inch given).
    std::vector<uint8_t> Bytes(int left, int top, int right, int bottom, int unitsPerInch = 1440) const {
        std::vector<uint8_t> out;
        U32(out, 0x9AC6CDD7);
        U16(out, 0);
        for (const int v : {left, top, right, bottom})
            U16(out, static_cast<uint16_t>(v));
        U16(out, static_cast<uint16_t>(unitsPerInch));
        U32(out, 0);
        // The checksum is the exclusive or of the ten words before it, so it has to be worked out
        // after they are written.
        uint16_t checksum = 0;
        for (size_t i = 0; i < 20; i += 2)
            checksum ^= static_cast<uint16_t>(out[i] | out[i + 1] << 8);
        U16(out, checksum);
        // The end record goes onto a copy. Bytes can therefore be called again, or more records
        // added, without an end record in the middle.
        std::vector<uint8_t> records = m_records;
        U32(records, 3); // the end record
        U16(records, 0);
        U16(out, 1);
        U16(out, 9);
        U16(out, 0x0300);
        // The size is in words and leaves out the placeable header: 9 for the metafile header plus
        // the records. With no drawing records it is 9 + 3 = 12.
        U32(out, static_cast<uint32_t>(9 + records.size() / 2));
        U16(out, static_cast<uint16_t>(m_objects));
        U32(out, 64);
        U16(out, 0);
        out.insert(out.end(), records.begin(), records.end());
        return out;
    }

    // Values are written low byte first, whatever the byte order of the machine running the tests.
    static void U16(std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void U32(std::vector<uint8_t>& out, uint32_t v) {
        U16(out, static_cast<uint16_t>(v));
        U16(out, static_cast<uint16_t>(v >> 16));
    }

private:
    std::vector<uint8_t> m_records;
    int m_objects = 0;
};

struct TktsSymbol {
    std::string name;
    std::vector<uint8_t> metafile;
};

// An old symbol file: the title and names zero-terminated (or length-prefixed with the flag),
// the metafiles one after another behind the directory.
inline std::vector<uint8_t> KtsFile(const std::string& title, const std::vector<TktsSymbol>& symbols,
                                    bool lengthPrefixed = false) {
    // The title takes 25 bytes, and a directory of 100 entries of 36 bytes follows, so the first
    // metafile starts at 3625. The directory has a fixed size, so a caller may pass at most 100
    // symbols.
    std::vector<uint8_t> out(25 + 36 * 100, 0);
    // The buffer is already zero, so a text shorter than its field ends in a zero without one
    // being written. Lengths are not checked: a name has the 30 bytes left in its entry, including
    // the terminator or length byte.
    const auto field = [&](size_t at, const std::string& text) {
        if (lengthPrefixed) {
            out[at] = static_cast<uint8_t>(text.size());
            std::copy(text.begin(), text.end(), out.begin() + static_cast<long>(at + 1));
        } else {
            std::copy(text.begin(), text.end(), out.begin() + static_cast<long>(at));
        }
    };
    field(0, title);
    for (size_t i = 0; i < symbols.size(); ++i) {
        const size_t entry = 25 + 36 * i;
        // The offset is taken before the metafile is appended, so it points at its first byte. For
        // the first symbol 3625, or 0x0E29, is stored as 29 0E 00 00.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // The directory keeps the length in 16 bits, so a metafile must stay below 65536 bytes.
        const uint16_t length = static_cast<uint16_t>(symbols[i].metafile.size());
        for (int b = 0; b < 4; ++b)
            out[entry + b] = static_cast<uint8_t>(offset >> (8 * b));
        out[entry + 4] = static_cast<uint8_t>(length);
        out[entry + 5] = static_cast<uint8_t>(length >> 8);
        field(entry + 6, symbols[i].name);
        out.insert(out.end(), symbols[i].metafile.begin(), symbols[i].metafile.end());
    }
    return out;
}

} // namespace wmffixture
