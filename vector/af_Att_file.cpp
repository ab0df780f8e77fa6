// SPDX-License-Identifier: GPL-3.0-or-later
// Attribute documents: loading and saving in both forms, column models and list helpers.
#include "vector/af_Att.h"

#include "base/nOS.h"
#include "data/ad_base.h"
#include "platform/FileSystem.h"

#include <QByteArray>

#include <utility>

namespace {

// A node as the list readers take a branch: type 0, or a node with children and no value, as
// the text form gives a branch back (it reads every element without a type as text).
bool IsBranch(const Tatt& node) {
    if (node.type == AttType::Branch)
        return true;
    // Both conditions on a text node matter: one that has a value, or has neither value nor
    // children, is a plain text and is refused as a branch.
    return node.type == AttType::Text && node.Value().Size() == 0 && node.Count() > 0;
}

// The node's value bytes read as items of `itemBytes` each, whatever its type.
template <typename Item, typename ReadItem>
std::vector<Item> ItemsOf(const Tatt& node, size_t itemBytes, ReadItem readItem) {
    // The bytes are read where the node keeps them; the list built here is a copy, so it stays
    // valid when the node changes later.
    const TattValue value = node.Value();
    // The division drops an incomplete item at the end, so no read passes the last byte: 20 bytes
    // at 16 an item give one pair, and 4 bytes are ignored. A node without a value gives an empty
    // list.
    std::vector<Item> list(static_cast<size_t>(value.Size()) / itemBytes);
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = readItem(value.Data() + itemBytes * i);
    return list;
}

Txyvalues PairsOf(const Tatt& node) {
    // A pair is two little-endian doubles, x at byte 0 and y at byte 8 of its 16, so pair i begins
    // at byte 16 * i.
    return ItemsOf<TxyRec>(node, 16, [](const uint8_t* at) {
        return TxyRec{platform::ReadF64LE(at), platform::ReadF64LE(at + 8)};
    });
}

TiList IntegersOf(const Tatt& node) {
    return ItemsOf<int32_t>(node, 4, [](const uint8_t* at) { return platform::ReadI32LE(at); });
}

Tdlist DoublesOf(const Tatt& node) {
    return ItemsOf<double>(node, 8, [](const uint8_t* at) { return platform::ReadF64LE(at); });
}

// A single integer or double holds the same bytes as a list of one of them: the text form
// writes a list of one without its count and gives it back as the single value.
bool IsIntList(const Tatt& node) {
    return node.type == AttType::IntList || node.type == AttType::Integer;
}

bool IsDoubleList(const Tatt& node) {
    return node.type == AttType::DoubleList || node.type == AttType::Double;
}

// One member at the path as a single list; several as children "loop 0", "loop 1", ... of a
// branch at the path.
template <typename Member, typename Store>
void WriteMembers(Tatt& node, const std::string& path, const std::vector<Member>& members, Store store) {
    // This comes before `FindPath`, so an empty list makes no node at the path, and a node that is
    // already there stays as it was.
    if (members.empty())
        return;
    Tatt* target = node.FindPath(path, true);
    if (members.size() == 1) {
        // A single member needs no "loop" level, so the node at the path has the list's own type.
        // `ReadMembers` tells the two layouts apart by that type.
        store(*target, members.front());
        return;
    }
    // What the node held is cleared before it becomes a branch, so that entries of an earlier,
    // longer write do not stay among the new ones.
    target->Clear();
    target->type = AttType::Branch;
    for (size_t i = 0; i < members.size(); ++i)
        store(target->Child(target->AddNamed("loop " + std::to_string(i))), members[i]);
}

// Reads back what `WriteMembers` wrote. The result is false when there is no node at the path, or
// when it is neither a single list nor a branch. A branch without children is a success with no
// members.
template <typename Member, typename IsSingle, typename Read>
bool ReadMembers(const Tatt& node, const std::string& path, std::vector<Member>& members, IsSingle isSingle,
                 Read read) {
    // Cleared before the first return, so a caller that ignores a false result sees an empty list
    // and not the members of an earlier read.
    members.clear();
    const Tatt* source = node.Find(path);
    if (!source)
        return false;
    if (isSingle(*source)) {
        members.push_back(read(*source));
        return true;
    }
    if (!IsBranch(*source))
        return false;
    // Children are taken by position; neither their names nor their types are checked. Each child
    // gives one member, so one with too few bytes for an item still counts, as an empty list.
    for (int i = 0; i < source->Count(); ++i)
        members.push_back(read(source->Child(i)));
    return true;
}

bool IsTextColumn(int type) {
    // Long texts are not included: such a column gets no width and no pick list, neither in
    // `WriteColumns` nor in `ReadColumns`.
    return type == AttType::Text || type == AttType::WideText;
}

} // namespace

