// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_Att.h"

#include "base/nOS.h"
#include "platform/TextCodec.h"
#include "vector/af_AttStore.h"

#include <QBuffer>
#include <QString>

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace {

constexpr int64_t kRecordFixedBytes = 20;

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names are Windows-1252 in the binary form, texts in their value bytes; both are UTF-8 in
// memory. ASCII, by far the most common, needs no conversion.
std::string Windows1252Of(const std::string& name) {
    return IsAscii(name) ? name : platform::Utf8ToWindows1252(name);
}

std::string Utf8OfWindows1252(std::string bytes) {
    return IsAscii(bytes) ? bytes : platform::Windows1252ToUtf8(bytes);
}

// The little-endian bytes of a number, made in place (short enough to need no allocation).
template <typename Number> std::string NumberBytes(Number value) {
    uint8_t bytes[8] = {};
    if constexpr (std::is_same_v<Number, double>)
        platform::WriteF64LE(bytes, value);
    else if constexpr (sizeof(Number) == 4)
        platform::WriteI32LE(bytes, static_cast<int32_t>(value));
    else if constexpr (sizeof(Number) == 2)
        platform::WriteU16LE(bytes, static_cast<uint16_t>(value));
    else
        bytes[0] = static_cast<uint8_t>(value);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(Number));
}

std::u16string WideOf(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

std::string Utf8Of(const std::u16string& wide) {
    return QString::fromStdU16String(wide).toUtf8().toStdString();
}

} // namespace

Tatt::Tatt() = default;

Tatt::~Tatt() {
    if (IsRoot())
        FreeTree();
    else
        FreeChildren();
}

TattStore& Tatt::Store() {
    // Only a root is without one, until its first child.
    if (m_store == nullptr)
        m_store = new TattStore(sizeof(Tatt));
    return *m_store;
}

void Tatt::FreeChildrenFrom(int first) {
    for (int i = first; i < m_childCount; ++i) {
        if (!m_children[i].Owned())
            continue;
        Tatt* child = m_children[i].Node();
        child->~Tatt();
        m_store->GiveBackNode(child);
    }
    m_childCount = std::min(m_childCount, first);
    if (m_childCount > 0 || m_children == nullptr)
        return;
    m_store->GiveBackList(m_children, m_childCapacity);
    m_children = nullptr;
    m_childCapacity = 0;
}

void Tatt::FreeTree() {
    if (m_store == nullptr)
        return;
    // Every node of the store lies below this root: none is worth keeping for reuse, and the
    // blocks go at once.
    m_store->StopReuse();
    FreeChildren();
    delete m_store;
    m_store = nullptr;
}

void Tatt::Clear() {
    if (IsRoot()) {
        if (m_store != nullptr) {
            m_store->StopReuse();
            FreeChildren();
            m_store->FreeAll();
        }
    } else {
        FreeChildren();
    }
    m_value.Clear();
    bitmap.reset();
}

void Tatt::ReserveChildren(int count) {
    if (count <= m_childCapacity)
        return;
    TattStore& store = Store();
    const int capacity = TattStore::ListCapacityFor(count);
    auto* list = static_cast<ChildLink*>(store.TakeList(capacity));
    if (m_children != nullptr) {
        std::copy(m_children, m_children + m_childCount, list);
        store.GiveBackList(m_children, m_childCapacity);
    }
    m_children = list;
    m_childCapacity = capacity;
}

void Tatt::AppendChild(ChildLink link) {
    if (m_childCount == m_childCapacity)
        ReserveChildren(std::max(1, 2 * m_childCapacity));
    m_children[m_childCount++] = link;
}

int Tatt::AddChild() {
    AppendNamed({});
    return m_childCount - 1;
}

Tatt& Tatt::AppendNamed(std::string_view childName) {
    // The list has room first, so that a failed allocation leaves no node without a parent.
    if (m_childCount == m_childCapacity)
        ReserveChildren(std::max(1, 2 * m_childCapacity));
    TattStore& store = *m_store;
    auto* child = new (store.TakeNode()) Tatt;
    child->m_parent = this;
    child->m_store = &store;
    if (!childName.empty())
        child->name.append(childName);
    m_children[m_childCount++] = ChildLink(child, true);
    return *child;
}

