// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for desktop databases: the input is taken as the file, opened from memory, and
// every plain table is read whole, as the table reader does when a table is selected.
#include "platform/AccessDatabase.h"
#include "platform/IsolatedCall.h"

#include <chrono>
#include <cstdlib>

// The reader's child must be given up well inside the time one input may take (a child stuck on
// a damaged file is an answer, not a finding).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetIsolatedTimeCeiling(std::chrono::seconds(3));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::StoredDatabasePassword(bytes);
    platform::DatabaseOpenResult result = platform::DatabaseOpenResult::Failed;
    std::string error;
    auto database = platform::AccessDatabase::OpenBytes(bytes, "", result, error);
    if (!database)
        return 0;
    for (const std::string& name : database->TableNames()) {
        platform::DatabaseTable table;
        if (database->ReadTable(name, table, error))
            for (const auto& row : table.rows)
                if (row.size() != table.columns.size())
                    std::abort();
    }
    return 0;
}
