// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "links/ThitList.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class TliveLay;

// The "Find" page of the selection manager: ready-made searches over the live layer, run by the
// find engine (live/nFind) with hit collection on, whose results replace, extend, thin or
// intersect the live layer's selection.

// A search of the list: its item text, its number and whether it needs a selection.
struct TfindSearch {
    const char* item;
    int number;
    bool needsSelection;
};
const std::vector<TfindSearch>& FindSearches();
// The criterion the engine gets for the search; the text is lower-cased, numbers have six
// decimals. Empty for the searches that take their hits from a script run.
std::string FindSearchCriterion(int number, const std::string& text, double value);
// Changes the selection by the found records: 0 replace, 1 add what is not selected yet (by file
// position), 2 remove what was found, 3 keep only found objects that were selected.
void ApplyFindMode(ThitList& selection, const ThitList& hits, int mode);

class TFindDlg : public QWidget {
public:
    explicit TFindDlg(QWidget* parent = nullptr);

    // Binds the engine's subject to the live layer and builds the list.
    void Bind(TliveLay* live);
    void RebuildList();
    // Runs the chosen search; true when one ran and changed the selection.
    bool RunSearch();

    QListWidget* criteria = nullptr;
    QComboBox* ComboBox1 = nullptr; // scope
    QComboBox* ComboBox2 = nullptr; // mode
    // The button that runs the find (the selection manager's), enabled while a search is chosen.
    QPushButton* findButton = nullptr;
    // Runs after a successful search.
    std::function<void()> OnDone;
    // Hide and show the window around the search.
    std::function<void(bool visible)> OnShowWindow;

    std::string lastText;
    double lastNumber = 0;

private:
    void UpdateButton();

    TliveLay* m_live = nullptr;
};
