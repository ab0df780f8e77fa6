// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

class TMapFrame;

// What the units of the command executor share.

// The keys of the section being carried out, read with the typed ini access: a missing text
// reads "none" (`Text`) or "" (`TextOrEmpty`, `Lower`), a missing real 0, a missing integer -1.
struct TcommandSection {
    const std::string& file;
    const std::string& section;

    std::string Text(const std::string& key) const;
    std::string TextOrEmpty(const std::string& key) const;
    std::string Lower(const std::string& key) const;
    double Real(const std::string& key) const;
    double RealOr(const std::string& key, double defaultValue) const;
    int32_t Integer(const std::string& key) const;
    int32_t IntegerOr(const std::string& key, int32_t defaultValue) const;
};

// False (with the reason) when the commands of another program run and the path lies outside
// the folders they may write in.
bool CommandMayWrite(const std::string& path, std::string* error);

// The menu words, on the main window's menu in use; nothing without a main window.
void ExecuteMenuWord(TMapFrame& frame, int32_t code, const TcommandSection& keys);
