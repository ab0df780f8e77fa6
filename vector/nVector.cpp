// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/nVector.h"

#include "base/LogBook.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "vector/bgeom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char EscapeKey = 27;

TlogBook& Log() {
    static TlogBook book;
    return book;
}

void LogLine(const std::string& text) {
    Log().Add(text);
}

// The formats the front dispatches to by file-type code, with the name a log line gives.
struct FormatRow {
    int32_t code;
    const char* name;
    bool reads;
    bool creates;
};

constexpr FormatRow Formats[] = {
    {1, "drawing file", true, true},      {2, "location list", true, true},
    {6, "shapefile", true, true},         {7, "DXF", true, true},
    {8, "MIF", true, true},               {9, "NTF", true, false},
    {15, "dBase point table", true, true}, {16, "Access point table", true, false},
    {22, "XY survey text", true, false},  {24, "Excel point table", true, false},
    {28, "vector file type 28", false, false}, {53, "Idrisi vector", true, true},
    {54, "export file", true, true},      {66, "line list", true, true},
};

const FormatRow* FormatOf(int32_t code) {
    for (const FormatRow& row : Formats) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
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
    default:
        return 0;
    }
}

// An exact copy of the object, every vertex and flag kept (no merging of repeated points).
gobRecPtr ExactCopy(const gobRec& from) {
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
        gobNodeRec* raw = node.get();
        if (last == nullptr) {
            copy->first = std::move(node);
        } else {
            last->next = std::move(node);
        }
        last = raw;
    }
    copy->last = last;
    copy->count = from.count;
    return copy;
}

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

bool EscapeHeld() {
    return KeyIsDown(EscapeKey);
}

// Where the last object read lies: an object read through a linked drawing lies in that file.
const draFileRec& SourceOfLastObject(const draFileRec& rec) {
    return rec.linked != nullptr ? *rec.linked : rec;
}

} // namespace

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
    switch (code) {
    case 1: case 2: case 6: case 7: case 8: case 9: case 15: case 16: case 24: case 28: case 54: case 66:
        return true;
    default:
        return false;
    }
}

Tvector::Tvector() : currentObject(NewObjectRecord()) {
    SharedCache();
}

Tvector::~Tvector() {
    currentObject.reset();
    Close();
}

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

bool Tvector::Unsupported(const std::string& path, int32_t code, const char* what) {
    const FormatRow* row = FormatOf(code);
    const bool reading = std::string(what) == "read";
    if (row != nullptr && !(reading ? row->reads : row->creates)) {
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

namespace {

// Header extents: hundredths from version 239 on, whole units before.
void HeaderExtents(const draFileRec& rec, double& minX, double& minY, double& maxX, double& maxY) {
    const double divisor = rec.header.version >= 239 ? 100.0 : 1.0;
    minX = rec.header.minX / divisor;
    minY = rec.header.minY / divisor;
    maxX = rec.header.maxX / divisor;
    maxY = rec.header.maxY / divisor;
}

} // namespace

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
            for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
                widen(static_cast<double>(vertex->x), static_cast<double>(vertex->y));
            }
        } else if (obj->kind == ObjectPoint && obj->first != nullptr) {
            widen(static_cast<double>(obj->first->x), static_cast<double>(obj->first->y));
        }
    }
    Rewind();
}

bool Tvector::Open(const std::string& path) {
    Close();
    if (!FileIsThere(path)) {
        return false;
    }
    filePath = path;
    fileType = FileTypeOf(path);
    bool opened = false;
    if (fileType == 1) {
        opened = OpenDrawingFile(drawingFile, path);
        if (opened) {
            HeaderExtents(*drawingFile, minX, minY, maxX, maxY);
            position = 24;
            if (useFastReader) {
                fastReader = std::make_unique<nfDRA::Tdra>();
                fastReader->keepRealPoints = true;
                if (fastReader->LoadOld(path)) {
                    minX = fastReader->fileMinX;
                    minY = fastReader->fileMinY;
                    maxX = fastReader->fileMaxX;
                    maxY = fastReader->fileMaxY;
                } else {
                    fastReader.reset();
                }
            }
            open = true;
            objectsRead = 0;
            if (std::max(maxX - minX, maxY - minY) < 1.0) {
                FindRealExtents();
            }
        } else {
            LogLine(LastDrawingFileError());
        }
    } else if (fileType == 54) {
        opened = OpenExportFile(path);
    } else {
        return Unsupported(path, fileType, "read");
    }
    open = opened;
    if (open) {
        tolerance = std::max(maxX - minX, maxY - minY) / 100000.0;
    }
    return open;
}

bool Tvector::CreateFile(const std::string& path) {
    Close();
    minX = minY = 9.9e35;
    maxX = maxY = -9.9e35;
    filePath = path;
    fileType = FileTypeOf(path);
    bool created = false;
    if (path.empty()) {
        created = false;
    } else if (fileType == 1) {
        created = CreateDrawingFile(drawingFile, path);
        position = 24;
        if (!created) {
            LogLine(LastDrawingFileError());
        }
    } else if (fileType == 54) {
        created = CreateExportFile(path);
    } else {
        return Unsupported(path, fileType, "write");
    }
    open = writing = created;
    return created;
}