uint8_t* Tatt::ValueRoom(int32_t typeCode, size_t size) {
    type = typeCode;
    m_value.Clear();
    m_value.SetSize(static_cast<int64_t>(size));
    return m_value.Data();
}

int Tatt::AddNamed(const std::string& childName) {
    const int index = AddChild();
    Child(index).name = childName;
    return index;
}

void Tatt::AttachChild(Tatt& child) {
    AppendChild(ChildLink(&child, false));
}

void Tatt::CopyFrom(const Tatt& source) {
    type = source.type;
    m_value = platform::MemoryStream(source.m_value.Bytes());
    name = source.name;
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

Tatt* Tatt::FirstChildNamed(const std::string& childName) const {
    for (int i = 0; i < m_childCount; ++i) {
        Tatt* child = m_children[i].Node();
        if (child->name == childName)
            return child;
    }
    return nullptr;
}

Tatt* Tatt::FindPath(const std::string& path, bool create) {
    Tatt* node = this;
    std::string rest = path;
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
    return const_cast<Tatt*>(this)->FindPath(path, false);
}

// ---- binary form

int64_t Tatt::CollectSizes(std::vector<int64_t>& sizes) const {
    const size_t index = sizes.size();
    sizes.push_back(0);
    int64_t size = kRecordFixedBytes + static_cast<int64_t>(Windows1252Of(name).size()) + m_value.Size();
    for (int i = 0; i < m_childCount; ++i)
        size += Child(i).CollectSizes(sizes);
    sizes[index] = size;
    return size;
}

int64_t Tatt::StreamSize() const {
    std::vector<int64_t> sizes;
    return CollectSizes(sizes);
}

uint8_t* Tatt::WriteRecord(uint8_t* out, const std::vector<int64_t>& sizes, size_t& index) const {
    const std::string streamName = Windows1252Of(name);
    platform::WriteI32LE(out, static_cast<int32_t>(sizes[index++]));
    platform::WriteI32LE(out + 4, Count());
    platform::WriteI32LE(out + 8, type);
    platform::WriteI32LE(out + 12, static_cast<int32_t>(streamName.size()));
    out = std::copy(streamName.begin(), streamName.end(), out + 16);
    platform::WriteI32LE(out, static_cast<int32_t>(m_value.Size()));
    out = std::copy(m_value.Bytes().begin(), m_value.Bytes().end(), out + 4);
    for (int i = 0; i < m_childCount; ++i)
        out = Child(i).WriteRecord(out, sizes, index);
    return out;
}

bool Tatt::WriteToStream(platform::MemoryStream& stream) const {
    std::vector<int64_t> sizes;
    const int64_t total = CollectSizes(sizes);
    if (total > std::numeric_limits<int32_t>::max())
        return false;
    const int64_t start = stream.Position();
    if (stream.Size() < start + total)
        stream.SetSize(start + total);
    size_t index = 0;
    WriteRecord(stream.Data() + start, sizes, index);
    stream.Seek(start + total);
    return true;
}

void Tatt::ReadRecord(platform::ByteReader& reader, int64_t limit, int depth) {
    const auto start = static_cast<int64_t>(reader.Position());
    const auto skipTo = [&reader](int64_t position) { reader.SeekTo(static_cast<size_t>(position)); };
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
        skipTo(end);
        return;
    }
    std::string streamName = reader.Text(static_cast<size_t>(nameLength));
    const int64_t valueLength = reader.I32();
    if (valueLength < 0 || valueLength > left() || childCount < 0 ||
        childCount > (left() - valueLength) / kRecordFixedBytes) {
        skipTo(end);
        return;
    }
    name = Utf8OfWindows1252(std::move(streamName));
    type = typeCode;
    m_value = platform::MemoryStream(reader.Text(static_cast<size_t>(valueLength)));
    ReserveChildren(childCount);
    for (int32_t i = 0; i < childCount; ++i)
        Child(AddChild()).ReadRecord(reader, end, depth + 1);
    skipTo(end);
}

