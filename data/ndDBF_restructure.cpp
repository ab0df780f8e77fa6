// SPDX-License-Identifier: GPL-3.0-or-later
// Column changes of the older table class: inserting, deleting, changing, moving and adding
// columns. A rebuild writes the new table into the temporary folder and then replaces the
// table file whole, so a failure at any step leaves the old table as it was.
#include "data/ndDBF.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"

#include <algorithm>
#include <set>

namespace {

// The letter, width and decimals a column made from a kind gets.
struct KindLayout {
    char letter;
    int width;
    int decimals;
};

// The kind decides the width of all but text: whole numbers take 12, a decimal takes its decimals
// plus 12 (2 decimals make 14), a date 8, whatever width was passed. Any other kind, the -1 of a
// deletion included, gives a character column of the given width.
KindLayout LayoutOfKind(int kind, int width, int decimals) {
    switch (kind) {
    case ColumnTypeShortInteger:
    case ColumnTypeInteger:
    case ColumnTypeUnsigned:
        return {'N', 12, 0};
    case ColumnTypeYesNo:
        return {'L', 1, 0};
    case ColumnTypeDecimal:
        return {'N', decimals + 12, decimals};
    case ColumnTypeDate:
        return {'D', 8, 0};
    default:
        return {'C', width, 0};
    }
}

// With width 12 and no decimals, 1234567890123 has 13 characters, so the result is empty and
// PaddedFor turns it into blanks.
std::string NumberField(double value, int decimals, int width) {
    std::string text = PadLeft(FormatFixed(value, decimals), width);
    // A number that does not fit is left blank rather than cut to wrong digits.
    return static_cast<int>(text.size()) > width ? std::string() : text;
}

// Text that does not parse counts as 0, so a text column changed to numbers gets 0 for a word like
// "none".
double NumberOf(const std::string& text) {
    double value = 0;
    return ParseReal(TrimOrEmpty(text), value) ? value : 0;
}

// The field text of a column whose letter changes with its width.
std::string ConvertField(const std::string& old, char from, char to, int width, int decimals) {
    if (from == 'C' && to == 'C')
        return old.substr(0, static_cast<size_t>(width));
    // Only the first character decides: "yes" and "Y" give Y, while "1" or a leading blank gives
    // N.
    if (from == 'C' && to == 'L')
        return (!old.empty() && std::toupper(static_cast<unsigned char>(old[0])) == 'Y') ? "Y" : "N";
    // Numbers go through their value, not their characters, so new decimals take effect: "12.5" at
    // 3 decimals becomes "12.500".
    if ((from == 'C' || from == 'N') && to == 'N')
        return NumberField(NumberOf(old), decimals, width);
    if (from == 'L' && to == 'C')
        return old == "Y" ? "Yes" : "No";
    if (from == 'L' && to == 'N')
        return NumberField(old == "Y" ? 1 : 0, decimals, width);
    if (from == 'N' && to == 'L')
        return NumberOf(old) != 0 ? "Y" : "N";
    // The pairs left over, such as a date to text, keep their characters; PaddedFor then brings
    // them to the new width.
    return old;
}

// Numbers are padded on the left so that their digits end at the right edge. The field must come
// out at the column's width, or every field after it in the record would shift.
std::string PaddedFor(const std::string& text, char letter, int width) {
    return letter == 'N' ? FitRight(PadLeft(text, width), width) : FitRight(text, width);
}

// The lines of a field list that hold more than blanks; lines end at CR, LF or both.
std::vector<std::string> ListLines(const std::string& fileName) {
    const auto text = platform::ReadWholeFile(fileName);
    if (!text)
        return {};
    std::vector<std::string> lines = platform::SplitLines(*text, platform::LineEnds::AnyBreak);
    std::erase_if(lines, [](const std::string& line) { return TrimOrEmpty(line).empty(); });
    return lines;
}

} // namespace

