// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/Telk.h"

#include "actions/nElkConst.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "links/ThitManager.h"
#include "platform/MessageService.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace {

// How long a started program gets to offer its conversation.
constexpr auto kServiceStartWait = std::chrono::seconds(5);

// An empty value and the word "none" both mean that no program is configured, and neither reaches
// the file test.
bool ProgramIsThere(const std::string& path) {
    return !path.empty() && path != "none" && FileIsThere(path);
}

} // namespace

// Hits from other sources are called "live" without asking the manager, and so is a hit whose
// layer the manager cannot find.
std::string Telk::HitLayerName(ThitManager& manager, const ThitRec& hit) {
    std::string project, section;
    if ((hit.source != 1 && hit.source != 2) || !manager.HitLayer(hit, project, section))
        return "live";
    std::string name;
    IniText(project, section, "name", name);
    return name;
}

// The folder macro is expanded before the test for slashes. A bare "viewer.exe" is put behind
// BaseFolder, while a value with either kind of slash is returned as expanded.
std::string Telk::ExternalPath(const std::string& value) {
    const std::string path = ExpandFolderMacro(value);
    if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos)
        return BaseFolder + path;
    return path;
}

// The event flags have to be read before a transport opens, because opening one sends the start
// event and Send drops any event whose flag is off.
Telk::Telk(int32_t projectId, const std::string& section, const std::string& settingsFile, intptr_t window)
    : m_projectId(projectId), m_section(section), m_settingsFile(settingsFile), m_window(window) {
    for (int event = 0; event < kEvents; ++event) {
        std::string key;
        LinkEventWord(event, true, key);
        // An event number without a key word stays off and is not looked up in the settings.
        m_events[event] = !key.empty() && IniYesNo(settingsFile, section, key, false);
    }
    for (int item = 0; item < kDataItems; ++item) {
        std::string name;
        LinkFieldName(item, name);
        m_data[item] = IniYesNo(settingsFile, section, "external " + name, false);
        // A single data item that is on is enough to make the link report hits through a file.
        m_reportsData = m_reportsData || m_data[item];
    }
    std::string format;
    IniLower(settingsFile, section, "external format", format);
    // A missing choice written as "none" counts as emf. Any other unknown word, such as "png",
    // gives 0, and DrawingData then names no image file.
    m_imageFormat = format == "bmp" ? 3 : format == "jpg" ? 5 : format == "none" || format == "emf" ? 18 : 0;
    std::string method;
    IniText(settingsFile, section, "external method", method);
    // "none" selects DDE here. A method that matches no branch below leaves m_method at kElkNone,
    // for which Send returns 0.
    if (method == "none")
        method = "DDE";
    if (method == "DDE")
        OpenDde();
    else if (method == "DLL")
        OpenDll();
    else if (method == "HTTP")
        OpenHttp();
    else if (method == "EXE") {
        // There is no connection to open for this method: each message starts the program anew
        // with the message as its one argument.
        m_method = kElkExe;
        std::string value;
        IniText(settingsFile, section, "external", value);
        m_path = ExternalPath(value);
        Send(kElkStart, "");
    }
}

Telk::~Telk() {
    // The finish event goes out while the transport members still exist. They are freed after this
    // body has run.
    Send(kElkFinish, "");
}

// DDE and EXE links are tested afresh at each call, since the conversation may have ended or the
// program file may have gone. The other two only need what was set up on opening.
bool Telk::Open() const {
    switch (m_method) {
    case kElkDde:
        return m_dde && m_dde->Linked();
    case kElkDll:
        return m_entry != nullptr;
    case kElkHttp:
        return m_http != nullptr;
    case kElkExe:
        return ProgramIsThere(m_path);
    default:
        return false;
    }
}