TattFile::TattFile() {
    attributes.name = "attributes";
}

void TattFile::Clear() {
    document.Clear();
    attributes.Clear();
    // Four zeros stand for "no extent": `BeforeSave` then writes none.
    minX = minY = maxX = maxY = 0;
}

// ---- loading and saving

void TattFile::AfterLoad() {
    // The lookup goes through a const view, since loading should only look for the node and not
    // alter the document.
    const Tatt* extent = std::as_const(document).Find("extent");
    // The count is tested because four values are indexed below. With a list of three, or none at
    // all, the extent keeps the zeros that `Clear` gave it; values after the fourth are ignored.
    if (extent && extent->type == AttType::DoubleList && extent->ItemCount() >= 4) {
        const Tdlist values = DoublesOf(*extent);
        minX = values[0];
        minY = values[1];
        maxX = values[2];
        maxY = values[3];
    }
    const Tatt* stored = std::as_const(document).Find("attributes");
    if (stored && stored->Count() > 0)
        attributes.Assign(*stored);
}

void TattFile::BeforeSave() {
    // One coordinate other than zero is enough: 0, 0, 100, 50 is written. The order minX, minY,
    // maxX, maxY is the one `AfterLoad` reads by position. The node goes into the document itself,
    // so saving changes the tree in memory too.
    if (minX != 0 || minY != 0 || maxX != 0 || maxY != 0)
        document.FindPath("extent", true)->SetDoubleList({minX, minY, maxX, maxY});
    if (attributes.Count() > 0)
        document.Child(document.AddNamed("attributes")).Assign(attributes);
}

bool TattFile::LoadBinary(const std::string& fileName) {
    lastError.clear();
    if (!nOS::OS().FileExists(fileName)) {
        lastError = fileName + ": the file does not exist";
        return false;
    }
    // The file is read into memory before anything is cleared, so both failures above and below
    // leave the document that was loaded before untouched.
    platform::MemoryStream stream;
    if (!stream.LoadFromFile(fileName)) {
        lastError = fileName + ": the file cannot be read";
        return false;
    }
    LoadFromStream(stream);
    return true;
}

void TattFile::LoadFromStream(platform::MemoryStream& stream) {
    // `AfterLoad` sets the extent and the attributes only when it finds their nodes. Without this
    // clearing, a document that has none would keep those of the one before it.
    Clear();
    document.ReadFromStream(stream);
    AfterLoad();
}

bool TattFile::SaveToStream(platform::MemoryStream& stream) {
    // Must run before the tree is written, since the extent and the attributes are kept outside
    // `document` until then.
    BeforeSave();
    if (!document.WriteToStream(stream)) {
        // No file is known here, so the message has no name in it; `SaveBinary` puts the name in
        // front.
        lastError = "the document is larger than its binary form can hold";
        return false;
    }
    return true;
}

bool TattFile::SaveBinary(const std::string& fileName) {
    lastError.clear();
    // The whole binary form is built in memory first. When the document is too large for it, the
    // function returns before the file is touched.
    platform::MemoryStream stream;
    if (!SaveToStream(stream)) {
        lastError = fileName + ": " + lastError;
        return false;
    }
    if (!stream.SaveToFile(fileName)) {
        lastError = fileName + ": the file cannot be written";
        return false;
    }
    return true;
}

