// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nLinkedProgram.h"

#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Process.h"

#include <set>

namespace {

// Starts outside programs after asking the user once for each program text. The approved texts
// live in one set for the whole process, which StartLinkedProgram checks and fills and
// ForgetApprovedPrograms empties.
std::set<std::string>& ApprovedPrograms() {
    static std::set<std::string> approved;
    return approved;
}

} // namespace

bool IsProgramFile(const std::string& path) {
    if (FileTypeOf(path) == FileTypeProgram)
        return true;
    // A bare name without a separator is not resolved here; it counts only by its file type.
    return (path.find('/') != std::string::npos || path.find('\\') != std::string::npos) &&
           !platform::ResolveProgram(platform::NativePath(path)).empty();
}

bool StartLinkedProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty())
        return false;
    // Only the exact program text is the key: another spelling asks again, other arguments do not.
    if (ApprovedPrograms().count(program) == 0) {
        std::string text = "The project starts the program\n" + program;
        if (!arguments.empty()) {
            text += "\nwith";
            for (const std::string& argument : arguments)
                text += "\n  " + argument;
        }
        text += "\n\nStart it?";
        platform::MessageBoxRequest request;
        request.caption = "Start program";
        request.text = text;
        request.icon = platform::MessageIcon::Question;
        request.buttons = platform::MessageButtons::YesNo;
        request.defaultButton = platform::AnswerNo;
        if (platform::ShowMessageBox(request) != platform::AnswerYes)
            return false;
        // Reached only after Yes; the approval stays even if the start below fails.
        ApprovedPrograms().insert(program);
    }
    return platform::StartDetached(program, arguments);
}

void ForgetApprovedPrograms() {
    ApprovedPrograms().clear();
}
