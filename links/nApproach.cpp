// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nApproach.h"

#include "platform/AutomationServer.h"

namespace {

// Probes for Approach's automation server once per run and caches the answer; the document
// services are fixed negative answers that do not consult it.
constexpr const char* kApproachClass = "Approach.Application";

} // namespace

bool ApproachPresent() {
    // Determined once, when first asked.
    static const bool present = platform::AutomationServerPresent(kApproachClass);
    return present;
}

bool ApproachForms(const std::string&, std::vector<std::string>& forms) {
    // Emptied so that names from an earlier call do not outlive the false answer.
    forms.clear();
    return false;
}

bool ApproachColumns(const std::string&, const std::string&, std::vector<std::string>& columns) {
    columns.clear();
    return false;
}

bool ApproachShowRecord(const std::string&, const std::string&, const std::string&, const std::string&) {
    return false;
}