bool TattFile::LoadXml(const std::string& fileName) {
    // Unlike `LoadBinary`, this clears before the file is opened, so a failed load does not leave
    // the earlier document in place.
    Clear();
    const bool whole = textWriter.ReadFile(document, fileName);
    lastError = textWriter.lastError;
    // Runs after a failed read as well, so the extent and attributes match whatever part of the
    // document was read. The caller learns of the failure from the result and `lastError`.
    AfterLoad();
    return whole;
}

bool TattFile::SaveXml(const std::string& fileName) {
    lastError.clear();
    BeforeSave();
    std::vector<std::string> lines{"<Kartolo>"};
    // The fixed root element stands for the document node, so only its children are written; a
    // name or value of the document node itself does not reach the file.
    for (int i = 0; i < document.Count(); ++i)
        textWriter.WriteNode(document.Child(i), lines);
    lines.emplace_back("</Kartolo>");
    size_t length = 0;
    // Each line takes two bytes more for its line end, so the string is allocated once. A document
    // without nodes has 9 + 2 bytes for the opening tag and 10 + 2 for the closing one, 23 in all.
    for (const std::string& line : lines)
        length += line.size() + 2;
    std::string content;
    content.reserve(length);
    for (const std::string& line : lines) {
        content += line;
        content += "\r\n";
    }
    if (!platform::ReplaceFileContent(fileName, content)) {
        lastError = fileName + ": the file cannot be written";
        return false;
    }
    return true;
}

// ---- column models

void TattFile::WriteColumns(Tatt& node, const std::string& path, const Tcolumns& columns) {
    Tatt& target = *node.FindPath(path, true);
    // The node is cleared even when there are no columns, so old column entries do not outlive the
    // model that had them.
    target.Clear();
    for (int index = 0; index < columns.Count(); ++index) {
        const TcolumnRec* column = columns.Column(index);
        // A missing column leaves no gap: the entries after it move up, so an entry's position may
        // be lower than its column's index.
        if (!column)
            continue;
        Tatt& entry = target.Child(target.AddNamed(column->name));
        entry.type = column->type;
        entry.SetValue(column->defaultValue);
        // The value's setter stores a date as a date-time and a long text as a text, in the same
        // layout: the entry keeps the column's own type.
        entry.type = column->type;
        // A caption equal to the name is left out because `ReadColumns` takes the entry's name
        // when there is none. An empty caption therefore comes back as the name.
        if (!column->caption.empty() && column->caption != column->name)
            entry.WriteText("caption", column->caption);
        if (IsTextColumn(column->type)) {
            entry.WriteInteger("width", column->width);
            const TpickListRec& pick = column->pickList;
            if (!pick.choices.empty()) {
                Tatt& pickList = entry.Child(entry.AddNamed("picklist"));
                for (size_t i = 0; i < pick.choices.size(); ++i)
                    pickList.Child(pickList.AddNamed("p" + std::to_string(i))).SetText(pick.choices[i]);
            }
            // Where the choices come from: without it a column's list is no list on reading.
            if (pick.kind != PickListNone) {
                entry.WriteInteger("pickkind", pick.kind);
                if (!pick.pickFile.empty())
                    entry.WriteText("pickfile", pick.pickFile);
                if (!pick.pickTable.empty())
                    entry.WriteText("picktable", pick.pickTable);
                if (!pick.pickField.empty())
                    entry.WriteText("pickfield", pick.pickField);
                if (pick.sorted)
                    entry.WriteBoolean("picksorted", true);
            }
        }
        // From here on only settings that differ from the usual ones are written. `ReadColumns`
        // keeps what a new column record holds when an entry is absent, so 2 here, and 0, 1000000
        // and 1 below, have to agree with the record's initial values.
        if (column->type == AttType::Double && column->decimals != 2)
            entry.WriteInteger("decplaces", column->decimals);
        if (column->min != 0)
            entry.WriteDouble("min", column->min);
        if (column->max != 1000000)
            entry.WriteDouble("max", column->max);
        if (column->areax != 1)
            entry.WriteDouble("areax", column->areax);
        if (column->hidden)
            entry.WriteBoolean("hide", true);
        if (column->readOnly)
            entry.WriteBoolean("readonly", true);
        if (column->wantTotal)
            entry.WriteBoolean("wanttotal", true);
    }
}

