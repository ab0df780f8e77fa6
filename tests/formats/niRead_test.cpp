// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niRead.h"

#include "base/npWait.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using niRead::Tread;

// Overwrites bytes of a file in place, behind the reader's back.
void PatchFile(const std::string& path, int64_t offset, const std::string& bytes) {
    // Opening for both input and output keeps the existing content; output alone would empty the
    // file. The stream closes when the function returns, so the bytes are written out before the
    // test reads on.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Loops on AtEnd and not on the result of ReadLine, which is already false for a last line that
// still has to be kept.
std::vector<std::string> AllLines(Tread& reader) {
    std::vector<std::string> lines;
    std::string line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        lines.push_back(line);
    }
    return lines;
}

struct LineCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(ConverterBaseLines, LineEndsAsTable) {
    // A CR takes a directly following LF with it, but an LF does not take a following CR: in LF CR
    // each ends a line, which gives the empty one in between. A line end at the end of the file
    // opens no further line, and an empty file has no lines at all.
    const LineCase cases[] = {
        {"CRLF", "a\r\nb", {"a", "b"}},
        {"LFCR gives an empty line", "a\n\rb", {"a", "", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"CRLF at the end gives no extra line", "a\r\nb\r\n", {"a", "b"}},
        {"empty lines kept", "\r\n\r\nx", {"", "", "x"}},
        {"last line without end", "one\ntwo", {"one", "two"}},
        {"one byte", "z", {"z"}},
        {"empty file", "", {}},
    };
    testsupport::TempFolder folder;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.label);
        Tread reader;
        ASSERT_TRUE(reader.OpenFile(folder.write("lines.txt", c.bytes)));
        EXPECT_EQ(AllLines(reader), c.lines);
    }
}

TEST(ConverterBaseLines, FinalLineIsReturnedWithResultFalse) {
    testsupport::TempFolder folder;
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("a.txt", "first\nlast")));
    std::string line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "first");
    // False means that nothing follows this line, not that the line is missing; a loop that stops
    // on false before using the text would lose "last".
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, "last");
    // The offset of the line just read, not of the next one: "first" and its LF take 6 bytes.
    EXPECT_EQ(reader.LineStart(), 6);
}

TEST(ConverterBaseLines, SeekingBackToALineStartReadsTheLineAgain) {
    testsupport::TempFolder folder;
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("a.txt", "one\r\ntwo\r\nthree")));
    std::string line;
    reader.ReadLine(line);
    reader.ReadLine(line);
    const int64_t start = reader.LineStart();
    // The start of "two": three letters and CR LF come before it. A Seek to this offset must make
    // the next ReadLine give the same line again.
    EXPECT_EQ(start, 5);
    reader.ReadLine(line);
    reader.Seek(start);
    reader.ReadLine(line);
    EXPECT_EQ(line, "two");
}

TEST(ConverterBaseFields, FieldsEndAtTheDelimiterOrLineFeed) {
    testsupport::TempFolder folder;
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("f.txt", "x,y\r\nz")));
    std::string field;
    // Starts as true so that the first call has to clear it.
    bool lineEnded = true;
    EXPECT_TRUE(reader.ReadField(field, ',', lineEnded));
    EXPECT_EQ(field, "x");
    EXPECT_FALSE(lineEnded);
    EXPECT_TRUE(reader.ReadField(field, ',', lineEnded));
    // The CR before the LF is dropped and does not end up in the field.
    EXPECT_EQ(field, "y");
    EXPECT_TRUE(lineEnded);
    EXPECT_FALSE(reader.ReadField(field, ',', lineEnded));
    EXPECT_EQ(field, "z");
    // The end of the file is not a line end: the last field comes with false both as the result
    // and in lineEnded.
    EXPECT_FALSE(lineEnded);
}

