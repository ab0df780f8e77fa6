// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_Read.h"

#include "platform/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using af_Read::Tread;

namespace {

// The same reads done on the bytes in memory: what the windowed reader must give.
class PlainReader {
public:
    explicit PlainReader(const std::string& bytes) : m_bytes(bytes) {}

    int64_t Size() const { return static_cast<int64_t>(m_bytes.size()); }
    int64_t Position() const { return m_position; }
    bool AtEnd() const { return m_position >= Size(); }
    // A seek to the current position keeps m_last, so the LF of a half-read CR LF pair is still
    // skipped afterwards. A real move clears it, and an LF at the new place then counts as a line
    // end of its own.
    void Seek(int64_t position) {
        position = std::max<int64_t>(position, 0);
        if (position != m_position)
            m_last = 0;
        m_position = position;
    }
    // Past the end this gives 0 but still advances, so the position can grow beyond the size.
    uint8_t ReadChar() {
        m_last = m_position < Size() ? static_cast<uint8_t>(m_bytes[static_cast<size_t>(m_position)]) : 0;
        ++m_position;
        return m_last;
    }
    bool ReadLine(std::string& text) {
        text.clear();
        // The LF of a CR LF pair is skipped by the next ReadLine, not by the one that met the CR.
        // For "a\r\nb" the first call stops at position 2, and the second skips the LF there and
        // reads "b". This also holds when the CR was taken by ReadChar or ReadBytes.
        if (m_last == '\r' && !AtEnd() && m_bytes[static_cast<size_t>(m_position)] == '\n')
            ReadChar();
        // This test must follow the skip above: otherwise a file ending in CR LF would give one
        // more, empty line.
        if (AtEnd())
            return false;
        while (!AtEnd()) {
            const char c = static_cast<char>(ReadChar());
            if (c == '\r' || c == '\n')
                return true;
            text += c;
        }
        // The file ended without a line end, but at least one character was read, so this is still
        // a line.
        return true;
    }
    bool ReadBytes(std::string& out, int64_t count) {
        // The position may already be past the end, where the difference is negative; the start is
        // clamped below for the same reason, as substr throws when it begins beyond the string.
        const int64_t held = std::max<int64_t>(Size() - m_position, 0);
        out = m_bytes.substr(static_cast<size_t>(std::min(m_position, Size())),
                             static_cast<size_t>(std::min(count, held)));
        // Missing bytes become zeros, and the position moves by the full count even when fewer
        // were held.
        out.resize(static_cast<size_t>(count), '\0');
        m_position += count;
        // A block ending in CR must make the next ReadLine skip a following LF, just as ReadChar
        // does. A count of 0 leaves the earlier byte in force.
        if (count > 0)
            m_last = static_cast<uint8_t>(out.back());
        return count <= held;
    }

private:
    // Only a reference is kept, so the string must outlive the reader.
    const std::string& m_bytes;
    int64_t m_position = 0;
    uint8_t m_last = 0;
};

// Text with every kind of line end and empty lines, and CR LF pairs planted across the window
// edges.
std::string MixedText(size_t size, int64_t window, uint32_t seed) {
    // The standard fixes the sequence of mt19937 for a given seed, so a failing text can be made
    // again.
    std::mt19937 random(seed);
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\n", "\r\r"};
    std::string text;
    while (text.size() < size) {
        const int length = static_cast<int>(random() % 90);
        for (int i = 0; i < length; ++i)
            text += static_cast<char>('a' + random() % 26);
        text += ends[random() % 6];
    }
    // Cuts the text to the exact size, which may fall inside a line or between a CR and its LF.
    text.resize(size);
    // The CR becomes the last byte before the edge and the LF the first after it: for a window of
    // 7, bytes 6 and 7. A window of 1 is left out because neighbouring edges would overwrite each
    // other and the whole text.
    for (int64_t edge = window; window > 1 && edge + 1 < static_cast<int64_t>(size); edge += window) {
        text[static_cast<size_t>(edge - 1)] = '\r';
        text[static_cast<size_t>(edge)] = '\n';
    }
    return text;
}

struct WindowCase {
    const char* label;
    size_t fileSize;
    // Zero stands for one window over the whole file; the test then falls back to 200000 for
    // placing its edges.
    int64_t windowLimit;
};

// Rows print as their label, so the test names stay the same from build to build.
void PrintTo(const WindowCase& row, std::ostream* out) {
    *out << row.label;
}

class TreadAgainstPlainReads : public testing::TestWithParam<WindowCase> {};

// Drives the reader and the plain model through the same 4000 random steps and compares results,
// position and end state after each one. The state left by one kind of call is thus carried into
// the next, such as a CR taken by ReadBytes before a ReadLine.
TEST_P(TreadAgainstPlainReads, RandomSeeksAndReadsGiveTheSameBytes) {
    const WindowCase& c = GetParam();
    const int64_t window = c.windowLimit > 0 ? c.windowLimit : 200000;
    const std::string bytes = MixedText(c.fileSize, window, 20240611);
    testsupport::TempFolder folder;
    const std::string path = folder.write("mixed.txt", bytes);

    Tread reader;
    // The limit is set before Open, as in AllLines.
    reader.windowLimit = c.windowLimit;
    ASSERT_TRUE(reader.Open(path));
    PlainReader plain(bytes);
    ASSERT_EQ(reader.Size(), plain.Size());

    std::mt19937 random(7);
    const int64_t size = plain.Size();
    const auto somewhere = [&]() -> int64_t {
        // Half of the seeks land right at or beside a window edge, some past the end.
        if (random() % 2 == 0 && size > 0) {
            // The + 2 allows edges beyond the end: 650000 bytes with a window of 200000 give the
            // multiples 0 to 4, so up to 800000.
            const int64_t edge = static_cast<int64_t>(random() % (size / window + 2)) * window;
            // Shifts the edge by -2 to 2 bytes; at edge 0 that could be negative, hence the clamp.
            return std::max<int64_t>(edge + static_cast<int64_t>(random() % 5) - 2, 0);
        }
        // Adding 10 reaches up to 9 bytes past the end and keeps the divisor above zero for the
        // empty file.
        return static_cast<int64_t>(random() % static_cast<uint64_t>(size + 10));
    };
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (random() % 5) {
        case 0: {
            const int64_t to = somewhere();
            reader.Seek(to);
            plain.Seek(to);
            break;
        }
        case 1:
            // The random number is drawn once, in the loop's start, and gives 1 to 8 characters.
            for (int i = static_cast<int>(random() % 8); i >= 0; --i)
                ASSERT_EQ(reader.ReadChar(), plain.ReadChar());
            break;
        case 2:
        case 3: {
            std::string line, expected;
            const bool got = reader.ReadLine(line);
            ASSERT_EQ(got, plain.ReadLine(expected));
            ASSERT_EQ(line, expected);
            break;
        }
        default: {
            // Counts run from 0 to 2 * window + 2, so a single read can cross more than one window
            // edge.
            const int64_t count = static_cast<int64_t>(random() % static_cast<uint64_t>(2 * window + 3));
            // The filler 'x' makes a byte the reader failed to write, or to set to zero past the
            // end, show up in the comparison.
            std::string buffer(static_cast<size_t>(count), 'x'), expected;
            const bool got = reader.ReadBytes(buffer.data(), count);
            ASSERT_EQ(got, plain.ReadBytes(expected, count));
            ASSERT_EQ(buffer, expected);
            break;
        }
        }
        ASSERT_EQ(reader.Position(), plain.Position());
        ASSERT_EQ(reader.AtEnd(), plain.AtEnd());
    }
}

