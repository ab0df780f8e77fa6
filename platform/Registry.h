// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The registry as the program uses it: string values under key paths such as
// "Software\Kartolo\Verdane".
//
// The current user's keys live in a file of our own, "Kartolo/registry.ini" in the user's
// configuration folder: one section per key path, one entry per value. The machine's keys come
// from "Kartolo/machine-registry.ini" in the first folder of XDG_CONFIG_DIRS (default
// "/etc/xdg") that holds one; that file is only ever read. Key paths are matched without regard
// to case and may use "\" or "/"; an empty key path names the root.
namespace platform {

std::string UserRegistryFile();
// The machine file found, or empty when there is none.
std::string MachineRegistryFile();

// Opens the user's key, creating it when asked; false when it is missing (or cannot be made).
bool OpenUserRegistryKey(const std::string& keyPath, bool create);
// Writes a string value (the key is created); false when the file cannot be written or the
// value holds a line break, which the file cannot keep.
bool WriteUserRegistryText(const std::string& keyPath, const std::string& valueName,
                           const std::string& value);
std::optional<std::string> ReadUserRegistryText(const std::string& keyPath, const std::string& valueName);
// Removes the value from the user's key; true when it is not there afterwards.
bool DeleteUserRegistryValue(const std::string& keyPath, const std::string& valueName);
// Removes the user's key with all its subkeys; true when none of them is there afterwards.
bool DeleteUserRegistryKey(const std::string& keyPath);

bool MachineRegistryKeyExists(const std::string& keyPath);
std::optional<std::string> ReadMachineRegistryText(const std::string& keyPath, const std::string& valueName);

} // namespace platform
