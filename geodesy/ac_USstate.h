// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The State Plane zone-name list of the datum manager: the zone texts of "usState.dbf" in the
// program folder (ngStatePlane.h), without the converter's zone selection. The table is open
// only while the list is built.
namespace ac_USstate {

class TstatePlane {
public:
    // Fills the list when the table exists; a missing table leaves it empty.
    void LoadZoneNames();

    bool TableExists() const { return m_tableExists; }
    int32_t ZoneCount() const { return m_zoneCount; }
    const std::vector<std::string>& ZoneNames() const { return m_zoneNames; }

private:
    int32_t m_zoneCount = 0;
    bool m_tableExists = false;
    std::vector<std::string> m_zoneNames;
};

} // namespace ac_USstate