// The service is the program's file name without its extension; when nobody offers it, the
// program at the full path is started and given a few seconds to offer it.
void Telk::OpenDde() {
    m_method = kElkDde;
    std::string value;
    IniText(m_settingsFile, m_section, "external", value);
    m_path = ExternalPath(value);
    std::string service = FileNameOf(m_path);
    // Only the last extension is removed, so "viewer.exe" offers "viewer". A name whose only dot
    // comes first, such as ".viewer", is kept whole.
    const size_t dot = service.rfind('.');
    if (dot != std::string::npos && dot > 0)
        service.erase(dot);
    auto conversation = std::make_unique<platform::DdeClientConversation>();
    // A program that is already running is tried first, so a second copy is not started.
    bool linked = conversation->Link(service, kElkTopic);
    if (!linked && ProgramIsThere(m_path) && platform::StartDetached(m_path, {})) {
        const auto until = std::chrono::steady_clock::now() + kServiceStartWait;
        while (!linked && std::chrono::steady_clock::now() < until) {
            // Events are handled between the attempts so the application keeps responding during
            // the wait. Other handlers can therefore run before the constructor returns.
            // TInformant has not yet stored the link at that time, so its Send returns 0.
            QCoreApplication::processEvents();
            QThread::msleep(100);
            linked = conversation->Link(service, kElkTopic);
        }
    }
    // m_dde stays empty after a failure, which makes Send return 0 and Open return false.
    if (!linked)
        return;
    m_dde = std::move(conversation);
    Send(kElkStart, "");
}

// Libraries come only from a folder that passes the plugin checks (platform/PluginLibrary.h).
void Telk::OpenDll() {
    m_method = kElkDll;
    std::string value;
    IniText(m_settingsFile, m_section, "external", value);
    m_path = ExternalPath(value);
    std::string folder = FolderPart(m_path);
    m_library = platform::PluginLibrary::Load(folder, FileNameOf(m_path));
    if (!m_library)
        return;
    // The entry points into the loaded library, so m_library must stay loaded for as long as
    // m_entry is called.
    m_entry = reinterpret_cast<TelkEntry>(m_library->Entry(kElkExport));
    if (!m_entry)
        return;
    // The start message carries the address of the application object, written as a decimal
    // number.
    Send(kElkStart, "qt=" + std::to_string(reinterpret_cast<uintptr_t>(QCoreApplication::instance())));
}

