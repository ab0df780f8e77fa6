// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Registering the program as the opener of its document types, for the current user only: a
// desktop entry for the program and a shared-mime-info package for the types, placed in the
// user's data folder and made known through the desktop's own tools.
namespace platform {

struct DocumentType {
    std::string extension;   // without the dot: "geo"
    std::string kind;        // one word: "Project"
    std::string description; // "Kartolo Project file"
};

// The media type a document type is registered under: "application/x-kartolo-" and the kind in
// lower case.
std::string MediaTypeOf(const DocumentType& type);

// Writes "<entryName>.desktop" (the program opens "%f") and the mime package, refreshes the
// user's mime and desktop databases and makes the entry the default for every type. The entry
// starts the program file given, where it lies when it registers. An icon file given (a PNG)
// is copied into the user's icon folder, "icons/hicolor/<size>/apps/<entryName>.png", and named
// by the entry; without one, or when it cannot be read, the entry names none. False when a file
// cannot be written or the default cannot be set.
bool RegisterDocumentTypes(const std::string& entryName, const std::string& programPath,
                           const std::string& iconPath, const std::vector<DocumentType>& types);

} // namespace platform
