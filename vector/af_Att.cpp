// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_Att.h"

#include "base/nOS.h"
#include "platform/TextCodec.h"
#include "vector/af_AttStore.h"

#include <QBuffer>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace {

// Keeps a tree of named, typed values in memory and turns it into nested binary records and back.
// Setters get room for their bytes either in the node itself or in a cell of the store that the
// tree shares, and getters test type and size before they decode. Writing walks the tree twice in
// the same order, for the sizes and then for the bytes, while reading holds every record inside
// the one around it. The store must outlive the nodes taken from it, since they give their lists
// and cells back to it.
constexpr int64_t kRecordFixedBytes = 20;

// Room a child list is first given: most nodes that have children have a few.
constexpr int kFirstChildCapacity = 4;

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
// ASCII.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names are Windows-1252 in the binary form, texts in their value bytes; both are UTF-8 in
// memory. ASCII, by far the most common, needs no conversion.
std::string Windows1252Of(const std::string& name) {
    return IsAscii(name) ? name : platform::Utf8ToWindows1252(name);
}

std::string Utf8OfWindows1252(std::string_view bytes) {
    return IsAscii(bytes) ? std::string(bytes) : platform::Windows1252ToUtf8(bytes);
}

std::u16string WideOf(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

std::string Utf8Of(const std::u16string& wide) {
    return QString::fromStdU16String(wide).toUtf8().toStdString();
}

} // namespace

// There are three ways out. During a sweep only parts outside the store's blocks are freed, a root
// takes the whole tree and its store along, and any other node gives back its children and its
// value. The sweep test has to come first, because the sweep visits the children itself and they
// must not be destroyed twice.
Tatt::~Tatt() {
    if (m_store != nullptr && m_store->Sweeping()) {
        // A node of a tree that goes whole: the store frees its blocks, and only what lies
        // outside them is freed here, reading nothing beyond the node's first 64 bytes unless
        // it has such a part.
        if (m_childCapacity > TattStore::kLargestPooledList)
            m_store->GiveBackList(m_children, m_childCapacity);
        if (m_valueSize > TattStore::kLargestPooledValue)
            m_store->GiveBackValue(reinterpret_cast<uint8_t*>(m_valueWord), m_valueSize);
        return;
    }
    if (IsRoot()) {
        FreeTree();
    } else {
        FreeChildren();
        FreeValue();
    }
}

TattStore& Tatt::MakeStore() {
    m_store = new TattStore(sizeof(Tatt));
    return *m_store;
}

// Drops the children from index first onwards. The list itself is given back only when no child
// remains; otherwise it keeps its capacity for later children.
void Tatt::FreeChildrenFrom(int first) {
    for (int i = first; i < m_childCount; ++i) {
        // An attached child belongs to someone else, so only the link to it goes.
        if (!m_children[i].Owned())
            continue;
        Tatt* child = m_children[i].Node();
        // The node was built by placement new in a room of the store, so its destructor is called
        // by hand. That comes before the room is returned, as the destructor still reads the
        // node's fields.
        child->~Tatt();
        m_store->GiveBackNode(child);
    }
    // The minimum keeps the count right when first lies beyond the last child.
    m_childCount = std::min(m_childCount, first);
    if (m_childCount > 0 || m_children == nullptr)
        return;
    m_store->GiveBackList(m_children, m_childCapacity);
    m_children = nullptr;
    m_childCapacity = 0;
}

void Tatt::SweepStore() {
    // Every node of the store lies below this root, so all of them go: in the order of their
    // blocks, not of the tree, and without keeping anything for reuse. A node room given back
    // earlier gets an empty node, so that every room the sweep visits holds one.
    m_store->BeginSweep([](void* room) { new (room) Tatt; });
    m_store->ForEachNode([](void* room) { static_cast<Tatt*>(room)->~Tatt(); });
    // The sweep visits rooms of the store, and the root is not one of them, so its own list and
    // value are dealt with here. A pooled list needs no call, as it lies in the store's blocks;
    // its pointer is just forgotten.
    if (m_childCapacity > TattStore::kLargestPooledList)
        m_store->GiveBackList(m_children, m_childCapacity);
    m_children = nullptr;
    m_childCount = 0;
    m_childCapacity = 0;
    FreeValue();
}