void Tatt::ReadFromStream(platform::MemoryStream& stream) {
    Clear();
    name.clear();
    type = AttType::Branch;
    platform::ByteReader reader(stream.Data(), static_cast<size_t>(stream.Size()));
    if (stream.Position() >= stream.Size()) {
        return;
    }
    reader.SeekTo(static_cast<size_t>(stream.Position()));
    ReadRecord(reader, stream.Size(), 0);
    stream.Seek(static_cast<int64_t>(reader.Position()));
}

// ---- setters

void Tatt::SetBytes(int32_t typeCode, std::string bytes) {
    type = typeCode;
    m_value = platform::MemoryStream(std::move(bytes));
}

void Tatt::SetInteger(int32_t value) {
    SetBytes(AttType::Integer, NumberBytes(value));
}

void Tatt::SetWord(uint16_t value) {
    SetBytes(AttType::Word, NumberBytes(value));
}

void Tatt::SetBoolean(bool value) {
    SetBytes(AttType::Boolean, NumberBytes(static_cast<uint8_t>(value ? 1 : 0)));
}

void Tatt::SetDouble(double value) {
    SetBytes(AttType::Double, NumberBytes(value));
}

void Tatt::SetDateTime(TDateTime value) {
    SetBytes(AttType::DateTime, NumberBytes(value));
}

void Tatt::SetText(const std::string& text) {
    SetBytes(AttType::Text, Windows1252Of(text));
}

void Tatt::SetWideText(const std::u16string& text) {
    platform::ByteWriter writer;
    for (char16_t unit : text)
        writer.U16(unit);
    SetBytes(AttType::WideText, std::string(writer.Bytes().begin(), writer.Bytes().end()));
}

void Tatt::SetBitmap(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    SetBytes(AttType::Bitmap, bytes.toStdString());
    bitmap.reset();
}

void Tatt::SetXyList(const Txyvalues& list) {
    platform::ByteWriter writer;
    for (const TxyRec& point : list) {
        writer.F64(point.x);
        writer.F64(point.y);
    }
    SetBytes(AttType::XyList, std::string(writer.Bytes().begin(), writer.Bytes().end()));
}

void Tatt::SetXyzList(const Txyzvalues& list) {
    platform::ByteWriter writer;
    for (const TxyzRec& point : list) {
        writer.F64(point.x);
        writer.F64(point.y);
        writer.F64(point.z);
    }
    SetBytes(AttType::XyzList, std::string(writer.Bytes().begin(), writer.Bytes().end()));
}

void Tatt::SetIntList(const TiList& list) {
    platform::ByteWriter writer;
    for (int32_t value : list)
        writer.I32(value);
    SetBytes(AttType::IntList, std::string(writer.Bytes().begin(), writer.Bytes().end()));
}

void Tatt::SetDoubleList(const Tdlist& list) {
    platform::ByteWriter writer;
    for (double value : list)
        writer.F64(value);
    SetBytes(AttType::DoubleList, std::string(writer.Bytes().begin(), writer.Bytes().end()));
}

