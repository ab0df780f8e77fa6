// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nMeta98.h"

#include "base/nDefault.h"
#include "platform/ByteOrder.h"
#include "platform/EmfRecords.h"
#include "platform/TextCodec.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Plays metafiles into canvas rectangles record by record and manages the clip around them. The
// base pointer, the rectangle stack and the pen flag are state of the whole unit, shared by the
// drawings that use it. PlayMetafileClipped picks a filter by the preference and, when asked to
// clip, brackets the enumeration with a push and a pop; the filter then plays, replaces or drops
// each record. A push and a pop both begin by going back to the base clip, so the base has to be
// set before the first push for rectangles to combine with it.
constexpr platform::CanvasRect kNoBaseClip{0, 0, 32000, 32000};
// The compact text record keeps its first character here when it has no clip rectangle.
constexpr uint32_t kSmallTextFirstCharacter = 36;
constexpr const char* kValidPen = "VALID PEN";
constexpr const char* kValidPenEnd = "VALID PEN END";
// The length of the longer bracket text, "VALID PEN END"; a longer comment cannot match and is not
// copied for the comparison.
constexpr size_t kLongestPenBracket = 13;

const platform::CanvasRect* BaseClip = nullptr;
std::vector<platform::CanvasRect> ClipStack;
bool ValidPens = false;

// Traces the four sides as a path and makes that path the clip. The path is built from the
// canvas's own drawing calls, so the rectangle goes through the same mapping as the drawing
// itself.
void ClipToRectangle(platform::DeviceContext& dc, const platform::CanvasRect& r,
                     platform::ClipCombine combine, bool closeFigure) {
    dc.BeginPath();
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.left, r.top);
    if (closeFigure)
        dc.CloseFigure();
    dc.EndPath();
    dc.SelectClipPath(combine);
}

// Records from this type on are passed over: their kinds came after the older systems the
// metafiles are drawn for.
bool IsPastKnownTypes(uint32_t type) {
    return type >= platform::EmrColorMatchToTargetW;
}

void DrawSmallTextCharacter(platform::MetafilePlayback& playback, const platform::EmfRecordView& record) {
    // The character is the byte at offset 36, so a record of 36 bytes or fewer has none to read.
    if (record.size <= kSmallTextFirstCharacter)
        return;
    platform::DeviceContext& canvas = playback.Canvas();
    const char character = static_cast<char>(record.bytes[kSmallTextFirstCharacter]);
    const unsigned alignment = canvas.TextAlign();
    // With this bit set the text starts at the canvas's current position and the coordinates (0,
    // 0) below are ignored. The former alignment is put back for the records that follow.
    canvas.SetTextAlign(alignment | platform::AlignUpdatePosition);
    canvas.TextOut(0, 0, platform::Windows1252ToUtf8(std::string(1, character)));
    canvas.SetTextAlign(alignment);
}

} // namespace

void SetBaseClipRect(const platform::CanvasRect* rectangle) {
    BaseClip = rectangle;
}

void RestoreBaseClip(platform::DeviceContext& dc) {
    ClipToRectangle(dc, BaseClip ? *BaseClip : kNoBaseClip, platform::ClipCombine::Copy, false);
}

void PushClipRect(platform::DeviceContext& dc, const platform::CanvasRect& rectangle) {
    // Undoes the clip of the rectangle pushed before, so the new one is combined with the base
    // alone and nested pushes do not narrow each other.
    RestoreBaseClip(dc);
    ClipStack.push_back(rectangle);
    // Without a base the rectangle replaces the clip: combining with the default one would cut a
    // rectangle that begins at -50 down to 0.
    ClipToRectangle(dc, rectangle, BaseClip ? platform::ClipCombine::And : platform::ClipCombine::Copy, true);
}

void PopClipRect(platform::DeviceContext& dc) {
    RestoreBaseClip(dc);
    // A pop with nothing pushed leaves just the base clip.
    if (!ClipStack.empty())
        ClipStack.pop_back();
    if (!ClipStack.empty())
        ClipToRectangle(dc, ClipStack.back(), platform::ClipCombine::Copy, true);
}

int ClipStackDepth() {
    return static_cast<int>(ClipStack.size());
}

bool PensValid() {
    return ValidPens;
}

bool LightMetafileFilter(platform::MetafilePlayback& playback, const platform::EmfRecordView& record) {
    if (record.type == platform::EmrEof || record.type == platform::EmrSetMetaRgn ||
        IsPastKnownTypes(record.type))
        return true;
    if (record.type == platform::EmrSmallTextOut)
        DrawSmallTextCharacter(playback, record);
    else
        playback.Play(record);
    return true;
}

bool FullMetafileFilter(platform::MetafilePlayback& playback, const platform::EmfRecordView& record) {
    switch (record.type) {
    case platform::EmrEof:
        return false;
    case platform::EmrSetMetaRgn:
        return true;
    case platform::EmrGdiComment: {
        const std::optional<platform::EmrCommentRecord> comment = platform::EmrCommentRecord::Read(record);
        if (comment && comment->data.size() <= kLongestPenBracket) {
            const std::string text(comment->data.begin(), comment->data.end());
            if (text == kValidPen)
                ValidPens = true;
            else if (text == kValidPenEnd)
                ValidPens = false;
        }
        // The bracket comments are played like other comments; reading them only switches the
        // flag.
        playback.Play(record);
        return true;
    }
    case platform::EmrExtCreatePen: {
        const std::optional<platform::EmrExtCreatePenRecord> pen =
            platform::EmrExtCreatePenRecord::Read(record);
        // An extended pen record that cannot be read is played as it is, inside or outside the
        // brackets.
        if (ValidPens || !pen) {
            playback.Play(record);
            return true;
        }
        // Outside the brackets the pen becomes a plain pen of its style, width and colour.
        const platform::EmrCreatePenRecord plain{pen->handle, pen->style & platform::EmfPenStyleMask,
                                                 static_cast<int32_t>(pen->width), pen->colour};
        // The replacement keeps the handle of the extended pen, so later records that select or
        // delete that handle still find a pen there.
        platform::ByteWriter bytes;
        plain.Write(bytes);
        if (const auto view = platform::RecordViewOf(bytes.Bytes()))
            playback.Play(*view);
        return true;
    }
    case platform::EmrSmallTextOut:
        DrawSmallTextCharacter(playback, record);
        return true;
    default:
        if (!IsPastKnownTypes(record.type))
            playback.Play(record);
        return true;
    }
}

void PlayMetafileClipped(platform::DeviceContext& canvas, const platform::EnhancedMetafile& metafile,
                         const platform::CanvasRect& rectangle, bool clip) {
    const platform::EmfRecordFilter filter =
        PreferenceSwitches.win95DottedLines ? FullMetafileFilter : LightMetafileFilter;
    if (clip)
        PushClipRect(canvas, rectangle);
    platform::EnumerateMetafile(canvas, metafile, rectangle, filter);
    if (clip)
        PopClipRect(canvas);
}
