// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niRead.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/FileOperations.h"
#include "vector/bReadDRA.h"
#include "vector/nVectorFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace niRead {

namespace {

// Gives format readers and writers their common file access. Reading goes through one window of
// the file held in memory, which LoadWindowAt replaces as m_position moves, and the line, field,
// string and byte readers all draw on it. Writing collects bytes in m_pending, which FlushOutput
// puts at m_writeAt in a staged file; the target is replaced when CloseFile commits. Derived
// formats override ReadHeader, ReadObject, WriteHeader, WriteObject and WriteTrailer, which
// OpenFile, GetExtents and ExportDrawing call in a fixed order. The functions at the end offer one
// shared reader for going through a text file line by line.
constexpr uint8_t LineFeed = 10;
constexpr uint8_t CarriageReturn = 13;
constexpr size_t ShortLineLimit = 255;
// Output is handed to the file in pieces of this size.
constexpr size_t OutputChunk = 1 << 16;

bool IsObjectWithBox(int kind) {
    // This relies on the kinds that carry a box being numbered without gaps from ObjectLine to
    // ObjectText. A new kind placed between them counts as having a box.
    return kind >= ObjectLine && kind <= ObjectText;
}

} // namespace

Tread::Tread() = default;

Tread::~Tread() {
    // A writer never closed was not finished: its target stays as it was.
    AbandonOutput();
}

bool Tread::CreateOutput(const std::string& path) {
    // An output still open at this point is finished and committed by CloseFile, not dropped. Call
    // AbandonOutput first to discard it.
    CloseFile();
    m_path = path;
    ResetExtents();
    m_outputMode = true;
    m_writeFailed = false;
    m_fileSize = m_position = m_writeAt = 0;
    m_pending.clear();
    // The main output has to be member 0, since FlushOutput and ReadCharSlow use Handle(0).
    // Companions added later get higher numbers.
    if (m_output.Add(path) != 0) {
        m_output.Abandon();
        m_writeFailed = true;
        Report("cannot be written: no file can be made in its folder");
        return false;
    }
    return true;
}

int Tread::StageCompanion(const std::string& target) {
    // A companion can be staged only while an output is open, so CreateOutput comes first. A
    // failure here also sets m_writeFailed, which makes CloseFile give up the main file too, so a
    // format is not left with part of its files replaced.
    const int member = m_output.IsOpen() ? m_output.Add(target) : -1;
    if (member < 0) {
        m_writeFailed = true;
        Report("cannot be written: " + FileNameOf(target) + " cannot be made beside it");
    }
    return member;
}

int Tread::CompanionHandle(int member) const {
    // Member 0 is the main output and is refused like a negative number: writing to its handle
    // directly would bypass m_pending and m_writeAt.
    return member > 0 ? m_output.Handle(member) : -1;
}

std::string Tread::CompanionTemporaryPath(int member) const {
    return member > 0 ? m_output.TemporaryPath(member) : std::string();
}

void Tread::NoteWriteFailed(const std::string& fault) {
    // For writers that fill a companion through its own handle, where FlushOutput cannot see a
    // failure. The flag stays set until the next CreateOutput, so CloseFile abandons the output.
    m_writeFailed = true;
    Report(fault);
}

void Tread::ReadHeader() {}

bool Tread::ReadObject(gobRec* /*obj*/) {
    // The default answers that no object is left, so GetExtents on a format without its own
    // ReadObject ends at once with the start values.
    return false;
}

// Widens the extents by the object's box but writes no bytes. An override that calls it gets the
// extents kept up to date; a null object leaves them unchanged.
void Tread::WriteObject(gobRec* obj) {
    if (m_output.IsOpen()) {
        m_position = m_fileSize;
    }
    if (obj == nullptr) {
        return;
    }
    minX = std::min(minX, static_cast<double>(obj->xmin));
    minY = std::min(minY, static_cast<double>(obj->ymin));
    maxX = std::max(maxX, static_cast<double>(obj->xmax));
    maxY = std::max(maxY, static_cast<double>(obj->ymax));
}

