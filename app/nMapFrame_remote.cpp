// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's side of the remote map-server layer: made while a project that names a server
// opens, it proposes the view the frame takes.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/nMapPanel.h"
#include "app/nRemote.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"

#include <cmath>

void TMapFrame::OpenRemoteServer() {
    if (!m_panel)
        return;
    m_panel->remote.reset();
    const auto key = [this](const char* name) {
        std::string value;
        IniText(workingCopy, "Remote", name, value);
        return value;
    };
    const std::string server = key("server");
    if (LowerText(server) == "none" || server.empty())
        return;
    auto remote =
        std::make_unique<Tremote>(key("connection"), server, key("directory"), workingCopy, key("project"));
    if (!remote->usable) {
        // The project is drawn here instead; the user learns why its server is not used.
        InformUser(remote->refusal + ". The map is drawn from its own layers.");
        return;
    }
    viewLeft = remote->x1;
    viewBottom = remote->y1;
    viewRight = remote->x2;
    viewTop = remote->y2;
    SetCentreX(remote->centreX);
    SetCentreY(remote->centreY);
    // A scale no command can carry is left to the frame's own.
    if (remote->scale >= 1 && remote->scale < 2e9)
        PostCommand(kSetScale, static_cast<int32_t>(std::nearbyint(remote->scale)));
    m_panel->remote = std::move(remote);
}
