// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/CommandEntry.h"

#include "actions/ActionDispatch.h"
#include "actions/nExecute.h"

#include "app/nMapFrame.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>

// Turns a command text into actions on the map frame. RunCommandText sorts the text by its form: a
// list file to follow, a command to queue for later, or a command to write to a temporary ini
// file, which RunCommandsFile then executes section by section. Each line of a list file goes back
// through RunCommandText, so the two call each other. The silent switch, the stack of open lists
// and the other-program flag are shared by all calls without a lock, so calls must not overlap on
// different threads.
bool CommandSilent = false;

namespace {

bool OtherProgramCommands = false;

// A list file may name other list files; one already being followed is not followed again,
// and the chain stops at this depth, so a list that names itself cannot recurse without end.
constexpr size_t kMaxListDepth = 16;
// The shortest section of a commands file, "[command 1]" and its line end.
constexpr int64_t kShortestSection = 12;

// Works as a stack: a list is on it only while its lines run. The same list may therefore be used
// twice in a row, but not inside itself.
std::vector<std::string>& ListsBeingFollowed() {
    static std::vector<std::string> lists;
    return lists;
}

// Brings different spellings of one path to the same form, so a list cannot get round the
// self-reference test under another name. If that fails, the path as given has to do.
std::string ListIdentity(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// A file that cannot be read gives no lines, just like an empty one, which lets QueuePending start
// a queue that does not exist yet.
std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    const auto content = platform::ReadWholeFile(path);
    if (!content)
        return lines;
    platform::ForEachLine(*content, platform::LineEnds::AnyBreak,
                          [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    return content;
}

bool FollowListFile(TMapFrame& frame, const std::string& path, std::string* error) {
    if (!FileIsThere(path))
        return true;
    auto& lists = ListsBeingFollowed();
    const std::string identity = ListIdentity(path);
    // A list that is too deep or already open is passed over and counts as success, as a missing
    // one does, so the commands after it still run.
    if (lists.size() >= kMaxListDepth || std::find(lists.begin(), lists.end(), identity) != lists.end())
        return true;
    lists.push_back(identity);
    bool written = true;
    for (const std::string& line : FileLines(path))
        if (!RunCommandText(frame, line, error)) {
            // Leaves the loop instead of returning, so that the list is taken off the stack on
            // failure too; otherwise it would be skipped for the rest of the session.
            written = false;
            break;
        }
    lists.pop_back();
    return written;
}

bool QueuePending(const std::string& text, std::string* error) {
    const std::string file = PendingMacrosFile();
    std::vector<std::string> lines = FileLines(file);
    lines.push_back(text);
    if (platform::ReplaceFileContent(file, JoinedLines(lines)))
        return true;
    if (error)
        *error = file + ": the queued command could not be saved";
    return false;
}

} // namespace

std::string MacroFile() {
    return TempFolder() + "macro.ini";
}

std::string PendingMacrosFile() {
    return TempFolder() + "pending macros.txt";
}

std::string DdeCommandsFile() {
    return TempFolder() + "dde.ini";
}

std::vector<std::string> CommandTextItems(const std::string& text, bool& silent) {
    silent = false;
    std::string rest = text;
    bool protectedCommas = false;
    // Commas inside brackets are hidden as '|' while the text is split and put back afterwards:
    // "command=zoom,at=(10,20)" gives "command=zoom" and "at=(10,20)". Brackets are not counted,
    // so the first ')' ends the protection even when several were opened. A '|' in the original
    // text also comes back as a comma.
    for (char& c : rest) {
        if (c == '\'')
            c = '"';
        else if (c == '(')
            protectedCommas = true;
        else if (c == ')')
            protectedCommas = false;
        else if (c == ',' && protectedCommas)
            c = '|';
    }
    std::vector<std::string> items;
    while (!rest.empty()) {
        std::string item = TakeFirstField(rest);
        std::replace(item.begin(), item.end(), '|', ',');
        // Only this exact spelling sets the switch, and the item is then left out of the commands
        // file.
        if (item == "silent=yes")
            silent = true;
        else
            items.push_back(std::move(item));
    }
    return items;
}

bool WriteCommandTextFile(const std::string& text, const std::string& file, bool& silent) {
    const std::vector<std::string> items = CommandTextItems(text, silent);
    // The single section is called "command", the name CommandSectionNames falls back to when a
    // file gives no count of at least 1.
    return platform::ReplaceFileContent(file, JoinedLines({"[command]"}) + JoinedLines(items));
}

std::vector<std::string> CommandSectionNames(const std::string& file) {
    int64_t count = IniColour(file, "commands", "commands");
    if (count < 1)
        return {"command"};
    // No section can lie beyond what the file's bytes could hold, and a section that is not
    // there does nothing: a damaged count never drives a long loop.
    const auto times = platform::FileTimesOf(file);
    const int64_t size = times ? times->size : 0;
    // A count of 1000 in a file of 120 bytes is cut to 120 / 12 = 10. If the size is unknown it
    // counts as 0, and no section is run.
    count = std::min(count, size / kShortestSection);
    std::vector<std::string> names;
    for (int64_t number = 1; number <= count; ++number)
        names.push_back("command " + std::to_string(number));
    return names;
}

bool HoldsLineBreakOrNul(const std::string& text) {
    // The explicit length 3 keeps the NUL in the search set; without it the string would end
    // before that character.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Finds the word for the refusal message: "silent=yes,Command=Zoom,x=1" gives "Zoom". The search
// runs on a lowered copy and the cut on the original, which keeps the sender's capitals and needs
// both to have the same length. Without "command=" the start of the text is used, up to a comma or
// break and at most 40 characters.
std::string CommandWordOfText(const std::string& text) {
    const std::string lower = LowerText(text);
    size_t start = lower.find("command=");
    if (start == std::string::npos)
        return text.substr(0, std::min(text.find_first_of(std::string(",\r\n\0", 4)), size_t(40)));
    start += 8;
    const size_t end = text.find_first_of(std::string(",\r\n\0", 4), start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool RunCommandText(TMapFrame& frame, const std::string& text, std::string* error) {
    CommandSilent = false;
    // A line break in a value would start a line of its own in the commands file written below,
    // a command the sender never gave; such a text is refused whole.
    if (HoldsLineBreakOrNul(text)) {
        if (error)
            *error = "command \"" + CommandWordOfText(text) +
                     "\" refused: a value holds a line break or a NUL character; nothing of it ran";
        return false;
    }
    if (text.empty())
        return true;
    if (text.find('=') == std::string::npos)
        return FollowListFile(frame, text, error);
    // Comes after the test for '=', so a text such as "pending list.txt" is taken as a list file
    // name. The queue gets the text without its first 8 characters, the word and its space.
    if (text.starts_with("pending "))
        return QueuePending(text.substr(8), error);

    FlushIniCache();
    const std::string file = MacroFile();
    if (!WriteCommandTextFile(text, file, CommandSilent)) {
        if (error)
            *error = file + ": the command could not be written";
        return false;
    }
    const bool ran = RunCommandsFile(frame, file, error);
    // Removed whether the command ran or not, so no old command is left under a name the next one
    // uses.
    DeleteFileIfThere(file);
    return ran;
}

bool RunCommandsFile(TMapFrame& frame, const std::string& file, std::string* error) {
    // RunCommandText has set the switch from the command's own text by now; a direct caller gets
    // whatever value was left there.
    if (!CommandSilent) {
        QWidget* window = frame.window();
        if (window && window->isMinimized())
            window->showNormal();
    }
    if (!FileIsThere(file)) {
        if (error)
            *error = file + ": there is no such commands file";
        return false;
    }
    // The macro file is rewritten under the same name for each command, so cached ini content must
    // go before the sections are read.
    FlushIniCache();
    // The first failing section ends the run; what earlier sections did is not undone.
    for (const std::string& section : CommandSectionNames(file))
        if (!ExecuteCommandSection(frame, file, section, error))
            return false;
    return true;
}

bool CommandsFromOtherProgram() {
    return OtherProgramCommands;
}

// The old flag is saved before anything changes. The path limits are set up before the flag,
// because a constructor that throws gets no destructor call and would leave the flag on.
TotherProgramCommands::TotherProgramCommands(const TMapFrame& frame) : m_saved(OtherProgramCommands) {
    std::vector<std::string> folders{TempFolder(), TempDataFolder};
    if (!frame.projectFile.empty() && frame.projectFile != "none")
        folders.push_back(FolderPart(frame.projectFile));
    m_confined = std::make_unique<TconfinedActionPaths>(std::move(folders));
    OtherProgramCommands = true;
}

TotherProgramCommands::~TotherProgramCommands() {
    // Restores the saved value instead of false, so an inner object that ends does not switch the
    // flag off for an outer one.
    OtherProgramCommands = m_saved;
}
