// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TKTdlg;
namespace nDataRead {
class TdataRead;
}

// Attribute tables made and filled from drawing files: one record per object, its id first,
// columns filled from each object's geometry (label, area, length, style, seed point). Tables
// are reached only through the table reader; drawings through the older vector front. Areas
// are square metres and lengths metres before they are turned into the asked unit.

// A column definition of name, type letter, width and decimals as a field-list line of name,
// width, letter and decimals: B ",1,L,0", D ",8,D,0", N the width, "N" and the decimals, T the
// width and ",C,0"; any other letter gives an empty line.
void ColumnSpecToFieldLine(const std::string& definition, std::string& line);

// A keyword of an automatic column ("area_ha", any case, without its angle brackets): the field
// it takes ("N,15,6"), or empty when the word is no keyword.
std::string KeywordField(const std::string& keyword);

// The area unit of an update's unit word (0 square metres, 1 hectares, 2 square kilometres,
// 3 square yards, 4 acres, 5 square miles) and the linear unit (0 metres, 1 kilometres,
// 2 yards, 3 feet, 4 miles); an unknown word gives 0.
int AreaUnitOfWord(const std::string& word);
int LengthUnitOfWord(const std::string& word);

// "Generate data file": a new dBase table as the target, its columns the ID column and the step's
// "column N" definitions (1 to "columns"; a missing one reads "COL" N ",N,10,2"), one record per
// line, polygon and point symbol of the drawing, keyword columns filled, others blank. False when
// the drawing or the table cannot be opened or made.
bool GenerateDataFile(const std::string& sourceDrawing, const std::string& targetFile,
                      const std::string& scriptFile, const std::string& stepSection);

// "Make data extract for vector file": the records of the table (the database's first when none is
// named) whose link column holds the id of an object of the drawing, copied whole into a new
// dBase table as the target, in the drawing's object order, with the progress window "Making
// extract". The ids go through "list.txt" in the temporary folder, removed afterwards. False,
// with the reason, when the drawing cannot be read, the database or the link column is not
// there, or the extract cannot be written (an old target then stays).
bool ExtractDataForDrawing(const std::string& sourceDrawing, const std::string& targetFile,
                           const std::string& database, const std::string& table,
                           const std::string& linkColumn, std::string& failure);

// "Update database areas" and "... lengths": for each polygon (areas) or line and polygon
// (lengths), the record whose link column holds the object's id gets its area or length in the
// unit of the word. Nothing happens (false) when either column is missing or the value column is
// not a decimal number; objects without a record are skipped.
bool UpdateAreaColumn(const std::string& drawing, const std::string& dataFile, const std::string& table,
                      const std::string& unitWord, const std::string& areaColumn,
                      const std::string& linkColumn);
bool UpdateLengthColumn(const std::string& drawing, const std::string& dataFile, const std::string& table,
                        const std::string& unitWord, const std::string& lengthColumn,
                        const std::string& linkColumn);

// ---- the column dialog and the generation dialog (ndData_dialogs.cpp)

// `TDataCol`: one column of a table, its name (upper case), type, width (text only) and
// decimal places (decimal numbers only). The reader is the caller's.
class TDataCol : public QWidget {
public:
    explicit TDataCol(QWidget* parent = nullptr);

    void ShowColumn(int column);
    void UpdateEnabling();
    void TypeBoxChange() { UpdateEnabling(); }
    // The chosen type code, or 0 when none is chosen.
    int ChosenType() const;
    bool InsertColumn(int position);
    // A changed type sets the width by the type; blanks in the name become "_".
    bool ChangeColumn(int column);

    QLabel* nLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* Tlabel = nullptr;
    QComboBox* TypeBox = nullptr;
    QLabel* wLabel = nullptr;
    QLineEdit* WidEdit = nullptr;
    QLabel* dLabel = nullptr;
    QComboBox* DecBox = nullptr;
    nDataRead::TdataRead* Reader = nullptr;
    int Column = -1;
};

// "New column" (position -1 appends) and "Edit column"; true on OK.
bool NewColumnDialog(nDataRead::TdataRead& reader, int position);
bool EditColumnDialog(nDataRead::TdataRead& reader, int column);

// `TDataDRA`: the frame of "Generate database for": the ID column, the automatic columns of the
// options selected (label, area, length, style, seed point X and Y) and user columns, on a
// working table "tempdra.dbf" in the temporary folder that the frame makes and deletes. While
// the frame lives the linear and area decimal places are those of [units] of the main
// configuration file; the earlier ones are put back when it goes.
class TDataDRA : public QWidget {
public:
    enum Option { DisplayLabel, Area, Length, Style, SeedPoint, OptionCount };

    explicit TDataDRA(const std::string& drawing, QWidget* parent = nullptr);
    ~TDataDRA() override;

    // Selects or deselects the option as a click on it does.
    void optListClick(int option);
    void fieldListClick(int column);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void RefreshFieldList();
    // Writes the table for the drawing into the target: one record per line, polygon, point
    // symbol and text. True when the target was written.
    bool GenerateInto(const std::string& target);
    // The OK event: asks for the target, generates and closes; a cancelled choice closes
    // without writing.
    void Generate();
    // The number of options selected above the option.
    int SelectedAbove(int option) const;
    // Columns before the user columns: the ID, the selected options and the seed point's Y.
    int AutomaticColumns() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* optList = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* fieldList = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    std::string DrawingFile;
    std::string WorkTable;
    std::unique_ptr<nDataRead::TdataRead> Reader;
    TKTdlg* Dialog = nullptr;

private:
    int m_savedLinearDecimals = 0;
    int m_savedAreaDecimals = 0;
};

void GenerateDatabaseDialog(const std::string& drawing);