// Messages go as the body of a post to the site's directory and service.
void Telk::OpenHttp() {
    m_method = kElkHttp;
    ThttpAddress address;
    IniTextOr(m_settingsFile, m_section, "external", address.Server, "http://");
    IniTextOr(m_settingsFile, m_section, "external directory", address.Directory, "");
    IniTextOr(m_settingsFile, m_section, "external user id", address.UserId, "anonymous");
    IniTextOr(m_settingsFile, m_section, "external password", address.Password, "anonymous");
    std::string service;
    IniTextOr(m_settingsFile, m_section, "external service", service, "kt");
    auto client = std::make_unique<Thttp>();
    // m_http is set only after a successful connect, so a refused address warns the user once here
    // and later sends return 0.
    if (!client->Connect(address)) {
        platform::MessageBoxRequest request;
        request.caption = "External link";
        request.text =
            "The external link's site \"" + address.Server + "\" is no HTTP address: nothing is sent.";
        request.icon = platform::MessageIcon::Warning;
        platform::ShowMessageBox(request);
        return;
    }
    std::string directory = address.Directory;
    // Slashes are stripped from both ends so that joining adds exactly one between the parts:
    // directory "/maps/" and service "kt" give "/maps/kt", and an empty directory gives "/kt".
    while (!directory.empty() && directory.front() == '/')
        directory.erase(directory.begin());
    while (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    m_httpPath = "/" + (directory.empty() ? std::string() : directory + "/") + service;
    m_http = std::move(client);
    Send(kElkStart, "");
}

std::string Telk::Message(int event, const std::string& data) const {
    std::string word;
    LinkEventWord(event, false, word);
    std::string message = "project=" + std::to_string(m_projectId) + ",command=" + word;
    if (!data.empty())
        message += "," + data;
    return message;
}

// The flag is tested before the message is built. DDE, EXE and HTTP links return 1 or 0, where 1
// for an EXE link means only that the program was started. A library's own return value is passed
// on unchanged.
int32_t Telk::Send(int event, const std::string& data) {
    if (!EventOn(event))
        return 0;
    const std::string message = Message(event, data);
    switch (m_method) {
    case kElkDde:
        return m_dde && m_dde->ExecuteMacro(message) ? 1 : 0;
    case kElkDll:
        // The text belongs to this call, so a library has to copy whatever it wants to keep after
        // returning.
        return m_entry ? m_entry(m_window, static_cast<int32_t>(message.size()), message.c_str()) : 0;
    case kElkExe:
        return ProgramIsThere(m_path) && platform::StartDetached(m_path, {message}) ? 1 : 0;
    case kElkHttp:
        return m_http && m_http->Post(m_httpPath, message) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t Telk::SendHits(ThitManager& manager) {
    if (manager.hits.empty())
        return 0;
    if (m_reportsData) {
        // The flag is tested here as well as in Send, so no hit file is written for an event that
        // would not go out.
        if (!EventOn(kElkHit))
            return 0;
        // A hit file that could not be written is not announced.
        const std::string hitFile = TempFolder() + "hit.txt";
        if (!manager.WriteHitExport(hitFile, m_data[0], m_data[1], m_data[2], m_data[4], m_data[5]))
            return 0;
        return Send(kElkHit, "report=" + hitFile);
    }
    // Two hits give, for example, hits=2,id="4",layer="Roads",id="9",layer="live".
    std::string data = "hits=" + std::to_string(manager.hits.size());
    for (const ThitRec& hit : manager.hits)
        data += ",id=\"" + hit.id + "\",layer=\"" + HitLayerName(manager, hit) + "\"";
    return Send(kElkHit, data);
}

std::string Telk::MetresPerPixelData(double metresPerPixel) {
    return "metres per pixel=" + FormatReal(12, metresPerPixel);
}

std::string Telk::BoundsData(double minX, double minY, double maxX, double maxY) {
    return "min x=" + FormatReal(6, minX) + ",min y=" + FormatReal(6, minY) +
           ",max x=" + FormatReal(6, maxX) + ",max y=" + FormatReal(6, maxY);
}

std::string Telk::MarkerData(double x, double y, const std::string& id) {
    return "x=" + FormatReal(6, x) + ",y=" + FormatReal(6, y) + ",id=" + id;
}

// DDE and DLL links get the device context's number so they can add to the drawing. The others get
// the name of an image file. Both forms end with the same measures.
std::string Telk::DrawingData(const std::string& layer, intptr_t deviceContext, int width, int height,
                              double centreX, double centreY, double metresPerPixel,
                              double pixelsPerMm) const {
    const std::string measures =
        "width=" + std::to_string(width) + ",height=" + std::to_string(height) +
        ",centre x=" + FormatReal(3, centreX) + ",centre y=" + FormatReal(3, centreY) +
        ",metres per pixel=" + FormatReal(6, metresPerPixel) + ",pixels per mm=" + FormatReal(3, pixelsPerMm);
    if (DrawingEvent() == kElkDrawAfter)
        return "after=" + layer + ",dc=" + std::to_string(deviceContext) + "," + measures;
    // Only the file's name is given here; nothing is written. The names are fixed, so each pass
    // refers to the same file in the temporary folder. With format code 0 this part stays empty
    // and the message goes straight from the layer to the measures.
    std::string image;
    if (m_imageFormat == 3)
        image = "format=bmp,file=" + TempFolder() + "elk.bmp,";
    else if (m_imageFormat == 5)
        image = "format=jpg,file=" + TempFolder() + "elk.jpg,";
    else if (m_imageFormat == 18)
        image = "format=emf,file=" + TempFolder() + "elk.emf,";
    return "layer=" + layer + "," + image + measures;
}