namespace ndDBF {

// For columns A, B, C: position 1 with a kind gives A, new, B, C; position 10001 gives A, new, C;
// position 1 with kind -1 gives A, C. With both at -1 every line is copied unchanged, which
// AddColumnsFromList builds on.
int Tdbf::WriteFieldList(const std::string& fileName, int position, int kind, int width, int decimals,
                         const std::string& name) {
    int skip = kind == -1 ? position : -1;
    if (position >= 10000) {
        position %= 10000;
        skip = position;
    }
    const KindLayout layout = LayoutOfKind(kind, width, decimals);
    const std::string newLine = name + "," + std::to_string(layout.width) + "," +
                                std::string(1, layout.letter) + "," + std::to_string(layout.decimals);
    std::string text;
    for (int i = 0; i < ColumnCount(); ++i) {
        if (kind != -1 && i == position && (skip == i || skip == -1))
            text += newLine + "\r\n";
        if (i != skip)
            text += FieldLineOf(Columns()[static_cast<size_t>(i)]) + "\r\n";
    }
    // The loop stops before index ColumnCount(), so a column inserted after the last one gets its
    // line here.
    if (kind != -1 && position == ColumnCount())
        text += newLine + "\r\n";
    if (!platform::ReplaceFileContent(fileName, text))
        return -1;
    // This is the layout's width, which can differ from the one passed in; callers size the new
    // field by it. Only a negative result means failure, since a deletion returns the 0 it passed.
    return layout.width;
}

bool Tdbf::ReplaceTableWith(const std::string& builtTable) {
    const std::string own = FileName();
    // The built table is read into memory and its file removed while the old table is still open,
    // so an unreadable one ends the call with the old table untouched.
    const auto content = platform::ReadWholeFile(builtTable);
    DeleteFileIfThere(builtTable);
    if (!content)
        return false;
    // The object still holds the old columns, offsets and record length; closing and opening again
    // loads those of the file now in place. It is reopened even when the replacement failed, and
    // the result tells which of the two happened.
    CloseFile();
    const bool replaced = platform::ReplaceFileContent(own, *content);
    // The rebuilt table is the same table: it keeps the code page it named (the ".cpg" of a
    // read-only table lies beside the original, not beside the copy worked on).
    const std::optional<TableCodePage> codePage = m_namedCodePage;
    OpenTable(own);
    if (!m_namedCodePage)
        m_namedCodePage = codePage;
    SetChanged(true);
    return replaced;
}

// `build` gets each old record, delete flag first, and fills an empty buffer with the new one. The
// table is put together in memory behind the empty header, written once, completed by `finish` and
// only then handed to ReplaceTableWith. The field list is used up: it is deleted whether or not
// the header could be written.
bool Tdbf::RebuildFrom(const std::string& fieldList,
                       const std::function<void(const std::vector<uint8_t>&, std::vector<uint8_t>&)>& build,
                       const std::function<bool(Tdbf& built)>& finish) {
    const std::string built = TempFolder() + "temp.dbf";
    const int newLength = WriteDbfHeader(built, fieldList, &m_error);
    DeleteFileIfThere(fieldList);
    if (newLength <= 0)
        return false;
    auto content = platform::ReadWholeFile(built);
    if (!content)
        return false;
    std::string bytes = std::move(*content);
    // The rebuilt table keeps the language driver of the old one: the code page its text is in.
    if (bytes.size() > 29)
        bytes[29] = static_cast<char>(m_records.LanguageDriver());
    const int32_t count = RecordCount();
    bytes.reserve(bytes.size() + static_cast<size_t>(count) * static_cast<size_t>(newLength));
    std::vector<uint8_t> old;
    std::vector<uint8_t> fresh;
    // Record n of the old table becomes record n of the new one, so record numbers held elsewhere
    // stay good.
    for (int32_t record = 0; record < count; ++record) {
        if (!m_records.ReadRecord(record, old)) {
            m_error = FileNameOf(FileName()) + ": record " + std::to_string(record + 1) + " cannot be read";
            DeleteFileIfThere(built);
            return false;
        }
        fresh.clear();
        build(old, fresh);
        // Brings the record to the length the header promises: bytes that `build` left out, such
        // as the new fields of AddColumnsFromList, become zeros. A record of another length would
        // put all later ones out of step.
        fresh.resize(static_cast<size_t>(newLength), 0);
        bytes.append(reinterpret_cast<const char*>(fresh.data()), fresh.size());
    }
    // The header was written for an empty table, so the record count in bytes 4 to 7, lowest byte
    // first, has to be set once the records are appended.
    platform::WriteU32LE(reinterpret_cast<uint8_t*>(bytes.data()) + 4, static_cast<uint32_t>(count));
    if (!platform::ReplaceFileContent(built, bytes)) {
        DeleteFileIfThere(built);
        return false;
    }
    if (finish) {
        Tdbf table;
        table.m_namedCodePage = CodePage();
        // OpenTable can leave the object without a file, as it does for a missing or empty one, so
        // IsOpen is asked as well before `finish` runs.
        const bool finished = table.OpenTable(built) && table.IsOpen() && finish(table);
        if (!finished && m_error.empty())
            m_error = FileNameOf(FileName()) + ": the rebuilt table cannot be completed";
        // Closed before the file is deleted or read back, so that what `finish` wrote is in it and
        // no open handle is in the way.
        table.CloseFile();
        if (!finished) {
            DeleteFileIfThere(built);
            return false;
        }
    }
    return ReplaceTableWith(built);
}

// A position equal to ColumnCount() appends. Existing records get a start value by kind: zero, "N"
// or today's date, and blanks for the kinds without a case below.
bool Tdbf::InsertColumn(int position, int kind, int width, int decimals, const std::string& name) {
    if (!IsOpen() || position < 0 || position > ColumnCount())
        return false;
    const std::string list = TempFolder() + "def.txt";
    const int written = WriteFieldList(list, position, kind, width, decimals, name);
    if (written < 0)
        return false;
    const KindLayout layout = LayoutOfKind(kind, width, decimals);
    std::string start;
    switch (kind) {
    case ColumnTypeInteger:
        start = "0";
        break;
    case ColumnTypeYesNo:
        start = "N";
        break;
    case ColumnTypeDecimal:
        start = FormatFixed(0, layout.decimals);
        break;
    case ColumnTypeDate:
        start = DbfDateText(Today());
        break;
    default:
        break;
    }
    start = FitRight(start, written);
    // Offsets count the delete flag, so with a first column at 1 that is 5 wide, inserting at
    // position 1 splits each record at byte 6. At the end the split is the record length and
    // nothing follows the new field.
    const size_t split = position < ColumnCount() ? Columns()[static_cast<size_t>(position)].offset
                                                  : static_cast<size_t>(m_records.RecordLength());
    return RebuildFrom(list, [&](const std::vector<uint8_t>& old, std::vector<uint8_t>& fresh) {
        fresh.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(split));
        fresh.insert(fresh.end(), start.begin(), start.end());
        fresh.insert(fresh.end(), old.begin() + static_cast<std::ptrdiff_t>(split), old.end());
    });
}

