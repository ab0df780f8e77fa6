// SPDX-License-Identifier: GPL-3.0-or-later
// The "Files" page of the project manager: the project's files with their total size, copied to
// a folder or packed into one zip file.
#include "project/nDlgFlist.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nFileUtils.h"
#include "base/nLanguage.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "base/nZip.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/PlainText.h"
#include "platform/PrivateFiles.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// Turns a project into a list of files shown in a memo, then exports what that memo lists. Load
// fills it, with the project's own path ahead of the members, and Lines reads it back for both
// buttons. Each export puts the files side by side under their bare names, so NamesAreUnique has
// to pass before anything is written. The folder copy reduces absolute paths in the project to
// file names, while the zip export packs rewritten copies of the project files and takes the other
// files from where they are.
constexpr int kCopyFolderSlot = 5;
constexpr int kZipFileSlot = 9;
constexpr int32_t kSaveProject = 1004;

// The hourglass over the whole program while a long step runs.
class WaitCursor {
public:
    // Qt stacks override cursors, so each set needs exactly one restore. The destructor provides
    // it on every early return, and copying is barred because a copy would restore twice.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool StartsWithNoCase(const std::string& text, const std::string& start) {
    // Only the text is lowered, so the start must be given in lower case. A text shorter than the
    // start simply fails to match.
    return LowerText(text.substr(0, start.size())) == start;
}

// A path from the root of a file system: "/...", "\\..." or a drive path.
bool IsRootedValue(const std::string& value) {
    if (value.empty())
        return false;
    if (value[0] == '/' || value[0] == '\\')
        return true;
    // The slash after the colon is required: "C:\maps" is rooted but "C:maps" is not. The length
    // is tested first so that the three characters exist, and the cast keeps isalpha defined for
    // bytes above 127.
    return value.size() >= 3 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':' &&
           (value[2] == '/' || value[2] == '\\');
}

// A project copied for the zip file: every layer directory becomes the project-folder token and
// "original styles" names its file in that folder, so that the project finds its files wherever
// the archive is unpacked.
std::string RootedProjectText(const std::string& text) {
    std::string result;
    // Keys are matched without regard to the section they stand in, and each line ends in CR LF
    // whatever break it had before. An "original styles" value of "D:\sets\a.stl" keeps just
    // "a.stl" after the token.
    for (const std::string& line : platform::SplitLines(text, platform::LineEnds::AnyBreak)) {
        if (StartsWithNoCase(line, "directory="))
            result += "directory=<root>";
        else if (StartsWithNoCase(line, "original styles="))
            result += "original styles=<root>" + FileNameOf(line.substr(line.find('=') + 1));
        else
            result += line;
        result += "\r\n";
    }
    return result;
}

void TellFailure(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = "Export failure";
    request.text = text;
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessageBox(request);
}

} // namespace

std::string ReducedProjectLine(const std::string& line) {
    const size_t equals = line.find('=');
    // Section headings and blank lines have no "=" and pass through as they are.
    if (equals == std::string::npos)
        return line;
    const std::string value = line.substr(equals + 1);
    // The first test finds a drive path with a backslash anywhere in the line, and the second
    // catches "C:/maps/a.shp" and values starting at the root. So "file 1=C:\maps\a.shp" becomes
    // "file 1=a.shp", while "directory=layers\roads" stays.
    if (line.find(":\\") == std::string::npos && !IsRootedValue(value))
        return line;
    return line.substr(0, equals + 1) + FileNameOf(value);
}