// The sizes cover a file of several windows, one that fits in a single window, lines longer than a
// window, and no bytes at all. The labels become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, TreadAgainstPlainReads,
    testing::Values(WindowCase{"DefaultWindow", 650000, 200000}, WindowCase{"WholeFileWindow", 650000, 0},
                    WindowCase{"FileShorterThanWindow", 5000, 200000}, WindowCase{"TinyWindow", 3000, 7},
                    WindowCase{"OneByteWindow", 400, 1}, WindowCase{"EmptyFile", 0, 200000}),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.label; });

std::vector<std::string> AllLines(const std::string& path, int64_t windowLimit) {
    Tread reader;
    reader.windowLimit = windowLimit;
    EXPECT_TRUE(reader.Open(path));
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    // The call that returns false must also clear the text, so no stale last line is left behind.
    EXPECT_TRUE(line.empty());
    return lines;
}

TEST(Tread, LineEndsEachEndOneLine) {
    struct Row {
        const char* label;
        std::string text;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"CR LF then LF", "first\r\nsecond\nthird", {"first", "second", "third"}},
        {"empty line between CR LF pairs", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"leading empty lines", "\n\r\nx", {"", "", "x"}},
        {"no end on the last line", "only", {"only"}},
        {"empty file", "", {}},
    };
    testsupport::TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = folder.write("lines.txt", row.text);
        EXPECT_EQ(AllLines(path, 200000), row.lines);
        // A window of two bytes puts a window edge inside nearly every CR LF pair.
        EXPECT_EQ(AllLines(path, 2), row.lines);
    }
}

