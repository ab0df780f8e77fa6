// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
namespace nDataRead {
class TdataRead;
}

// The dialog "Search by criteria": the user builds a criteria statement for the find engine
// (live/nFind) from a list of terms, one term a line, chooses how the criteria combine and which
// drawing files the spatial terms refer to. The statement is checked by the engine after every
// change, and OK is enabled only while it is valid.

// The combinations offered: list item, code and the word written to the step.
struct TcombinationItem {
    const char* item;
    int code;
    const char* word;
};
const std::vector<TcombinationItem>& FindCombinations();

// The terms of the list: the fixed ones, then one per column of the reader but its link column
// ("Data:" + name + the comparisons its type allows), then the spatial ones.
std::vector<std::string> FindTerms(nDataRead::TdataRead* reader);
// The statement line a term adds: the text before "(" trimmed, then before "[" trimmed with "="
// when it had a bracket ("Distance all  [=,<,>,<=,>=]  (spatial)" -> "Distance all=").
std::string StatementLineOfTerm(const std::string& term);
// The lines joined by commas; blank lines are left out.
std::string JoinStatement(const std::vector<std::string>& lines);
// Whether the statement names data ("data:" in any case).
bool StatementFindsData(const std::string& statement);

// The statement editor, which takes terms dropped from the term list.
class TcriteriaEdit : public QPlainTextEdit {
public:
    explicit TcriteriaEdit(QWidget* parent = nullptr);
    std::function<void()> OnTermDropped;
    QWidget* termSource = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TDlgFind : public QWidget {
public:
    // The reader gives the data terms; without one the frame may open its own ("Add data set").
    TDlgFind(nDataRead::TdataRead* reader, QWidget* parent = nullptr);
    ~TDlgFind() override;

    // Checks the statement again and enables OK and the combination list by it.
    void CheckStatement();
    void AddTerm(const std::string& term);
    void AddFile(const std::string& file);
    void AddDataSetClick();
    std::string Statement() const;
    bool Valid() const { return m_valid; }
    bool DataFind() const { return StatementFindsData(Statement()); }
    int Combination() const;
    nDataRead::TdataRead* Reader() const { return m_reader; }
    // Writes the answers into the step section of the script.
    void WriteStep(const std::string& scriptFile, const std::string& section) const;
    void RebuildTerms();

    TcriteriaEdit* CriteriaEdit = nullptr;
    QListWidget* TermBox = nullptr;
    QComboBox* FindTypeList = nullptr;
    QLabel* Label1 = nullptr; // "Type of search"
    QLabel* Label2 = nullptr; // over the terms
    QLabel* Label5 = nullptr; // data file
    QLabel* Label6 = nullptr; // data table
    QListWidget* FileList = nullptr;
    QPushButton* AddFileBut = nullptr;
    QPushButton* RemoveFileBut = nullptr;
    QPushButton* DataSetBut = nullptr;
    QWidget* Tick = nullptr;
    QPushButton* OKButton = nullptr;

private:
    nDataRead::TdataRead* m_reader = nullptr;
    std::unique_ptr<nDataRead::TdataRead> m_ownReader;
    bool m_valid = false;
};

// Shows "Search by criteria" and writes the step on OK; true after OK.
bool AskFindCriteria(nDataRead::TdataRead* reader, const std::string& scriptFile, const std::string& section);
