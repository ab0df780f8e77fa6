// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/nVector.h"

#include "base/LogBook.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "vector/FormatRows.h"
#include "vector/bgeom.h"
#include "vector/ndDataXY.h"
#include "vector/niReadKTE.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Presents vector files of different formats as one stream of objects. The file type code selects
// a row in a format table, the row's factory makes a format object, and the front hands reading,
// writing, seeking and rewinding on to it along with its own state through Place(). Open,
// CreateFile or OpenAppend must succeed first: reading needs the open flag, writing needs the
// writing flag too. If memory runs out while a file is opened for reading or appending, read or
// rewound, the failure is logged and the format object dropped, which leaves the front closed. All
// fronts share one log.
constexpr char EscapeKey = 27;

// Built on first use, so lines can be logged even while other static objects are still being set
// up.
TlogBook& Log() {
    static TlogBook book;
    return book;
}

void LogLine(const std::string& text) {
    Log().Add(text);
}

// Gives each format class a plain function with the same signature, whose address can sit in the
// constexpr table below.
template <typename Format> std::unique_ptr<TvectorFile> Make() {
    return std::make_unique<Format>();
}

constexpr unsigned ReadsAndWrites = VectorFormatReads | VectorFormatWrites;

// The formats the object store reads and writes itself; the converters' rows come from
// formats/ (`RegisteredVectorFormats`).
constexpr TvectorFormatRow OwnFormats[] = {
    {FileTypeDrawing, "drawing file", ReadsAndWrites | VectorFormatAppends | VectorFormatListed,
     Make<TdrawingVectorFile>},
    {FileTypeDbase, "dBase point table", ReadsAndWrites | VectorFormatListed, Make<TpointTableVectorFile>},
    {FileTypeAccess, "Access point table", VectorFormatReads | VectorFormatListed,
     Make<TpointTableVectorFile>},
    {FileTypeExcel, "Excel point table", VectorFormatReads | VectorFormatListed, Make<TpointTableVectorFile>},
    {FileTypeExport, "export file", ReadsAndWrites | VectorFormatListed, Make<TexportVectorFile>},
};

std::span<const TvectorFormatRow> Formats() {
    // Merged once, on the first call, and kept until the program ends. Row pointers handed out by
    // FormatOf therefore stay valid, and formats registered after that first call are not seen.
    static const std::vector<TvectorFormatRow> rows =
        MergeFormatRows<TvectorFormatRow>(OwnFormats, RegisteredVectorFormats());
    return rows;
}

