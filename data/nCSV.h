// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ndDBF.h"

#include <memory>
#include <string>

// Comma-separated text files worked on as dBase tables.
//
// `Tcsv` loads a CSV file into a work table in the temporary folder (`TempFolder`) and opens
// that table, so that every read, write, record and column operation of `Tdbf` works on it.
// When it is closed (or freed while still open) after a change, the table is written back to
// the CSV file with `Tdbf::ExportCsv`, with a header line exactly when the file had one; an
// unchanged table never touches the file.
//
// Loading: lines end at CR, LF or CR LF, the last one needs no break, empty lines are skipped.
// The first line is the header when `HasHeader` is set beforehand or its first cell begins
// with a double quote (which sets it); otherwise the columns are named "A", "B", ... and the
// first line is data. Columns are text ("C") or numbers ("N", kind 3 without decimals, 6 with),
// typed from the first data line; a number column in which a later cell is no number becomes
// text, and one whose cells carry more decimals takes the most, so that writing back keeps
// every cell. Each column is at least two characters wider than its longest cell. Lines are
// read as UTF-8 when valid, else as Windows-1252; the work table holds Windows-1252 text (a
// character outside that code page is stored as "?").
//
// Inside a quoted cell two double quotes stand for one. Each line is one record: a cell past the
// first line's count is left out and a missing one is empty, and `LoadWarning` names those
// lines.
//
// A file that cannot be read, holds no line, or has a cell too long for a field (a field is at
// most 255 characters) loads nothing: `OpenCsv` answers false and `LoadError` names the file
// and the fault.
namespace nCSV {

class Tcsv : public ndDBF::Tdbf {
public:
    Tcsv();
    // An empty table object with the separator ",".
    static std::unique_ptr<Tcsv> CreateAsDbf();
    // Writes back when still open and changed, then deletes the work table (kept when the
    // write-back failed, so that the edits are not lost).
    ~Tcsv() override;

    // Closes what is open (writing it back when changed), then loads the file.
    bool OpenCsv(const std::string& fileName);
    // Replaces the target with a copy of the work table; false when nothing is loaded or the
    // target cannot be written.
    bool SaveAsDbf(const std::string& target);
    // Writes back when changed, closes and deletes the work table. False when the write-back
    // failed: the table then stays open and changed.
    bool CloseCsv();

    // The first line holds the column names. Set by loading, never cleared by it.
    bool HasHeader = false;
    char Separator() const { return m_separator; }
    const std::string& CsvFileName() const { return m_csvName; }
    // The work table: the temporary folder, a random number below 9999999 and ".dbf".
    const std::string& WorkTableName() const { return m_tableName; }
    const std::string& LoadError() const { return m_loadError; }
    // After a load that succeeded: the lines whose cell count differs from the first line's,
    // named by their line numbers in the file, with the file name; empty when all agree.
    const std::string& LoadWarning() const { return m_loadWarning; }

private:
    bool Load();
    bool WriteBack();
    bool Fail(const std::string& fault);

    columnSet m_loading;
    std::string m_csvName;
    std::string m_tableName;
    char m_separator = ',';
    std::string m_loadError;
    std::string m_loadWarning;
};

} // namespace nCSV
