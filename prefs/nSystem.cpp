// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nSystem.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nFileUtils.h"
#include "platform/FileSystem.h"
#include "platform/LoginName.h"
#include "platform/Mounts.h"
#include "platform/PrinterList.h"
#include "platform/SystemDescription.h"
#include "platform/SystemMemory.h"
#include "prefs/nDlgAbout.h"
#include "prefs/nMAPI.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

// Collects facts about the computer, the user and the program's folders into a plain-text report,
// shows it in a window and lets the user save or mail it. Helpers append their lines to one
// vector, whose order is the order of the report. The window's constructor builds the report;
// saving and mailing take the text from the memo instead of collecting it again. Saving also
// appends the configuration file and the current project, with the values of secret-looking names
// masked.
const char* const kNotAvailable = "not available on this system";
const std::string kDashes(50, '-');

// A number with a fixed count of decimals, in the C locale whatever the user's locale.
std::string Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals).toStdString();
}

// Whole megabytes with "," between the thousands.
std::string GroupedMegabytes(uint64_t bytes) {
    std::string digits = std::to_string(bytes / 1048576);
    // Works from the right so that earlier insertions do not shift later places: "1234567" becomes
    // "1234,567" at place 4 and "1,234,567" at place 1. Up to three digits stay as they are, as
    // the first place is then 0 or less.
    for (int place = static_cast<int>(digits.size()) - 3; place > 0; place -= 3)
        digits.insert(static_cast<size_t>(place), ",");
    return digits;
}

// Writes one line per screen, but the aspect ratio of the first screen only. Without a screen both
// lines still appear with the placeholder, so the report keeps its labels.
void AddScreenLines(std::vector<std::string>& lines) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        lines.push_back(std::string("Monitor: ") + kNotAvailable);
        lines.push_back(std::string("Pixel aspect ratio: ") + kNotAvailable);
    }
    for (QScreen* screen : screens) {
        const QSize size = screen->size();
        lines.push_back("Monitor: " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                        "  " + std::to_string(screen->depth()) + " bit colour  " +
                        Fixed(screen->logicalDotsPerInch(), 0) + " dpi");
    }
    if (!screens.isEmpty()) {
        const QScreen* screen = screens.front();
        const QSizeF millimetres = screen->physicalSize();
        const QSize pixels = screen->size();
        // A screen may report a physical size of 0, which would make the division below
        // meaningless. The ratio is pixel width over pixel height: 600 x 340 mm at 1920 x 1080
        // gives 0.3125 / 0.3148, shown as 0.9926; square pixels give 1.0000.
        if (millimetres.width() > 0 && millimetres.height() > 0 && pixels.width() > 0 && pixels.height() > 0)
            lines.push_back("Pixel aspect ratio: " +
                            Fixed((millimetres.width() / pixels.width()) / (millimetres.height() / pixels.height()), 4));
        else
            lines.push_back(std::string("Pixel aspect ratio: ") + kNotAvailable);
    }
    const int menuFontHeight = QFontInfo(QApplication::font("QMenu")).pixelSize();
    // A menu font 11 pixels high counts as 100%; 13 pixels give 118%.
    lines.push_back("Font scaling: " + std::to_string(static_cast<int>(std::lround(menuFontHeight / 11.0 * 100))) + "%");
}

void AddMemoryLine(std::vector<std::string>& lines) {
    const uint64_t total = platform::TotalPhysicalMemory();
    // A total of 0 means the size is unknown, and it would also be the divisor below.
    if (total == 0) {
        lines.push_back(std::string("Memory: ") + kNotAvailable);
        return;
    }
    // The values are unsigned, so an available amount above the total would wrap round to a huge
    // load; the cap makes it 0% instead. With 8000 in total and 2000 available the load is 6000 *
    // 100 / 8000 = 75. Multiplying first matters, since the integer quotient alone would be 0.
    const uint64_t available = std::min(platform::AvailablePhysicalMemory(), total);
    const uint64_t load = (total - available) * 100 / total;
    lines.push_back(Fixed(static_cast<double>(total) / 1048576.0, 3) + " Mb of memory   " + std::to_string(load) +
                    "% in use");
}

void AddFileSystemLines(std::vector<std::string>& lines) {
    if (const auto volume = platform::VolumeHolding(BaseFolder))
        lines.push_back("File system drive " + volume->mountPoint + ": " + volume->fileSystem);
    else
        lines.push_back(std::string("File system drive: ") + kNotAvailable);
    for (const platform::MountedVolume& volume : platform::MountedVolumes()) {
        // Volumes of unknown type get no line at all, whereas a listed volume whose free space
        // cannot be read keeps its line and says so. A full volume therefore shows "0 Mb", not
        // "not readable".
        if (volume.type == platform::DriveType::Unknown)
            continue;
        const auto free = platform::FreeSpaceOfMount(volume.mountPoint);
        lines.push_back("Available disk space on " + volume.mountPoint + ": " +
                        (free ? GroupedMegabytes(*free) + " Mb" : std::string("not readable")));
    }
}