const TvectorFormatRow* FormatOf(int32_t code) {
    // If two rows had the same code, the first one would win.
    for (const TvectorFormatRow& row : Formats()) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

// The row of a format the front can do this with in this build; nil when it cannot.
const TvectorFormatRow* BuiltFormat(int32_t code, unsigned ability) {
    const TvectorFormatRow* row = FormatOf(code);
    // One matching bit is enough for this test, so callers pass a single ability. A row without a
    // factory describes a format that is known but cannot be opened here.
    return row != nullptr && (row->abilities & ability) != 0 && row->make != nullptr ? row : nullptr;
}

int MinimumVertices(int kind) {
    switch (kind) {
    case ObjectPolygon:
        return 4;
    case ObjectLine:
    case ObjectArrow:
        return 2;
    case ObjectPoint:
    case ObjectText:
    case ObjectNote:
        return 1;
    // A kind not listed needs no vertices, so it passes the count check in WriteObjectOnLayer even
    // with an empty list.
    default:
        return 0;
    }
}

// An exact copy of the object, every vertex and flag kept (no merging of repeated points).
gobRecPtr ExactCopy(const gobRec& from) {
    // Copied field by field, so a field added to gobRec has to be added here too, or scaled
    // writing through WriteObjectOnLayer would lose it.
    auto copy = std::make_unique<gobRec>();
    copy->kind = from.kind;
    copy->xmin = from.xmin;
    copy->ymin = from.ymin;
    copy->xmax = from.xmax;
    copy->ymax = from.ymax;
    copy->labelDx = from.labelDx;
    copy->labelDy = from.labelDy;
    copy->angle = from.angle;
    copy->styleNumber = from.styleNumber;
    copy->flags = from.flags;
    copy->placement = from.placement;
    copy->size = from.size;
    copy->params = from.params;
    copy->name = from.name;
    copy->id = from.id;
    if (from.ownStyle) {
        // The style is owned through a unique pointer, so the copy gets a record of its own
        // instead of sharing one.
        copy->ownStyle = std::make_unique<StyleRecordBytes>(*from.ownStyle);
    }
    copy->extra = from.extra;
    gobNodeRec* last = nullptr;
    for (const gobNodeRec* vertex = from.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        auto node = std::make_unique<gobNodeRec>();
        node->x = vertex->x;
        node->y = vertex->y;
        node->flag = vertex->flag;
        node->previous = last;
        // The raw pointer is taken before the move, which leaves node empty; it is needed for the
        // next vertex's previous link and for copy->last.
        gobNodeRec* raw = node.get();
        if (last == nullptr) {
            copy->first = std::move(node);
        } else {
            last->next = std::move(node);
        }
        last = raw;
    }
    // Stays null when the source has no vertices.
    copy->last = last;
    copy->count = from.count;
    return copy;
}

// What a format's step does, with an allocation that fails inside it turned into a failure of
// the file: a line in the log, never an abort. The format object is left in no known state, so
// the caller drops it.
template <typename Step> bool WithoutAllocationAbort(const std::string& path, bool& failed, Step&& step) {
    failed = false;
    try {
        return step();
    } catch (const std::bad_alloc&) {
        LogLine(FileNameOf(path) + ": not enough memory to read it; the reading stops");
        failed = true;
        return false;
    }
}

// Changes the object in place, which is why the writer hands it a copy. The extents are scaled
// along with the vertices so that the two still agree: 2500000 becomes 2500 in both.
void DivideBy1000(gobRec& obj) {
    const auto divide = [](Real48& value) { value = static_cast<long double>(value) / 1000.0L; };
    divide(obj.xmin);
    divide(obj.ymin);
    divide(obj.xmax);
    divide(obj.ymax);
    for (gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        divide(vertex->x);
        divide(vertex->y);
    }
}

} // namespace

void LogVectorLine(const std::string& text) {
    LogLine(text);
}

bool VectorEscapeHeld() {
    return KeyIsDown(EscapeKey);
}

std::span<const TvectorFormatRow> VectorFormatTable() {
    return Formats();
}

bool Tcache::IsNetworkFile(const std::string& /*path*/) const {
    return false;
}

void Tcache::DropCopy(const std::string& /*path*/) {
    // Only a network file has a cached copy, and with the service off none is ever made.
}

Tcache& SharedCache() {
    static Tcache cache;
    return cache;
}

const std::vector<std::string>& VectorLogLines() {
    return Log().Lines();
}

void ClearVectorLogLines() {
    Log().Clear();
}

bool IsVectorFileType(int32_t code) {
    const TvectorFormatRow* row = FormatOf(code);
    return row != nullptr && (row->abilities & VectorFormatListed) != 0;
}

Tvector::Tvector() : currentObject(NewObjectRecord()) {
    // Forces the shared cache to exist before this front is fully constructed. Static objects are
    // destroyed in reverse order, so the cache also outlives a front that is itself static.
    SharedCache();
}

// The result of Close is lost here; a caller that must know whether the file was finished properly
// calls Close itself first.
Tvector::~Tvector() {
    currentObject.reset();
    Close();
}

// The result is never null, even when opening fails; the caller has to check the front's open
// flag. CreateOutput and CreateAppend work the same way.
std::unique_ptr<Tvector> Tvector::CreateOpen(const std::string& path) {
    auto front = std::make_unique<Tvector>();
    front->Open(path);
    return front;
}

std::unique_ptr<Tvector> Tvector::CreateOutput(const std::string& path) {
    auto front = std::make_unique<Tvector>();
    front->CreateFile(path);
    return front;
}

std::unique_ptr<Tvector> Tvector::CreateAppend(const std::string& path) {
    auto front = std::make_unique<Tvector>();
    front->OpenAppend(path);
    return front;
}

