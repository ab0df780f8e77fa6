// SPDX-License-Identifier: GPL-3.0-or-later
// The media actions (category 1600): a picture or a metafile shown in the note window, a document
// opened with the program the desktop opens its type with.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "render/nNoteShow.h"

namespace {

// The note kinds each action opens its source as.
int ShowAs(TactionStep& step, int kind, bool titled) {
    if (!FileIsThere(step.source)) {
        step.failure = step.namedSource + " is not there to be shown";
        return kActionFailed;
    }
    OpenNoteFile(step.source, titled ? step.Text("title") : std::string(), kind);
    return kActionDone;
}

int DisplayBitmap(TactionStep& step) {
    return ShowAs(step, NoteKindPicture, true);
}

int DisplayDocument(TactionStep& step) {
    return ShowAs(step, NoteKindDocument, false);
}

int DisplayMetafile(TactionStep& step) {
    return ShowAs(step, NoteKindMetafile, true);
}

constexpr TactionEntry kMediaActions[] = {
    {.code = 1601,
     .title = "Display bitmap",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntitle=   !required",
     .run = DisplayBitmap},
    {.code = 1602,
     .title = "Display document",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required",
     .run = DisplayDocument},
    {.code = 1603,
     .title = "Display metafile",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntitle=   !required",
     .run = DisplayMetafile},
};

} // namespace

std::span<const TactionEntry> MediaActions() {
    return kMediaActions;
}
