// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "data/DataVariant.h"
#include "geometry/ag_Trig.h"
#include "platform/ByteOrder.h"
#include "platform/MemoryStream.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Tcolumns;
class TattStore;

// The value bytes of an attribute node, as `Tatt.Value` shows them.
class TattValue {
public:
    TattValue(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int64_t Size() const { return static_cast<int64_t>(m_size); }
    const uint8_t* Data() const { return m_data; }
    std::string_view Bytes() const { return {reinterpret_cast<const char*>(m_data), m_size}; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Value type codes of attribute nodes. The codes from 1 to 55 are the column type codes of the
// column model, so a column's default value and an object's column values are stored as they
// are; 61 to 65 are the tree's own lists. All numbers are little-endian.
namespace AttType {
inline constexpr int32_t Branch = 0;      // no value
inline constexpr int32_t Text = 1;        // Windows-1252 bytes, no terminator
inline constexpr int32_t Integer = 3;     // 32-bit signed
inline constexpr int32_t Word = 4;        // 16-bit unsigned
inline constexpr int32_t Boolean = 5;     // one byte, nonzero = true
inline constexpr int32_t Double = 6;      // 64-bit IEEE
inline constexpr int32_t Date = 9;        // double: days since 30 December 1899
inline constexpr int32_t Time = 10;       // double: fraction of a day
inline constexpr int32_t DateTime = 11;   // double: days since 30 December 1899
inline constexpr int32_t Bytes = 15;      // raw bytes (a whole image file, for one)
inline constexpr int32_t WideText = 24;   // UTF-16 code units, no terminator
inline constexpr int32_t LongText = 25;   // bytes as for Text
inline constexpr int32_t Bitmap = 55;     // a BMP file image
inline constexpr int32_t XyList = 61;     // pairs of doubles (x, y): 16 bytes per item
inline constexpr int32_t IntList = 63;    // 32-bit signed integers: 4 bytes per item
inline constexpr int32_t DoubleList = 64; // doubles: 8 bytes per item
inline constexpr int32_t XyzList = 65;    // triples of doubles (x, y, z): 24 bytes per item
} // namespace AttType

// Deepest nesting a reader accepts (the root is level 0). Real documents are a handful of
// levels deep; the limit keeps a forged file from exhausting the stack.
inline constexpr int kMaxAttDepth = 1000;

// The typed attribute tree of the newer vector layer: a tree of named nodes, each of which may
// carry one typed value. A node owns its children, its value bytes and its bitmap; freeing a
// node frees its subtree. Names and texts are UTF-8 in memory; names are compared exactly
// (case-sensitively).
//
// A node made by a caller (on the stack, as a member, with `new`) is a root. The nodes below a
// root, their child lists and the values longer than eight bytes (shorter ones stay in the node)
// live in the root's store (vector/af_AttStore.h), which the root makes when it first needs room
// and frees, with every node in it in one sweep, when it is cleared or destroyed; a cleared inner
// node gives its nodes and cells back to the store for the next ones. A child stays where it is
// while its siblings come and go, so references to nodes stay valid until the node itself is
// freed.
//
// Getters never fail: a node of another type, or one whose value is too short for the field,
// gives the getter's fixed default. Paths are dotted ("private.caption"): writers create what is
// missing, readers only look up.
//
// Binary form, one record per node in depth-first order, little-endian, no padding: node size
// (32-bit, this record and all its descendants'), child count, type code, name length, name
// (Windows-1252), value length, value, then the children's records.
class Tatt {
public:
    Tatt() = default;
    ~Tatt();
    Tatt(const Tatt&) = delete;
    Tatt& operator=(const Tatt&) = delete;

    // ---- tree
    int Count() const { return m_childCount; }
    // The child at a valid 0-based index.
    Tatt& Child(int index) { return *m_children[index].Node(); }
    const Tatt& Child(int index) const { return *m_children[index].Node(); }
    // Nil for a root.
    Tatt* Parent() const { return m_parent; }
    // Frees the children (those attached are only let go), empties the value and frees the
    // bitmap; the name and the type stay.
    void Clear();
    // Appends a new empty child whose parent is this node; its index.
    int AddChild();
    // `AddChild` and names the new child; never looks for an existing child of that name.
    int AddNamed(const std::string& childName);
    // Appends a node owned elsewhere (the shared object list of a file, for one): it is written
    // and copied like any child, `Clear` and the destructor let it go without freeing it, and its
    // parent stays as it was. The owner keeps it alive while it is attached.
    void AttachChild(Tatt& child);
    // Clears this node, then copies the source's type, value bytes and name, and appends a copy
    // of each of its children, recursively.
    void Assign(const Tatt& source);
    // The node reached by the dotted path; each component, trimmed of blanks, names the first
    // child of that name. An empty path gives this node. Missing nodes are made when create is
    // on; otherwise nil.
    Tatt* FindPath(const std::string& path, bool create);
    Tatt* Find(const std::string& path) { return FindPath(path, false); }
    const Tatt* Find(const std::string& path) const;

    // ---- binary form
    // Bytes of the binary form of this node and its subtree: 20 + name length + value length +
    // the sizes of all children.
    int64_t StreamSize() const;
    // Writes the subtree at the stream's position (the stream is lengthened once, to the whole
    // size) and moves the position past it; false, writing nothing, when the subtree does not
    // fit the 32-bit size field.
    bool WriteToStream(platform::MemoryStream& stream) const;
    // Clears the node, then reads one node and its subtree from the stream's position. A record
    // whose recorded size reaches past the end of the data (or past its parent's record), or
    // whose counts and lengths do not fit that size, stays empty: no name, type 0, no children,
    // no value; nodes read before it keep their content.
    void ReadFromStream(platform::MemoryStream& stream);

    // ---- values: each setter sets the type code and replaces the value bytes
    void SetInteger(int32_t value);
    void SetWord(uint16_t value);
    void SetBoolean(bool value);
    void SetDouble(double value);
    void SetDateTime(TDateTime value);
    // Stored in Windows-1252; a character that has none becomes "?".
    void SetText(const std::string& text);
    void SetWideText(const std::u16string& text);
    // Type 55: the value is the image saved as a BMP file.
    void SetBitmap(const QImage& image);
    void SetXyList(const Txyvalues& list);
    void SetXyzList(const Txyzvalues& list);
    void SetIntList(const TiList& list);
    void SetDoubleList(const Tdlist& list);
    // Any type with value bytes as they are.
    void SetBytes(int32_t typeCode, std::string bytes);
    // Converts the value by the node's current type and stores it through that kind's setter:
    // 1 and 25 its text (type 1), 3 its integer, 4 its 16-bit value, 5 its flag, 6 its real, 9
    // and 11 its date-time (type 11), 24 its wide text. A value that does not convert, and any
    // other type, leave the node as it was.
    void SetValue(const TVariant& value);

    int32_t AsInteger() const;    // type 3, else -1
    uint16_t AsWord() const;      // type 4, else 0
    bool AsBoolean() const;       // type 5, else false
    double AsDouble() const;      // type 6, else -1.0
    TDateTime AsDateTime() const; // types 9 and 11, else 0
    // Type 1; type 3 as a decimal; type 6 with at most 8 decimals; else empty.
    std::string AsText() const;
    std::u16string AsWideText() const; // type 24, else empty
    // Items of a list (61, 63, 64, 65); 0 for other types.
    int64_t ItemCount() const;
    // x, y (types 61 and 65) and z (type 65) of item i; an index at or past the end gives the
    // last item; an empty list, a negative index or another type give -1.0.
    double ItemX(int64_t index) const;
    double ItemY(int64_t index) const;
    double ItemZ(int64_t index) const;
    // Types 1, 25 and 24 as text, 3 and 4 as integers, 5 as a flag, 6 as a real, 9 and 11 as a
    // date; a null value for other types and for a value too short for its field.
    TVariant GetValue() const;

    // ---- path helpers
    void WriteText(const std::string& path, const std::string& text);
    void WriteInteger(const std::string& path, int32_t value);
    void WriteDouble(const std::string& path, double value);
    void WriteBoolean(const std::string& path, bool value);
    // The default when the node does not exist; the getter's default when it has another type.
    std::string ReadText(const std::string& path, const std::string& defaultText) const;
    int32_t ReadInteger(const std::string& path, int32_t defaultValue) const;
    double ReadDouble(const std::string& path, double defaultValue) const;
    bool ReadBoolean(const std::string& path, bool defaultValue) const;

    // The value bytes; empty for a node without a value. The view is good until the value
    // changes or the node goes.
    TattValue Value() const { return TattValue(ValueData(), m_valueSize); }
    // Hands the value bytes over and leaves the node an empty value.
    platform::MemoryStream TakeValue();

    // The members that freeing a node reads stand first, within its first 64 bytes: a large
    // tree is mostly out of the cache when it goes.
    std::string name;
    int32_t type = AttType::Branch;

private:
    int32_t m_childCapacity = 0;

public:
    // Made from the value bytes of a bitmap node only when asked for (see `TattFile.TakeBitmap`).
    std::unique_ptr<QImage> bitmap;

private:
    // A child, and whether this node owns it: an attached child (see `AttachChild`) is marked in
    // the lowest bit of its address, which a node's alignment leaves free.
    class ChildLink {
    public:
        ChildLink(Tatt* node, bool owned)
            : m_bits(reinterpret_cast<uintptr_t>(node) | (owned ? uintptr_t{0} : uintptr_t{1})) {}
        Tatt* Node() const { return reinterpret_cast<Tatt*>(m_bits & ~uintptr_t{1}); }
        bool Owned() const { return (m_bits & 1) == 0; }

    private:
        uintptr_t m_bits;
    };

    bool IsRoot() const { return m_parent == nullptr; }
    TattStore& Store() { return m_store != nullptr ? *m_store : MakeStore(); }
    // Only a root is without a store, until its first child.
    TattStore& MakeStore();
    // Room for at least `count` children without another list.
    void ReserveChildren(int count);
    void AppendChild(ChildLink link);
    // Destroys the owned children from index `first` on, with their subtrees, and shortens the
    // child list to `first`. The text reader drops what it read from a file that it must read
    // again in another encoding.
    void FreeChildrenFrom(int first);
    void FreeChildren() { FreeChildrenFrom(0); }
    friend class TattXML;

    // The text reader's ways to build nodes without copies of their names and values: a new
    // child with the given name, and room for a value of `size` bytes of the type (what the room
    // holds is to be written).
    Tatt& AppendNamed(std::string_view childName);
    uint8_t* ValueRoom(int32_t typeCode, size_t size) {
        // Up to eight bytes where up to eight were: in the node itself, with no cell to give back.
        if (size <= sizeof m_valueWord && m_valueSize <= sizeof m_valueWord) {
            m_valueWord = 0;
            m_valueSize = size;
            type = typeCode;
            return reinterpret_cast<uint8_t*>(&m_valueWord);
        }
        return ValueRoomInCell(typeCode, size);
    }
    // `ValueRoom` where the value has or needs a cell of the store.
    uint8_t* ValueRoomInCell(int32_t typeCode, size_t size);
    friend class TattTextScanner;
    void SetValueBytes(int32_t typeCode, const void* bytes, size_t size);
    // Empties the value, giving its cell back.
    void FreeValue();
    const uint8_t* ValueData() const {
        return m_valueSize <= sizeof m_valueWord ? reinterpret_cast<const uint8_t*>(&m_valueWord)
                                                 : reinterpret_cast<const uint8_t*>(m_valueWord);
    }
    // A root's children, every node of its store and its store's blocks.
    void FreeTree();
    // Every node of the root's store in one sweep, and the root's own child list and value.
    void SweepStore();
    Tatt* FirstChildNamed(const std::string& childName) const;
    void CopyFrom(const Tatt& source);
    int64_t CollectSizes(std::vector<int64_t>& sizes) const;
    uint8_t* WriteRecord(uint8_t* out, const std::vector<int64_t>& sizes, size_t& index) const;
    void ReadRecord(platform::ByteReader& reader, int64_t limit, int depth);

    // The tree's store: a root's own, made when it first needs room and deleted with the root
    // (`FreeTree`); every node below a root borrows its root's.
    TattStore* m_store = nullptr;
    // The value: up to eight bytes held in `m_valueWord` itself, longer ones in a cell of the
    // store whose address the word holds.
    size_t m_valueSize = 0;
    ChildLink* m_children = nullptr;
    int32_t m_childCount = 0;
    Tatt* m_parent = nullptr;
    uintptr_t m_valueWord = 0;
};

// The text form of a tree: an XML-like text whose root element is "Kartolo", one element per
// node. Element names are node names with blanks written as "_" ("__" in front of a name that
// begins with a digit, and for an empty name); the type goes into a "type" attribute (none for
// text), list lengths into "count", a child named "id" into an "id" attribute of a text or
// branch parent. Short elements take one line; long lists and nodes with children span lines.
// Bitmap nodes are left out. Files are UTF-8, lines end with CR LF, numbers carry a point.
// "<", ">", a double quote inside a tag, and an "&" that would read as one of these escapes are
// written as "&lt;", "&gt;", "&quot;" and "&amp;"; any other text is written as it stands.
class TattXML {
public:
    // Decimals of doubles in the text form.
    const int32_t decimals = 6;

    // Appends the lines of the node and its subtree.
    void WriteNode(const Tatt& node, std::vector<std::string>& lines) const;
    // The text of a scalar value as the text form writes it: 3 and 4 whole numbers, 5 "yes" or
    // "no", 6 with six decimals, 9 "dd/mm/yyyy", 10 "hh:nn:ss", 11 "dd/mm/yyyy hh:nn:ss"; empty
    // for other types and for a node without its value bytes.
    std::string ValueText(const Tatt& node) const;
    // Reads a text-form file and appends its top-level elements below the node (read as UTF-8
    // when valid, else as Windows-1252; a missing file holds nothing). False, with `lastError`
    // naming the file and the element, when an element holds a date-time that is no valid date;
    // an element that cannot be opened shows "xml read failure: " and its name. Either way the
    // rest of the file is ignored and the nodes read so far stay.
    bool ReadFile(Tatt& node, const std::string& fileName);

    std::string lastError;
};

// A whole attribute document: a root node whose children are the document, with the document's
// extent and attribute node, loaded from and saved to the binary form (".vector") or the text
// form (".ktxml"). Saving runs a before-save step that puts the extent (when not all zero) into
// the child "extent" and appends a copy of the attribute node (when it has children) as the
// child "attributes"; loading runs the after-load step that takes both back. A document is
// saved from a `TattFile` made for that save, since the before-save step adds to the document.
//
// The helpers address a node by a dotted path below a given node. The list helpers store one
// member as a single list at the path, and several as children "loop 0", "loop 1", ... of it.
// Saves replace the file whole (the old file stays when a save fails); failures leave a message
// in `lastError`.
class TattFile {
public:
    TattFile();

    // Clears the document and the attribute node and zeroes the extent.
    void Clear();
    // False, the document as it was, when the file does not exist or cannot be read.
    bool LoadBinary(const std::string& fileName);
    void LoadFromStream(platform::MemoryStream& stream);
    bool SaveToStream(platform::MemoryStream& stream);
    bool SaveBinary(const std::string& fileName);
    // False when the text holds a date-time that is no valid date (see `TattXML.ReadFile`).
    bool LoadXml(const std::string& fileName);
    bool SaveXml(const std::string& fileName);

    // Column definitions stored below node.path: one child per column, named by the column,
    // of its type, holding its default value, with "caption", "width", "picklist", "decplaces",
    // "min", "max", "areax", "hide", "readonly" and "wanttotal" where they differ from the
    // defaults. Date columns come back as date-time columns and memo columns as text columns.
    static void WriteColumns(Tatt& node, const std::string& path, const Tcolumns& columns);
    // Clears the model and rebuilds it from node.path; false (the model empty) when the path
    // does not exist.
    static bool ReadColumns(const Tatt& node, const std::string& path, Tcolumns& columns);
    // The current values of the columns that differ from their defaults, below node.path.
    static void WriteObjectData(Tatt& node, const std::string& path, const Tcolumns& columns);
    // The node's bitmap (made from its value bytes when it has none yet); the caller owns it
    // and the node forgets it.
    static std::unique_ptr<QImage> TakeBitmap(Tatt& node);
    // The node's value bytes; the node is left an empty value.
    static platform::MemoryStream TakeStream(Tatt& node);

    static void WriteText(Tatt& node, const std::string& path, const std::string& text);
    static void WriteInteger(Tatt& node, const std::string& path, int32_t value);
    static void WriteDouble(Tatt& node, const std::string& path, double value);
    static void WriteBoolean(Tatt& node, const std::string& path, bool value);
    static void WriteXyList(Tatt& node, const std::string& path, const Txyvalues& list);
    static void WriteIntList(Tatt& node, const std::string& path, const TiList& list);
    static void WriteDoubleList(Tatt& node, const std::string& path, const Tdlist& list);
    // Nothing for an empty list of members.
    static void WriteChains(Tatt& node, const std::string& path, const TpolyXyValues& chains);
    static void WriteIntLists(Tatt& node, const std::string& path, const TpolyIlist& lists);
    static std::string ReadText(const Tatt& node, const std::string& path, const std::string& defaultText);
    static int32_t ReadInteger(const Tatt& node, const std::string& path, int32_t defaultValue);
    static double ReadDouble(const Tatt& node, const std::string& path, double defaultValue);
    static bool ReadBoolean(const Tatt& node, const std::string& path, bool defaultValue);
    // True when the path node is an xy list.
    static bool ReadXyList(const Tatt& node, const std::string& path, Txyvalues& list);
    // True when the path node is a single list of the member type (one member) or a branch (one
    // member per child, each child's value bytes read as that list). A single integer or double
    // counts as a list of one, and a node with children but no value as a branch, as the text
    // form gives them back.
    static bool ReadChains(const Tatt& node, const std::string& path, TpolyXyValues& chains);
    static bool ReadIntLists(const Tatt& node, const std::string& path, TpolyIlist& lists);
    // True when the path node is a double list with at least one value.
    static bool ReadDoubleList(const Tatt& node, const std::string& path, Tdlist& list);

    TattXML textWriter;
    // The root: its children are the document. Its name is empty.
    Tatt document;
    // The document's attributes, named "attributes", kept apart while the file is in memory.
    Tatt attributes;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    std::string lastError;

private:
    void AfterLoad();
    void BeforeSave();
};