bool TattFile::ReadColumns(const Tatt& node, const std::string& path, Tcolumns& columns) {
    columns.Clear();
    const Tatt* source = node.Find(path);
    if (!source)
        return false;
    // The records are made before the loop, which dereferences `Column(index)` without a test.
    columns.SetCount(source->Count());
    for (int index = 0; index < source->Count(); ++index) {
        const Tatt& entry = source->Child(index);
        TcolumnRec& column = *columns.Column(index);
        // The type is set first because the tests below, for the text settings and the decimals,
        // look at `column.type`.
        column.SetType(entry.type);
        column.name = entry.name;
        column.defaultValue = entry.GetValue();
        column.caption = entry.ReadText("caption", entry.name);
        if (IsTextColumn(column.type)) {
            // The column's present value is passed as the default, here and for the settings
            // below, so an absent entry changes nothing.
            column.width = entry.ReadInteger("width", column.width);
            if (const Tatt* pickList = entry.Find("picklist")) {
                // The choices are taken in the order of the children, and their names "p0", "p1"
                // are not looked at.
                for (int i = 0; i < pickList->Count(); ++i)
                    column.pickList.choices.push_back(pickList->Child(i).AsText());
            }
            column.pickList.kind = entry.ReadInteger("pickkind", column.pickList.kind);
            column.pickList.pickFile = entry.ReadText("pickfile", column.pickList.pickFile);
            column.pickList.pickTable = entry.ReadText("picktable", column.pickList.pickTable);
            column.pickList.pickField = entry.ReadText("pickfield", column.pickList.pickField);
            column.pickList.sorted = entry.ReadBoolean("picksorted", column.pickList.sorted);
        }
        if (column.type == AttType::Double)
            column.decimals = entry.ReadInteger("decplaces", column.decimals);
        column.min = entry.ReadDouble("min", column.min);
        column.max = entry.ReadDouble("max", column.max);
        column.areax = entry.ReadDouble("areax", column.areax);
        column.hidden = entry.ReadBoolean("hide", false);
        column.readOnly = entry.ReadBoolean("readonly", false);
        column.wantTotal = entry.ReadBoolean("wanttotal", false);
    }
    return true;
}

void TattFile::WriteObjectData(Tatt& node, const std::string& path, const Tcolumns& columns) {
    Tatt& target = *node.FindPath(path, true);
    target.Clear();
    for (int index = 0; index < columns.Count(); ++index) {
        const TcolumnRec* column = columns.Column(index);
        // A value equal to its column's default is not stored: with default "0", an object whose
        // value is "0" gets no entry. Whoever reads the data needs the column model to fill in
        // what is absent.
        if (!column || column->value == column->defaultValue)
            continue;
        Tatt& entry = target.Child(target.AddNamed(column->name));
        entry.type = column->type;
        entry.SetValue(column->value);
    }
}

// ---- values handed over

std::unique_ptr<QImage> TattFile::TakeBitmap(Tatt& node) {
    // A picture that is already decoded is handed over as it is; otherwise it is made from the
    // value bytes. The pointer is never null, but bytes that are no valid bitmap give a null
    // `QImage`, which the caller can test with `isNull`.
    if (!node.bitmap) {
        const std::string_view bytes = node.Value().Bytes();
        node.bitmap = std::make_unique<QImage>();
        // `fromRawData` does not copy: the array points into the node's value, which has to stay
        // unchanged until the decoding returns.
        node.bitmap->loadFromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                  "BMP");
    }
    // The caller becomes the owner and the node is left without a picture, so another call decodes
    // the value bytes again.
    return std::move(node.bitmap);
}

