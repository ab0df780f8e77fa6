// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/geometry/DrawingObjects.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "tests/support/QtTestApp.h"
#include "vector/bReadDRA.h"

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace geometrytest {

// Builds drawing objects from short vertex texts, passes them through drawing files and compares
// what comes back. A text such as "0 0, 10 0; 5 5" separates vertices by commas and parts by
// semicolons, and this function writes the same form that ObjectFromText reads. WriteDrawing and
// ReadDrawing are the way to and from disk, and the other file helpers build on them. The fixtures
// set up shared state, such as the temporary folder and the pressed keys, and put it back after
// each test.
std::string VertexText(const gobRec& obj) {
    std::ostringstream text;
    // The classic locale keeps the decimal point a point, whatever locale the program has set.
    text.imbue(std::locale::classic());
    text.precision(9);
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        // The pen-up flag sits on the vertex before the gap, so the separator is chosen from the
        // previous vertex. A flag on the last vertex does not show in the text.
        if (v != obj.first.get())
            text << ((v->previous->flag & NodePenUp) != 0 ? "; " : ", ");
        const auto x = static_cast<double>(v->x), y = static_cast<double>(v->y);
        // No "-0" in the text a table compares with.
        text << (x == 0 ? 0.0 : x) << " " << (y == 0 ? 0.0 : y);
    }
    return text.str();
}

std::vector<int> VertexFlags(const gobRec& obj) {
    std::vector<int> flags;
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get())
        flags.push_back(v->flag);
    return flags;
}

// Gives the positions only. The flags are dropped, so the parts of an object run together into one
// chain.
Txyvalues VertexChain(const gobRec& obj) {
    Txyvalues chain;
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get())
        chain.push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
    return chain;
}

gobRecPtr ObjectOfChain(uint8_t kind, const Txyvalues& chain) {
    auto obj = NewObjectRecord();
    obj->kind = kind;
    for (const TxyRec& p : chain)
        AddObjectNode(obj.get(), p.x, p.y);
    return obj;
}

// Returns an empty text when the shapes agree, else both shapes for the test's message. The
// tolerance applies to x and y separately, and of the flags only NodePenUp is compared, on the
// last vertex too.
std::string ShapeMismatch(const gobRec& obj, const std::string& expected, double tolerance) {
    const gobRecPtr wanted = ObjectFromText(obj.kind, expected);
    // Equal counts are required before the walk, because the loop tests only a for its end and
    // moves b along with it.
    bool same = wanted->count == obj.count;
    const gobNodeRec* a = obj.first.get();
    const gobNodeRec* b = wanted->first.get();
    for (; same && a != nullptr; a = a->next.get(), b = b->next.get()) {
        same = std::fabs(static_cast<double>(a->x) - static_cast<double>(b->x)) <= tolerance &&
               std::fabs(static_cast<double>(a->y) - static_cast<double>(b->y)) <= tolerance &&
               ((a->flag ^ b->flag) & NodePenUp) == 0;
    }
    return same ? std::string() : VertexText(obj) + "  is not  " + expected;
}

// Takes over the object and hands it back, so that calls can be nested in a list.
gobRecPtr Named(gobRecPtr obj, const std::string& name, const std::string& id, int style) {
    SetObjectString(obj->name, name);
    SetObjectString(obj->id, id);
    obj->styleNumber = style;
    // The style number also goes into the first four parameter bytes, lowest byte first: 300 is 1
    // * 256 + 44 and becomes 44, 1, 0, 0.
    for (int byte = 0; byte < 4; ++byte)
        obj->params[byte] = static_cast<uint8_t>(static_cast<uint32_t>(style) >> (8 * byte));
    return obj;
}

bool WriteDrawing(const std::string& path, const std::vector<gobRecPtr>& objects) {
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, path))
        return false;
    bool written = true;
    // The write stands before the && so that it runs for each object even after a failure, while
    // one failure is enough to make the result false.
    for (const gobRecPtr& obj : objects)
        written = WriteDrawingObject(rec.get(), obj.get()) && written;
    CloseDrawingFile(rec);
    return written;
}

// Returns the objects in file order. A file that can't be opened gives an empty list, just as one
// without objects does, so callers should check the count.
std::vector<gobRecPtr> ReadDrawing(const std::string& path) {
    std::vector<gobRecPtr> objects;
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path))
        return objects;
    auto obj = NewObjectRecord();
    while (ReadDrawingRecord(rec.get(), obj.get(), true, 0, 0, 0, 0)) {
        objects.push_back(std::move(obj));
        // The old record has moved into the list and the pointer is empty, so the next read needs
        // a fresh one. The record left over at the end of the file is discarded.
        obj = NewObjectRecord();
    }
    CloseDrawingFile(rec);
    return objects;
}