void Tatt::FreeTree() {
    if (m_store == nullptr)
        return;
    // The sweep has to precede the delete, because large lists and values are given back through
    // the store.
    SweepStore();
    delete m_store;
    m_store = nullptr;
}

// A root empties its store in one go but keeps the store object for the next content; another node
// returns its parts one by one, since its siblings share the store. Name and type stay as they are
// in both cases.
void Tatt::Clear() {
    if (IsRoot() && m_store != nullptr) {
        SweepStore();
        m_store->FreeAll();
    } else {
        FreeChildren();
        FreeValue();
    }
    bitmap.reset();
}

void Tatt::FreeValue() {
    // A value no larger than the word lies in the word itself; for a larger one the word holds the
    // cell's address. The size tells the two apart, so it must be read before it is reset.
    if (m_valueSize > sizeof m_valueWord)
        m_store->GiveBackValue(reinterpret_cast<uint8_t*>(m_valueWord), m_valueSize);
    m_valueWord = 0;
    m_valueSize = 0;
}

// Makes room for at least count links and does nothing when the list already has it. Existing
// links are moved over in order, so child indexes stay valid, but a pointer into the old list does
// not.
void Tatt::ReserveChildren(int count) {
    if (count <= m_childCapacity)
        return;
    TattStore& store = Store();
    const int capacity = TattStore::ListCapacityFor(count);
    // The new list is taken before the old one is given back, so the links can be copied and a
    // failed allocation leaves the node unchanged.
    auto* list = static_cast<ChildLink*>(store.TakeList(capacity));
    if (m_children != nullptr) {
        std::copy(m_children, m_children + m_childCount, list);
        store.GiveBackList(m_children, m_childCapacity);
    }
    m_children = list;
    // The capacity kept is the one the list was taken with, since GiveBackList is told it later.
    m_childCapacity = capacity;
}

void Tatt::AppendChild(ChildLink link) {
    // A full list asks for twice its capacity, and an empty one, with capacity 0, asks for 4.
    // Appending many children one by one therefore copies few links on average.
    if (m_childCount == m_childCapacity)
        ReserveChildren(std::max(kFirstChildCapacity, 2 * m_childCapacity));
    m_children[m_childCount++] = link;
}

int Tatt::AddChild() {
    AppendNamed({});
    return m_childCount - 1;
}

Tatt& Tatt::AppendNamed(std::string_view childName) {
    // The list has room first, so that a failed allocation leaves no node without a parent.
    if (m_childCount == m_childCapacity)
        ReserveChildren(std::max(kFirstChildCapacity, 2 * m_childCapacity));
    // A list with room in it came from ReserveChildren, which gets the store first, so m_store is
    // set here.
    TattStore& store = *m_store;
    auto* child = new (store.TakeNode()) Tatt;
    child->m_parent = this;
    child->m_store = &store;
    if (!childName.empty())
        child->name.append(childName);
    // The link is marked as owned, which is what later makes FreeChildrenFrom destroy the node.
    m_children[m_childCount++] = ChildLink(child, true);
    return *child;
}

// Gives room for size bytes and records the new size and type at once; the caller has to fill the
// room afterwards. A small value goes into the word, a larger one into the present cell if that
// fits, or else into a new cell.
uint8_t* Tatt::ValueRoomInCell(int32_t typeCode, size_t size) {
    uint8_t* room = nullptr;
    if (size <= sizeof m_valueWord) {
        FreeValue();
        room = reinterpret_cast<uint8_t*>(&m_valueWord);
    } else if (m_valueSize > sizeof m_valueWord &&
               (size > TattStore::kLargestPooledValue) == (m_valueSize > TattStore::kLargestPooledValue) &&
               TattStore::ValueCapacity(reinterpret_cast<uint8_t*>(m_valueWord)) >= size) {
        // The cell the value has is large enough, and of the kind the size calls for.
        room = reinterpret_cast<uint8_t*>(m_valueWord);
    } else {
        // The new cell first, so that a failed allocation leaves the node as it was.
        room = Store().TakeValue(size);
        FreeValue();
        m_valueWord = reinterpret_cast<uintptr_t>(room);
    }
    // The size recorded here later decides how the value is freed: from the word, from a pooled
    // cell or from a large cell. That is why a cell is reused only when the old and the new size
    // lie on the same side of kLargestPooledValue.
    m_valueSize = size;
    type = typeCode;
    return room;
}

