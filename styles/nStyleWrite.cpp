// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleWrite.h"

#include "base/NumberFormat.h"
#include "base/ShortTextField.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/ndDBF.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "styles/TStyleRec.h"
#include "styles/nStyleFile.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Creates style set files and changes ranges of slots inside existing ones. New sets, whether
// defaults or imported from a dBASE table or text list, go through SlotWriter, which stages the
// slots and replaces the target only on Commit. Edits load the file with ReadForUpdate, change
// slots in memory and save them with WriteBack; a copy running past the end streams the longer
// file through its own staged file instead. Each path that saves a set also calls ForgetStyleSet
// for it, so that a set held from before is not used after the file has changed.
constexpr int32_t kDbaseFileType = 15;
constexpr int32_t kTemplateStyles = 10;
constexpr size_t kListNameCharacters = 255;

// A style set being written slot by slot into a temporary file beside the target.
class SlotWriter {
public:
    // Must succeed before the first Add, since Add writes to the handle opened here.
    bool Open(const std::string& target) {
        m_target = target;
        return m_file.Open(platform::NativePath(target));
    }
    bool Add(const TStyleRec& style, const std::string& name) {
        // Starting from zeros leaves no stray bytes behind a short name.
        uint8_t slot[kStyleRecordNamed] = {};
        std::memcpy(slot, style.bytes.data(), kStyleRecordOnly);
        // Overwrites the size copied with the style, because each slot written here has the name
        // field after the record whatever size the style came with.
        platform::WriteI32LE(slot + StyleOffset::RecordSize, kStyleRecordNamed);
        WriteShortTextField(slot + kStyleRecordOnly, kStyleSlotNameBytes, name);
        ++m_slots;
        // Failure sticks: after one bad write m_good stays false, later slots are not written and
        // Commit refuses. Callers may therefore ignore this result, as ImportLine does. The slot
        // counter rises even for a failed write.
        return m_good = m_good && platform::WriteHandle(m_file.Handle(), slot, sizeof slot);
    }
    int64_t Slots() const { return m_slots; }
    bool Commit() {
        const bool committed = m_good && m_file.Commit();
        // Runs whether or not the commit worked.
        ForgetStyleSet(m_target);
        return committed;
    }

private:
    platform::StagedFile m_file;
    std::string m_target;
    int64_t m_slots = 0;
    bool m_good = true;
};

// The whole content of a style set file open for update, with its record size; nothing when
// the file is missing, read-only or holds no set.
struct SetContent {
    std::string bytes;
    int64_t recordSize = 0;

    // Rounds down, so an incomplete slot at the end is not counted: 1000 bytes with a record size
    // of 300 hold 3 slots. The division relies on ReadForUpdate having refused record sizes of
    // zero or less.
    int64_t Count() const { return static_cast<int64_t>(bytes.size()) / recordSize; }
    // There is no range check; callers keep the number from 0 to Count() - 1.
    uint8_t* Slot(int64_t number) { return reinterpret_cast<uint8_t*>(bytes.data()) + number * recordSize; }
    TStyleRec Record(int64_t number) {
        TStyleRec style;
        std::memcpy(style.bytes.data(), Slot(number), kStyleRecordOnly);
        return style;
    }
    // Only the style part is replaced. Bytes after it in the slot, such as a name field, stay as
    // they were.
    void Put(int64_t number, const TStyleRec& style) {
        std::memcpy(Slot(number), style.bytes.data(), kStyleRecordOnly);
    }
};

std::optional<SetContent> ReadForUpdate(const std::string& file) {
    const std::string path = platform::NativePath(file);
    if (platform::IsReadOnlyFile(path))
        return std::nullopt;
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    // The record size is read from inside the first slot, so the file must at least reach the end
    // of that four-byte field.
    if (!bytes || bytes->size() < StyleOffset::RecordSize + 4)
        return std::nullopt;
    SetContent content;
    content.recordSize =
        platform::ReadI32LE(reinterpret_cast<const uint8_t*>(bytes->data()) + StyleOffset::RecordSize);
    // A smaller size, including zero or a negative one, would break Count and let Record and Put
    // run past their slot.
    if (content.recordSize < kStyleRecordOnly)
        return std::nullopt;
    content.bytes = std::move(*bytes);
    return content;
}