bool Tdbf::DeleteColumn(int column) {
    if (!IsOpen() || column < 0 || column >= ColumnCount())
        return false;
    const std::string list = TempFolder() + "def.txt";
    if (WriteFieldList(list, column, -1, 0, 0, "") < 0)
        return false;
    const columnRec c = Columns()[static_cast<size_t>(column)];
    // For a column at offset 6 that is 3 wide, bytes 0 to 5 and those from 9 on are kept.
    return RebuildFrom(list, [&](const std::vector<uint8_t>& old, std::vector<uint8_t>& fresh) {
        fresh.assign(old.begin(), old.begin() + c.offset);
        fresh.insert(fresh.end(), old.begin() + c.offset + c.width, old.end());
    });
}

// Works in two ways. With the width unchanged only the descriptor is rewritten in place and the
// records keep their bytes; otherwise the table is rebuilt with the field converted. The test
// takes the width as passed in, before LayoutOfKind has its say.
bool Tdbf::ChangeColumn(int column, int kind, int width, int decimals, const std::string& name) {
    if (!IsOpen() || column < 0 || column >= ColumnCount())
        return false;
    // Names are compared in their stored form, and the column itself is left out, so it may keep
    // its name.
    const std::string stored = StoredColumnName(name);
    for (int i = 0; i < ColumnCount(); ++i)
        if (i != column && Columns()[static_cast<size_t>(i)].name == stored) {
            m_error = FileNameOf(FileName()) + ": a column \"" + stored + "\" is there already";
            return false;
        }
    const columnRec old = Columns()[static_cast<size_t>(column)];
    if (width == old.width) {
        // Decimals are stored in one byte, hence the range. The width needs no check here, being
        // equal to one already stored.
        if (decimals < 0 || decimals > 255)
            return false;
        std::string descriptor(18, '\0');
        const std::string cut = UpperText(name).substr(0, 11);
        descriptor.replace(0, cut.size(), cut);
        descriptor[11] = kind == ColumnTypeText    ? 'C'
                         : kind == ColumnTypeYesNo ? 'L'
                         : kind == ColumnTypeDate  ? 'D'
                                                   : 'N';
        descriptor[16] = static_cast<char>(width);
        descriptor[17] = static_cast<char>(decimals);
        // Descriptors follow a 32-byte header, 32 bytes each, so column 2 starts at byte 96. Name
        // and letter fill bytes 0 to 11, width and decimals bytes 16 and 17; the four between are
        // stepped over and keep what the file holds.
        const int64_t at = 32 + 32 * static_cast<int64_t>(column);
        if (!Seek(at) || !WriteBytes(descriptor.data(), 12) || !Seek(at + 16) ||
            !WriteBytes(descriptor.data() + 16, 2))
            return false;
        // The loaded column follows the file only after both writes succeeded. No offset changes,
        // because the width is the same.
        columnRec& c = m_records.Columns()[static_cast<size_t>(column)];
        c.name = cut.substr(0, cut.find('\0'));
        c.letter = descriptor[11];
        c.width = static_cast<uint8_t>(width);
        c.decimals = static_cast<uint8_t>(decimals);
        return true;
    }
    const KindLayout layout = LayoutOfKind(kind, width, decimals);
    // The width has to fit one byte of the descriptor: a decimal column with 244 decimals would be
    // 256 wide and is refused.
    if (layout.width < 0 || layout.width > 255) {
        m_error = FileNameOf(FileName()) + ": a field is at most 255 characters wide";
        return false;
    }
    const std::string list = TempFolder() + "def.txt";
    // The added 10000 asks WriteFieldList to replace the column instead of inserting before it:
    // column 3 goes in as 10003.
    const int written = WriteFieldList(list, 10000 + column, kind, width, decimals, TrimOrEmpty(name));
    if (written < 0)
        return false;
    // The bytes before and after the field are copied as they are. An 8-wide "   12.50" changed to
    // a decimal with 3 decimals becomes "12.500" behind 9 blanks, 15 wide.
    return RebuildFrom(list, [&](const std::vector<uint8_t>& record, std::vector<uint8_t>& fresh) {
        const std::string field(record.begin() + old.offset, record.begin() + old.offset + old.width);
        const std::string text = PaddedFor(
            ConvertField(field, old.letter, layout.letter, written, layout.decimals), layout.letter, written);
        fresh.assign(record.begin(), record.begin() + old.offset);
        fresh.insert(fresh.end(), text.begin(), text.end());
        fresh.insert(fresh.end(), record.begin() + old.offset + old.width, record.end());
    });
}

