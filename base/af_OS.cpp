// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_OS.h"

#include "platform/MessageService.h"

void OsTellUser(const std::string& text) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = "Kartolo";
    request.icon = platform::MessageIcon::Question;
    request.modality = platform::MessageModality::Task;
    request.ownerIsForeground = true;
    platform::ShowMessageBox(request);
}