bool Tvector::OpenAppend(const std::string& path) {
    Close();
    filePath = path;
    fileType = FileTypeOf(path);
    if (fileType != 1) {
        // Only drawing files take objects behind the ones they hold.
        LogLine(FileNameOf(path) + ": cannot append to it: objects are appended to drawing files only (file type " +
                std::to_string(fileType) + ")");
        return false;
    }
    const bool done = FileIsThere(path) ? OpenDrawingForAppend(drawingFile, path) : CreateDrawingFile(drawingFile, path);
    if (!done) {
        LogLine(LastDrawingFileError());
        return false;
    }
    HeaderExtents(*drawingFile, minX, minY, maxX, maxY);
    // Reads start at the first record; the first write goes behind the last one unless a read
    // or a seek placed it (see `WriteObjectOnLayer`).
    open = writing = true;
    position = drawingFile->position;
    writePlaced = false;
    return true;
}

void Tvector::Close() {
    if (open && fileType == 1) {
        CloseDrawingFile(drawingFile);
    }
    if (exportFile && exportFile->writing) {
        try {
            exportFile->Finish();
        } catch (const KteWriteError& error) {
            LogLine(error.what());
        }
    }
    exportFile.reset();
    drawingFile.reset();
    fastReader.reset();
    open = writing = fromCache = false;
    writePlaced = false;
}

bool Tvector::ReadObject(gobRec* obj) {
    bool result = false;
    if (open && obj != nullptr && fileType == 1) {
        if (fastReader) {
            result = fastReader->ReadNext();
            if (result) {
                TakeFastObject(obj);
                position = fastReader->recordStart;
            }
        } else if (drawingFile) {
            result = ReadDrawingObject(drawingFile.get(), obj);
            position = SourceOfLastObject(*drawingFile).recordPosition;
            nextPosition = SourceOfLastObject(*drawingFile).position;
        }
        writePlaced = true;
    } else if (open && obj != nullptr && fileType == 54 && exportFile) {
        position = exportFile->objectsDone;
        result = exportFile->ReadObject(obj);
    }
    // Escape held down ends the caller's reading loop at once.
    if (EscapeHeld()) {
        result = false;
    }
    ++objectsRead;
    return result;
}

bool Tvector::ReadObjectInBox(gobRec* obj, double x1, double y1, double x2, double y2) {
    if (!open || obj == nullptr) {
        return false;
    }
    if (fileType == 1 && fastReader) {
        if (EscapeHeld() || !fastReader->ReadInBox(x1, y1, x2, y2)) {
            return false;
        }
        TakeFastObject(obj);
        position = fastReader->recordStart;
        return true;
    }
    if (fileType == 1 && drawingFile) {
        const bool result = ReadDrawingObjectInBox(drawingFile.get(), obj, x1, y1, x2, y2);
        position = SourceOfLastObject(*drawingFile).recordPosition;
        nextPosition = SourceOfLastObject(*drawingFile).position;
        writePlaced = true;
        return result && !EscapeHeld();
    }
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

bool Tvector::WriteObjectOnLayer(gobRec* obj, const std::string& /*layer: DXF output only*/) {
    if (!open || !writing || obj == nullptr || obj->count < MinimumVertices(obj->kind)) {
        return false;
    }
    gobRecPtr copy;
    gobRec* target = obj;
    if (divideBy1000) {
        copy = ExactCopy(*obj);
        DivideBy1000(*copy);
        target = copy.get();
    }
    minX = std::min(minX, static_cast<double>(target->xmin));
    minY = std::min(minY, static_cast<double>(target->ymin));
    maxX = std::max(maxX, static_cast<double>(target->xmax));
    maxY = std::max(maxY, static_cast<double>(target->ymax));
    if (fileType == 54 && exportFile) {
        try {
            exportFile->WriteObjectAll(target);
        } catch (const KteWriteError& error) {
            LogLine(error.what());
            return false;
        }
        position = exportFile->objectsDone;
        return true;
    }
    if (fileType != 1 || !drawingFile) {
        return false;
    }
    if (!writePlaced) {
        SyncPosition();
    }
    if (target->kind >= 1 && target->kind <= 3) {
        const auto style = static_cast<uint32_t>(target->styleNumber);
        for (int byte = 0; byte < 4; ++byte) {
            target->params[byte] = static_cast<uint8_t>(style >> (8 * byte));
        }
    }
    const bool written = WriteDrawingObject(drawingFile.get(), target);
    position = drawingFile->fileLength;
    if (!written) {
        const std::string fault = LastDrawingFileError();
        LogLine(FileNameOf(filePath) + ": the drawing file writer refused an object of kind " +
                std::to_string(target->kind) + (fault.empty() ? "" : ": " + fault));
    }
    return written;
}

void Tvector::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) const {
    outMinX = minX;
    outMinY = minY;
    outMaxX = maxX;
    outMaxY = maxY;
}

