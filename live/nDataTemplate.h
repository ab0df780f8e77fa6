// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace nDataRead {
class TdataRead;
}

// Data templates and the default live fields. A data template (".dtp" in the configuration
// folder) is an ini file whose [fields] section holds the keys of [live fields]: "fields",
// "field 1" ... "field N", "link", "automatic area", "automatic length", "automatic style". The
// main configuration file keeps a saved default copy in [default live fields], which the live
// layer puts back whenever it is cleared.

// The whole [live fields] section of the main configuration file copied into the template's
// [fields] section (the template is made when missing).
void SaveDataTemplateTo(const std::string& templateFile);
// The template's field definitions into [live fields]; false, and nothing changed, when the
// template holds no "fields" count above 0.
bool LoadDataTemplateFrom(const std::string& templateFile);

// The pickers over the configuration folder: "Name data template" (a new name may be typed) for
// `SaveDataTemplateTo`, "Choose data template" for `LoadDataTemplateFrom`. False when nothing was
// chosen, or for the load when the template defines no field.
bool SaveDataTemplate();
bool LoadDataTemplate();
// "Save fields as data template" of the main menu: the live table's columns written as field
// definitions into the [fields] section of a template named with the "Name data template"
// picker. False when nothing was named.
bool SaveTableFieldsAsDataTemplate(nDataRead::TdataRead& table);

// Copies "fields", the field keys, "link" (default "ID") and the automatic column names between
// two sections of the main configuration file; nothing when the source names no field.
void CopyLiveFieldSection(const std::string& fromSection, const std::string& toSection);
void SaveDefaultLiveFields();
void RestoreDefaultLiveFields();

// Writes the table's columns as field definitions into the section of the ini file; the
// automatic column names become empty and field keys beyond the table's columns are deleted.
void WriteFieldsFromTable(nDataRead::TdataRead* reader, const std::string& iniFile,
                          const std::string& section);

// Copies every object of the source vector file into a new target, each with a new id and
// caption; `retainId` keeps the old id, `retainStyle` the old style number (else 0), and
// `captionOption` 1 keeps the old caption, 2 makes the caption the id. False when the source
// cannot be read or the target cannot be made.
bool RenumberObjects(const std::string& source, const std::string& target, bool retainId, int captionOption,
                     bool retainStyle);
