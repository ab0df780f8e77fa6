// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/af_strings.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

// The typed column model: a list of columns, each with a type code, name and caption, sizes,
// limits, a default value, the rules that say what happens to its value when objects are made,
// cut, joined, amended or rounded, a pick list and display flags; and the column definition
// text (the name, then key=value items) with its writer and parser.
//
// Type codes: 1 text string, 2 and 3 integer, 4 unsigned integer, 5 Yes/No, 6 decimal number,
// 9 date, 10 time, 11 date/time, 15 binary, 18 web page, 19-21 and 24 text string, 25 memo,
// 50 choice ... 60 triplet. Dates are days since 30 December 1899.

class Tcolumns;

// The choices of a column: kind 0 none, 1 "data", 2 "fixed", 3 "cumulative", 4 "styles",
// 5 "text".
class TpickListRec {
public:
    int kind = 0;
    std::vector<std::string> choices; // kinds 2 and 3
    std::string pickFile;             // kinds 1, 4 and 5
    std::string pickTable;            // kind 1
    std::string pickField;            // kind 1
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

    int type = 1;
    Tcolumns* owner = nullptr;
    TVariant value;
    std::unique_ptr<QImage> bitmap;
    int width = 0;
    int decimals = 2;
    int displayWidth = 0;
    int displayOrder = 0;
    int cutRule = 99;
    int joinRule = 99;
    int amendRule = 50;
    int newRule = 2;
    int roundRule = 200;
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
    int subtype = 0;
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
    void Clear() { m_columns.clear(); }
    void SetCount(int count);
    // The column at the index; an index at or past the end extends the list with empty places
    // and gives nil.
    TcolumnRec* Column(int index);
    const TcolumnRec* Column(int index) const;
    // Appends the column unless one has exactly the same name; true when appended.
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
    std::vector<std::unique_ptr<TcolumnRec>> m_columns;
};
