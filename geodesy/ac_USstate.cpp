// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ac_USstate.h"

#include "base/bbase.h"
#include "data/ad_DBF.h"
#include "geodesy/ngStatePlane.h"

namespace ac_USstate {

// Rebuilds the zone list from the State Plane table, clearing it first, so a table that is missing
// or does not open leaves no names and a count of 0.
void TstatePlane::LoadZoneNames() {
    m_zoneNames.clear();
    m_tableExists = FileIsThere(StatePlaneTablePath());
    if (m_tableExists) {
        ad_DBF::Tdbf table;
        if (table.OpenTableFile(StatePlaneTablePath()) && table.IsOpen())
            m_zoneNames = StatePlaneZoneTexts(table);
    }
    m_zoneCount = static_cast<int32_t>(m_zoneNames.size());
}

} // namespace ac_USstate