platform::MemoryStream TattFile::TakeStream(Tatt& node) {
    return node.TakeValue();
}

// ---- typed helpers

void TattFile::WriteText(Tatt& node, const std::string& path, const std::string& text) {
    node.WriteText(path, text);
}

void TattFile::WriteInteger(Tatt& node, const std::string& path, int32_t value) {
    node.WriteInteger(path, value);
}

void TattFile::WriteDouble(Tatt& node, const std::string& path, double value) {
    node.WriteDouble(path, value);
}

void TattFile::WriteBoolean(Tatt& node, const std::string& path, bool value) {
    node.WriteBoolean(path, value);
}

void TattFile::WriteXyList(Tatt& node, const std::string& path, const Txyvalues& list) {
    // An empty list is passed on too, so the node at the path is made in any case, unlike in
    // `WriteChains`.
    node.FindPath(path, true)->SetXyList(list);
}

void TattFile::WriteIntList(Tatt& node, const std::string& path, const TiList& list) {
    node.FindPath(path, true)->SetIntList(list);
}

void TattFile::WriteDoubleList(Tatt& node, const std::string& path, const Tdlist& list) {
    node.FindPath(path, true)->SetDoubleList(list);
}

void TattFile::WriteChains(Tatt& node, const std::string& path, const TpolyXyValues& chains) {
    // One chain is stored just as `WriteXyList` would store it, and `ReadXyList` can read it. Two
    // or more make a branch, which `ReadXyList` refuses and only `ReadChains` takes.
    WriteMembers(node, path, chains, [](Tatt& target, const Txyvalues& chain) { target.SetXyList(chain); });
}

void TattFile::WriteIntLists(Tatt& node, const std::string& path, const TpolyIlist& lists) {
    WriteMembers(node, path, lists, [](Tatt& target, const TiList& list) { target.SetIntList(list); });
}

std::string TattFile::ReadText(const Tatt& node, const std::string& path, const std::string& defaultText) {
    return node.ReadText(path, defaultText);
}

int32_t TattFile::ReadInteger(const Tatt& node, const std::string& path, int32_t defaultValue) {
    return node.ReadInteger(path, defaultValue);
}

double TattFile::ReadDouble(const Tatt& node, const std::string& path, double defaultValue) {
    return node.ReadDouble(path, defaultValue);
}

bool TattFile::ReadBoolean(const Tatt& node, const std::string& path, bool defaultValue) {
    return node.ReadBoolean(path, defaultValue);
}

bool TattFile::ReadXyList(const Tatt& node, const std::string& path, Txyvalues& list) {
    list.clear();
    const Tatt* source = node.Find(path);
    // Only the exact type is accepted, but a list without pairs is still a success, with an empty
    // result.
    if (!source || source->type != AttType::XyList)
        return false;
    list = PairsOf(*source);
    return true;
}

bool TattFile::ReadChains(const Tatt& node, const std::string& path, TpolyXyValues& chains) {
    // A list of one pair keeps its type "xy" in the text form, so no second type has to be
    // accepted here as there is for integers.
    return ReadMembers(
        node, path, chains, [](const Tatt& source) { return source.type == AttType::XyList; }, PairsOf);
}

bool TattFile::ReadIntLists(const Tatt& node, const std::string& path, TpolyIlist& lists) {
    return ReadMembers(node, path, lists, IsIntList, IntegersOf);
}

bool TattFile::ReadDoubleList(const Tatt& node, const std::string& path, Tdlist& list) {
    list.clear();
    const Tatt* source = node.Find(path);
    // At least one whole double is required, so an empty list counts as not found, unlike in
    // `ReadXyList`. A single double of 8 bytes passes and gives a list of one.
    if (!source || !IsDoubleList(*source) || source->Value().Size() < 8)
        return false;
    list = DoublesOf(*source);
    return true;
}