TEST(ConverterBaseFields, ShortLinesAndZeroTerminatedTexts) {
    testsupport::TempFolder folder;
    Tread reader;
    // One character more than the 255 that a short line may have.
    const std::string longLine(256, 'q');
    ASSERT_TRUE(reader.OpenFile(folder.write("s.txt", "abcdef\r\n" + longLine + "\nend")));
    std::string text;
    // The limit cuts the text but not the reading: the rest of the line is passed over, so the
    // next call starts at the long line and not at "def".
    EXPECT_TRUE(reader.ReadShortLine(text, 3));
    EXPECT_EQ(text, "abc");
    // Past 255 characters without an LF: an empty text and false, without a message.
    EXPECT_FALSE(reader.ReadShortLine(text, 300));
    EXPECT_EQ(text, "");
    // The call that failed on the long line is counted as well.
    EXPECT_EQ(reader.LineCount(), 2);

    Tread zero;
    // The length is given because the text contains zero bytes: 4 + 1 for the first name and 11 +
    // 1 for the second make 17. Without it the string would end after "name".
    ASSERT_TRUE(zero.OpenFile(folder.write("z.bin", std::string("name\0longer name\0", 17))));
    EXPECT_TRUE(zero.ReadZString(text, 10));
    EXPECT_EQ(text, "name");
    // Six characters are kept and the rest is skipped up to the zero byte. That byte is the last
    // of the file, hence false although a text was found.
    EXPECT_FALSE(zero.ReadZString(text, 6));
    EXPECT_EQ(text, "longer");
}

TEST(ConverterBaseFile, EmptyFileReadsByteZeroEverywhere) {
    testsupport::TempFolder folder;
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("empty.txt", "")));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadChar(), 0);
    EXPECT_EQ(reader.Position(), 0);
    // With a size of 0 there is nothing to divide by, so the percentage has to be fixed at 0.
    EXPECT_EQ(reader.PercentRead(), 0);
    // Filled with nines so that a zero afterwards shows that ReadBytes wrote it.
    uint8_t bytes[4] = {9, 9, 9, 9};
    EXPECT_FALSE(reader.ReadBytes(bytes, 4));
    EXPECT_EQ(bytes[0], 0);
    reader.Seek(10);
    EXPECT_EQ(reader.ReadChar(), 0);
    // The old content must be cleared even though there is no line to read.
    std::string line = "stale";
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, "");
}

TEST(ConverterBaseFile, ReadsPastTheEndGiveZeroNotAStaleByte) {
    testsupport::TempFolder folder;
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("ab.bin", "ab")));
    EXPECT_EQ(reader.ReadChar(), 'a');
    EXPECT_EQ(reader.ReadChar(), 'b');
    EXPECT_EQ(reader.ReadChar(), 0);
    // Reading past the end returns 0 without moving the position, so the percentage cannot pass
    // 100.
    EXPECT_EQ(reader.Position(), 2);
    EXPECT_DOUBLE_EQ(reader.PercentRead(), 100);
    reader.Seek(1);
    uint8_t bytes[3] = {7, 7, 7};
    // One byte is left of the three asked for: it is delivered, the next one is set to zero, and
    // the result is false.
    EXPECT_FALSE(reader.ReadBytes(bytes, 3));
    EXPECT_EQ(bytes[0], 'b');
    EXPECT_EQ(bytes[1], 0);
    reader.Seek(1);
    // True here means that all the bytes asked for were there, even when they are the last ones.
    // ReadLine, in contrast, returns false when it has reached the end.
    EXPECT_TRUE(reader.ReadBytes(bytes, 1));
}

TEST(ConverterBaseFile, MissingOrUnopenableFilesReadAsMissing) {
    testsupport::TempFolder folder;
    Tread reader;
    EXPECT_FALSE(reader.OpenFile(folder.file("missing.txt")));
    EXPECT_FALSE(reader.OpenFile("none"));
    EXPECT_FALSE(reader.OpenFile(""));
    EXPECT_FALSE(reader.IsOpen());
    // A pipe exists but is no file to read: opening it must neither block nor succeed.
    const std::string pipe = folder.file("pipe.txt");
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Cleared just before the call so that the single line expected below can only come from the
    // pipe.
    ClearVectorLogLines();
    EXPECT_FALSE(reader.OpenFile(pipe));
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_NE(VectorLogLines()[0].find("pipe.txt: cannot be opened"), std::string::npos)
        << VectorLogLines()[0];
    ClearVectorLogLines();
}

// A reader whose header step counts its calls.
class CountingHeader : public Tread {
public:
    void ReadHeader() override { ++headers; }
    int headers = 0;
};

TEST(ConverterBaseFile, OpenRunsTheHeaderStepOnlyForAnOpenedFile) {
    testsupport::TempFolder folder;
    CountingHeader reader;
    EXPECT_FALSE(reader.OpenFile(folder.file("missing.txt")));
    // Converters read their header in this step, so it must not run when there is no file behind
    // the reader.
    EXPECT_EQ(reader.headers, 0);
    EXPECT_TRUE(reader.OpenFile(folder.write("a.txt", "x")));
    EXPECT_EQ(reader.headers, 1);
}