void Tatt::SetValueBytes(int32_t typeCode, const void* bytes, size_t size) {
    uint8_t* room = ValueRoom(typeCode, size);
    // An empty value may come with a null source, which must not reach memmove.
    if (size > 0)
        std::memmove(room, bytes, size);
}

int Tatt::AddNamed(const std::string& childName) {
    const int index = AddChild();
    Child(index).name = childName;
    return index;
}

// The link is not owned: this node never destroys the child, and whoever owns it must keep it
// alive while the link exists. The child's own parent and store are not changed, yet it is written
// and copied like any other child.
void Tatt::AttachChild(Tatt& child) {
    AppendChild(ChildLink(&child, false));
}

// Takes over value, type and name, and adds copies of the source's children after those already
// here; Assign clears first when a replacement is wanted. Children that were only attached to the
// source become owned copies.
void Tatt::CopyFrom(const Tatt& source) {
    SetValueBytes(source.type, source.ValueData(), source.m_valueSize);
    name = source.name;
    // Room for all the new links is made at once, so the list does not grow step by step in the
    // loop.
    if (source.m_childCount > 0)
        ReserveChildren(m_childCount + source.m_childCount);
    for (int i = 0; i < source.m_childCount; ++i)
        Child(AddChild()).CopyFrom(source.Child(i));
}

void Tatt::Assign(const Tatt& source) {
    if (&source == this)
        return;
    // Clearing would free a source that lies inside this subtree: copy it out first.
    for (const Tatt* above = source.m_parent; above; above = above->m_parent) {
        // Walking up from the source tells whether it lies below this node. The temporary copy is
        // a root of its own with no parent, so the nested Assign finds nothing above it and goes
        // straight to clearing.
        if (above == this) {
            Tatt copy;
            copy.CopyFrom(source);
            Assign(copy);
            return;
        }
    }
    Clear();
    CopyFrom(source);
}

// Compares names exactly, case included. Names may repeat among children, and then the first one
// in list order is found.
Tatt* Tatt::FirstChildNamed(const std::string& childName) const {
    for (int i = 0; i < m_childCount; ++i) {
        Tatt* child = m_children[i].Node();
        if (child->name == childName)
            return child;
    }
    return nullptr;
}

// Follows the names between the dots one level at a time. With create set, "a.b" on an empty node
// makes a and then b below it, and the result is never null. Without it, the first missing name
// ends the search with null.
Tatt* Tatt::FindPath(const std::string& path, bool create) {
    Tatt* node = this;
    std::string rest = path;
    // An empty path skips the loop and means the node itself.
    while (!rest.empty()) {
        std::string component;
        nOS::Tos::SplitField(rest, '.', component);
        Tatt* found = node->FirstChildNamed(component);
        if (!found) {
            if (!create)
                return nullptr;
            // A new node has no children, so every further component is made below it too.
            found = &node->Child(node->AddNamed(component));
        }
        node = found;
    }
    return node;
}

const Tatt* Tatt::Find(const std::string& path) const {
    // Dropping const changes nothing here, because without create FindPath adds no node.
    return const_cast<Tatt*>(this)->FindPath(path, false);
}

// ---- binary form

int64_t Tatt::CollectSizes(std::vector<int64_t>& sizes) const {
    // The slot is taken before the children add theirs, so parents stand before their children, in
    // the order WriteRecord uses the sizes. A node with a 1-byte name, a 4-byte value and one
    // empty child gives 20 + 1 + 4 + 20 = 45, and the list holds 45, 20.
    const size_t index = sizes.size();
    sizes.push_back(0);
    int64_t size = kRecordFixedBytes + static_cast<int64_t>(Windows1252Of(name).size()) +
                   static_cast<int64_t>(m_valueSize);
    for (int i = 0; i < m_childCount; ++i)
        size += Child(i).CollectSizes(sizes);
    sizes[index] = size;
    return size;
}

int64_t Tatt::StreamSize() const {
    std::vector<int64_t> sizes;
    return CollectSizes(sizes);
}

