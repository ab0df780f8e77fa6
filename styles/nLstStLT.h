// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "styles/TStyleRec.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class TstyleDraw2;
class TstyleSet2;

// The most styles a style set may hold (the editors keep every set at or below it).
constexpr int kMaxStylesInSet = 255;

// The rows of a style list read from a ".stl" file: each style's record and its display name,
// in file order (row index = style number). A record whose slot is shorter than a style, or a
// slot size below 180 (which could never advance through the file), ends the listing: only
// whole records are listed. Names come from the record itself for 180-byte slots, else from the
// slot's name block (a length byte and the characters, cut to the block). False with `message`
// naming the file and the fault when it cannot be read or holds no whole style.
struct TstyleListRow {
    std::string name;
    TStyleRec record;
};
bool ReadStyleListRows(const std::string& path, bool prepareForEditing, std::vector<TstyleListRow>& rows,
                       std::string& message);
// Writes the rows as 240-byte slots (the record with 240 in its size field and a 60-byte name
// block holding the name cut to 59 characters), replacing the file by a temporary file and a
// rename. False with `message` when that fails; the old file is then untouched.
bool WriteStyleListRows(const std::string& path, const std::vector<TstyleListRow>& rows,
                        std::string& message);

// The style list frame: the styles of one style set with a drawn sample per row. A ".stl" set
// (file-type code 23) lists one row per style holding its own record; a key=value set (99)
// lists the names of its styles without records (`Record` is then null), drawn by the set's
// painter. Every other file leaves the list empty.
//
// The sample kind says how rows are drawn: 0 label, 1 line, 2 polygon, 3 point symbol, 5 arrow.
class TLstStLT : public QWidget {
public:
    explicit TLstStLT(QWidget* owner = nullptr);
    ~TLstStLT() override;

    // Clears the list, remembers the path and lists the set. False (and a message through
    // `LastError`) when a ".stl" file cannot be read.
    bool LoadStyleSet(const std::string& path);
    // Appends the styles of a ".stl" set as they are stored, at most until the list holds
    // `limit` styles; answers how many were appended (`Truncated` tells whether some were left
    // out).
    int AppendStyleSet(const std::string& path, int limit = kMaxStylesInSet);
    bool Truncated() const { return m_truncated; }
    // Puts the styles of a ".stl" set (made ready for editing, at most the limit) in place of
    // the list's styles, keeping the list's own path. False with `LastError` set, and the list
    // as it was, when the set cannot be read.
    bool ReplaceStyles(const std::string& path, int limit = kMaxStylesInSet);
    // Writes the list to the path as 240-byte slots (see `WriteStyleListRows`); key=value lists
    // are not written. False with `LastError` set when the file cannot be written.
    bool SaveStyleSet(const std::string& path);
    void Clear();

    // The row's record is freed with it. Nothing for an index outside the list.
    void DeleteStyle(int index);
    // Inserts at the index (0 to Count) a copy of style 0's record named "New" (a default style
    // when the list is empty).
    void InsertNew(int index);
    // Swaps two rows with their records and names.
    void SwapStyles(int first, int second);
    // Copies the record into the selected row and repaints it.
    void PutRecord(const TStyleRec& record);

    int Count() const;
    int Selected() const;
    void SetSelected(int index);
    void SetSampleKind(int kind);
    int SampleKind() const { return m_sampleKind; }
    // The row's record; null for a key=value row or an index outside the list.
    TStyleRec* Record(int index);
    std::string Name(int index) const;
    void SetName(int index, const std::string& name);
    const std::string& Path() const { return m_path; }
    int32_t FileType() const { return m_fileType; }
    const std::string& LastError() const { return m_lastError; }
    // Repaints every row.
    void Repaint();

    // The click handler of the list: calls the on-select routine.
    void ListClick();
    std::function<void()> OnSelect;

    void DrawRow(TDC& dc, int index, const TRect& rectangle, int state);

    QListWidget* List = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddRow(const std::string& name, std::unique_ptr<TStyleRec> record, int at = -1);

    std::vector<std::unique_ptr<TStyleRec>> m_records; // row by row; null for key=value rows
    std::string m_path;
    int32_t m_fileType = 0;
    int m_sampleKind = 0;
    bool m_truncated = false;
    std::string m_lastError;
    std::unique_ptr<TstyleSet2> m_keyValueSet;
    std::unique_ptr<TstyleDraw2> m_keyValuePainter;
};
