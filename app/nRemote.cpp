// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nRemote.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "platform/MetafilePlayer.h"
#include "platform/Profile.h"

#include <QByteArray>
#include <QUrl>

#include <cmath>

namespace {

constexpr int64_t kLargestExtentReply = 64 * 1024;
// 32 MiB, that is 33,554,432 bytes.
constexpr int64_t kLargestPicture = int64_t(32) << 20;
// The width in pixels the extent fills at the scale the server leaves to the program.
constexpr double kExtentPixels = 1200;

std::string Lower(const std::string& text) {
    return LowerText(text);
}

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives "2" and 3.5 gives
// "4". Callers multiply by 1000 first where decimals have to survive.
std::string IntegerText(double value) {
    return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

// Escapes the characters that would split the query: a project called "a&b" is sent as "a%26b" and
// stays one value.
std::string Encoded(const std::string& value) {
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

// "host", "host:port", "https://host:port" or "http://host:port" as scheme, host and port; the
// host lower-cased, the port 0 when not given.
bool SplitServer(std::string text, std::string& scheme, std::string& host, int& port) {
    text = Lower(BasicTrimBlanks(text));
    scheme = "https";
    const size_t marker = text.find("://");
    if (marker != std::string::npos) {
        scheme = text.substr(0, marker);
        text = text.substr(marker + 3);
    }
    // Trailing slashes have to go before the port is read, since "8080/" is no plain number, and a
    // slash left in the host is refused below.
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    if (scheme != "https" && scheme != "http")
        return false;
    port = 0;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        int32_t number = 0;
        // A port outside 1 to 65535 refuses the whole text, so "host:0" fails and 0 remains free
        // to mean that no port was given.
        if (!ParseInteger(text.substr(colon + 1), number) || number <= 0 || number > 65535)
            return false;
        port = number;
        text = text.substr(0, colon);
    }
    // The host is later glued between the scheme and the path, so characters that begin a path, a
    // query, a fragment or a user part are refused here.
    if (text.empty() || text.find_first_of("/?#@ ") != std::string::npos)
        return false;
    host = text;
    return true;
}

} // namespace

std::string Tremote::AllowedServer(const std::string& server) {
    std::string scheme;
    std::string host;
    int port = 0;
    if (!SplitServer(server, scheme, host, port))
        return {};
    std::string allowed =
        platform::GetPrivateProfileString("remote servers", "allowed", "", PathOfConfigFile());
    while (!allowed.empty()) {
        // Entries are tried in the order of the configuration and the first match wins. One that
        // cannot be split is skipped and does not end the search.
        const std::string entry = SplitFirstComma(allowed);
        std::string entryScheme;
        std::string entryHost;
        int entryPort = 0;
        if (!SplitServer(entry, entryScheme, entryHost, entryPort) || entryHost != host)
            continue;
        // The project may name the port the user allowed, or none.
        if (port != 0 && port != entryPort)
            continue;
        std::string address = entryScheme + "://" + entryHost;
        if (entryPort != 0)
            address += ":" + std::to_string(entryPort);
        return address;
    }
    return {};
}

// As colon, percent sign, question mark and backslash are outside the allowed set, a path cannot
// carry a scheme, an escape or a query. Two dots in a row are refused anywhere, so "a..b" fails as
// well as "../a".
bool Tremote::SafeServerPath(const std::string& path) {
    if (path.empty() || path.size() > 255 || path.front() == '/')
        return false;
    for (char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '/' || c == '-';
        if (!plain)
            return false;
    }
    return path.find("..") == std::string::npos;
}

Tremote::Tremote(const std::string& connection, const std::string& server, const std::string& directoryName,
                 const std::string& project, const std::string& remote)
    : remoteProject(remote), directory(directoryName), projectFile(project) {
    (void)connection; // kept by the project for the server's own use
    errorPage = TempFolder() + "error.htm";
    // Both checks come before the first request. Each early return leaves `usable` false, and
    // FetchMap then refuses to send anything.
    m_base = AllowedServer(server);
    if (m_base.empty()) {
        refusal = "The remote map server \"" + server +
                  "\" is not among the allowed servers of the configuration ([remote servers] \"allowed\")";
        return;
    }
    if (!SafeServerPath(directory)) {
        refusal = "The remote map server's directory \"" + directory + "\" is not a plain relative path";
        return;
    }
    const std::string resultFile = TempFolder() + "result.txt";
    // Removed first so that the reply of an earlier run does not remain under this name when the
    // request fails.
    platform::RemoveFile(resultFile);
    const bool fetched =
        Fetch("getextent", "project=" + Encoded(remoteProject), resultFile, kLargestExtentReply);
    // Fetch sets `usable` from whether the POST was answered, while `fetched` also needs the file
    // to have been downloaded and stored. A server that answers without giving an extent can
    // therefore still be asked for pictures.
    if (!usable) {
        refusal = "The remote map server " + m_base + " cannot be reached";
        return;
    }
    // A failed extent request leaves the extent, centre and scale at 0.
    if (fetched)
        ReadExtent(resultFile);
}

TremoteExtent RemoteExtentOfText(const std::string& reply) {
    // Without a line break the search gives npos and substr takes the whole reply.
    std::string line = reply.substr(0, reply.find_first_of("\r\n"));
    double values[7] = {};
    for (double& value : values) {
        const std::string field = BasicTrimBlanks(SplitFirstComma(line));
        if (!ParseReal(field, value) || !std::isfinite(value))
            value = 0;
    }
    TremoteExtent extent;
    extent.x1 = values[0];
    extent.y1 = values[1];
    extent.x2 = values[2];
    extent.y2 = values[3];
    // For the extent 1000,2000,4000,6000 without further fields the centre is 2500,4000.
    extent.centreX = values[4] > 0 ? values[4] : (extent.x1 + extent.x2) / 2;
    extent.centreY = values[5] > 0 ? values[5] : (extent.y1 + extent.y2) / 2;
    // Extent width over 1200 pixels gives metres per pixel, times 1000 millimetres per pixel, and
    // times the screen's pixels per millimetre the scale. A width of 3000 at 4 pixels per
    // millimetre gives 2.5, then 2500, then 10000.
    extent.scale = values[6] > 0 ? values[6] : PixelsPerMM() * ((extent.x2 - extent.x1) / kExtentPixels * 1000);
    return extent;
}

void Tremote::ReadExtent(const std::string& file) {
    const std::optional<std::string> content = platform::ReadWholeFile(file);
    if (!content)
        return;
    const TremoteExtent extent = RemoteExtentOfText(*content);
    x1 = extent.x1;
    y1 = extent.y1;
    x2 = extent.x2;
    y2 = extent.y2;
    centreX = extent.centreX;
    centreY = extent.centreY;
    scale = extent.scale;
}

// POSTs the query to the request and downloads the file the reply's "result" header names.
bool Tremote::Fetch(const std::string& request, const std::string& query, const std::string& target,
                    int64_t maxBytes) {
    const platform::HttpReply reply =
        platform::HttpPost(m_base + "/" + directory + "/kts.exe/" + request, "?" + query, {30000, maxBytes});
    // Only the extent request decides `usable`. A picture request that fails leaves it set, so the
    // next drawing tries again.
    if (request == "getextent")
        usable = reply.Answered();
    return Download(reply, target, maxBytes);
}

bool Tremote::Download(const platform::HttpReply& reply, const std::string& target, int64_t maxBytes) {
    if (reply.status != 200) {
        // The body of a failed reply becomes the error page, and the client's own error text
        // stands in when there is no body.
        std::string page(reply.body.begin(), reply.body.end());
        if (page.empty())
            page = reply.error;
        platform::ReplaceFileContent(errorPage, page);
        return false;
    }
    bool found = false;
    const std::string result = reply.Header("result", found);
    // The header's text comes from the server and goes into the next address, so it must pass the
    // same check as the directory.
    if (!found || !SafeServerPath(result)) {
        platform::ReplaceFileContent(errorPage, found ? "The server named an unsafe file: " + result
                                                      : "The server's reply has no \"result\" header");
        return false;
    }
    const platform::HttpReply file =
        platform::HttpGet(m_base + "/" + directory + "/" + result, {30000, maxBytes});
    if (file.status != 200) {
        std::string page(file.body.begin(), file.body.end());
        platform::ReplaceFileContent(errorPage, page.empty() ? file.error : page);
        return false;
    }
    // The target is written only after a reply of status 200, so an earlier file there survives a
    // failed download. A failed write also answers false.
    return platform::ReplaceFileContent(target, std::string(file.body.begin(), file.body.end()));
}

std::string Tremote::MapQuery(int width, double pixelsPerMM, int height) const {
    // The view is read from the project file at each call, so a new centre or zoom reaches the
    // server only once it is stored there.
    const auto map = [&](const char* key) {
        double value = 0;
        ParseReal(platform::GetPrivateProfileString("map", key, "0", projectFile), value);
        return value;
    };
    const std::string format = platform::GetPrivateProfileString("remote", "format", "none", projectFile);
    // Centre, scale and pixels per millimetre travel as whole thousandths. With 2.5 metres per
    // pixel and 4 pixels per millimetre, scale is sent as 10000000, which is 10000 in thousandths,
    // and ppm as 4000.
    return "project=" + Encoded(remoteProject) + "&width=" + std::to_string(width) +
           "&height=" + std::to_string(height) + "&centrex=" + IntegerText(map("centre x") * 1000) +
           "&centrey=" + IntegerText(map("centre y") * 1000) +
           "&scale=" + IntegerText(map("metres per pixel") * 1000 * 1000 * pixelsPerMM) +
           "&ppm=" + IntegerText(pixelsPerMM * 1000) + "&format=" + Encoded(format);
}

bool Tremote::FetchMap(const std::string& target, int width, double pixelsPerMM, int height) {
    if (!usable)
        return false;
    // Set before the request, so it names the target even when the download fails.
    lastFile = target;
    return Fetch("getmap", MapQuery(width, pixelsPerMM, height), target, kLargestPicture);
}

bool Tremote::Draw(platform::DeviceContext& canvas, int width, double pixelsPerMM, int height) {
    const std::string file = TempFolder() + "remote.emf";
    if (!FetchMap(file, width, pixelsPerMM, height))
        return false;
    std::string message;
    // A file that arrived but cannot be read as a metafile also leaves its reason in the error
    // page, like a failed download.
    if (!picture.LoadFromFile(file, message)) {
        platform::ReplaceFileContent(errorPage, message);
        return false;
    }
    platform::PlayMetafile(canvas, picture, {0, 0, width, height});
    return true;
}
