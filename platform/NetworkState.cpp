// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NetworkState.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace platform {

namespace {

// Takes the state from a fixed answer when OverrideNetworkState has stored one, otherwise from
// Qt's network information. The static in this function is the one place both functions share.
std::optional<NetworkState>& Override() {
    static std::optional<NetworkState> state;
    return state;
}

} // namespace

NetworkState CurrentNetworkState() {
    if (Override())
        return *Override();
    if (!QCoreApplication::instance())
        return NetworkState::Unknown;
    // Loaded once, on the first call that finds an application object; a failed load is remembered
    // and gives Unknown from then on.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* information = loaded ? QNetworkInformation::instance() : nullptr;
    if (!information)
        return NetworkState::Unknown;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return NetworkState::Offline;
    // Reaching only the site or the local network still counts as on line.
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Local:
        return NetworkState::Online;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return NetworkState::Unknown;
}

void OverrideNetworkState(std::optional<NetworkState> state) {
    Override() = state;
}

} // namespace platform
