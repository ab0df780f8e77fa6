// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadTGR.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "formats/FixedFields.h"
#include "platform/PlainText.h"

namespace {

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kBlank);
}

// A field of millionths of a degree; false when it holds no number.
bool Millionths(const std::string& record, size_t from, size_t count, int32_t& value) {
    value = 0;
    return ParseInteger(Trimmed(FixedField(record, from, count)), value);
}

double Degrees(const std::string& record, size_t from, size_t count) {
    int32_t value = 0;
    Millionths(record, from, count, value);
    return value / 1000000.0;
}

} // namespace

Ttiger::Ttiger() = default;

// The lowered text is kept beside the number because type 0 looks up the class letters in it: "AH"
// becomes "ah" and keeps the classes A and H.
void Ttiger::SetDataType(const std::string& text) {
    m_dataTypeText = LowerText(text);
    if (m_dataTypeText == "tract")
        m_dataType = 3;
    else if (m_dataTypeText == "county")
        m_dataType = 1;
    else
        m_dataType = 0;
}

// The digit matters for class A alone, where a digit outside the listed ones gives 0. Letters are
// matched in upper case.
int32_t Ttiger::ClassStyle(char letter, char digit) {
    switch (letter) {
    case 'A':
        if (digit == '1' || digit == '2')
            return 21;
        if (digit == '3' || digit == '4')
            return 22;
        if (digit == '5' || digit == '7')
            return 23;
        return 0;
    case 'B':
        return 29;
    case 'E':
        return 59;
    case 'F':
        return 58;
    case 'H':
        return 25;
    default:
        return 0;
    }
}

// Keeps one type 2 record in hand. With no file open, or at its end, m_shapeValid turns false,
// which ends the matching loop in ReadObject.
void Ttiger::NextShapeRecord() {
    m_shapeValid = m_shapes.IsOpen() && !m_shapes.AtEnd();
    m_shapeRecord.clear();
    if (m_shapeValid)
        m_shapes.ReadLine(m_shapeRecord);
    // The id is cut untrimmed from the same columns as the line id in ReadObject, so the two
    // compare directly.
    m_shapeLineId = m_shapeValid ? FixedField(m_shapeRecord, 6, 10) : std::string();
}

void Ttiger::ReadHeader() {
    // The shape file of an earlier header read is closed first, so the reading below starts from
    // the first record of the right file.
    m_shapes.CloseFile();
    if (!m_path.empty()) {
        std::string shapePath = m_path;
        shapePath.back() = '2';
        if (FileIsThere(shapePath))
            m_shapes.OpenFile(shapePath);
    }
    NextShapeRecord();
}

// Reads on until a record is accepted. A rejected record still uses up its shape records;
// otherwise they would stay in hand and block the matching of all later lines.
bool Ttiger::ReadObject(gobRec* obj) {
    std::string record;
    while (!AtEnd()) {
        ReadLine(record);
        obj->kind = ObjectLine;
        obj->flags = 0;
        obj->styleNumber = 0;
        // The same object serves each record tried, so the vertices of a rejected one must go.
        ClearObjectNodes(obj);
        AddObjectNode(obj, Degrees(record, 191, 10), Degrees(record, 201, 9));
        const std::string lineId = FixedField(record, 6, 10);
        // The shape record in hand stays from one line to the next: the first one that did not
        // belong to this line belongs to a later one.
        while (m_shapeValid && m_shapeLineId == lineId) {
            // Ten points of 19 columns each, longitude (10) before latitude (9): point 1 starts at
            // 19 and 29, point 10 at 190 and 200.
            for (size_t point = 1; point <= 10; ++point) {
                int32_t longitude = 0, latitude = 0;
                const bool latitudeParses = Millionths(m_shapeRecord, 19 * point + 10, 9, latitude);
                Millionths(m_shapeRecord, 19 * point, 10, longitude);
                if (latitudeParses && longitude != 0)
                    AddObjectNode(obj, longitude / 1000000.0, latitude / 1000000.0);
            }
            // A line may have several shape records, so the loop tests the next one too.
            NextShapeRecord();
        }
        // The end point goes in last, because the vertices must follow the course of the line.
        AddObjectNode(obj, Degrees(record, 210, 10), Degrees(record, 220, 9));
        bool accepted = false;
        if (m_dataType == 1 || m_dataType == 3) {
            const std::string left =
                m_dataType == 1 ? FixedField(record, 135, 3) : FixedField(record, 171, 6);
            const std::string right =
                m_dataType == 1 ? FixedField(record, 138, 3) : FixedField(record, 177, 6);
            // Equal codes mean that the same area lies on both sides, so the line is no boundary.
            accepted = left != right;
            SetObjectString(obj->id, left + "|" + right);
        } else {
            const std::string letter = FixedField(record, 56, 1);
            const std::string digit = FixedField(record, 57, 1);
            // A blank stands in for a missing field, because an empty string has no first
            // character to take.
            obj->styleNumber = ClassStyle(letter.empty() ? ' ' : letter[0], digit.empty() ? ' ' : digit[0]);
            accepted =
                m_dataTypeText.empty() || (!letter.empty() && letter != " " &&
                                           m_dataTypeText.find(LowerText(letter)) != std::string::npos);
            SetObjectString(obj->id, Trimmed(lineId));
        }
        const std::string name = Trimmed(FixedField(record, 20, 30));
        SetObjectString(obj->name, name.empty() ? " " : name);
        if (accepted && obj->count > 1)
            return true;
    }
    return false;
}