void WriteBack(const std::string& file, const SetContent& content) {
    platform::ReplaceFileContent(platform::NativePath(file), content.bytes);
    ForgetStyleSet(file);
}

// A whole number written in decimal: optional blanks and sign, then digits only.
std::optional<int32_t> DecimalWhole(const std::string& text) {
    const std::string trimmed = BasicTrimBlanks(text);
    // A sign counts as one leading character, and the size test below then refuses a lone "+" or
    // "-" as well as empty text. "12.5" fails on its point.
    const size_t digits = !trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0;
    if (trimmed.size() == digits || !std::all_of(trimmed.begin() + static_cast<std::ptrdiff_t>(digits),
                                                 trimmed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int32_t value = 0;
    if (!ParseInteger(trimmed, value))
        return std::nullopt;
    return value;
}

// Gives -1 for anything that is not a whole number from 0 to 255, so "256" and "red" are refused
// alike.
int ChannelOf(const std::string& field) {
    const std::optional<int32_t> value = DecimalWhole(field);
    return value && *value >= 0 && *value <= 255 ? *value : -1;
}

TStyleRec ListStyle() {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetRecordSize(kStyleRecordNamed);
    return style;
}

// Each record becomes one slot that starts from default style 0, and every column is offered to
// SetStyleKey under its lower-case name. Without a "name" column the slot's name field stays
// empty.
bool ImportTable(const std::string& source, SlotWriter& out) {
    ndDBF::Tdbf table;
    if (!table.OpenTable(source) || !table.IsOpen())
        return false;
    const int nameColumn = table.ColumnIndex("name");
    for (int32_t record = 0; record < table.RecordCount(); ++record) {
        TStyleRec style = ListStyle();
        for (int column = 0; column < table.ColumnCount(); ++column)
            SetStyleKey(style, platform::LowerAscii(table.ColumnName(column)),
                        table.ReadText(column, record));
        if (!out.Add(style, nameColumn >= 0 ? table.ReadText(nameColumn, record) : std::string()))
            return false;
    }
    return true;
}

// Reads one of two forms. The fields Forest, 0, 128, 0 give a name and a fill colour; otherwise
// the fields after the name are key=value pairs. Every line handed in adds a slot, even an empty
// or partly unreadable one, so slot numbers follow line numbers.
void ImportLine(const std::string& line, SlotWriter& out) {
    TStyleRec style = ListStyle();
    std::string rest = line;
    std::string name = TakeFirstField(rest);
    name.resize(platform::Utf8PrefixLength(name, kListNameCharacters));
    // TakeFirstField removes what it returns, so the form is tested on a copy and rest still holds
    // the red value when it is read below.
    std::string ahead = rest;
    if (!rest.empty() && DecimalWhole(TakeFirstField(ahead))) {
        const int red = ChannelOf(TakeFirstField(rest));
        const int green = ChannelOf(TakeFirstField(rest));
        const int blue = ChannelOf(TakeFirstField(rest));
        // One bad channel leaves the whole default fill colour in place rather than mixing in the
        // valid ones.
        if (red >= 0 && green >= 0 && blue >= 0)
            style.SetFillColour(ColourOf(red, green, blue));
    } else {
        // In this form the name may be written as a pair too: "name=Road" becomes "Road".
        const size_t equals = name.find('=');
        if (equals != std::string::npos)
            name = name.substr(equals + 1);
        while (!rest.empty()) {
            const std::string field = TakeFirstField(rest);
            // Splits at the first equals sign, so the value may contain others; fields without one
            // are skipped.
            const size_t at = field.find('=');
            if (at == std::string::npos)
                continue;
            SetStyleKey(style, platform::LowerAscii(BasicTrimBlanks(field.substr(0, at))),
                        BasicTrimBlanks(field.substr(at + 1)));
        }
    }
    // Set after the keys, so the first field wins over a name given among them.
    style.SetName(name);
    out.Add(style, name);
}

// A text file opened through the base file layer, closed with its line reader when it goes.
class TextFile {
public:
    explicit TextFile(const std::string& path) { OpenToRead(m_handle, path); }
    ~TextFile() {
        if (m_handle >= 0)
            CloseFileHandle(m_handle);
    }
    // A copy would close the same handle twice.
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    bool IsOpen() const { return m_handle >= 0; }
    bool ReadLine(std::string& line) { return ReadTextLine(m_handle, line); }

private:
    int m_handle = -1;
};

bool ImportText(const std::string& source, SlotWriter& out) {
    TextFile file(source);
    if (!file.IsOpen())
        return false;
    std::string line;
    while (file.ReadLine(line))
        ImportLine(platform::DecodeTextBytes(line), out);
    return true;
}

// The text of an ini key, or nothing when the key is missing.
std::optional<std::string> IniKey(const std::string& file, const std::string& section,
                                  const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    // IniText's answer "none" is taken as a missing key, so a name or font literally written as
    // "none" changes nothing either.
    if (value == "none")
        return std::nullopt;
    return value;
}

} // namespace

bool WriteDefaultStyleSet(const std::string& path, int32_t count) {
    SlotWriter out;
    if (!out.Open(path))
        return false;
    // A failed Add ends the loop and Commit then returns false. A count of zero or less commits a
    // set without slots.
    for (int32_t i = 0; i < count; ++i) {
        TStyleRec style;
        DefaultStyle(i, style);
        style.SetName("style " + std::to_string(i));
        if (!out.Add(style, "style " + std::to_string(i)))
            break;
    }
    return out.Commit();
}

void MakeDefaultStyleFile(const std::string& path) {
    const std::string templateSet = BaseFolder + "ktx.st_";
    if (FileIsThere(templateSet)) {
        // The template is copied whole, so its own number of styles applies; the ten built-in
        // defaults serve only when it is absent.
        PlainCopyFile(templateSet, path);
        ForgetStyleSet(path);
        return;
    }
    WriteDefaultStyleSet(path, kTemplateStyles);
}

bool ImportStyleList(const std::string& source, const std::string& target) {
    ResetStyleCache();
    SlotWriter out;
    if (!out.Open(target))
        return false;
    const bool read =
        FileTypeOf(source) == kDbaseFileType ? ImportTable(source, out) : ImportText(source, out);
    // Leaves before Commit, so a source that cannot be opened or yields no slots does not replace
    // an existing target.
    if (!read || out.Slots() == 0)
        return false;
    return out.Commit() && platform::StatPath(platform::NativePath(target)).size > 0;
}

void CopyStyleOverRange(const std::string& file, int32_t source, int32_t first, int32_t last) {
    if (last < first || last < 0 || source < 0)
        return;
    std::optional<SetContent> content = ReadForUpdate(file);
    if (!content || source >= content->Count())
        return;
    const int64_t size = content->recordSize;
    // Taken as a separate copy because the source slot may itself lie in the range being
    // overwritten. It is the full slot, with any bytes after the style part.
    const std::string slot =
        content->bytes.substr(static_cast<size_t>(source * size), static_cast<size_t>(size));
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t count = content->Count();
    // Slots inside the set are replaced in memory; slots past its end are streamed after it, so
    // a long range never needs the whole new set in memory.
    for (int64_t i = from; i <= last && i < count; ++i)
        std::memcpy(content->Slot(i), slot.data(), slot.size());
    if (last < count) {
        WriteBack(file, *content);
        return;
    }
    // A long range can ask for a large file: the disk must hold it before anything is written.
    if (!DriveHasRoom(platform::NativePath(file), (int64_t(last) + 1) * size))
        return;
    platform::StagedFile staged;
    if (!staged.Open(platform::NativePath(file)))
        return;
    const int handle = staged.Handle();
    // Whatever follows the last whole slot goes; the new slots start on a slot boundary.
    bool good = platform::WriteHandle(handle, content->bytes.data(), count * size);
    const std::string empty(static_cast<size_t>(size), '\0');
    // Slots between the old end and the start of the range are filled with zeros. With 5 slots and
    // a range of 7 to 8, slots 5 and 6 are zeros, 7 and 8 are copies, and the file ends with 9
    // slots.
    for (int64_t i = count; good && i <= last; ++i)
        good = platform::WriteHandle(handle, i < from ? empty.data() : slot.data(), size);
    if (good)
        staged.Commit();
    ForgetStyleSet(file);
}

void SetStylesFromIni(const std::string& file, int32_t first, int32_t last, const std::string& iniFile,
                      const std::string& section) {
    // Ranges of fewer than three slots are left alone; the 64-bit sum cannot overflow when first
    // is near the 32-bit limit.
    if (int64_t(last) < int64_t(first) + 2)
        return;
    std::optional<SetContent> content = ReadForUpdate(file);
    if (!content)
        return;
    struct ColourKey {
        const char* key;
        size_t offset;
    };
    const ColourKey colourKeys[] = {{"fill colour", StyleOffset::FillColour},
                                    {"line colour", StyleOffset::LineColour},
                                    {"symbol colour", StyleOffset::SymbolColour}};
    int32_t colours[3];
    for (size_t k = 0; k < 3; ++k)
        colours[k] = IniColour(iniFile, section, colourKeys[k].key);
    // A missing key and an unreadable number both give nothing, and the slots then keep their own
    // value.
    auto realOf = [&](const char* key) -> std::optional<double> {
        const std::optional<std::string> text = IniKey(iniFile, section, key);
        double value = 0;
        if (!text || !ParseReal(*text, value))
            return std::nullopt;
        return value;
    };
    const std::optional<double> lineWidth = realOf("line width");
    const std::optional<double> labelHeight = realOf("label height");
    const std::optional<std::string> name = IniKey(iniFile, section, "name");
    const std::optional<std::string> font = IniKey(iniFile, section, "font");
    const std::optional<std::string> bold = IniKey(iniFile, section, "bold");
    const std::optional<std::string> italic = IniKey(iniFile, section, "italic");

    // The range is cut to the slots that exist, so a negative first or a last beyond the end is
    // accepted here, while GradeFillColours refuses both.
    for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < content->Count(); ++i) {
        TStyleRec style = content->Record(i);
        for (size_t k = 0; k < 3; ++k) {
            // A key that yields 0 or less leaves the slot's colour unchanged.
            if (colours[k] > 0)
                style.SetColour(colourKeys[k].offset, static_cast<uint32_t>(colours[k]));
        }
        if (lineWidth)
            style.SetLineWidth(*lineWidth);
        if (labelHeight)
            style.SetLabelHeight(*labelHeight);
        if (name)
            style.SetName(*name);
        if (font)
            style.SetFontName(*font);
        // A present key always sets the flag: "yes" in any letter case turns it on, any other text
        // turns it off.
        if (bold)
            style.SetByte(StyleOffset::Bold, platform::LowerAscii(*bold) == "yes" ? 1 : 0);
        if (italic)
            style.SetByte(StyleOffset::Italic, platform::LowerAscii(*italic) == "yes" ? 1 : 0);
        content->Put(i, style);
    }
    WriteBack(file, *content);
}

void GradeFillColours(const std::string& file, int32_t first, int32_t last) {
    if (int64_t(last) < int64_t(first) + 2 || first < 0)
        return;
    std::optional<SetContent> content = ReadForUpdate(file);
    if (!content || last >= content->Count())
        return;
    // Both end colours are read before the loop starts rewriting slots.
    const uint32_t from = content->Record(first).FillColour();
    const uint32_t to = content->Record(last).FillColour();
    const double span = double(last) - double(first);
    for (int64_t i = first; i <= last; ++i) {
        TStyleRec style = content->Record(i);
        // The share is a percentage of the way from first to last: for slots 2 to 6 the span is 4,
        // so slot 3 gets 25 and slot 6 gets 100. The length test above keeps the span from being
        // zero.
        style.SetFillColour(BlendColours(from, to, double(i - first) / span * 100.0));
        content->Put(i, style);
    }
    WriteBack(file, *content);
}