double Tvector::PercentDone() const {
    if (open && fileType == 54 && exportFile) {
        return exportFile->PercentDone();
    }
    if (!open || fileType != 1) {
        return 0;
    }
    if (fastReader) {
        return fastReader->PercentDone();
    }
    return drawingFile ? DraReaderPercent(drawingFile.get()) : 0;
}

void Tvector::Rewind() {
    objectsRead = -1;
    writePlaced = false;
    if (fileType == 1) {
        position = 24;
        if (drawingFile) {
            drawingFile->position = 24;
        }
        if (fastReader) {
            fastReader->Rewind();
        }
    } else {
        position = 0;
        if (exportFile) {
            exportFile->objectsDone = 0;
        }
    }
}

void Tvector::Seek(int64_t to) {
    if (fileType == 1 && drawingFile) {
        drawingFile->position = to;
        position = to;
        writePlaced = true;
        if (fastReader) {
            fastReader->Seek(to);
        }
    } else if (fileType == 54 && exportFile) {
        exportFile->objectsDone = static_cast<int32_t>(std::clamp<int64_t>(to, 0, exportFile->objects));
        position = exportFile->objectsDone;
    }
}

void Tvector::SetDecimals(int n) {
    decimals = n;
    if (exportFile) {
        exportFile->decimals = n;
    }
}

bool Tvector::OpenExportFile(const std::string& path) {
    exportFile = std::make_unique<TreadKTE>();
    exportFile->attributeTable = attributeTable;
    if (!exportFile->ReadHeader(path)) {
        exportFile.reset();
        return false;
    }
    exportFile->GetExtents(minX, minY, maxX, maxY);
    position = 0;
    objectsRead = 0;
    return true;
}

bool Tvector::CreateExportFile(const std::string& path) {
    exportFile = std::make_unique<TreadKTE>();
    exportFile->attributeTable = attributeTable;
    try {
        exportFile->CreateFile(path);
    } catch (const KteWriteError& error) {
        LogLine(error.what());
        exportFile.reset();
        return false;
    }
    exportFile->ResetExtents();
    exportFile->decimals = decimals;
    position = 0;
    return true;
}

void Tvector::SyncPosition() {
    if (fileType == 1 && drawingFile) {
        drawingFile->position = drawingFile->fileLength;
        position = drawingFile->fileLength;
    }
}

int64_t Tvector::DrawingPosition() const {
    if (fileType != 1) {
        return -1;
    }
    if (fastReader) {
        return fastReader->FileSize();
    }
    return drawingFile ? drawingFile->fileLength : -1;
}

void Tvector::DeleteObjectAt(int64_t at) {
    if (fileType == 1 && drawingFile) {
        DeleteDrawingObject(drawingFile.get(), at);
        SyncPosition();
    }
}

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
    return std::fabs(a - b) < tolerance;
}

void Tvector::TakeFastObject(gobRec* obj) {
    if (obj == nullptr || !fastReader) {
        return;
    }
    const nfDRA::Tdra& reader = *fastReader;
    ResetObjectRecord(obj);
    obj->xmin = reader.minX;
    obj->ymin = reader.minY;
    obj->xmax = reader.maxX;
    obj->ymax = reader.maxY;
    obj->kind = static_cast<uint8_t>(reader.kind);
    std::copy(reader.params.begin(), reader.params.end(), obj->params.begin());
    obj->flags = reader.flags;
    obj->placement = reader.placement;
    obj->labelDx = reader.labelDx;
    obj->labelDy = reader.labelDy;
    obj->angle = static_cast<int16_t>(std::lround(reader.angle * 10.0));
    obj->size = reader.sizeFactor;
    SetObjectString(obj->id, reader.id);
    SetObjectString(obj->name, reader.name);
    obj->styleNumber = reader.styleNumber;
    if (obj->kind == ObjectLine || obj->kind == ObjectPolygon) {
        size_t part = 1;
        for (size_t index = 0; index < reader.realPoints.size(); ++index) {
            uint8_t flag = 0;
            // The vertex before the start of the next part ends its part.
            if (part < reader.partStarts.size() && static_cast<size_t>(reader.partStarts[part]) == index + 1) {
                flag = NodePenUp;
                ++part;
            }
            AddObjectNodeFlagged(obj, flag, reader.realPoints[index][0], reader.realPoints[index][1]);
        }
        obj->xmin = reader.minX;
        obj->ymin = reader.minY;
        obj->xmax = reader.maxX;
        obj->ymax = reader.maxY;
    }
}

bool VectorFileExtents(const std::string& path, double& minX, double& minY, double& maxX, double& maxY) {
    Tvector front;
    if (!front.Open(path)) {
        return false;
    }
    front.GetExtents(minX, minY, maxX, maxY);
    front.Close();
    return true;
}
