// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileAssociations.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"

#include <QImageReader>
#include <QString>

#include <cctype>
#include <filesystem>

namespace platform {

namespace {

// Registers document types with a freedesktop desktop: it writes a MIME package and a desktop
// entry, copies the icon, refreshes the databases and makes the entry the default program for the
// types. The files have to be in place before the update tools run, since the tools build their
// databases from them. MediaTypeOf supplies the name that joins the package, the entry and the
// xdg-mime call, so the three must keep using it. A failure ends the registration with false and
// leaves the files written so far.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The desktop entry format's quoting of an argument of Exec.
std::string QuotedForExec(const std::string& path) {
    // Inside double quotes these four characters need a backslash: a$b comes out as "a\$b", with
    // the quotes.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The double quote is escaped too, so the result fits attribute values as well as element text.
// Going through the text once keeps the ampersands it adds from being escaped again.
std::string EscapedXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool MakeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder itself is tested because create_directories also returns false when the folder
    // was already there.
    return std::filesystem::is_directory(folder, error);
}

// Runs a desktop tool when the machine has it; a missing tool is not an error.
bool RunToolIfThere(const std::string& tool, const std::vector<std::string>& arguments) {
    const std::string program = ResolveProgram(tool);
    if (program.empty())
        return true;
    return RunAndRead(program, arguments, 20000).has_value();
}

// The icon's copy in the user's icon folder, for an icon that can be read; empty otherwise.
std::string InstallIcon(const std::string& data, const std::string& entryName, const std::string& iconPath) {
    if (iconPath.empty())
        return {};
    QImageReader reader(QString::fromStdString(iconPath));
    // The copy is always named .png, so a picture in another format is turned down here.
    if (reader.format() != "png")
        return {};
    const QSize icon = reader.size();
    if (!icon.isValid())
        return {};
    // Icon themes sort icons into folders by pixel size: a 48 by 48 icon goes to
    // icons/hicolor/48x48/apps/.
    const std::string size = std::to_string(icon.width()) + "x" + std::to_string(icon.height());
    const std::string folder = data + "icons/hicolor/" + size + "/apps/";
    const std::string target = folder + entryName + ".png";
    if (!MakeFolders(folder) || !CopyFileReplacing(iconPath, target))
        return {};
    return target;
}

} // namespace

// Lower case makes kinds that differ only in case share one media type.
std::string MediaTypeOf(const DocumentType& type) {
    return "application/x-kartolo-" + Lower(type.kind);
}

bool RegisterDocumentTypes(const std::string& entryName, const std::string& programPath,
                           const std::string& iconPath, const std::vector<DocumentType>& types) {
    const std::string data = ApplicationDataFolder();
    const std::string applications = data + "applications/";
    const std::string packages = data + "mime/packages/";
    if (!MakeFolders(applications) || !MakeFolders(packages))
        return false;

    std::string mimeTypes;
    std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const DocumentType& type : types) {
        // Each type ends with a semicolon, the last one too, as lists in desktop entries do.
        mimeTypes += MediaTypeOf(type) + ";";
        package += "  <mime-type type=\"" + MediaTypeOf(type) + "\">\n    <comment>" +
                   EscapedXml(type.description) + "</comment>\n    <glob pattern=\"*." +
                   EscapedXml(Lower(type.extension)) + "\"/>\n  </mime-type>\n";
    }
    package += "</mime-info>\n";
    // An icon that cannot be installed gives an empty path, which only leaves out the Icon line;
    // the registration goes on.
    const std::string icon = InstallIcon(data, entryName, iconPath);
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=Kartolo\nExec=" + QuotedForExec(programPath) + " %f\n" +
        (icon.empty() ? std::string() : "Icon=" + icon + "\n") + "MimeType=" + mimeTypes +
        "\nTerminal=false\nNoDisplay=false\n";
    if (!ReplaceFileContent(packages + entryName + ".xml", package) ||
        !ReplaceFileContent(applications + entryName + ".desktop", entry))
        return false;

    if (!RunToolIfThere("update-mime-database", {data + "mime"}) ||
        !RunToolIfThere("update-desktop-database", {applications}))
        return false;
    const std::string xdgMime = ResolveProgram("xdg-mime");
    // Unlike the two update tools, a missing xdg-mime counts as failure, because the default
    // program is set through it.
    if (xdgMime.empty())
        return false;
    // One call covers all types: the word default, the entry's file name, then each media type.
    std::vector<std::string> arguments = {"default", entryName + ".desktop"};
    for (const DocumentType& type : types)
        arguments.push_back(MediaTypeOf(type));
    return RunAndRead(xdgMime, arguments, 20000).has_value();
}

} // namespace platform
