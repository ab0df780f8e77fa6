// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/nInherit.h"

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

// "ids to labels" and "labels to ids": nothing when the source is not there; an empty target
// rewrites the source in place through "op.dra" of the temporary folder.
enum class TnameEdit { IdsFromCaptions, CaptionsFromIds, RemoveDuplicateObjects };
bool EditDrawingNames(const std::string& source, const std::string& target, TnameEdit operation,
                      std::string* error);
// "inherit attributes": the target drawing and its table take over from the source.
nInherit::TinheritSetup InheritSetupForCommand(const TcommandSection& keys);
bool InheritForCommand(const TcommandSection& keys, std::string* error);
// "get calibration": seven lines of the image's size and ground position.
bool WriteImageCalibration(const std::string& source, const std::string& target, std::string* error);
// "save screen": the current view as a bitmap or JPEG picture `width` pixels wide.
bool SaveScreenImage(TMapFrame& frame, const std::string& target, int width, std::string* error);
// "preview.emf" of the temporary folder drawn onto a picture `width` pixels wide (its height in
// the metafile's proportions) and saved as the bitmap or JPEG picture the name asks for; the
// metafile is deleted afterwards.
bool SaveViewImage(const std::string& target, int width, std::string* error);
// The live table into the data file and table ("save live layer" with a database).
bool SaveLiveTable(TMapFrame& frame, const std::string& database, const std::string& table,
                   std::string* error);

// The menu words, on the main window's menu in use; nothing without a main window.
void ExecuteMenuWord(TMapFrame& frame, int32_t code, const TcommandSection& keys);