// Always returns false, so callers can log and leave in one statement. The text in what goes into
// the message and also picks the ability to test: exactly "read" means reading, anything else
// writing.
bool Tvector::Unsupported(const std::string& path, int32_t code, const char* what) {
    const TvectorFormatRow* row = FormatOf(code);
    const bool reading = std::string(what) == "read";
    // Three cases in order: the format lacks the ability, the format has it but no factory is
    // built in, or the code is in no row at all.
    if (row != nullptr && (row->abilities & (reading ? VectorFormatReads : VectorFormatWrites)) == 0) {
        LogLine(FileNameOf(path) + ": cannot " + what + " it: the format " + row->name + " (file type " +
                std::to_string(code) + ") is not " + (reading ? "read" : "written") + " object by object");
    } else if (row != nullptr) {
        LogLine(FileNameOf(path) + ": cannot " + what + " it: this build has no converter for the format " +
                row->name + " (file type " + std::to_string(code) + ")");
    } else {
        LogLine(FileNameOf(path) + ": cannot " + what + " it: not a vector file type (file type " +
                std::to_string(code) + ")");
    }
    return false;
}

TdrawingVectorFile* Tvector::Drawing() const {
    // Null both when no file is open and when the open file has another format, so callers test a
    // single pointer.
    return dynamic_cast<TdrawingVectorFile*>(m_file.get());
}

draFileRec* Tvector::DrawingFile() const {
    const TdrawingVectorFile* drawing = Drawing();
    return drawing != nullptr ? drawing->Record() : nullptr;
}