TDlgFlist::TDlgFlist(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgFlist"));
    resize(400, 300);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 384, 17);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 28, 384, 196);
    // Lines takes the export list from this text, so typing here would change what is copied.
    // Without wrapping, each file also stays on one visible line.
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 234, 280, 25);
    Button2 = new QPushButton(QStringLiteral("Archive the project to a Zip file"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(8, 266, 280, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TDlgFlist::Load(const std::string& projectFile) {
    m_projectFile = projectFile;
    Button1->setText(QString::fromStdString(TextOfId(8484, "Copy the project and all of its components")));
    const std::vector<std::string> members = ArchiveMembers(projectFile);
    std::vector<std::string> lines;
    std::string stored;
    IniText(projectFile, "Project", "filename", stored);
    const std::string real = stored == "none" || stored.empty()
                                 ? std::string()
                                 : platform::NativePath(ReadProjectPath(projectFile, "Project", "filename"));
    // The members do not include the project itself. Its path goes first because Button1Click
    // takes the front line as the project.
    if (!real.empty())
        lines.push_back(real);
    // The working copy's own style set stands for the style set saved beside the project.
    const std::string ownStyles =
        projectFile.size() > 3 ? projectFile.substr(0, projectFile.size() - 3) + "stl" : "";
    const std::string ownKey = LowerText(platform::NativePath(ownStyles));
    for (const std::string& member : members) {
        // With the project saved as "roads.geo" and a working copy "KT1.geo", the member "KT1.stl"
        // is listed as "roads.stl". Both sides are lowered so that a difference in case does not
        // hide the match.
        if (!real.empty() && LowerText(member) == ownKey && real.size() > 3)
            lines.push_back(real.substr(0, real.size() - 3) + "stl");
        else
            lines.push_back(member);
    }
    // Reset first, so loading another project does not add to the old total.
    m_totalSize = 0;
    std::string text;
    for (const std::string& line : lines) {
        m_totalSize += SizeOfFile(line);
        text += (text.empty() ? "" : "\n") + line;
    }
    Memo1->setPlainText(QString::fromStdString(text));
    Label1->setText(QString::fromStdString(TextOfId(8485, "Total size") + " = " +
                                           IntegerWithThousands(m_totalSize) + " bytes"));
}

std::vector<std::string> TDlgFlist::Lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : platform::SplitLines(Memo1->toPlainText().toStdString()))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

bool TDlgFlist::NamesAreUnique() {
    const std::vector<std::string> lines = Lines();
    std::set<std::string> names;
    // A set keeps one of each lowered name, so fewer names than lines means a clash: "a.shp" and
    // "A.SHP" in two folders give two lines but one name.
    for (const std::string& line : lines)
        names.insert(LowerText(FileNameOf(line)));
    if (names.size() == lines.size())
        return true;
    TellFailure("This project contains two files of the same name in different directories");
    return false;
}

bool TDlgFlist::CopyProjectReduced(const std::string& target) {
    std::string source = m_projectFile;
    std::string written = target;
    // When the project file is not on disk, the working copy in the temporary folder is used
    // instead. Just the folder of the target then counts, and the copy is called "unnamed.geo".
    if (!FileIsThere(source)) {
        source = TempFolder() + "KT1.geo";
        written = FolderPart(target) + "unnamed.geo";
    }
    // The whole text is read and reduced before the target is touched, so a failed read leaves an
    // existing file there as it was.
    const auto text = platform::ReadWholeFile(platform::NativePath(source));
    if (!text)
        return false;
    std::string reduced;
    for (const std::string& line : platform::SplitLines(*text, platform::LineEnds::AnyBreak))
        reduced += ReducedProjectLine(line) + "\r\n";
    return platform::ReplaceFileContent(written, reduced);
}

void TDlgFlist::Button1Click() {
    if (!NamesAreUnique())
        return;
    std::string folder;
    if (!ChooseSaveFolder(kCopyFolderSlot, folder))
        return;
    // File names are appended directly to the folder below, so it has to end in a separator.
    AddBackslash(folder);
    if (!CreateFolderPath(folder)) {
        TellFailure("The folder " + folder + " cannot be made");
        return;
    }
    const std::vector<std::string> lines = Lines();
    // front is undefined on an empty list, so this test must come before the project is copied.
    if (lines.empty())
        return;
    if (!CopyProjectReduced(folder + FileNameOf(lines.front()))) {
        TellFailure("The project cannot be copied to " + folder);
        return;
    }
    for (size_t i = 1; i < lines.size(); ++i)
        PlainCopyFile(lines[i], folder + FileNameOf(lines[i]));
}

void TDlgFlist::Button2Click() {
    // Two files of one name would leave one of them out of the archive.
    if (!NamesAreUnique())
        return;
    std::string zipFile;
    if (!ChooseSaveFile(kZipFileSlot, zipFile, "zip"))
        return;
    const WaitCursor hourglass;
    // The save comes before the list is read and the project files are opened, so that the copies
    // are made from what it wrote.
    SendCommand(kSaveProject, 0);
    // The project copies are made under their own names in a folder of this run's own, which no
    // other program can know in advance or write into.
    platform::PrivateFolder work;
    if (!work.Make(TempFolder(), "flist-")) {
        TellFailure("No work folder can be made in " + TempFolder());
        return;
    }
    std::vector<std::string> list;
    for (const std::string& line : Lines()) {
        // Every project file in the list, not just the first, is replaced by a rewritten copy;
        // other files are packed from their own places.
        if (FileTypeOf(line) != FileTypeProject) {
            list.push_back(line);
            continue;
        }
        const auto text = platform::ReadWholeFile(platform::NativePath(line));
        // ZipFileList stores files under their bare names, so the copy keeps the project's name
        // for the archive. The earlier check for unique names also keeps two copies from meeting
        // in this folder.
        const std::string copy = work.Path() + FileNameOf(line);
        if (!text || !platform::CreateExclusiveFile(copy, RootedProjectText(*text))) {
            TellFailure(line + " cannot be copied for the archive");
            return;
        }
        list.push_back(copy);
    }
    // The list holds paths inside the work folder, so that object has to stay in scope until the
    // packing is done.
    if (!ZipFileList(zipFile, list)) {
        TellFailure(ZipErrorText().empty() ? zipFile + " cannot be written" : ZipErrorText());
        return;
    }
    TellUser("done");
}