TEST(ConverterBaseWindow, AFileOfOneWindowIsReadWithOneLoad) {
    testsupport::TempFolder folder;
    // Exactly one window long, so the first load already reaches the last byte.
    const std::string path = folder.write("w.bin", std::string(niRead::ReadWindowBytes, 'a'));
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(path));
    EXPECT_EQ(reader.ReadChar(), 'a');
    // Changed on disk after the load: the window still holds the old byte.
    PatchFile(path, niRead::ReadWindowBytes - 1, "b");
    // The last byte of the window. A shorter load, or a second one, would give the patched 'b'.
    reader.Seek(niRead::ReadWindowBytes - 1);
    EXPECT_EQ(reader.ReadChar(), 'a');
}

TEST(ConverterBaseWindow, TheSecondWindowIsLoadedWhenThePositionReachesIt) {
    testsupport::TempFolder folder;
    // One byte longer than the window, so only that last byte needs a second load.
    const std::string path = folder.write("w.bin", std::string(niRead::ReadWindowBytes + 1, 'a'));
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(path));
    EXPECT_EQ(reader.ReadChar(), 'a');
    // Patched after the first load and before the second. Reading 'c' below proves that the second
    // window was not fetched in advance.
    PatchFile(path, niRead::ReadWindowBytes, "c");
    reader.Seek(niRead::ReadWindowBytes - 1);
    EXPECT_EQ(reader.ReadChar(), 'a');
    EXPECT_EQ(reader.ReadChar(), 'c');
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ConverterBaseWindow, SeekInsideTheWindowStaysButSeekToZeroReloads) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("w.txt", "0123456789");
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(path));
    reader.Seek(8);
    EXPECT_EQ(reader.ReadChar(), '8');
    PatchFile(path, 0, "AB");
    // Inside the loaded window, so the old '1' comes from memory although the disk now holds 'B'
    // there.
    reader.Seek(1);
    EXPECT_EQ(reader.ReadChar(), '1');
    // Seeking to 0 drops the window even though 0 lies inside it. This is how a new pass sees what
    // has changed on disk.
    reader.Seek(0);
    EXPECT_EQ(reader.ReadChar(), 'A');
    EXPECT_EQ(reader.ReadChar(), 'B');
}

// Plain reads of the same bytes, without a window: what every read through the window must
// give, whatever the window edges.
class PlainReader {
public:
    // Takes the bytes by value and moves them in, so the reference does not depend on the file or
    // on the caller's string.
    explicit PlainReader(std::string bytes) : m_bytes(std::move(bytes)) {}
    int64_t Size() const { return static_cast<int64_t>(m_bytes.size()); }
    // At or beyond the end it gives 0 and leaves the position alone, as ReadChar must.
    uint8_t Char() { return position < Size() ? static_cast<uint8_t>(m_bytes[position++]) : 0; }
    bool Line(std::string& text) {
        text.clear();
        while (position < Size()) {
            const char c = m_bytes[position++];
            if (c == '\r') {
                // Only an LF directly after the CR belongs to the same line end, and the bounds
                // check covers a CR that is the last byte.
                if (position < Size() && m_bytes[position] == '\n') {
                    ++position;
                }
                break;
            }
            if (c == '\n') {
                break;
            }
            text += c;
        }
        // Tells whether bytes are left after this line, so the last line comes with false. Field
        // and ZString follow the same rule.
        return position < Size();
    }
    bool Field(std::string& text, char delimiter, bool& lineEnded) {
        text.clear();
        lineEnded = false;
        while (position < Size()) {
            const char c = m_bytes[position++];
            if (c == '\n') {
                lineEnded = true;
                break;
            }
            if (c == delimiter) {
                break;
            }
            // A CR is dropped wherever it stands in the field, not only before an LF.
            if (c != '\r') {
                text += c;
            }
        }
        return position < Size();
    }
    bool ZString(std::string& text, size_t maxLength) {
        text.clear();
        while (position < Size()) {
            const char c = m_bytes[position++];
            if (c == 0) {
                break;
            }
            // Characters beyond the limit are read but not kept, so the position still ends up
            // behind the zero byte.
            if (text.size() < maxLength) {
                text += c;
            }
        }
        return position < Size();
    }
    bool Bytes(std::string& out, int64_t count) {
        // Compared with the bytes left, which is negative when the position lies beyond the end.
        // Asking for 0 bytes is then false, while at exactly the end it is true.
        const bool complete = count <= Size() - position;
        // Filled with zeros first, so a short read leaves zeros in the part that the file could
        // not supply.
        out.assign(static_cast<size_t>(count), '\0');
        for (int64_t i = 0; i < count && position < Size(); ++i) {
            out[static_cast<size_t>(i)] = m_bytes[position++];
        }
        return complete;
    }
    // Public so that the test can set it directly where the reader gets a Seek, also to places
    // beyond the end.
    int64_t position = 0;

private:
    std::string m_bytes;
};