// Writes this record and then its children directly behind it, and returns the position after the
// last byte. The index moves on by one for each node, so the tree must not change between
// CollectSizes and this pass.
uint8_t* Tatt::WriteRecord(uint8_t* out, const std::vector<int64_t>& sizes, size_t& index) const {
    const std::string streamName = Windows1252Of(name);
    platform::WriteI32LE(out, static_cast<int32_t>(sizes[index++]));
    platform::WriteI32LE(out + 4, Count());
    platform::WriteI32LE(out + 8, type);
    platform::WriteI32LE(out + 12, static_cast<int32_t>(streamName.size()));
    // The name starts behind four 32-bit fields; afterwards out points past the name, where the
    // value's length goes.
    out = std::copy(streamName.begin(), streamName.end(), out + 16);
    platform::WriteI32LE(out, static_cast<int32_t>(m_valueSize));
    out = std::copy(ValueData(), ValueData() + m_valueSize, out + 4);
    for (int i = 0; i < m_childCount; ++i)
        out = Child(i).WriteRecord(out, sizes, index);
    return out;
}

bool Tatt::WriteToStream(platform::MemoryStream& stream) const {
    std::vector<int64_t> sizes;
    const int64_t total = CollectSizes(sizes);
    // A record stores its size in 32 bits. The test comes before the stream is touched, so a tree
    // that is too large leaves it unchanged.
    if (total > std::numeric_limits<int32_t>::max())
        return false;
    const int64_t start = stream.Position();
    // The stream only grows: when it is already long enough, the bytes behind the new record stay.
    if (stream.Size() < start + total)
        stream.SetSize(start + total);
    size_t index = 0;
    WriteRecord(stream.Data() + start, sizes, index);
    stream.Seek(start + total);
    return true;
}

// Reads one record that must end at or before limit, and then its children with this record's end
// as their limit. Whatever is found, the reader finishes at the record's end, or at limit when the
// size itself cannot be used.
void Tatt::ReadRecord(platform::ByteReader& reader, int64_t limit, int depth) {
    const auto start = static_cast<int64_t>(reader.Position());
    const auto skipTo = [&reader](int64_t position) { reader.SeekTo(static_cast<size_t>(position)); };
    // Fewer than four bytes cannot hold even the size.
    if (limit - start < 4) {
        skipTo(limit);
        return;
    }
    const int64_t size = reader.I32();
    if (size < kRecordFixedBytes || size > limit - start) {
        // Nothing after this record can be placed any more.
        skipTo(limit);
        return;
    }
    const int64_t end = start + size;
    const int32_t childCount = reader.I32();
    const int32_t typeCode = reader.I32();
    const int64_t nameLength = reader.I32();
    const auto left = [&reader, end]() { return end - static_cast<int64_t>(reader.Position()); };
    // The fixed fields are inside the record (size >= 20); lengths and the count are checked
    // against what the record leaves, so a forged field never drives a large allocation.
    if (depth > kMaxAttDepth || nameLength < 0 || nameLength > left() - 4) {
        // The record's size was already accepted, so only this record is given up and the next
        // sibling is still read from its proper place.
        skipTo(end);
        return;
    }
    // The name and the value are taken where they stand in the stream.
    const std::string_view streamName(reinterpret_cast<const char*>(reader.Data() + reader.Position()),
                                      static_cast<size_t>(nameLength));
    reader.Skip(static_cast<size_t>(nameLength));
    // The name's check kept four bytes back, so this length still lies inside the record.
    const int64_t valueLength = reader.I32();
    // A child takes at least 20 bytes, so with 100 bytes left after the value a count above 5 is
    // refused before any list is reserved.
    if (valueLength < 0 || valueLength > left() || childCount < 0 ||
        childCount > (left() - valueLength) / kRecordFixedBytes) {
        skipTo(end);
        return;
    }
    // The name is empty here: the node is new, or a root `ReadFromStream` cleared.
    if (IsAscii(streamName))
        name.append(streamName);
    else
        name = platform::Windows1252ToUtf8(streamName);
    SetValueBytes(typeCode, reader.Data() + reader.Position(), static_cast<size_t>(valueLength));
    reader.Skip(static_cast<size_t>(valueLength));
    ReserveChildren(childCount);
    // As many nodes are made as the count says. If one child has an unusable size, the reader goes
    // to the end and the children after it stay empty.
    for (int32_t i = 0; i < childCount; ++i)
        Child(AddChild()).ReadRecord(reader, end, depth + 1);
    // Bytes left over behind the last child are passed over.
    skipTo(end);
}

