// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nEmfTag.h"

#include "platform/MetafileCanvas.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

// The comment records of a recording made by the writer, with their payloads.
std::vector<std::vector<uint8_t>> CommentsOf(const std::function<void(platform::DeviceContext&)>& write) {
    platform::EnhancedMetafile metafile;
    {
        platform::MetafileCanvas canvas(metafile, platform::ScreenCapabilities());
        write(canvas);
    }
    std::vector<std::vector<uint8_t>> comments;
    for (const auto& record : metafile.Records())
        if (record.type == platform::EmrGdiComment)
            comments.push_back(platform::EmrCommentRecord::Read(record)->data);
    return comments;
}

platform::EmfRecordView CommentRecord(const std::vector<uint8_t>& payload, std::vector<uint8_t>& storage) {
    platform::ByteWriter out;
    platform::EmrCommentRecord{payload}.Write(out);
    // The bytes are kept in the caller's vector so that they outlive this function: the returned
    // view refers to them, and storage must stay unchanged while it is in use.
    storage = out.Bytes();
    return *platform::RecordViewOf(storage);
}

} // namespace

TEST(EmfTags, TagBytesAreMarkerIdLengthAndText) {
    testsupport::QtTestApp();
    struct Case {
        const char* label;
        uint16_t id;
        std::string text;
        std::vector<uint8_t> payload;
    };
    // Ten bytes come before the text: four of marker, the id low byte first with two zeros after
    // it, and the length in two bytes. The length counts stored bytes: "id=Süd" takes 7 bytes in
    // UTF-8 but is stored with one byte for the ü, hence 6.
    const std::vector<Case> cases = {
        {"end", kEmfTagPlain, "end", {0xCF, 0xED, 0xCF, 0xED, 0, 0, 0, 0, 3, 0, 'e', 'n', 'd'}},
        {"empty", kEmfTagPlain, "", {0xCF, 0xED, 0xCF, 0xED, 0, 0, 0, 0, 0, 0}},
        {"group close",
         kEmfTagGroup,
         "</g>",
         {0xCF, 0xED, 0xCF, 0xED, 0x10, 0, 0, 0, 4, 0, '<', '/', 'g', '>'}},
        {"single-byte text",
         kEmfTagPlain,
         "id=Süd",
         {0xCF, 0xED, 0xCF, 0xED, 0, 0, 0, 0, 6, 0, 'i', 'd', '=', 'S', 0xFC, 'd'}},
    };
    for (const Case& c : cases) {
        // An ASSERT in the lambda leaves only the lambda; the count of comments after it catches a
        // tag that was not written.
        const auto comments = CommentsOf([&](platform::DeviceContext& canvas) {
            ASSERT_TRUE(c.id == kEmfTagPlain ? WriteEmfTag(canvas, c.text)
                                             : WriteEmfTagId(canvas, c.id, c.text));
        });
        ASSERT_EQ(comments.size(), 1u) << c.label;
        EXPECT_EQ(comments[0], c.payload) << c.label;
        std::vector<uint8_t> storage;
        // Reads the expected bytes, not those just written, so that an error shared by writer and
        // reader cannot cancel out.
        const auto tag = ReadEmfTag(CommentRecord(c.payload, storage));
        ASSERT_TRUE(tag) << c.label;
        EXPECT_EQ(tag->id, c.id);
        EXPECT_EQ(tag->text, c.text) << c.label;
    }
    // The place for the text is filled with zeros: 10 bytes of head and 3 of text make 13.
    EXPECT_EQ(MakeEmfTag(16, 3), (std::vector<uint8_t>{0xCF, 0xED, 0xCF, 0xED, 16, 0, 0, 0, 3, 0, 0, 0, 0}));
}

TEST(EmfTags, OtherCommentsAndOtherCanvasesAreNoTags) {
    testsupport::QtTestApp();
    std::vector<uint8_t> storage;
    const std::string pen = "VALID PEN";
    EXPECT_FALSE(ReadEmfTag(CommentRecord(std::vector<uint8_t>(pen.begin(), pen.end()), storage)));
    // The marker is right, but the data ends in the middle of the two-byte length.
    EXPECT_FALSE(ReadEmfTag(CommentRecord({0xCF, 0xED, 0xCF, 0xED, 0, 0, 0, 0, 0}, storage))) << "9 bytes";
    // A length beyond the data takes what is there.
    const auto cut = ReadEmfTag(CommentRecord({0xCF, 0xED, 0xCF, 0xED, 0, 0, 0, 0, 9, 0, 'a', 'b'}, storage));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, "ab");
    // Not a comment record at all.
    platform::ByteWriter out;
    platform::EmrValue{platform::EmrSetMapMode, 1}.Write(out);
    EXPECT_FALSE(ReadEmfTag(*platform::RecordViewOf(out.Bytes())));

    testsupport::RecordingCanvas screen; // records no metafile: the tag has no effect there
    // True here means that nothing went wrong, not that a tag was recorded.
    EXPECT_TRUE(WriteEmfTag(screen, "id=7,box=1,2,3,4"));
    EXPECT_TRUE(screen.calls.empty());
    // The length field has 16 bits and ends at 65535. Such a text is refused even on a canvas
    // where a tag has no effect.
    EXPECT_FALSE(WriteEmfTag(screen, std::string(70000, 'x'))) << "too long to tag";
}
