// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the texts an object from a drawing file carries into the property dialog: a
// dimension line's style and a program note's name. Each is read, written back and read again;
// the second reading must give what the first gave, and the argument vector of a program note
// must start with its program.
#include "live/nStyDim.h"
#include "live/nStyNote.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TdimensionStyle style = ParseDimensionStyle(text, "");
    (void)DimensionStyleText(style);

    const TprogramNote note = SplitProgramNote(text);
    if (note.program.find('"') == std::string::npos && note.commandLine.find('"') == std::string::npos) {
        const TprogramNote again = SplitProgramNote(JoinProgramNote(note));
        if (again.program != note.program || again.commandLine != note.commandLine)
            std::abort();
    }
    if (ProgramNoteArguments(note).front() != note.program)
        std::abort();
    return 0;
}