void Tatt::ReadFromStream(platform::MemoryStream& stream) {
    Clear();
    name.clear();
    // Clear keeps name and type, so both are reset here; a stream with nothing left then gives an
    // unnamed, empty branch.
    type = AttType::Branch;
    platform::ByteReader reader(stream.Data(), static_cast<size_t>(stream.Size()));
    if (stream.Position() >= stream.Size()) {
        return;
    }
    reader.SeekTo(static_cast<size_t>(stream.Position()));
    ReadRecord(reader, stream.Size(), 0);
    // The stream ends up behind the record, so records that follow one another can be read by
    // repeated calls.
    stream.Seek(static_cast<int64_t>(reader.Position()));
}

// ---- setters

void Tatt::SetBytes(int32_t typeCode, std::string bytes) {
    SetValueBytes(typeCode, bytes.data(), bytes.size());
}

void Tatt::SetInteger(int32_t value) {
    // Numbers are stored little-endian in the value bytes whatever the machine's own order, so the
    // record writer can copy them as they are.
    platform::WriteI32LE(ValueRoom(AttType::Integer, 4), value);
}

void Tatt::SetWord(uint16_t value) {
    platform::WriteU16LE(ValueRoom(AttType::Word, 2), value);
}

void Tatt::SetBoolean(bool value) {
    ValueRoom(AttType::Boolean, 1)[0] = value ? 1 : 0;
}

void Tatt::SetDouble(double value) {
    platform::WriteF64LE(ValueRoom(AttType::Double, 8), value);
}

void Tatt::SetDateTime(TDateTime value) {
    platform::WriteF64LE(ValueRoom(AttType::DateTime, 8), value);
}

void Tatt::SetText(const std::string& text) {
    // ASCII bytes are the same in UTF-8 and Windows-1252, so such text is stored without a
    // converted copy.
    if (IsAscii(text))
        SetValueBytes(AttType::Text, text.data(), text.size());
    else
        SetBytes(AttType::Text, platform::Utf8ToWindows1252(text));
}

void Tatt::SetWideText(const std::u16string& text) {
    // Each UTF-16 unit takes two bytes; a character outside the basic plane is two units and so
    // four bytes.
    uint8_t* out = ValueRoom(AttType::WideText, 2 * text.size());
    for (const char16_t unit : text) {
        platform::WriteU16LE(out, unit);
        out += 2;
    }
}

void Tatt::SetBitmap(const QImage& image) {
    // The picture is encoded as a complete BMP in memory, and those bytes become the value.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    SetValueBytes(AttType::Bitmap, bytes.constData(), static_cast<size_t>(bytes.size()));
    bitmap.reset();
}

void Tatt::SetXyList(const Txyvalues& list) {
    // Each point is x and then y, 8 bytes each; ItemCount and ListCoordinate count on the same 16
    // bytes per item.
    uint8_t* out = ValueRoom(AttType::XyList, 16 * list.size());
    for (const TxyRec& point : list) {
        platform::WriteF64LE(out, point.x);
        platform::WriteF64LE(out + 8, point.y);
        out += 16;
    }
}

void Tatt::SetXyzList(const Txyzvalues& list) {
    // A point takes 24 bytes here, with z at offset 16, which ListCoordinate reads as part 2.
    uint8_t* out = ValueRoom(AttType::XyzList, 24 * list.size());
    for (const TxyzRec& point : list) {
        platform::WriteF64LE(out, point.x);
        platform::WriteF64LE(out + 8, point.y);
        platform::WriteF64LE(out + 16, point.z);
        out += 24;
    }
}

void Tatt::SetIntList(const TiList& list) {
    uint8_t* out = ValueRoom(AttType::IntList, 4 * list.size());
    for (const int32_t value : list) {
        platform::WriteI32LE(out, value);
        out += 4;
    }
}

void Tatt::SetDoubleList(const Tdlist& list) {
    uint8_t* out = ValueRoom(AttType::DoubleList, 8 * list.size());
    for (const double value : list) {
        platform::WriteF64LE(out, value);
        out += 8;
    }
}