std::string RandomText(std::mt19937& random, size_t size) {
    // Mostly short lines with every kind of line end, commas and zero bytes.
    const std::string alphabet = "abcxyz0123456789,,,\r\n\n\r  \0";
    std::string bytes(size, ' ');
    // Both bounds are included, hence the - 1. Characters that stand in the alphabet several times
    // are drawn more often.
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (char& c : bytes) {
        c = alphabet[pick(random)];
    }
    return bytes;
}

TEST(ConverterBaseWindow, RandomReadsAgreeWithPlainReadsAcrossWindowEdges) {
    testsupport::TempFolder folder;
    // A fixed seed, so a failure comes back with the same texts and the same steps on the next
    // run.
    std::mt19937 random(46);
    const int64_t window = niRead::ReadWindowBytes;
    // The sizes cover an empty file, the cases just below, at and above one window, and a file
    // that needs three loads.
    for (const int64_t size :
         {int64_t{0}, int64_t{1}, int64_t{2}, window - 1, window, window + 1, 2 * window + 777}) {
        SCOPED_TRACE(size);
        const std::string bytes = RandomText(random, static_cast<size_t>(size));
        const std::string path = folder.write("r.bin", bytes);
        Tread reader;
        ASSERT_TRUE(reader.OpenFile(path));
        PlainReader plain(bytes);
        // Places near the window edges, the start and the end, and beyond the end.
        std::vector<int64_t> places = {0, 1, size, size + 3};
        // Runs one window past the size, so that places around an edge beyond the end are tried as
        // well, even for an empty file.
        for (int64_t edge = window; edge <= size + window; edge += window) {
            for (int64_t near : {edge - 2, edge - 1, edge, edge + 1}) {
                // Clamped at 0 so that no place can be negative, whatever the window size.
                places.push_back(std::max<int64_t>(0, near));
            }
        }
        std::uniform_int_distribution<int> operation(0, 6);
        std::uniform_int_distribution<size_t> place(0, places.size() - 1);
        std::uniform_int_distribution<int64_t> anywhere(0, size + 2);
        std::uniform_int_distribution<int64_t> count(0, 300);
        // Both readers keep their position from step to step, so each operation starts where the
        // one before it stopped and the mix of calls is tested too.
        for (int step = 0; step < 4000; ++step) {
            std::string text, expected;
            bool ended = false, expectedEnded = false;
            switch (operation(random)) {
            case 0: {
                // About half the seeks go to the chosen places; even draws over a large file would
                // rarely hit a window edge.
                const int64_t to = random() % 2 ? places[place(random)] : anywhere(random);
                // Seek(0) then Seek(n): the reload at 0 must not spoil the next place.
                if (random() % 4 == 0) {
                    // Only the reader gets this extra call; the plain one has no window to reload
                    // and is set to the target below.
                    reader.Seek(0);
                }
                reader.Seek(to);
                plain.position = to;
                break;
            }
            case 1:
                ASSERT_EQ(reader.ReadChar(), plain.Char());
                break;
            case 2:
                ASSERT_EQ(reader.ReadLine(text), plain.Line(expected));
                ASSERT_EQ(text, expected);
                break;
            case 3:
                ASSERT_EQ(reader.ReadField(text, ',', ended), plain.Field(expected, ',', expectedEnded));
                ASSERT_EQ(text, expected);
                ASSERT_EQ(ended, expectedEnded);
                break;
            case 4: {
                const int64_t n = count(random);
                // Filled with a byte other than zero, so that a place ReadBytes left untouched
                // would differ from the expected zeros.
                std::string got(static_cast<size_t>(n), '\x7f');
                ASSERT_EQ(reader.ReadBytes(got.data(), n), plain.Bytes(expected, n));
                ASSERT_EQ(got, expected);
                break;
            }
            case 5:
                ASSERT_EQ(reader.ReadZString(text, 40), plain.ZString(expected, 40));
                ASSERT_EQ(text, expected);
                break;
            case 6:
                // Greater or equal, because a seek may have put the position beyond the end.
                ASSERT_EQ(reader.AtEnd(), plain.position >= plain.Size());
                break;
            }
            // Checked after every step. Equal texts could hide a wrong position, which would then
            // show up only in a later and unrelated read.
            ASSERT_EQ(reader.Position(), plain.position) << "step " << step;
        }
    }
}