bool WriteShapes(const std::string& path, const std::vector<ShapeRow>& shapes) {
    std::vector<gobRecPtr> objects;
    for (const ShapeRow& shape : shapes)
        objects.push_back(ObjectFromText(shape.kind, shape.text));
    return WriteDrawing(path, objects);
}

std::vector<std::string> FileShapes(const std::string& path) {
    std::vector<std::string> shapes;
    for (const gobRecPtr& obj : ReadDrawing(path))
        shapes.push_back(VertexText(*obj));
    return shapes;
}

std::vector<std::vector<int>> FileFlags(const std::string& path) {
    std::vector<std::vector<int>> flags;
    for (const gobRecPtr& obj : ReadDrawing(path))
        flags.push_back(VertexFlags(*obj));
    return flags;
}

// One of the given bits on a single vertex is enough. The result is also false when the file can't
// be opened.
bool AnyVertexFlagged(const std::string& path, int bits) {
    for (const std::vector<int>& flags : FileFlags(path))
        for (const int flag : flags)
            if ((flag & bits) != 0)
                return true;
    return false;
}

void ExpectFileShapes(const std::string& path, const std::vector<std::string>& expected) {
    const std::vector<gobRecPtr> objects = ReadDrawing(path);
    // A different count ends this function before the loop can index past the shorter list. It
    // does not end the calling test, which goes on.
    ASSERT_EQ(objects.size(), expected.size());
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(ShapeMismatch(*objects[i], expected[i], 1e-7), "") << "object " << i;
}

namespace {

template <typename T> std::string Show(const T& value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // 17 digits are enough to tell any two different doubles apart.
    text.precision(17);
    text << value;
    return text.str();
}

std::string Bytes(const std::vector<uint8_t>& block) {
    return std::string(block.begin(), block.end());
}

// Lists the full flag values, so it also shows differences in bits that VertexText and
// ShapeMismatch pass over.
std::string FlagText(const gobRec& obj) {
    std::string text;
    for (int flag : VertexFlags(obj))
        text += Show(flag) + " ";
    return text;
}

} // namespace

// Returns the first field that differs as "field: left / right", or an empty text when none does.
// The order of the checks decides which difference is reported. Vertex positions are compared
// through VertexText, so differences beyond its nine digits are not seen.
std::string ObjectDifference(const gobRec& a, const gobRec& b) {
    auto differ = [](const char* field, const std::string& left, const std::string& right) {
        return left == right ? std::string() : std::string(field) + ": " + left + " / " + right;
    };
    auto real = [](Real48 value) { return Show(static_cast<long double>(value)); };
    // The byte-sized fields are cast to int because a stream would print them as characters.
    const std::string checks[] = {
        differ("kind", Show(int(a.kind)), Show(int(b.kind))),
        differ("extents", real(a.xmin) + " " + real(a.ymin) + " " + real(a.xmax) + " " + real(a.ymax),
               real(b.xmin) + " " + real(b.ymin) + " " + real(b.xmax) + " " + real(b.ymax)),
        differ("label", real(a.labelDx) + " " + real(a.labelDy), real(b.labelDx) + " " + real(b.labelDy)),
        differ("angle", Show(a.angle), Show(b.angle)),
        differ("style", Show(a.styleNumber), Show(b.styleNumber)),
        differ("flags", Show(int(a.flags)), Show(int(b.flags))),
        differ("placement", Show(int(a.placement)), Show(int(b.placement))),
        differ("size", Show(int(a.size)), Show(int(b.size))),
        differ("parameters", std::string(a.params.begin(), a.params.end()),
               std::string(b.params.begin(), b.params.end())),
        differ("name", Bytes(a.name), Bytes(b.name)),
        differ("id", Bytes(a.id), Bytes(b.id)),
        differ("own style", a.ownStyle ? std::string(a.ownStyle->begin(), a.ownStyle->end()) : "none",
               b.ownStyle ? std::string(b.ownStyle->begin(), b.ownStyle->end()) : "none"),
        differ("extra", Bytes(a.extra), Bytes(b.extra)),
        differ("vertices", VertexText(a), VertexText(b)),
        differ("vertex flags", FlagText(a), FlagText(b)),
    };
    for (const std::string& check : checks) {
        if (!check.empty())
            return check;
    }
    return {};
}

namespace {

// The block starts with BlockSlotBytes zero bytes, and the data follows them unchanged, zero bytes
// included.
ObjectBlock DataBlock(const std::string& bytes) {
    ObjectBlock block(BlockSlotBytes + bytes.size(), 0);
    std::memcpy(block.data() + BlockSlotBytes, bytes.data(), bytes.size());
    return block;
}

// An object of the kind with the vertices of the text, or none for an empty text.
gobRecPtr OfKind(uint8_t kind, const std::string& text) {
    if (!text.empty())
        return ObjectFromText(kind, text);
    auto obj = NewObjectRecord();
    obj->kind = kind;
    return obj;
}

} // namespace

