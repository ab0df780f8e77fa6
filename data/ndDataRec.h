// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TDataFind;
namespace nDataRead {
class TdataRead;
}

// The record page: one record of a table as a form, a caption and an editor per shown column
// down a scroll box, and a navigation panel (previous, next, the row number and the position).
//
// The row order (`TDataFind`, not owned) must be set before the editors are built; the reader
// is not owned either. Edits are written to the reader at once, field by field; edit boxes write
// only while they have the focus, so that showing a record writes nothing back. The settings ini
// file and section (both may be empty) hold per column "display-" + name ("no" hides the column)
// and "Alias-" + name (the caption shown instead of the name).
class TDataRec : public QWidget {
public:
    struct Entry {
        QLabel* caption = nullptr;
        QLabel* unit = nullptr;
        QWidget* editor = nullptr;
    };

    explicit TDataRec(QWidget* parent = nullptr);
    ~TDataRec() override;

    void SetFind(TDataFind* find) { m_find = find; }
    void BuildEditors(nDataRead::TdataRead* reader);
    void ShowRecord(int row);
    // Column kinds of the program's own: 1 area, 2 length, 3 style.
    void MarkAutomaticField(int column, int kind);
    void RefreshAll();
    // With skip -1 every column; otherwise only formula columns other than the skipped one.
    void RefreshValues(int skipColumn);
    bool IsColumnShown(int column) const;
    void FreeEditors();
    int CurrentRow() const { return m_row; }

    void forebutClick();
    void BackbutClick();
    void numeditChange();
    void EditChanged(QLineEdit* box);
    void BooleanChanged(int column, bool state);
    void DateChanged(int column);

    QScrollArea* Scroll = nullptr;
    QWidget* ScrollContent = nullptr;
    QLabel* Panel1 = nullptr;
    QToolButton* Backbut = nullptr;
    QToolButton* forebut = nullptr;
    QLineEdit* numedit = nullptr;
    std::vector<Entry> Editors;

    bool ReadOnly = false;
    bool Modified = false;
    std::string SettingsFile;
    std::string SettingsSection;
    QString FontName;
    std::function<void(TDataRec&)> OnRecordShown;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePanel();
    int32_t Record() const;

    nDataRead::TdataRead* m_reader = nullptr;
    TDataFind* m_find = nullptr;
    int m_row = 0;
    bool m_refreshing = false;
};