// The node's present type decides how the value is converted. Types without a case here, such as
// lists and bitmaps, ignore the call.
void Tatt::SetValue(const TVariant& value) {
    // The conversion runs before the setter it feeds, so when it throws, no byte of the old value
    // has been touched.
    try {
        switch (type) {
        case AttType::Text:
        case AttType::LongText:
            SetText(VarToText(value));
            break;
        case AttType::Integer: {
            const int64_t whole = VarToInteger(value);
            // A number outside the 32-bit range is not cut down but ignored, and the node keeps
            // its old value.
            if (whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max())
                SetInteger(static_cast<int32_t>(whole));
            break;
        }
        case AttType::Word: {
            const int64_t whole = VarToInteger(value);
            // For example, 70000 is above 65535 and leaves the word as it was.
            if (whole >= 0 && whole <= std::numeric_limits<uint16_t>::max())
                SetWord(static_cast<uint16_t>(whole));
            break;
        }
        case AttType::Boolean:
            SetBoolean(VarToBoolean(value));
            break;
        case AttType::Double:
            SetDouble(VarToReal(value));
            break;
        case AttType::Date:
        case AttType::DateTime:
            SetDateTime(VarToDate(value));
            break;
        case AttType::WideText:
            SetWideText(WideOf(VarToText(value)));
            break;
        default:
            break;
        }
    } catch (const TVariantError&) {
        // A value that has no form of the node's type leaves the node as it was.
    }
}

// ---- getters

int32_t Tatt::AsInteger() const {
    // The answer -1 stands for a wrong type or too few bytes, so a caller cannot tell it from a
    // stored -1 without looking at the type.
    return type == AttType::Integer && static_cast<int64_t>(m_valueSize) >= 4
               ? platform::ReadI32LE(ValueData())
               : -1;
}

uint16_t Tatt::AsWord() const {
    return type == AttType::Word && static_cast<int64_t>(m_valueSize) >= 2 ? platform::ReadU16LE(ValueData())
                                                                           : 0;
}

bool Tatt::AsBoolean() const {
    // Any byte other than zero counts as true.
    return type == AttType::Boolean && static_cast<int64_t>(m_valueSize) >= 1 && ValueData()[0] != 0;
}

double Tatt::AsDouble() const {
    return type == AttType::Double && static_cast<int64_t>(m_valueSize) >= 8
               ? platform::ReadF64LE(ValueData())
               : -1.0;
}

TDateTime Tatt::AsDateTime() const {
    const bool dated = type == AttType::Date || type == AttType::DateTime;
    return dated && static_cast<int64_t>(m_valueSize) >= 8 ? platform::ReadF64LE(ValueData()) : 0;
}

std::string Tatt::AsText() const {
    switch (type) {
    case AttType::Text:
        return Utf8OfWindows1252(Value().Bytes());
    case AttType::Integer:
        // The size is tested here too, so a value cut short gives empty text and not the "-1" of
        // AsInteger.
        return static_cast<int64_t>(m_valueSize) >= 4 ? std::to_string(AsInteger()) : std::string();
    case AttType::Double:
        return static_cast<int64_t>(m_valueSize) >= 8 ? nOS::OS().RealToShortText(8, AsDouble())
                                                      : std::string();
    default:
        return {};
    }
}

std::u16string Tatt::AsWideText() const {
    std::u16string text;
    if (type != AttType::WideText)
        return text;
    // The division drops an odd last byte: 5 bytes give 2 units.
    const int64_t units = static_cast<int64_t>(m_valueSize) / 2;
    text.reserve(static_cast<size_t>(units));
    for (int64_t i = 0; i < units; ++i)
        text += static_cast<char16_t>(platform::ReadU16LE(ValueData() + 2 * i));
    return text;
}

// Counts whole items only, so a 40-byte pair list has 2 and its last 8 bytes are ignored. A node
// that is no list has none.
int64_t Tatt::ItemCount() const {
    switch (type) {
    case AttType::XyList:
        return static_cast<int64_t>(m_valueSize) / 16;
    case AttType::IntList:
        return static_cast<int64_t>(m_valueSize) / 4;
    case AttType::DoubleList:
        return static_cast<int64_t>(m_valueSize) / 8;
    case AttType::XyzList:
        return static_cast<int64_t>(m_valueSize) / 24;
    default:
        return 0;
    }
}