void Tread::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) {
    outMinX = outMinY = NoExtentMin;
    outMaxX = outMaxY = NoExtentMax;
    if (!m_file.IsOpen()) {
        return;
    }
    // The scan runs the file from the start through ReadObject and rewinds again afterwards, so
    // the caller's former position is lost. The results go to the arguments alone; the members
    // minX to maxY are not touched. With no boxed object the start values come back unchanged.
    Rewind();
    gobRecPtr obj = NewObjectRecord();
    while (ReadObject(obj.get())) {
        if (!IsObjectWithBox(obj->kind)) {
            continue;
        }
        outMinX = std::min(outMinX, static_cast<double>(obj->xmin));
        outMinY = std::min(outMinY, static_cast<double>(obj->ymin));
        outMaxX = std::max(outMaxX, static_cast<double>(obj->xmax));
        outMaxY = std::max(outMaxY, static_cast<double>(obj->ymax));
    }
    FreeObjectRecord(obj);
    Rewind();
}

void Tread::WriteHeader() {}

void Tread::WriteTrailer() {}

bool Tread::ExportDrawing(const std::string& drawingPath, const std::string& outputPath) {
    if (!ProgressPoll()) {
        return false;
    }
    ProgressStage("Exporting DRA");
    // The output is staged before the drawing is opened, so each later exit has to go through
    // AbandonOutput or CloseFile.
    if (!CreateOutput(outputPath)) {
        return false;
    }
    draFileRecPtr drawing;
    if (!OpenDrawingFile(drawing, drawingPath)) {
        Report("cannot export " + FileNameOf(drawingPath) + ": the drawing file does not open");
        AbandonOutput();
        return false;
    }
    WriteHeader();
    bool aborted = false;
    gobRecPtr obj = NewObjectRecord();
    while (ReadDrawingObject(drawing.get(), obj.get())) {
        if (!ProgressPercent(DraReaderPercent(drawing.get()))) {
            aborted = true;
            break;
        }
        WriteObject(obj.get());
    }
    FreeObjectRecord(obj);
    CloseDrawingFile(drawing);
    // The extra poll catches a cancel that arrives after the last object, while the output can
    // still be dropped.
    if (aborted || !ProgressPoll()) {
        // Without its trailer the output would be torn: the old target stays instead.
        AbandonOutput();
        return false;
    }
    WriteTrailer();
    // The export counts as done only if this commit succeeds, so its answer is passed on.
    return CloseFile();
}

bool Tread::OpenFile(const std::string& path) {
    CloseFile();
    // A missing file answers false without a log line, while a file that is there but cannot be
    // read is reported.
    if (!FileIsThere(path)) {
        return false;
    }
    m_path = path;
    // A pipe or a device would block the open or never end: only plain files are read.
    if (!platform::IsRegularFile(path, true)) {
        Report("cannot be opened for reading: not a plain file");
        return false;
    }
    m_file = platform::FileHandle(path, platform::OpenMode::Read);
    if (!m_file.IsOpen()) {
        Report("cannot be opened for reading");
        return false;
    }
    m_fileSize = std::max<int64_t>(0, platform::HandleLength(m_file.Get()));
    // A file smaller than ReadWindowBytes gets a window of its own size and is loaded whole. An
    // empty file gets size 0, which LoadWindowAt refuses before it divides by it.
    m_windowSize = std::min(m_fileSize, ReadWindowBytes);
    m_window.assign(static_cast<size_t>(m_windowSize), 0);
    InvalidateWindow();
    m_position = m_lineStart = 0;
    m_previousChar = 0;
    m_readFailed = false;
    // The header is read last because an override needs the window, size and position set up. Its
    // outcome does not change the answer: a format has to keep its own record of a bad header.
    ReadHeader();
    return true;
}

