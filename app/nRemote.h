// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"

#include <cstdint>
#include <string>

namespace platform {
class DeviceContext;
struct HttpReply;
} // namespace platform

// The remote map-server layer: while a project names a server in its [Remote] section, the map
// panel shows pictures of the view that the server draws, in place of drawing the project itself.
// The server answers two requests below a directory of its own, "<directory>/kts.exe/getextent"
// and "<directory>/kts.exe/getmap", each with the query as the request body; the reply's header
// "result" names a file below the directory that is fetched next (the extent as a line of text,
// the picture as an enhanced metafile).
//
// Projects come from anywhere, so the project only names the host: the program talks to it only
// when the user's configuration lists it ([remote servers] "allowed", comma-separated, each
// "host", "host:port" or a full "https://host:port" or "http://host:port"; a bare name means
// HTTPS). Directory and "result" paths are plain relative paths of letters, digits and "._/-"
// without "..", replies are size- and time-limited, and pictures are read by the bounds-checked
// metafile reader.
// The view of a server's extent reply: the first line's seven comma-separated numbers (x1, y1,
// x2, y2, centre x, centre y, scale); a missing, non-numeric or non-finite field reads 0, and a
// centre or scale of 0 or less is worked out from the extent.
struct TremoteExtent {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, centreX = 0, centreY = 0, scale = 0;
};
TremoteExtent RemoteExtentOfText(const std::string& reply);

class Tremote {
public:
    // Connects and asks for the remote project's extent. `usable` tells whether the server
    // answered; `refusal` why not.
    Tremote(const std::string& connection, const std::string& server, const std::string& directory,
            const std::string& projectFile, const std::string& remoteProject);

    // Fetches the picture of the view into "remote.emf" of the temporary folder and stretches it
    // over (0, 0, width, height); false when there is none.
    bool Draw(platform::DeviceContext& canvas, int width, double pixelsPerMM, int height);
    // Asks for the picture of the project's current view and downloads it into the target.
    bool FetchMap(const std::string& target, int width, double pixelsPerMM, int height);
    // The query of a picture request for the project file's view.
    std::string MapQuery(int width, double pixelsPerMM, int height) const;

    // The server's address ("https://host:port") when the configuration allows the host, else
    // empty.
    static std::string AllowedServer(const std::string& server);
    // A directory or "result" path the program may put into a request.
    static bool SafeServerPath(const std::string& path);

    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double centreX = 0;
    double centreY = 0;
    double scale = 0;
    bool usable = false;
    std::string refusal;
    std::string errorPage;
    std::string lastFile;
    std::string remoteProject;
    std::string directory;
    std::string projectFile;
    platform::EnhancedMetafile picture;

private:
    bool Fetch(const std::string& request, const std::string& query, const std::string& target,
               int64_t maxBytes);
    bool Download(const platform::HttpReply& reply, const std::string& target, int64_t maxBytes);
    void ReadExtent(const std::string& file);

    std::string m_base;
};