// OnOpen runs inside a successful Open, and the bytes it reads stay consumed: the position is 1
// afterwards. A failed Open does not call it, so the header stays 0.
TEST(Tread, OpenCallsOnOpenAndAMissingFileStaysClosed) {
    struct HeaderReader : Tread {
        void OnOpen() override { header = ReadChar(); }
        uint8_t header = 0;
    };
    testsupport::TempFolder folder;
    HeaderReader reader;
    EXPECT_FALSE(reader.Open(folder.file("missing.bin")));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.header, 0);
    EXPECT_EQ(reader.PercentDone(), 0.0);

    ASSERT_TRUE(reader.Open(folder.write("h.bin", "H1234")));
    EXPECT_EQ(reader.header, 'H');
    EXPECT_EQ(reader.Position(), 1);
    // One of five bytes is read, which makes 20 percent.
    EXPECT_DOUBLE_EQ(reader.PercentDone(), 20.0);
    reader.Rewind();
    EXPECT_EQ(reader.ReadChar(), 'H');
    // Reads past the end give zeros and say the bytes were not there.
    char buffer[8] = {};
    // Four bytes are left after the 'H' and six are asked for, so the last two become zeros.
    EXPECT_FALSE(reader.ReadBytes(buffer, 6));
    EXPECT_EQ(std::string(buffer, 6), std::string("1234\0\0", 6));
    EXPECT_TRUE(reader.AtEnd());
}

TEST(Tread, WritesUnderATemporaryNameUntilClosed) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("out.txt", "old content");
    {
        Tread writer;
        ASSERT_TRUE(writer.CreateFile(path));
        EXPECT_TRUE(writer.Writing());
        EXPECT_TRUE(writer.WriteLine("first"));
        // WriteLine adds CR LF: 5 characters and 2 make 7.
        EXPECT_EQ(writer.Size(), 7);
        EXPECT_TRUE(writer.WriteBytes("abcd", 4));
        EXPECT_EQ(writer.Size(), 11);
        EXPECT_EQ(writer.Position(), 11);
        // While writing, seeks and reads work on the file itself.
        writer.Seek(1);
        EXPECT_EQ(writer.ReadChar(), 'i');
        // ReadChar moved the position on to 2, so it has to be set back before the first byte is
        // replaced.
        writer.Seek(0);
        EXPECT_TRUE(writer.WriteBytes("F", 1));
        // A reader of the target still sees the old file.
        EXPECT_EQ(folder.read("out.txt"), "old content");
    }
    // Leaving the block destroyed the writer, and that alone put the new file in place. The "F"
    // replaced one byte and did not cut off what follows.
    EXPECT_EQ(folder.read("out.txt"), "First\r\nabcd");
    EXPECT_EQ(platform::FolderEntries(folder.path()).size(), 1u);
}