bool Tread::CloseFile() {
    m_file.Reset();
    InvalidateWindow();
    if (!m_output.IsOpen()) {
        return true;
    }
    // The last bytes are still in m_pending, and their write can fail too, so the flush must come
    // before m_writeFailed is tested.
    FlushOutput();
    m_outputMode = false;
    if (m_writeFailed) {
        m_output.Abandon();
        Report("was not written: a write failed, the file stays as it was");
        return false;
    }
    if (!m_output.Commit()) {
        Report("was not written: the new file could not be put in its place");
        return false;
    }
    return true;
}

bool Tread::IsWriting() const {
    return m_output.IsOpen();
}

void Tread::AbandonOutput() {
    m_pending.clear();
    m_output.Abandon();
    m_outputMode = false;
}

double Tread::PercentRead() const {
    // An empty file answers 0 rather than dividing by zero.
    if (m_fileSize <= 0) {
        return 0;
    }
    return static_cast<double>(m_position) / static_cast<double>(m_fileSize) * 100.0;
}

void Tread::Rewind() {
    Seek(0);
    m_previousChar = 0;
}

void Tread::Seek(int64_t offset) {
    offset = std::max<int64_t>(0, offset);
    if (m_outputMode) {
        // Pending bytes belong at the old m_writeAt and must go out before it changes. This lets a
        // writer go back and fill in a header: after 100 bytes, Seek(0) flushes them, and the next
        // write replaces bytes from offset 0.
        FlushOutput();
        m_writeAt = offset;
        m_position = offset;
        return;
    }
    // Going back to the start always reads the file again; any other place inside the loaded
    // window is served from it.
    if (offset == 0) {
        InvalidateWindow();
    }
    m_position = offset;
}

bool Tread::LoadWindowAt(int64_t offset) {
    if (offset >= m_fileSize || m_windowSize <= 0 || !m_file.IsOpen()) {
        return false;
    }
    // Windows start at multiples of the window size. With a window of 100 in a file of 250 bytes,
    // offset 230 gives base 200 and 50 wanted bytes, so the window covers 200 to 249.
    const int64_t base = offset / m_windowSize * m_windowSize;
    const int64_t wanted = std::min(m_fileSize - base, m_windowSize);
    const int64_t got = platform::ReadHandleAt(m_file.Get(), m_window.data(), wanted, base);
    if (got < wanted) {
        // The file shrank or could not be read: what is missing reads 0.
        m_readFailed = true;
        std::fill(m_window.begin() + std::max<int64_t>(0, got), m_window.begin() + wanted, 0);
    }
    m_windowStart = base;
    m_windowEnd = base + wanted;
    return true;
}

uint8_t Tread::ReadCharSlow() {
    if (m_outputMode) {
        // Bytes just written may still be in m_pending, so they are flushed before the staged file
        // is read back. A failed read gives 0 and leaves the position where it was.
        FlushOutput();
        uint8_t byte = 0;
        if (m_output.IsOpen() && platform::ReadHandleAt(m_output.Handle(0), &byte, 1, m_position) == 1) {
            ++m_position;
        }
        return byte;
    }
    if (!LoadWindowAt(m_position)) {
        return 0;
    }
    // The skip-CR flag is left without effect: it dropped CR bytes from binary files, and every
    // line reader drops them from text anyway.
    return m_window[static_cast<size_t>(m_position++ - m_windowStart)];
}