void AddPrinterLines(std::vector<std::string>& lines) {
    lines.push_back(kDashes);
    const std::string current = platform::CurrentPrinterName();
    lines.push_back("Current Printer: " + (current.empty() ? std::string("none") : current));
    double width = 0, height = 0;
    // The sizes are filled in by the call and are used only when it succeeds; otherwise the paper
    // lines are left out.
    if (!current.empty() && platform::CurrentPrinterPaperSize(width, height)) {
        lines.push_back("Paper width: " + Fixed(width, 2) + " mm");
        lines.push_back("Paper length: " + Fixed(height, 2) + " mm");
    }
    const std::vector<std::string> printers = platform::InstalledPrinterNames();
    // A single printer is not listed, and numbering starts at 1.
    if (printers.size() > 1)
        for (size_t n = 0; n < printers.size(); ++n)
            lines.push_back("printer " + std::to_string(n + 1) + ": " + printers[n]);
}

// Uses the standard offset, so daylight saving time does not change the line during the year.
// 19800 seconds give "+5.50", in decimal hours and not minutes; a negative number brings its own
// sign. Zones without a display name are shown by their id.
std::string TimeZoneLine() {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime now = QDateTime::currentDateTime();
    const double hours = zone.standardTimeOffset(now) / 3600.0;
    const std::string name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName).toStdString();
    return "Time zone: " + (name.empty() ? zone.id().toStdString() : name) + "  (GMT " + (hours < 0 ? "" : "+") +
           Fixed(hours, 2) + ")";
}

