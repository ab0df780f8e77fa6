// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ColumnTypes.h"
#include "data/DataVariant.h"
#include "data/af_strings.h"

#include <QImage>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The typed column model: a list of columns, each with a type code, name and caption, sizes,
// limits, a default value, the rules that say what happens to its value when objects are made,
// cut, joined, amended or rounded, a pick list and display flags; and the column definition
// text (the name, then key=value items) with its writer and parser.
//
// Type codes are those of data/ColumnTypes.h. Dates are days since 30 December 1899.

class Tcolumns;

// Rule codes, stored by name in column definitions: what a column's value becomes when an
// object is made (new rule), cut or joined, amended, and how numbers are rounded.
enum ColumnRule : int {
    RuleNothing = 0,
    RuleDefaultDatabase = 1,
    RuleDefault = 2,
    RuleId = 3,
    RuleCaption = 4,
    RuleStyle = 5,
    RuleSquareMetres = 10,
    RuleHectares = 11,
    RuleSquareKilometres = 12,
    RuleAcres = 13,
    RuleSquareFeet = 14,
    RuleSquareMiles = 15,
    RuleSquareMetresTimesDefault = 20,
    RuleHectaresTimesDefault = 21,
    RuleSquareKilometresTimesDefault = 22,
    RuleAcresTimesDefault = 23,
    RuleSquareFeetTimesDefault = 24,
    RuleSquareMilesTimesDefault = 25,
    RuleUnchanged = 50,
    RuleProportional = 51,
    RuleAdd = 60,
    RuleAverage = 61,
    RuleWeightedAverage = 62,
    RuleHighest = 63,
    RuleLowest = 64,
    RuleToday = 65,
    RuleOr = 70,
    RuleAnd = 71,
    RuleXor = 72,
    RuleAsNew = 99,
    RuleExternal = 100,
    RuleRound = 200,
    RuleRoundUp = 201,
    RuleRoundDown = 202,
};

// What a type text names beyond the type: a file to open or to save, a folder, a colour name
// or a style.
enum ColumnSubtype : int {
    ColumnSubtypeNone = 0,
    ColumnSubtypeStyle = 2,
    ColumnSubtypeOpenFile = 3,
    ColumnSubtypeSaveFile = 4,
    ColumnSubtypeFolder = 5,
    ColumnSubtypeColourName = 6,
};

// Where the choices of a column come from ("pick list" = "data", "fixed", "cumulative",
// "styles" or "text").
enum PickListKind : int {
    PickListNone = 0,
    PickListData = 1,
    PickListFixed = 2,
    PickListCumulative = 3,
    PickListStyles = 4,
    PickListText = 5,
};

// The choices of a column.
class TpickListRec {
public:
    int kind = PickListNone;
    std::vector<std::string> choices; // fixed and cumulative lists
    std::string pickFile;             // data, styles and text lists
    std::string pickTable;            // data lists
    std::string pickField;            // data lists
    bool sorted = false;

    void Clear();
    void Assign(const TpickListRec& other);
    // Each choice is written in double quotes; the parser reads them back unchanged.
    std::string DefinitionTextSep(const std::string& separator) const;
    std::string DefinitionText() const { return DefinitionTextSep(","); }
    void LoadFromKeys(const TstringKeys& keys);
};

class TcolumnRec {
public:
    TcolumnRec();
    // Sets the type and resets the rules, limits (not the minimum), width and default.
    void SetType(int typeCode);

    int type = ColumnTypeText;
    Tcolumns* owner = nullptr;
    TVariant value;
    std::unique_ptr<QImage> bitmap;
    int width = 0;
    int decimals = 2;
    int displayWidth = 0;
    int displayOrder = 0;
    int cutRule = RuleAsNew;
    int joinRule = RuleAsNew;
    int amendRule = RuleUnchanged;
    int newRule = RuleDefault;
    int roundRule = RuleRound;
    double min = 0;
    double max = 1000000;
    bool areaRelated = false;
    double areax = 1;
    std::string name = "new";
    std::string caption;
    int offset = 0;
    char letter = '\0';
    bool hidden = false;
    std::string unit;
    TVariant defaultValue;
    std::unique_ptr<TstringKeys> conditions;
    int subtype = ColumnSubtypeNone;
    int objectKind = 0;
    bool calculated = false;
    bool readOnly = false;
    bool wantTotal = false;
    std::string gradient = "default";
    std::string special;
    TpickListRec pickList;
};

class Tcolumns {
public:
    int Count() const { return static_cast<int>(m_columns.size()); }
    void Clear() {
        m_columns.clear();
        m_namesKnown = false;
    }
    void SetCount(int count);
    // The column at the index; an index at or past the end extends the list with empty places
    // and gives nil.
    TcolumnRec* Column(int index);
    const TcolumnRec* Column(int index) const;
    // Appends the column unless one has exactly the same name; true when appended. The names
    // are looked up in a set, so that adding n columns takes time in proportion to n.
    bool AddColumn(std::unique_ptr<TcolumnRec> column);
    bool AddNamedColumn(const std::string& name);
    std::string ColumnName(int index) const;
    int IndexOfName(const std::string& name) const;

    static std::string TypeName(int typeCode);
    static int TypeFromName(const std::string& name);
    static int DefaultWidth(int typeCode);
    static TVariant DefaultValueOfType(int typeCode);
    static std::string RuleName(int rule);
    static int RuleFromName(const std::string& name);

    // Throws TVariantError when the value does not convert.
    std::string ValueToText(const TcolumnRec& column, const TVariant& value) const;
    // As ValueToText; a failure is retried with the type's blank value.
    std::string ValueText(int index, const TVariant& value) const;
    TVariant TextToValue(int index, const std::string& text) const;
    TVariant TextToValueOf(const TcolumnRec& column, const std::string& text) const;

    std::string DefinitionText(int index) const { return DefinitionTextSep(index, ","); }
    std::string DefinitionTextSep(int index, const std::string& separator) const;
    void ParseDefinition(int index, const std::string& text);
    void SetColumnProperty(int index, const std::string& key, const std::string& value);
    void SetPathValue(const std::string& path, const std::string& value);
    void CopyColumn(const TcolumnRec& source, TcolumnRec& target) const;
    std::unique_ptr<TcolumnRec> CloneColumn(const TcolumnRec& source) const;
    void Assign(const Tcolumns& other);

private:
    void KnowNames();

    std::vector<std::unique_ptr<TcolumnRec>> m_columns;
    // How many columns bear each name, as of the last add. A column handed out for writing may
    // be renamed, so its index is noted and its name looked at again at the next add; a new
    // count, a clear or an assignment has all names counted again.
    std::unordered_map<std::string, int> m_nameCounts;
    std::vector<std::string> m_countedNames;
    std::vector<int> m_handedOut;
    bool m_namesKnown = false;
};