// Works out the extents by reading through the objects and rewinding afterwards. The first point
// sets all four values, later ones widen them; if no point is found, the extents reported by the
// format stay. Lines and polygons count with every vertex, points with their first, and other
// kinds are ignored.
void Tvector::FindRealExtents() {
    bool found = false;
    auto widen = [&](double x, double y) {
        if (!found) {
            minX = maxX = x;
            minY = maxY = y;
            found = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    gobRecPtr obj = NewObjectRecord();
    while (ReadObject(obj.get())) {
        if (obj->kind == ObjectLine || obj->kind == ObjectPolygon) {
            for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr;
                 vertex = vertex->next.get()) {
                widen(static_cast<double>(vertex->x), static_cast<double>(vertex->y));
            }
        } else if (obj->kind == ObjectPoint && obj->first != nullptr) {
            widen(static_cast<double>(obj->first->x), static_cast<double>(obj->first->y));
        }
    }
    Rewind();
}

bool Tvector::Open(const std::string& path) {
    // Whatever was open is closed first, even if the new path turns out not to exist.
    Close();
    if (!FileIsThere(path)) {
        return false;
    }
    // Stored before the format is looked up, so path and type describe the attempted file even
    // after a failure; Rewind uses the type on a closed front.
    filePath = path;
    fileType = FileTypeOf(path);
    const TvectorFormatRow* row = BuiltFormat(fileType, VectorFormatReads);
    if (row == nullptr) {
        return Unsupported(path, fileType, "read");
    }
    bool failed = false;
    std::unique_ptr<TvectorFile> file;
    if (!WithoutAllocationAbort(path, failed, [&] {
            // The factory runs inside the guard as well. The format object stays in a local
            // variable until it has opened, so a failure destroys it and leaves the front closed.
            file = row->make();
            return file->Open(path, *this, Place());
        })) {
        return false;
    }
    m_file = std::move(file);
    m_file->GetExtents(minX, minY, maxX, maxY);
    dxfLayers = m_file->Layers();
    // Must be set before the scan below, because ReadObject returns false on a front that is not
    // open.
    open = true;
    objectsRead = 0;
    if (m_file->ExtentsNeedScan()) {
        FindRealExtents();
        // ReadObject or Rewind may have dropped the format object during the scan, and the front
        // is then already closed.
        if (!m_file) {
            return false; // the scan ran out of memory
        }
    }
    // One hundred-thousandth of the longer side, used by SameValue: extents of 2000 by 500 give
    // 0.02.
    tolerance = std::max(maxX - minX, maxY - minY) / 100000.0;
    return true;
}

bool Tvector::CreateFile(const std::string& path) {
    Close();
    // Inverted extents: the first object written replaces all four values through the min and max
    // in WriteObjectOnLayer.
    minX = minY = 9.9e35;
    maxX = maxY = -9.9e35;
    filePath = path;
    fileType = FileTypeOf(path);
    if (path.empty()) {
        return false;
    }
    const TvectorFormatRow* row = BuiltFormat(fileType, VectorFormatWrites);
    if (row == nullptr) {
        return Unsupported(path, fileType, "write");
    }
    std::unique_ptr<TvectorFile> file = row->make();
    if (!file->Create(path, *this, Place())) {
        return false;
    }
    m_file = std::move(file);
    open = writing = true;
    return true;
}

bool Tvector::OpenAppend(const std::string& path) {
    Close();
    filePath = path;
    fileType = FileTypeOf(path);
    const TvectorFormatRow* row = BuiltFormat(fileType, VectorFormatAppends);
    if (row == nullptr) {
        LogLine(FileNameOf(path) +
                ": cannot append to it: objects are appended to drawing files only (file type " +
                std::to_string(fileType) + ")");
        return false;
    }
    bool failed = false;
    std::unique_ptr<TvectorFile> file;
    if (!WithoutAllocationAbort(path, failed, [&] {
            file = row->make();
            return file->OpenAppend(path, *this, Place());
        })) {
        return false;
    }
    m_file = std::move(file);
    // Starts from the extents already in the file, so appended objects widen them instead of
    // starting afresh.
    m_file->GetExtents(minX, minY, maxX, maxY);
    open = writing = true;
    return true;
}

// Returns what the format reports on closing, or true when nothing was open, so a second call does
// no harm. Extents, path and type are kept and can still be read afterwards.
bool Tvector::Close() {
    bool placed = true;
    if (m_file) {
        placed = m_file->Close();
        m_file.reset();
    }
    open = writing = fromCache = false;
    return placed;
}

// Lets go of the format object without calling its Close, since its state after a failed
// allocation is unknown.
void Tvector::DropAfterAllocationFailure() {
    m_file.reset();
    open = writing = fromCache = false;
}

bool Tvector::ReadObject(gobRec* obj) {
    bool result = false;
    if (open && obj != nullptr && m_file) {
        bool failed = false;
        result = WithoutAllocationAbort(filePath, failed, [&] { return m_file->ReadObject(obj, Place()); });
        if (failed) {
            DropAfterAllocationFailure();
        }
    }
    // Escape held down ends the caller's reading loop at once.
    if (VectorEscapeHeld()) {
        result = false;
    }
    // Counts calls, including those that return false.
    ++objectsRead;
    return result;
}

bool Tvector::ReadObjectInBox(gobRec* obj, double x1, double y1, double x2, double y2) {
    if (!open || obj == nullptr) {
        return false;
    }
    // A format that can select by box does the whole search itself; this path goes around
    // ReadObject, and so around its Escape test and its counter.
    if (m_file && m_file->ReadsBoxes()) {
        bool failed = false;
        const bool read = WithoutAllocationAbort(
            filePath, failed, [&] { return m_file->ReadObjectInBox(obj, x1, y1, x2, y2, Place()); });
        if (failed) {
            DropAfterAllocationFailure();
        }
        return read;
    }
    // Otherwise objects are read and skipped until one fits. Only extents are compared, so an
    // object can be returned although its outline misses the box. After false, obj may hold the
    // last object that was skipped.
    while (ReadObject(obj)) {
        if (BoxesOverlap(obj->xmin, obj->ymin, obj->xmax, obj->ymax, x1, y1, x2, y2)) {
            return true;
        }
    }
    return false;
}

bool Tvector::WriteObject(gobRec* obj) {
    return WriteObjectOnLayer(obj, "0");
}

bool Tvector::WriteObjectOnLayer(gobRec* obj, const std::string& layer) {
    // Refuses objects with too few vertices for their kind before the extents are touched, so a
    // refused object does not widen them.
    if (!open || !writing || obj == nullptr || obj->count < MinimumVertices(obj->kind) || !m_file) {
        return false;
    }
    gobRecPtr copy;
    gobRec* target = obj;
    // The scaling works on a copy to keep the caller's object unchanged; copy owns it until the
    // write below has returned.
    if (divideBy1000) {
        copy = ExactCopy(*obj);
        DivideBy1000(*copy);
        target = copy.get();
    }
    // Taken from target, not obj, so the extents are in the units that go into the file.
    minX = std::min(minX, static_cast<double>(target->xmin));
    minY = std::min(minY, static_cast<double>(target->ymin));
    maxX = std::max(maxX, static_cast<double>(target->xmax));
    maxY = std::max(maxY, static_cast<double>(target->ymax));
    return m_file->WriteObjectOnLayer(target, layer, Place());
}

void Tvector::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) const {
    outMinX = minX;
    outMinY = minY;
    outMaxX = maxX;
    outMaxY = maxY;
}

