// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "links/nHTTP.h"
#include "platform/DdeConversation.h"
#include "platform/PluginLibrary.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class ThitManager;
struct ThitRec;

// The external link: map events sent as one text message each to an outside program, over a
// conversation (DDE), a call into an outside library (DLL), the start of an outside program
// (EXE) or an HTTP post. The keys are read from a section of the main configuration file and
// never written. A transport that does not open leaves the link silent.
enum TelkMethod : int32_t { kElkDde = 0, kElkDll = 1, kElkHttp = 2, kElkExe = 3, kElkNone = -1 };

// The event numbers that have senders.
enum TelkEvent : int {
    kElkStart = 0,
    kElkFinish = 1,
    kElkConfigure = 2,
    kElkMetresPerPixel = 3,
    kElkMove = 10,
    kElkHit = 11,
    kElkDrawAfter = 13,
    kElkBounds = 14,
    kElkImage = 18,
    kElkAddVertex = 20,
    kElkDeleteLastVertex = 21,
    kElkAddMarker = 22,
};

// The DDE conversation's topic and the library's export.
constexpr char kElkTopic[] = "kt";
constexpr char kElkExport[] = "kt";
// The export of a link library: window handle, message length in characters, the message.
using TelkEntry = int32_t (*)(intptr_t window, int32_t length, const char* message);

class Telk {
public:
    static constexpr int kEvents = 25;
    static constexpr int kDataItems = 6;

    // Reads the keys of the section and opens the transport; `window` is the main window's
    // handle handed to a library.
    Telk(int32_t projectId, const std::string& section, const std::string& settingsFile, intptr_t window = 0);
    // Sends event 1 and closes the transport.
    ~Telk();
    Telk(const Telk&) = delete;
    Telk& operator=(const Telk&) = delete;

    // Sends the event when its flag is on; the transport's result, 0 when nothing was sent.
    int32_t Send(int event, const std::string& data);
    // Event 11 for the hit manager's hits: "report=" and the hit file when the link reports
    // data items, else the number of hits and each hit's id and layer name.
    int32_t SendHits(ThitManager& manager);

    // "project=<id>,command=<word>" and, for data, "," and the data.
    std::string Message(int event, const std::string& data) const;
    bool EventOn(int event) const { return event >= 0 && event < kEvents && m_events[event]; }
    bool DataItemOn(int item) const { return item >= 0 && item < kDataItems && m_data[item]; }
    bool ReportsData() const { return m_reportsData; }
    int32_t Method() const { return m_method; }
    // The file-type code of "external format": 3 bmp, 5 jpg, 18 emf.
    int32_t ImageFormat() const { return m_imageFormat; }
    // Whether a transport is open (messages can go out).
    bool Open() const;
    // The event of a drawing pass: 13 for DDE and DLL links, 18 for EXE and HTTP links.
    int DrawingEvent() const {
        return m_method == kElkDde || m_method == kElkDll ? kElkDrawAfter : kElkImage;
    }
    // The data of a drawing pass in the form of the link's transport.
    std::string DrawingData(const std::string& layer, intptr_t deviceContext, int width, int height,
                            double centreX, double centreY, double metresPerPixel, double pixelsPerMm) const;

    // The data of the map frame's and main window's events.
    static std::string ConfigureData(const std::string& dataKey) { return "data=" + dataKey; }
    static std::string MetresPerPixelData(double metresPerPixel);
    static std::string BoundsData(double minX, double minY, double maxX, double maxY);
    static std::string MarkerData(double x, double y, const std::string& id);

    // The layer name of a hit as the layer manager lists it; "live" for a live-layer hit.
    static std::string HitLayerName(ThitManager& manager, const ThitRec& hit);

    // The program or library the "external" value names: a folder token expanded, a bare name
    // taken from the program folder.
    static std::string ExternalPath(const std::string& value);

private:
    void OpenDde();
    void OpenDll();
    void OpenHttp();

    int32_t m_projectId;
    std::string m_section;
    std::string m_settingsFile;
    intptr_t m_window;
    int32_t m_method = kElkNone;
    std::array<bool, kEvents> m_events{};
    std::array<bool, kDataItems> m_data{};
    bool m_reportsData = false;
    int32_t m_imageFormat = 18;
    std::string m_path;
    std::unique_ptr<platform::DdeClientConversation> m_dde;
    std::unique_ptr<platform::PluginLibrary> m_library;
    TelkEntry m_entry = nullptr;
    std::unique_ptr<Thttp> m_http;
    std::string m_httpPath;
};
