// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class TgazListModel;
class TownerDrawTabs;
class Tvector;
namespace af_Read {
class Tread;
}

// Gazetteers: files of named places searched by name. A project lists them in [Navigate]
// ("gazetteers" = N, "gazetteer K" the file, "gaz name K" the caption of its tab).

// The picker filter for choosing a gazetteer file.
void GazetteerFileTypes(std::string& filter);

// Whether the name matches the find pattern, case ignored: an empty pattern matches all; "*x"
// and "*x*" and "x*" match names containing x; any other pattern matches names starting with it.
bool GazetteerMatch(const std::string& name, const std::string& pattern);

// Reads the places of one gazetteer, one at a time: objects of a drawing file or a location list
// (their names), or the lines of a place table (".ap_csv", ".csv"), each made a point: field 1
// the identifier, the non-empty fields 2 to 14 joined by "," the name, fields 15 and 16 x and y
// in tenths of a metre.
class Tgaz {
public:
    Tgaz();
    ~Tgaz();
    Tgaz(const Tgaz&) = delete;
    Tgaz& operator=(const Tgaz&) = delete;

    // False when the file cannot be read; other kinds of file open but give no entries.
    bool Open(const std::string& file);
    // The next place into the object; false at the end (or for a file of another kind).
    bool ReadEntry(gobRec* object);
    // Where the entry just read starts, for `Seek`.
    int64_t EntryPosition() const { return m_entryPosition; }
    void Seek(int64_t position);
    void Close();
    // The object record made at open (null while closed).
    gobRec* Object() const { return m_object.get(); }

private:
    bool ReadLineEntry(gobRec* object);

    int32_t m_kind = 0;
    int64_t m_entryPosition = 0;
    gobRecPtr m_object;
    std::unique_ptr<Tvector> m_vector;
    std::unique_ptr<af_Read::Tread> m_lines;
};

// One place of the name list: its name, the name lower-cased, and where its entry starts.
struct TgazetteerName {
    std::string name;
    std::string lower;
    int64_t position = 0;
};

// The names of a gazetteer sorted without regard to case; of names equal but for case only the
// first read is kept.
std::vector<TgazetteerName> ReadGazetteerNames(const std::string& file);

// The gazetteer search: a tab per gazetteer, a find text, the matching names and a count line.
// A row of the list must be selected before the host's OK is enabled.
class TNavGaz : public QWidget {
public:
    explicit TNavGaz(QWidget* owner = nullptr);
    ~TNavGaz() override;

    void Load(const std::string& projectFile);
    void Filter(const std::string& text);
    // The selected place: its middle, and for lines and polygons the metres per pixel at which
    // it fills 90% of the panel. False, nothing changed, when no row is selected or the entry
    // cannot be read again.
    bool GetLocation(double& x, double& y, double& metresPerPixel, int panelWidth, int panelHeight);

    void TabsChange(int index);
    void Button1Click();
    void Button2Click();
    void GazListClick();

    // The rows listed and the name of one of them.
    int ListedCount() const;
    std::string ListedName(int row) const;
    int SelectedRow() const;
    void SelectRow(int row);
    const std::vector<TgazetteerName>& Names() const { return m_names; }

    TownerDrawTabs* Tabs = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QListView* GazList = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    // The host dialog's OK button (given by the host).
    QPushButton* OKButton = nullptr;

private:
    std::vector<TgazetteerName> m_names;
    std::string m_projectFile;
    std::string m_source;
    Tgaz m_reader;
    TgazListModel* m_model = nullptr;
};