// Objects for a file that mixes the kinds. The polygon comes twice, once as a plain ring and once
// with a second part, and some kinds have no vertices at all. Tests compare by position, so the
// order matters.
std::vector<gobRecPtr> EveryKindObjects() {
    std::vector<gobRecPtr> objects;
    objects.push_back(
        Named(ObjectFromText(ObjectLine, "0 0, 10 0.4, 20 0, 30 0.4, 40 0, 40 30"), "road", "R1", 7));
    // Style 300 does not fit in one byte, so it also uses the second parameter byte.
    objects.push_back(Named(ObjectFromText(ObjectPolygon, "0 0, 20 0, 20 20, 0 20"), "field", "F1", 300));
    objects.push_back(Named(OfKind(ObjectPoint, "5 5"), "well", "W", 2));
    SetObjectString(objects.back()->extra, "cross");
    objects.push_back(Named(OfKind(ObjectText, "5 5, 6 5"), "Hello", "T", 3));
    objects.push_back(Named(OfKind(ObjectArrow, "0 0, 2 2, 4 0, 6 2"), "arrow", "A", 4));
    objects.push_back(Named(ObjectFromText(ObjectPolygon, "0 0, 0 50, 50 50, 50 0, 0 0; 10 10, 20 10, 20 20"),
                            "lake", "L1", 9));
    objects.push_back(Named(OfKind(ObjectEmbeddedFile, "1 1"), "", "E", 0));
    // Replaces the empty name that Named has just set, since the content here is a block of bytes
    // and not a string.
    objects.back()->name = DataBlock("PK\x03\x04zz");
    objects.push_back(Named(OfKind(ObjectNote, "1 1"), "note", "N", 8));
    objects.push_back(Named(OfKind(ObjectLinkedDrawing, ""), "/nowhere/other.dra", "", 0));
    objects.push_back(Named(OfKind(ObjectEmbeddedStyleSet, ""), "", "", 0));
    // The length is given because the bytes contain zeros; without it the string would end after
    // the third byte.
    objects.back()->name = DataBlock(std::string("\xED<\x06\0\0\0", 6));
    objects.push_back(Named(OfKind(ObjectCircle, "10 10, 12 10"), "circle", "C", 1));
    objects.push_back(Named(OfKind(ObjectDataLabel, "2 2"), "font=Arial,size=3", "D", 0));
    return objects;
}

void EveryKindFileTest::SetUp() {
    testsupport::QtTestApp();
    platform::ReleaseAllKeys();
    SetTempFolder(temp.path());
    // The temporary folder is set before the drawing is written, so it is in place for the file
    // work that follows.
    source = files.file("source.dra");
    ASSERT_TRUE(WriteDrawing(source, EveryKindObjects()));
    // The reference is what comes back from the file and not the objects in memory, so that
    // changes made by writing and reading alone don't count as differences.
    before = ReadDrawing(source);
    sourceBytes = SourceBytes();
}

void EveryKindFileTest::TearDown() {
    platform::ReleaseAllKeys();
    // Progress windows can be open more than one deep, for instance after a test that stopped
    // early, so they are closed until none is left.
    while (ProgressWindow())
        ProgressClose();
    SetTempFolder("");
}

// Lines and polygons may have new vertices, but they must keep their kind, name, id and style.
// Objects of other kinds must agree in each field that ObjectDifference compares. The count and
// the order must be unchanged.
void EveryKindFileTest::ExpectOtherKindsAsBefore(const std::vector<gobRecPtr>& after) const {
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // Adds the object's index to the messages of the checks below.
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i]->kind, before[i]->kind);
        EXPECT_EQ(GetObjectString(after[i]->name), GetObjectString(before[i]->name));
        EXPECT_EQ(GetObjectString(after[i]->id), GetObjectString(before[i]->id));
        EXPECT_EQ(after[i]->styleNumber, before[i]->styleNumber);
        if (after[i]->kind != ObjectLine && after[i]->kind != ObjectPolygon) {
            EXPECT_EQ(ObjectDifference(*after[i], *before[i]), "");
        }
    }
}

void LineToolTest::SetUp() {
    testsupport::QtTestApp();
    platform::ReleaseAllKeys();
    // Messages and log lines are kept outside the fixture, so what an earlier test left is cleared
    // before this one looks at them.
    platform::ClearRecordedMessages();
    ClearLineToolLogLines();
    SetTempFolder(temp.path());
}

void LineToolTest::TearDown() {
    platform::ReleaseAllKeys();
    while (ProgressWindow())
        ProgressClose();
    // The setting is changed before the fixture's own temp member is destroyed, so it does not go
    // on naming that folder in the next test.
    SetTempFolder("");
}

} // namespace geometrytest