TEST(ConverterBaseWriter, TheTargetIsReplacedOnlyWhenTheWriterCloses) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("out.txt", "old content");
    {
        Tread writer;
        ASSERT_TRUE(writer.CreateOutput(path));
        writer.WriteLine("first");
        writer.WriteBlock("xy", 2);
        // WriteLine adds CR LF and WriteBlock adds nothing: 5 + 2 + 2 = 9 bytes.
        EXPECT_EQ(writer.FileSize(), 9);
        EXPECT_EQ(writer.Position(), 9);
        // The output is collected elsewhere until CloseFile, so the target still has its old
        // content while the writer is at work.
        EXPECT_EQ(folder.read("out.txt"), "old content");
        ASSERT_TRUE(writer.CloseFile());
    }
    EXPECT_EQ(folder.read("out.txt"), "first\r\nxy");
    {
        // A writer freed before it was closed was never finished: the old file stays.
        Tread writer;
        ASSERT_TRUE(writer.CreateOutput(path));
        writer.WriteLine("torn");
    }
    EXPECT_EQ(folder.read("out.txt"), "first\r\nxy");
    // Counts the folder entries after one finished and one abandoned output; only the target
    // itself may remain.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST(ConverterBaseWriter, WritesPatchedAfterASeekLandInPlace) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("patched.bin");
    Tread writer;
    ASSERT_TRUE(writer.CreateOutput(path));
    writer.WriteBlock("0000tail", 8);
    writer.Seek(0);
    EXPECT_EQ(writer.ReadChar(), '0');
    // The read above moved the position to 1, so without this second seek the patch would land one
    // byte too far on.
    writer.Seek(0);
    writer.WriteBlock("HEAD", 4);
    // Overwriting inside the file does not make it longer.
    EXPECT_EQ(writer.FileSize(), 8);
    ASSERT_TRUE(writer.CloseFile());
    EXPECT_EQ(folder.read("patched.bin"), "HEADtail");
}

TEST(ConverterBaseWriter, AnOutputThatCannotBeMadeIsReported) {
    testsupport::TempFolder folder;
    Tread writer;
    ClearVectorLogLines();
    EXPECT_FALSE(writer.CreateOutput(folder.file("no such folder/out.txt")));
    // Writing after a failed CreateOutput must be harmless: the text is lost, and WriteFailed
    // tells the caller so.
    writer.WriteLine("lost");
    EXPECT_TRUE(writer.WriteFailed());
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines()[0].find("out.txt: cannot be written"), std::string::npos)
        << VectorLogLines()[0];
    ClearVectorLogLines();
}

// A converter that writes one line per step, so that the order of the steps shows in its file.
class StepWriter : public Tread {
public:
    void WriteHeader() override { WriteLine("header"); }
    void WriteObject(gobRec* obj) override {
        // The base step is kept, so what it does for each object still happens; the override only
        // adds a line that the test can see.
        Tread::WriteObject(obj);
        WriteLine("object " + std::to_string(obj->kind));
        // Sets the same flag a user's abort would set, while the first object is being written.
        // Without an open progress window it does nothing, so the other tests can use this class
        // as well.
        if (abortAfterFirst && ProgressWindow() != nullptr) {
            ProgressWindow()->aborted = true;
        }
    }
    void WriteTrailer() override { WriteLine("trailer"); }
    bool abortAfterFirst = false;
};

// Builds a drawing of points at (100,200), (101,200) and so on, and returns its path. The name is
// fixed, so a folder holds one such drawing at a time.
std::string DrawingOf(const testsupport::TempFolder& folder, int objects) {
    const std::string path = folder.file("in.dra");
    draFileRecPtr drawing;
    EXPECT_TRUE(CreateDrawingFile(drawing, path));
    for (int i = 0; i < objects; ++i) {
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        AddObjectNode(point.get(), 100.0 + i, 200.0);
        EXPECT_TRUE(WriteDrawingObject(drawing.get(), point.get()));
    }
    // Closed before the path is handed out, since the export opens the same file for reading.
    CloseDrawingFile(drawing);
    return path;
}