// The answer tells whether more follows, not whether a line was read. For "a", LF, "b" the first
// call gives "a" and true, the second "b" and false, so a loop that stops on false must still use
// the last text. A lone CR ends a line here, whereas ReadShortLine and ReadField drop it.
bool Tread::ReadLine(std::string& text) {
    text.clear();
    m_lineStart = m_position;
    while (m_position < m_fileSize) {
        uint8_t byte = 0;
        if (m_outputMode) {
            byte = ReadChar();
        } else {
            if ((m_position < m_windowStart || m_position >= m_windowEnd) && !LoadWindowAt(m_position)) {
                break;
            }
            // The run of the line inside the window is taken at once.
            const uint8_t* begin = m_window.data() + (m_position - m_windowStart);
            const uint8_t* end = m_window.data() + (m_windowEnd - m_windowStart);
            const uint8_t* stop = begin;
            while (stop != end && *stop != CarriageReturn && *stop != LineFeed) {
                ++stop;
            }
            text.append(reinterpret_cast<const char*>(begin), static_cast<size_t>(stop - begin));
            m_position += stop - begin;
            // The line goes on past this window. The part found so far is kept in text, and the
            // next round loads the window that follows.
            if (stop == end) {
                continue;
            }
            byte = *stop;
            ++m_position;
        }
        m_previousChar = byte;
        if (byte == CarriageReturn) {
            // The LF of a CR LF pair belongs to this line end.
            if (m_position < m_fileSize) {
                const int64_t afterCR = m_position;
                if (ReadChar() == LineFeed) {
                    m_previousChar = LineFeed;
                } else {
                    // The byte after a lone CR is the first of the next line, so it is given back.
                    m_position = afterCR;
                }
            }
            break;
        }
        if (byte == LineFeed) {
            break;
        }
        text += static_cast<char>(byte);
    }
    return m_position < m_fileSize;
}

// Two limits apply. Characters beyond maxLength are read and dropped without an error, but a line
// of more than 255 characters, CR not counted, fails with empty text and leaves the position
// inside that line. False also comes with the last line of the file.
bool Tread::ReadShortLine(std::string& text, size_t maxLength) {
    text.clear();
    ++m_lineCount;
    size_t lineLength = 0;
    bool failed = false;
    while (m_position < m_fileSize) {
        const uint8_t byte = ReadChar();
        m_previousChar = byte;
        if (m_readFailed) {
            ShowValues2(static_cast<double>(m_windowSize), static_cast<double>(m_position));
            // Cleared here so that one bad window fails one call and does not fail the calls after
            // it.
            m_readFailed = false;
            failed = true;
            break;
        }
        if (byte == LineFeed) {
            break;
        }
        if (byte == CarriageReturn) {
            continue;
        }
        if (++lineLength > ShortLineLimit) {
            failed = true;
            break;
        }
        if (text.size() < maxLength) {
            text += static_cast<char>(byte);
        }
    }
    if (failed) {
        text.clear();
        return false;
    }
    return m_position < m_fileSize;
}

// Here lineEnded tells a field closed by the line end from one closed by the delimiter. With ";"
// the text "a;b" and LF gives "a" with false, then "b" with true. A last field closed by the end
// of the file leaves it false. Quotes have no special meaning.
bool Tread::ReadField(std::string& text, char delimiter, bool& lineEnded) {
    text.clear();
    lineEnded = false;
    while (m_position < m_fileSize) {
        const uint8_t byte = ReadChar();
        m_previousChar = byte;
        if (byte == LineFeed) {
            lineEnded = true;
            break;
        }
        if (byte == static_cast<uint8_t>(delimiter)) {
            break;
        }
        if (byte != CarriageReturn) {
            text += static_cast<char>(byte);
        }
    }
    return m_position < m_fileSize;
}

bool Tread::ReadZString(std::string& text, size_t maxLength) {
    text.clear();
    while (m_position < m_fileSize) {
        const uint8_t byte = ReadChar();
        if (byte == 0) {
            break;
        }
        // Bytes beyond maxLength are still consumed, so the position ends after the zero byte.
        // With a limit of 3, "abcde" and its zero gives "abc", and the next read starts at the
        // right place.
        if (text.size() < maxLength) {
            text += static_cast<char>(byte);
        }
    }
    return m_position < m_fileSize;
}

