// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Sorted copies of ini files (a project ".geo" above all) and the folder tokens of projects
// saved with relative paths.
//
// A sorted copy holds the chosen first section, then every other section in alphabetical order
// of name (without regard to case), each with its "key=value" lines sorted as whole lines
// without regard to case ("layer 10" comes before "layer 2"), each section followed by one empty
// line. Comments, blank lines and lines outside any section are not copied.
//
// Relative paths: the root is the folder of the target file, lower-cased, with a trailing "/";
// the root parent is the root without its last folder (none when the root is the top folder).
// A value that begins with the root is stored as "<root>" and the rest, else one that begins
// with the root parent as "<root parent>" and the rest; both are lower-cased throughout, which
// projects stored so far rely on (readers find the files again by the case-insensitive look-up
// of stored paths). "\" and "/" count alike when a value is compared with the root.
//
// The target is written as a temporary file beside it and renamed over it, so a failed write
// leaves the old target byte for byte.

// Writes the sorted copy of the source into the target. The first section name is compared in
// lower case with the source's names; empty puts no section first. False (the target as it
// was) when the source cannot be read or the target cannot be written.
bool WriteSortedIni(const std::string& source, const std::string& target, const std::string& firstSection,
                    bool relative);

// `WriteSortedIni` with relative paths when the preference "Miscellaneous:Use relative paths in
// projects" is "yes".
bool SaveProjectSorted(const std::string& source, const std::string& target, const std::string& firstSection);

// Sorts the file in place, without relative paths; the file stays as it was unless the sorted
// copy was written in full.
bool SortIniFileInPlace(const std::string& file, const std::string& firstSection);

// Replaces a leading "<root>" or "<root parent>" of every value in the file by the folder (its
// case kept, with a trailing "/") or by the folder's parent. A file without tokens is left
// untouched; false when the file cannot be read or written back.
bool ResolveRootPaths(const std::string& file, const std::string& folder);

// The value as the relative rule stores it for the root (see above; `rootParent` empty when
// there is none): unchanged when it begins with neither folder.
std::string RelativeValue(const std::string& value, const std::string& root, const std::string& rootParent);