namespace {

// Coordinate number `part` of item `index` of a pair or triple list, with the getters' rules.
double ListCoordinate(const Tatt& node, int64_t index, int part, bool needsTriples) {
    const bool pairs = node.type == AttType::XyList;
    const bool triples = node.type == AttType::XyzList;
    // A pair list serves x and y but not z, which is why ItemZ asks for triples; a refused request
    // gives -1.
    if ((!pairs && !triples) || (needsTriples && !triples) || index < 0)
        return -1.0;
    const int64_t count = node.ItemCount();
    if (count == 0)
        return -1.0;
    // An index past the end is held at the last item: index 9 in a list of 3 reads item 2.
    const int64_t item = std::min(index, count - 1);
    const int64_t itemBytes = triples ? 24 : 16;
    // The y of item 2 in a triple list lies at 2 * 24 + 1 * 8 = 56 bytes.
    return platform::ReadF64LE(node.Value().Data() + item * itemBytes + part * 8);
}

} // namespace

double Tatt::ItemX(int64_t index) const {
    return ListCoordinate(*this, index, 0, false);
}

double Tatt::ItemY(int64_t index) const {
    return ListCoordinate(*this, index, 1, false);
}

double Tatt::ItemZ(int64_t index) const {
    return ListCoordinate(*this, index, 2, true);
}

// Unlike the typed getters, a value too short for its type gives a default TVariant here, not a
// number such as -1.
TVariant Tatt::GetValue() const {
    switch (type) {
    case AttType::Text:
    case AttType::LongText:
        return TVariant::Text(Utf8OfWindows1252(Value().Bytes()));
    case AttType::WideText:
        return TVariant::Text(Utf8Of(AsWideText()));
    case AttType::Integer:
        return static_cast<int64_t>(m_valueSize) >= 4 ? TVariant::Integer(AsInteger()) : TVariant();
    case AttType::Word:
        return static_cast<int64_t>(m_valueSize) >= 2 ? TVariant::Integer(AsWord()) : TVariant();
    case AttType::Boolean:
        return static_cast<int64_t>(m_valueSize) >= 1 ? TVariant::Boolean(AsBoolean()) : TVariant();
    case AttType::Double:
        return static_cast<int64_t>(m_valueSize) >= 8 ? TVariant::Real(AsDouble()) : TVariant();
    case AttType::Date:
    case AttType::DateTime:
        return static_cast<int64_t>(m_valueSize) >= 8 ? TVariant::Date(AsDateTime()) : TVariant();
    default:
        return {};
    }
}

platform::MemoryStream Tatt::TakeValue() {
    // The bytes are copied into the stream before the value is freed. The node keeps its type and
    // is left with an empty value.
    platform::MemoryStream value{std::string(Value().Bytes())};
    FreeValue();
    return value;
}

// ---- path helpers

void Tatt::WriteText(const std::string& path, const std::string& text) {
    // With create set, FindPath makes whatever is missing and returns a node, so the result needs
    // no null test.
    FindPath(path, true)->SetText(text);
}

void Tatt::WriteInteger(const std::string& path, int32_t value) {
    FindPath(path, true)->SetInteger(value);
}

void Tatt::WriteDouble(const std::string& path, double value) {
    FindPath(path, true)->SetDouble(value);
}

void Tatt::WriteBoolean(const std::string& path, bool value) {
    FindPath(path, true)->SetBoolean(value);
}

std::string Tatt::ReadText(const std::string& path, const std::string& defaultText) const {
    const Tatt* node = Find(path);
    // The default covers only a missing node; one of a type AsText cannot show gives empty text.
    return node ? node->AsText() : defaultText;
}

int32_t Tatt::ReadInteger(const std::string& path, int32_t defaultValue) const {
    const Tatt* node = Find(path);
    // A node that exists but holds no integer gives -1 from AsInteger, not the caller's default.
    return node ? node->AsInteger() : defaultValue;
}

double Tatt::ReadDouble(const std::string& path, double defaultValue) const {
    const Tatt* node = Find(path);
    return node ? node->AsDouble() : defaultValue;
}

bool Tatt::ReadBoolean(const std::string& path, bool defaultValue) const {
    const Tatt* node = Find(path);
    // In the same way, a node of another type reads as false even when the default is true.
    return node ? node->AsBoolean() : defaultValue;
}