// Matches the words anywhere in the name and in any case, so "DbPwd" counts, and so does
// "Keyboard" because of "key". The cast to `unsigned char` is needed because `tolower` is
// undefined for negative characters.
bool IsSecretName(std::string name) {
    for (char& character : name)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    for (const char* word : {"password", "pwd", "code", "key"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

// The ";"-separated "name=value" parts of a value with the secret ones masked.
std::string MaskedParts(const std::string& value) {
    std::string result;
    // Each round handles the part up to the next ";" and puts the separator back, so everything
    // but the masked values is kept: "a=1;pwd=x;b=2" becomes "a=1;pwd=****;b=2". After a trailing
    // ";" the start equals the length, which `substr` allows, and the last part is empty.
    size_t start = 0;
    while (true) {
        const size_t end = value.find(';', start);
        std::string part = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t equals = part.find('=');
        if (equals != std::string::npos && IsSecretName(part.substr(0, equals)))
            part = part.substr(0, equals + 1) + "****";
        result += part;
        if (end == std::string::npos)
            return result;
        result += ';';
        start = end + 1;
    }
}

// Drops the "\r" of files with Windows line ends, so that the lines compare and join alike. An
// unreadable file gives no lines, the same as an empty one.
std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    const std::optional<std::string> text = platform::ReadWholeFile(path);
    if (!text)
        return lines;
    std::istringstream stream(*text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Ends every line with a newline, the last one too, so another block can be appended directly.
std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

// Every call queries the system afresh. Values that cannot be found are replaced by a placeholder,
// so that a reader can tell a missing fact from a forgotten line.
std::vector<std::string> SystemReportLines() {
    std::vector<std::string> lines;
    // The heading's 13 characters and 37 dashes make 50, the width of the separator lines.
    lines.push_back("SYSTEM DATA  " + std::string(37, '-'));
    std::string version = "Kartolo, version: " + ProgramVersionText();
    const std::string programFile = BaseFolder + "ktx";
    if (std::filesystem::is_regular_file(programFile))
        version += "  " + FileDateText(programFile);
    lines.push_back(version);
    lines.push_back(kDashes);
    const std::string system = QSysInfo::prettyProductName().toStdString();
    lines.push_back("Operating System: " + (system.empty() ? std::string(kNotAvailable) : system));
    const std::string kernel = platform::KernelDescription();
    lines.push_back("Kernel: " + (kernel.empty() ? std::string(kNotAvailable) : kernel));
    const std::vector<std::string> processors = platform::ProcessorNames();
    // The count is given only for several processors, ahead of one line for each; with none, a
    // single placeholder line stands in.
    if (processors.size() > 1)
        lines.push_back(std::to_string(processors.size()) + " processors");
    if (processors.empty())
        lines.push_back(std::string("Processor: ") + kNotAvailable);
    for (const std::string& processor : processors)
        lines.push_back("Processor: " + processor);
    AddScreenLines(lines);
    AddMemoryLine(lines);
    lines.push_back(std::string("Internet mail: ") + kNotAvailable);
    lines.push_back(kDashes);
    lines.push_back("Installation directory: " + BaseFolder);
    lines.push_back("Configuration directory: " + ConfigFolder);
    lines.push_back("Temporary data directory: " + TempFolder());
    lines.push_back("Projects directory: " + ConfigFolder + "Projects/");
    AddFileSystemLines(lines);
    AddPrinterLines(lines);
    lines.push_back(kDashes);
    for (const char* component : {"Adobe Acrobat", "Adobe SVG Viewer", "Microsoft ActiveX Data Objects (ADO)",
                                  "Microsoft Jet Engine 4.0", "Microsoft ActiveX Data Objects Extension (ADOX)",
                                  "Internet Explorer (shDocVw.dll)"})
        lines.push_back(std::string(component) + ": " + kNotAvailable);
    lines.push_back("");
    lines.push_back(platform::RunningAsAdministrator() ? "Logged on with administrator access"
                                                       : "Not logged on with administrator access");
    lines.push_back(TimeZoneLine());
    lines.push_back("Locale: " + QLocale::territoryToString(QLocale::system().territory()).toStdString());
    const std::string user = platform::LoginName();
    lines.push_back("User: " + (user.empty() ? std::string(kNotAvailable) : user));
    lines.push_back("Home: " + QDir::homePath().toStdString());
    return lines;
}

bool WriteSystemReport(const std::string& path) {
    return platform::ReplaceFileContent(path, JoinedLines(SystemReportLines()));
}

// Gives exactly one line for each input line. The name before the first "=" decides first:
// "Password=abc" becomes "Password=****". Otherwise the value is searched for parts of its own, as
// in a connection string: "Database=Server=x;Pwd=abc" keeps "Server=x" and masks only the last
// part.
std::vector<std::string> MaskedSecretLines(const std::vector<std::string>& lines) {
    std::vector<std::string> masked;
    masked.reserve(lines.size());
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        const bool comment = !line.empty() && (line[0] == ';' || line[0] == '#');
        if (equals == std::string::npos || comment)
            masked.push_back(line);
        else if (IsSecretName(line.substr(0, equals)))
            masked.push_back(line.substr(0, equals + 1) + "****");
        else
            masked.push_back(line.substr(0, equals + 1) + MaskedParts(line.substr(equals + 1)));
    }
    return masked;
}

// Read from the supplier's file on each call, with a built-in default; the button's tooltip and
// the mail use this same function, so the user sees where the message will go.
std::string SupportAddress() {
    std::string address;
    IniTextOr(BaseFolder + "supplier.ini", "supplier", "e mail", address, "support@kartolo.example");
    return address;
}

// Builds the controls first and fills the memo afterwards. The child widgets belong to the window
// through their Qt parent, so no destructor has to free them.
Tsystem::Tsystem(QWidget* owner) : QWidget(owner) {
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMinimumSize(440, 220);
    Button1 = new QPushButton("Save system information", this);
    Button3 = new QPushButton("E mail information to technical support", this);
    Button2 = new QPushButton("Disable Windows XP \"Big Brother\" error reporting", this);
    Button2->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);

    const std::string file = TempFolder() + "sysData.txt";
    // The report goes through a temporary file and is read back; when that file cannot be written
    // the lines are built directly, so the memo is filled either way. The file is removed only
    // after it has been read.
    if (WriteSystemReport(file))
        Memo1->setPlainText(QString::fromStdString(JoinedLines(FileLines(file))));
    else
        Memo1->setPlainText(QString::fromStdString(JoinedLines(SystemReportLines())));
    platform::RemoveFile(file);
    Button3->setEnabled(TsimpleMapi::Available());
    Button3->setToolTip(QString::fromStdString(SupportAddress()));
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

// Saves the memo text followed by the configuration file and, if there is one, the project in the
// temporary folder. Both files pass through `MaskedSecretLines` before they are added; anything
// appended here later needs the same step. Cancelling the file dialog writes nothing.
void Tsystem::Button1Click() {
    std::string target;
    if (!ChooseSaveFile(5, target, "txt"))
        return;
    std::string text = Memo1->toPlainText().toStdString();
    // The headings below begin with a newline of their own, which gives a blank line only if the
    // text before them has ended its last line.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "\nConfiguration file ------------------\n";
    text += JoinedLines(MaskedSecretLines(FileLines(PathOfConfigFile())));
    const std::string project = TempFolder() + "kt1.geo";
    if (std::filesystem::is_regular_file(project)) {
        text += "\nCurrent project ------------------\n";
        text += JoinedLines(MaskedSecretLines(FileLines(project)));
    }
    if (!platform::ReplaceFileContent(target, text))
        TellUser(target + ": the system information could not be written");
}

// Splits the memo text into lines because `SetBodyLines` adds the newline to each line itself. The
// recipient is only filled in; the user can still change the message in the mail program.
void Tsystem::Button3Click() {
    TsimpleMapi message;
    message.Subject = "System data";
    message.AddRecipient(SupportAddress(), "Support");
    std::vector<std::string> lines;
    std::istringstream stream(Memo1->toPlainText().toStdString());
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    message.SetBodyLines(lines);
    message.SendWithDialog();
}