void Tatt::SetValue(const TVariant& value) {
    try {
        switch (type) {
        case AttType::Text:
        case AttType::LongText:
            SetText(VarToText(value));
            break;
        case AttType::Integer: {
            const int64_t whole = VarToInteger(value);
            if (whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max())
                SetInteger(static_cast<int32_t>(whole));
            break;
        }
        case AttType::Word: {
            const int64_t whole = VarToInteger(value);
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
    return type == AttType::Integer && m_value.Size() >= 4 ? platform::ReadI32LE(m_value.Data()) : -1;
}

uint16_t Tatt::AsWord() const {
    return type == AttType::Word && m_value.Size() >= 2 ? platform::ReadU16LE(m_value.Data()) : 0;
}

bool Tatt::AsBoolean() const {
    return type == AttType::Boolean && m_value.Size() >= 1 && m_value.Data()[0] != 0;
}

double Tatt::AsDouble() const {
    return type == AttType::Double && m_value.Size() >= 8 ? platform::ReadF64LE(m_value.Data()) : -1.0;
}

TDateTime Tatt::AsDateTime() const {
    const bool dated = type == AttType::Date || type == AttType::DateTime;
    return dated && m_value.Size() >= 8 ? platform::ReadF64LE(m_value.Data()) : 0;
}

std::string Tatt::AsText() const {
    switch (type) {
    case AttType::Text:
        return Utf8OfWindows1252(m_value.Bytes());
    case AttType::Integer:
        return m_value.Size() >= 4 ? std::to_string(AsInteger()) : std::string();
    case AttType::Double:
        return m_value.Size() >= 8 ? nOS::OS().RealToShortText(8, AsDouble()) : std::string();
    default:
        return {};
    }
}

std::u16string Tatt::AsWideText() const {
    std::u16string text;
    if (type != AttType::WideText)
        return text;
    const int64_t units = m_value.Size() / 2;
    text.reserve(static_cast<size_t>(units));
    for (int64_t i = 0; i < units; ++i)
        text += static_cast<char16_t>(platform::ReadU16LE(m_value.Data() + 2 * i));
    return text;
}

int64_t Tatt::ItemCount() const {
    switch (type) {
    case AttType::XyList:
        return m_value.Size() / 16;
    case AttType::IntList:
        return m_value.Size() / 4;
    case AttType::DoubleList:
        return m_value.Size() / 8;
    case AttType::XyzList:
        return m_value.Size() / 24;
    default:
        return 0;
    }
}

namespace {

// Coordinate number `part` of item `index` of a pair or triple list, with the getters' rules.
double ListCoordinate(const Tatt& node, int64_t index, int part, bool needsTriples) {
    const bool pairs = node.type == AttType::XyList;
    const bool triples = node.type == AttType::XyzList;
    if ((!pairs && !triples) || (needsTriples && !triples) || index < 0)
        return -1.0;
    const int64_t count = node.ItemCount();
    if (count == 0)
        return -1.0;
    const int64_t item = std::min(index, count - 1);
    const int64_t itemBytes = triples ? 24 : 16;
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

TVariant Tatt::GetValue() const {
    switch (type) {
    case AttType::Text:
    case AttType::LongText:
        return TVariant::Text(Utf8OfWindows1252(m_value.Bytes()));
    case AttType::WideText:
        return TVariant::Text(Utf8Of(AsWideText()));
    case AttType::Integer:
        return m_value.Size() >= 4 ? TVariant::Integer(AsInteger()) : TVariant();
    case AttType::Word:
        return m_value.Size() >= 2 ? TVariant::Integer(AsWord()) : TVariant();
    case AttType::Boolean:
        return m_value.Size() >= 1 ? TVariant::Boolean(AsBoolean()) : TVariant();
    case AttType::Double:
        return m_value.Size() >= 8 ? TVariant::Real(AsDouble()) : TVariant();
    case AttType::Date:
    case AttType::DateTime:
        return m_value.Size() >= 8 ? TVariant::Date(AsDateTime()) : TVariant();
    default:
        return {};
    }
}

platform::MemoryStream Tatt::TakeValue() {
    return std::exchange(m_value, platform::MemoryStream());
}

// ---- path helpers

void Tatt::WriteText(const std::string& path, const std::string& text) {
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
    return node ? node->AsText() : defaultText;
}

int32_t Tatt::ReadInteger(const std::string& path, int32_t defaultValue) const {
    const Tatt* node = Find(path);
    return node ? node->AsInteger() : defaultValue;
}

double Tatt::ReadDouble(const std::string& path, double defaultValue) const {
    const Tatt* node = Find(path);
    return node ? node->AsDouble() : defaultValue;
}

bool Tatt::ReadBoolean(const std::string& path, bool defaultValue) const {
    const Tatt* node = Find(path);
    return node ? node->AsBoolean() : defaultValue;
}
