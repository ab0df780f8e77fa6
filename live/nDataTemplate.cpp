// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDataTemplate.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "data/nDataRead.h"
#include "layout/nEasyPick.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

namespace {

// Field definitions move between ini sections here as numbered text lines, with a "fields" count
// that says how many of them are read. Templates and the saved defaults go through the same
// copying routine, while a live table's columns are written out directly from the reader. The
// picker functions get a file name and hand it to the function that does the work, so a cancelled
// picker changes nothing. Renumbering is separate: it streams objects from one vector file to
// another, stamping each before it is written.
constexpr const char* kLiveFields = "live fields";
constexpr const char* kDefaultLiveFields = "default live fields";
constexpr const char* kTemplateSection = "fields";
const char* const kAutomaticKeys[] = {"automatic area", "automatic length", "automatic style"};

std::string FieldKey(int n) {
    return "field " + std::to_string(n);
}

// A missing count reads as 0, which callers treat as "no fields defined". The value is read as a
// double and the cast drops any fraction.
int FieldCount(const std::string& file, const std::string& section) {
    return static_cast<int>(IniDoubleOr(file, section, "fields", 0));
}

// The definitions of one section into another (of the same or another ini file).
void CopyFields(const std::string& fromFile, const std::string& fromSection, const std::string& toFile,
                const std::string& toSection, int count) {
    IniWriteInteger(toFile, toSection, "fields", count);
    for (int n = 1; n <= count; ++n) {
        std::string line;
        IniTextOr(fromFile, fromSection, FieldKey(n), line, "");
        IniWriteText(toFile, toSection, FieldKey(n), line);
    }
    // Missing values are written out as their defaults, "ID" for the link and empty for the
    // automatic names, so values left in the target section by an earlier set don't survive the
    // copy.
    std::string link;
    IniTextOr(fromFile, fromSection, "link", link, "ID");
    IniWriteText(toFile, toSection, "link", link);
    for (const char* key : kAutomaticKeys) {
        std::string name;
        IniTextOr(fromFile, fromSection, key, name, "");
        IniWriteText(toFile, toSection, key, name);
    }
}

} // namespace

void SaveDataTemplateTo(const std::string& templateFile) {
    IniCopySection(PathOfConfigFile(), kLiveFields, templateFile, kTemplateSection);
}

bool LoadDataTemplateFrom(const std::string& templateFile) {
    // The count is checked before anything is written, because CopyFields starts by overwriting
    // the "fields" count of the live section.
    const int count = FieldCount(templateFile, kTemplateSection);
    if (count <= 0)
        return false;
    CopyFields(templateFile, kTemplateSection, PathOfConfigFile(), kLiveFields, count);
    return true;
}

namespace {

// The templates are kept in the configuration folder; a new name may be typed.
bool NameDataTemplate(std::string& file) {
    return TypeFileName("Name data template", ConfigFolder, "dtp", file);
}

} // namespace

bool SaveDataTemplate() {
    std::string file;
    if (!NameDataTemplate(file))
        return false;
    SaveDataTemplateTo(file);
    return true;
}

bool LoadDataTemplate() {
    std::string file;
    bool browse = false;
    // The && keeps the load from running when the picker returns false, as `file` holds no choice
    // then.
    return PickOrDeleteNamedFile("Choose data template", ConfigFolder, "dtp", browse, file) &&
           LoadDataTemplateFrom(file);
}

bool SaveTableFieldsAsDataTemplate(nDataRead::TdataRead& table) {
    std::string file;
    if (!NameDataTemplate(file))
        return false;
    WriteFieldsFromTable(&table, file, kTemplateSection);
    return true;
}

void CopyLiveFieldSection(const std::string& fromSection, const std::string& toSection) {
    const std::string config = PathOfConfigFile();
    const int count = FieldCount(config, fromSection);
    if (count > 0)
        CopyFields(config, fromSection, config, toSection, count);
}

void SaveDefaultLiveFields() {
    CopyLiveFieldSection(kLiveFields, kDefaultLiveFields);
}

void RestoreDefaultLiveFields() {
    CopyLiveFieldSection(kDefaultLiveFields, kLiveFields);
}

void WriteFieldsFromTable(nDataRead::TdataRead* reader, const std::string& iniFile,
                          const std::string& section) {
    if (reader == nullptr)
        return;
    // Read this before the new count is written, as it is the sole record of how many old keys
    // there are to delete.
    const int old = FieldCount(iniFile, section);
    const int columns = reader->ColumnCount();
    IniWriteInteger(iniFile, section, "fields", columns);
    for (int column = 0; column < columns; ++column) {
        std::string definition;
        reader->ColumnDefinition(column, definition);
        IniWriteText(iniFile, section, FieldKey(column + 1), definition);
    }
    for (const char* key : kAutomaticKeys)
        IniWriteText(iniFile, section, key, "");
    // With 5 old fields and 3 columns, keys 1 to 3 are rewritten above and "field 4" and "field 5"
    // are deleted here. When the table has at least as many columns as before, the loop does
    // nothing.
    for (int n = columns + 1; n <= old; ++n)
        IniDeleteKey(iniFile, section, FieldKey(n));
}

bool RenumberObjects(const std::string& source, const std::string& target, bool retainId, int captionOption,
                     bool retainStyle) {
    Tvector in;
    if (!in.Open(source))
        return false;
    Tvector out;
    if (!out.CreateFile(target))
        return false;
    gobRecPtr object = NewObjectRecord();
    while (in.ReadObject(object.get())) {
        // An object without an id is only stamped; the retain and caption options apply to objects
        // that had one.
        const std::string oldId = GetObjectString(object->id);
        if (oldId.empty()) {
            StampNewObject(object.get(), false, true);
        } else {
            // Caption and style are saved before stamping, since the stamp gives the object new
            // values.
            const std::string oldCaption = GetObjectString(object->name);
            const int32_t oldStyle = object->styleNumber;
            StampNewObject(object.get(), false, true);
            if (retainId)
                SetObjectString(object->id, oldId);
            object->styleNumber = retainStyle ? oldStyle : 0;
            if (captionOption == 1)
                SetObjectString(object->name, oldCaption);
            else if (captionOption == 2)
                SetObjectString(object->name, GetObjectString(object->id));
        }
        out.WriteObject(object.get());
    }
    in.Close();
    out.Close();
    return true;
}
