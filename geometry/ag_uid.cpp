// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_uid.h"

// A function-local static gives every caller the same counter object.
Tuid& SharedUid() {
    static Tuid uid;
    return uid;
}