// Swaps the column with its left neighbour in place. The two fields together fill the same bytes
// as before, so the record length and all other offsets stand and no rebuild is needed.
bool Tdbf::MoveColumnLeft(int column) {
    if (!IsOpen() || column <= 0 || column >= ColumnCount())
        return false;
    columnSet& columns = m_records.Columns();
    const columnRec left = columns[static_cast<size_t>(column) - 1];
    const columnRec right = columns[static_cast<size_t>(column)];
    columnRec movedLeft = right;
    movedLeft.offset = left.offset;
    columnRec movedRight = left;
    // With the left column at 1 and 5 wide and the right one 3 wide, the right moves to 1 and the
    // left to 4.
    movedRight.offset = static_cast<uint16_t>(left.offset + right.width);

    uint8_t descriptors[64];
    // The 32-byte header plus 32 * (column - 1) bytes of earlier descriptors comes to 32 * column,
    // so the 64 bytes from here are the two descriptors.
    const int64_t at = 32 * static_cast<int64_t>(column);
    if (!Seek(at) || ReadBytes(descriptors, 64) != 64)
        return false;
    uint8_t swapped[64];
    std::copy(descriptors + 32, descriptors + 64, swapped);
    std::copy(descriptors, descriptors + 32, swapped + 32);
    if (!Seek(at) || !WriteBytes(swapped, 64))
        return false;
    columns[static_cast<size_t>(column) - 1] = movedLeft;
    columns[static_cast<size_t>(column)] = movedRight;

    std::vector<uint8_t> record;
    for (int32_t r = 0; r < RecordCount(); ++r) {
        if (!m_records.ReadRecord(r, record))
            return false;
        // The fields are read from `record` and written into this copy, because old and new places
        // overlap and an in-place move would read bytes already overwritten. The copy also carries
        // the delete flag and the other fields.
        std::vector<uint8_t> moved(record);
        std::copy(record.begin() + right.offset, record.begin() + right.offset + right.width,
                  moved.begin() + movedLeft.offset);
        std::copy(record.begin() + left.offset, record.begin() + left.offset + left.width,
                  moved.begin() + movedRight.offset);
        if (!m_records.WriteRecord(r, moved))
            return false;
    }
    SetChanged(true);
    return true;
}