// Writes are held and written a block at a time: many small writes and one larger than a block
// reach the file whole and in order, and a write the disk refuses, found when a block goes out
// or on closing, leaves the old file.
TEST(Tread, WritesInBlocksAndKeepsTheOldFileWhenABlockFails) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("blocks.txt", "old content");
    std::string expected;
    {
        Tread writer;
        ASSERT_TRUE(writer.CreateFile(path));
        for (int i = 0; i < 200000; ++i) {
            const std::string line = std::to_string(i);
            ASSERT_TRUE(writer.WriteLine(line));
            expected += line + "\r\n";
            // The large write comes between small ones, so bytes already held must go out before
            // it to keep the order.
            if (i == 100000) {
                const std::string large(3 << 20, 'x');
                ASSERT_TRUE(writer.WriteBytes(large.data(), static_cast<int64_t>(large.size())));
                expected += large;
            }
        }
        // Before closing, both numbers already include bytes that are still held in memory.
        EXPECT_EQ(writer.Position(), static_cast<int64_t>(expected.size()));
        EXPECT_EQ(writer.Size(), static_cast<int64_t>(expected.size()));
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(folder.read("blocks.txt"), expected);

    // A line takes 24 bytes with its CR LF, so the two runs write 24,000 and 4,800,000 bytes, both
    // far over the limit of 4000.
    for (const int lines : {1000, 200000}) {
        SCOPED_TRACE(lines);
        const testsupport::FileSizeLimit limit(4000);
        ASSERT_TRUE(limit.Active());
        Tread writer;
        ASSERT_TRUE(writer.CreateFile(path));
        // The results of WriteLine are not looked at, as a held write may succeed before the disk
        // refuses it. Close must report a failure from any earlier block.
        for (int i = 0; i < lines; ++i)
            writer.WriteLine("a line of the new file");
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(folder.read("blocks.txt"), expected) << "the old file stays";
    }
    // One entry means that neither the successful nor the failed runs left a temporary file in the
    // folder.
    EXPECT_EQ(platform::FolderEntries(folder.path()).size(), 1u);
}

TEST(Tread, CreateFileFailsInAMissingFolder) {
    testsupport::TempFolder folder;
    Tread writer;
    EXPECT_FALSE(writer.CreateFile(folder.file("no/such/folder/out.txt")));
    EXPECT_FALSE(writer.Writing());
    // Writing without an open file returns false, so callers may go on after a failed CreateFile.
    EXPECT_FALSE(writer.WriteLine("lost"));
}

TEST(Tread, PositionsBeyondTwoGigabytes) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("sparse.bin");
    // 3 << 30 is 3221225472, more than a signed 32-bit number holds, so the shift has to be done
    // on an int64_t.
    const int64_t far = int64_t{3} << 30;
    {
        platform::FileHandle file(path, platform::OpenMode::CreateTruncate);
        ASSERT_TRUE(file);
        // Sparse: only the bytes written take room on the disk.
        ASSERT_TRUE(platform::WriteHandleAt(file.Get(), "line\r\nend", 9, far));
    }
    Tread reader;
    ASSERT_TRUE(reader.Open(path));
    // The 9 bytes are "line", CR LF and "end", all after the gap.
    EXPECT_EQ(reader.Size(), far + 9);
    reader.Seek(far + 2);
    EXPECT_EQ(reader.ReadChar(), 'n');
    EXPECT_EQ(reader.Position(), far + 3);
    // Steps back over bytes just read, so the line is read from its start and not from the 'e'.
    reader.Seek(far);
    std::string line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "line");
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "end");
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_NEAR(reader.PercentDone(), 100.0, 1e-9);
}

} // namespace