TEST(ConverterBaseExport, AnEmptyDrawingGivesTheHeaderAndTrailerOnly) {
    testsupport::TempFolder folder;
    StepWriter writer;
    ASSERT_TRUE(writer.ExportDrawing(DrawingOf(folder, 0), folder.file("out.txt")));
    EXPECT_EQ(folder.read("out.txt"), "header\r\ntrailer\r\n");
}

TEST(ConverterBaseExport, EveryObjectGoesThroughTheWriteStepAndWidensTheExtents) {
    testsupport::TempFolder folder;
    StepWriter writer;
    ASSERT_TRUE(writer.ExportDrawing(DrawingOf(folder, 2), folder.file("out.txt")));
    // The 3 is the kind number of a point, which StepWriter puts in its line; it does not count
    // the objects.
    EXPECT_EQ(folder.read("out.txt"), "header\r\nobject 3\r\nobject 3\r\ntrailer\r\n");
    EXPECT_DOUBLE_EQ(writer.minX, 100);
    // The second point lies at 100 + 1, so both ends of the range are right only if both objects
    // were taken into account.
    EXPECT_DOUBLE_EQ(writer.maxX, 101);
}

TEST(ConverterBaseExport, AnAbortedExportLeavesTheOldTargetWhole) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const std::string target = folder.write("out.txt", "the old export");
    const std::string drawing = DrawingOf(folder, 3);
    // Has to come before the export: StepWriter can set the abort only when a progress window
    // exists.
    ProgressStart(nullptr, "Export", 1);
    StepWriter writer;
    writer.abortAfterFirst = true;
    // One object has been written by the time the abort is noticed, yet the unfinished output must
    // not replace the target.
    EXPECT_FALSE(writer.ExportDrawing(drawing, target));
    ProgressClose();
    EXPECT_EQ(folder.read("out.txt"), "the old export");
    // Started while the progress window reports an abort, it does nothing at all.
    ProgressStart(nullptr, "Export", 1);
    ProgressWindow()->aborted = true;
    StepWriter idle;
    EXPECT_FALSE(idle.ExportDrawing(drawing, folder.file("never.txt")));
    ProgressClose();
    // Not even an empty file may appear, because the abort was already set when the export began.
    EXPECT_FALSE(std::filesystem::exists(folder.file("never.txt")));
}

TEST(ConverterBaseExtents, AFileWithoutObjectsOfKindsOneToFourHasEmptyExtents) {
    testsupport::TempFolder folder;
    Tread reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("a.txt", "anything")));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    reader.GetExtents(minX, minY, maxX, maxY);
    // The minimum starts far above and the maximum far below real coordinates, so the first point
    // found would replace both. With no point they stay reversed, and minX > maxX marks the empty
    // range.
    EXPECT_EQ(minX, 9.9e32);
    EXPECT_EQ(minY, 9.9e32);
    EXPECT_EQ(maxX, -9.9e32);
    EXPECT_EQ(maxY, -9.9e32);
    // After looking for the extents the reader stands at the start again, ready to read objects.
    EXPECT_EQ(reader.Position(), 0);
}

TEST(SharedLineReader, GivesEveryLineThenFalse) {
    testsupport::TempFolder folder;
    // These functions share one reader in the niRead namespace instead of taking an object, so a
    // failed open must leave it in a state where NextLine simply returns false.
    EXPECT_FALSE(niRead::OpenLines(folder.file("missing.txt")));
    std::string line;
    EXPECT_FALSE(niRead::NextLine(line));
    ASSERT_TRUE(niRead::OpenLines(folder.write("l.txt", "one\r\ntwo\nthree")));
    std::vector<std::string> lines;
    double lastPercent = 0;
    // Unlike ReadLine, NextLine returns true for the last line as well and false only when there
    // is none left, so it can drive the loop directly.
    while (niRead::NextLine(line)) {
        lines.push_back(line);
        // Taken inside the loop, so the value that remains belongs to the last line, when the
        // whole file has been read.
        lastPercent = niRead::LinesPercent();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_DOUBLE_EQ(lastPercent, 100);
    // Asking again after the end keeps giving false and does not start over.
    EXPECT_FALSE(niRead::NextLine(line));
}

} // namespace