bool Tdbf::MoveColumnRight(int column) {
    // Moving right is the right neighbour moving left. The last column passes ColumnCount(), which
    // is refused there.
    return MoveColumnLeft(column + 1);
}

// Columns whose names the table already has are skipped, so adding the same list a second time
// changes nothing.
bool Tdbf::AddColumnsFromList(const std::string& fieldListFile) {
    if (!IsOpen())
        return false;
    const std::string list = TempFolder() + "def1.txt";
    if (WriteFieldList(list, -1, -1, 0, 0, "") < 0)
        return false;
    auto text = platform::ReadWholeFile(list);
    if (!text)
        return false;
    std::set<std::string> names;
    for (const columnRec& c : Columns())
        names.insert(c.name);
    // The new columns start at this index in the rebuilt table: with 3 old and 2 added they are 3
    // and 4.
    const int oldCount = ColumnCount();
    int added = 0;
    for (const std::string& line : ListLines(fieldListFile)) {
        // The name is taken off a copy, so that `line` can be appended whole. As new names enter
        // the set too, a name listed twice is added once, from its first line.
        std::string rest = line;
        // Names are compared as the table stores them, so "id" is the column ID.
        if (!names.insert(StoredColumnName(TrimOrEmpty(TakeFirstField(rest)))).second)
            continue;
        *text += line + "\r\n";
        ++added;
    }
    if (added == 0) {
        DeleteFileIfThere(list);
        return true;
    }
    if (!platform::ReplaceFileContent(list, *text))
        return false;
    // The old fields keep their places; the new ones follow with their defaults, written into the
    // rebuilt table before it takes the old one's place, so that a killed run leaves the old table
    // or the whole new one.
    return RebuildFrom(
        list, [](const std::vector<uint8_t>& old, std::vector<uint8_t>& fresh) { fresh = old; },
        [oldCount](Tdbf& built) {
            // The new fields hold zero bytes at this point. One default that cannot be written
            // gives up the whole rebuild.
            for (int32_t r = 0; r < built.RecordCount(); ++r)
                for (int c = oldCount; c < built.ColumnCount(); ++c)
                    if (!built.WriteDefault(c, r))
                        return false;
            return true;
        });
}

} // namespace ndDBF