bool Tread::ReadBytes(void* buffer, int64_t count) {
    if (count <= 0) {
        return count == 0 && m_position <= m_fileSize;
    }
    // Settled before the position moves, and by subtraction, so a huge count taken from a damaged
    // file cannot overflow the sum.
    const bool complete = m_position <= m_fileSize && count <= m_fileSize - m_position;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count && m_position < m_fileSize) {
        if (m_outputMode || m_position < m_windowStart || m_position >= m_windowEnd) {
            // Reading one byte through ReadChar brings in the needed window, and the next round
            // copies the rest of the run at once. The count grows even when nothing could be read,
            // so the loop ends.
            out[done++] = ReadChar();
            continue;
        }
        const int64_t run = std::min(count - done, m_windowEnd - m_position);
        std::memcpy(out + done, m_window.data() + (m_position - m_windowStart), static_cast<size_t>(run));
        done += run;
        m_position += run;
    }
    // The buffer is filled in every case with a positive count. Asking for 4 bytes at position 8
    // of a 10-byte file copies 2, sets 2 to zero and answers false.
    std::memset(out + done, 0, static_cast<size_t>(count - done));
    return complete;
}

void Tread::WriteOutput(const void* buffer, int64_t count) {
    if (count <= 0 || !m_output.IsOpen()) {
        if (count > 0) {
            // Writing without an open output is remembered as a failure. A count of zero or less
            // is ignored.
            m_writeFailed = true;
        }
        return;
    }
    m_pending.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    // The maximum is needed after a Seek back: 20 bytes written at offset 0 of a 100-byte output
    // leave the size at 100.
    m_fileSize = std::max(m_fileSize, m_writeAt + static_cast<int64_t>(m_pending.size()));
    if (m_pending.size() >= OutputChunk) {
        FlushOutput();
    }
}

void Tread::FlushOutput() {
    if (m_pending.empty()) {
        return;
    }
    if (!m_output.IsOpen() || !platform::WriteHandleAt(m_output.Handle(0), m_pending.data(),
                                                       static_cast<int64_t>(m_pending.size()), m_writeAt)) {
        m_writeFailed = true;
    }
    // The offset moves on even after a failed write, so later pieces keep their places. The
    // failure is not lost, since m_writeFailed makes CloseFile abandon the output.
    m_writeAt += static_cast<int64_t>(m_pending.size());
    m_pending.clear();
}

void Tread::WriteLine(const std::string& text) {
    WriteOutput(text.data(), static_cast<int64_t>(text.size()));
    WriteOutput("\r\n", 2);
}

void Tread::WriteBlock(const void* buffer, int64_t count) {
    WriteOutput(buffer, count);
    // In output mode m_position serves reading back and progress, while m_writeAt decides where
    // bytes go. Moving it to the end does not affect the next write.
    m_position = m_fileSize;
}

void Tread::Report(const std::string& fault) const {
    LogVectorLine((m_path.empty() ? std::string("(no file)") : FileNameOf(m_path)) + ": " + fault);
}

void Tread::ResetExtents() {
    minX = minY = NoExtentMin;
    maxX = maxY = NoExtentMax;
}

namespace {

std::unique_ptr<Tread>& SharedLines() {
    // One reader serves the whole program, so two files cannot be read in turns: OpenLines drops
    // the file in progress.
    static std::unique_ptr<Tread> reader;
    return reader;
}

} // namespace

bool OpenLines(const std::string& path) {
    SharedLines().reset();
    if (!FileIsThere(path)) {
        return false;
    }
    auto reader = std::make_unique<Tread>();
    // The reader becomes the shared one only after it has opened, so after a failure NextLine
    // finds none and answers false.
    if (!reader->OpenFile(path)) {
        return false;
    }
    SharedLines() = std::move(reader);
    return true;
}

bool NextLine(std::string& text) {
    text.clear();
    std::unique_ptr<Tread>& reader = SharedLines();
    if (!reader) {
        return false;
    }
    // The end is tested before reading because ReadLine already answers false for the last line,
    // which would then be lost. Reaching the end also frees the reader and closes the file, so the
    // caller has nothing to close after a full pass.
    if (reader->AtEnd()) {
        reader.reset();
        return false;
    }
    reader->ReadLine(text);
    return true;
}

double LinesPercent() {
    // Falls back to 0 once NextLine has passed the last line, so a progress display should not
    // wait for 100 here.
    return SharedLines() ? SharedLines()->PercentRead() : 0;
}

} // namespace niRead