double Tvector::PercentDone() const {
    return open && m_file ? m_file->PercentDone() : 0;
}

void Tvector::Rewind() {
    objectsRead = -1;
    if (m_file) {
        // A rewind runs a format's header step again, which may read the whole file.
        bool failed = false;
        // The guard expects a step that returns bool, while the format's Rewind is called for its
        // effect only, hence the fixed true. Success is judged by failed alone.
        WithoutAllocationAbort(filePath, failed, [&] {
            m_file->Rewind(Place());
            return true;
        });
        if (failed) {
            DropAfterAllocationFailure();
        }
        return;
    }
    // Closed (or never opened), the front still stands where its format starts: a drawing file
    // at its first record.
    const TvectorFormatRow* row = FormatOf(fileType);
    if (row != nullptr && row->make != nullptr) {
        // A temporary format object is made just to set the start position through Place(), then
        // destroyed; no file is opened for it here.
        row->make()->Rewind(Place());
    } else {
        position = 0;
    }
}

void Tvector::Seek(int64_t to) {
    if (m_file) {
        m_file->Seek(to, Place());
    }
}

void Tvector::SetDecimals(int n) {
    // Remembered in the front even when no file is open, and passed on at once when one is.
    decimals = n;
    if (m_file) {
        m_file->SetDecimals(n);
    }
}

void Tvector::SyncPosition() {
    if (m_file) {
        m_file->SyncPosition(Place());
    }
}

int64_t Tvector::DrawingPosition() const {
    // This is the format's file length, not the place of the last read; -1 stands for no open
    // file.
    return m_file ? m_file->FileLength() : -1;
}

void Tvector::DeleteObjectAt(int64_t at) {
    if (m_file) {
        m_file->DeleteObjectAt(at, Place());
    }
}

// Counts from the current position onwards, so objects already read are missed unless the caller
// rewinds first. Afterwards the front is rewound and the earlier position is lost.
int Tvector::CountKind(int kind) {
    int total = 0;
    gobRecPtr obj = NewObjectRecord();
    while (ReadObject(obj.get())) {
        if (obj->kind == kind) {
            ++total;
        }
    }
    Rewind();
    return total;
}

bool Tvector::SameValue(double a, double b) const {
    // A strict comparison against the tolerance set by Open: with 0.02, the values 10 and 10.01
    // are the same, 10 and 10.03 are not.
    return std::fabs(a - b) < tolerance;
}

void Tvector::TakeFastObject(gobRec* obj) {
    // With another format or no open file, obj is left as it is.
    if (const TdrawingVectorFile* drawing = Drawing()) {
        drawing->TakeFastObject(obj);
    }
}

// Opens the file with a front of its own, so no other front is disturbed. The call can read the
// whole file when the format needs a scan for its extents. On false the four outputs are not
// written.
bool VectorFileExtents(const std::string& path, double& minX, double& minY, double& maxX, double& maxY) {
    Tvector front;
    if (!front.Open(path)) {
        return false;
    }
    front.GetExtents(minX, minY, maxX, maxY);
    front.Close();
    return true;
}
