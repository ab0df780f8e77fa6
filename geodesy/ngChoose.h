// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// Choosing one of the numbered projections or datums of "projections.ini" in the configuration
// folder, or one of the global projections of the globe view.
//
// The chosen entry comes back as a text the caller hands on: the section name ("projection 3",
// "datum 2"), "raw" for raw latitude and longitude, or, for the globe, the keyword of a global
// projection ("mercator", "zelvane", ...). An empty result means nothing was chosen.
//
// The same list can delete its selected entry from the file after a Yes/No question; the
// entries behind it move down by one, so that the numbers stay without gaps. The deletion writes
// the file at once and stays done when the dialog is then cancelled.

// The four kinds of the chooser.
enum TchooseKind : int {
    kChooseProjection = 0,      // the projections, by name
    kChooseDatum = 1,           // the datums, as "name: location"
    kChooseProjectionOrRaw = 2, // "Raw latitude and longitude" and the projections
    kChooseGlobeProjection = 3, // the fixed list of global projections
};

// The tag of the list item "Raw latitude and longitude".
constexpr int kRawTag = -99;
inline constexpr const char* kRawItemText = "Raw latitude and longitude";

// One list item: its text and its tag (the entry's number, `kRawTag`, or the number of a global
// projection).
struct TsettingsEntry {
    std::string text;
    int tag = 0;
    bool operator==(const TsettingsEntry&) const = default;
};

// "projection" for every kind but the datum kind, which gives "datum".
std::string EntryWordOfKind(int kind);

// The items of a kind's list, in the order the list shows them: sorted by text without regard
// to case, except the fixed globe list. The entries read are those the file holds, from 1 to the
// highest one that is there and not beyond the file's count; a missing "name" or "location"
// reads "none" and shows so. Kind 2 starts with the raw item whatever the file holds.
std::vector<TsettingsEntry> SettingsEntries(const std::string& file, int kind);

// The text `ChooseSettingsEntry` gives back for an item: the globe keyword (the text in lower
// case up to its first blank) for kind 3, "raw" for the raw item, else "<word> <tag>".
std::string ChooserResultText(int kind, const std::string& entryWord, const std::string& text, int tag);

// Deletes entry `number` of the word's list from the file and moves the ones behind it down:
// for "projection" and "datum" the sections, for "ellipsoid" the keys of section "ellipsoids";
// the count becomes one less. False, and the file untouched, for a number outside 1 to the
// count.
bool DeleteNumberedEntry(const std::string& file, const std::string& entryWord, int32_t number);

// Asks whether to delete the list's selected entry ("Are you sure that you want to permanently
// delete this <word>?" and the item's text, Yes and No); on Yes deletes it from
// "projections.ini" of the configuration folder, removes the item, lowers the tags above its own
// and selects the item before it (the first when it was first). Nothing happens without a
// selection or on the raw item.
void DeleteSettingsEntry(QListWidget* list, const std::string& entryWord);

// The frame of the chooser dialog. `SetKind` fixes the entry word and the width the kind needs
// before the shell places the frame; `Fill` then lists the entries.
class TgChoose : public QWidget {
public:
    explicit TgChoose(QWidget* parent = nullptr);

    void SetKind(int kind);
    void Fill(int kind);
    // The result for the selected item; left as it was without one.
    void ResultText(std::string& text) const;

    void ListClick();
    void Button1Click();
    void ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    std::string EntryWord = "projection";
    int Kind = kChooseProjection;

    QLabel* Label1 = nullptr;
    QListWidget* List = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FrameResize();
};

// The modal chooser of a kind. The caption empty (or "none") gives "Choose map <word>". The
// dialog opens again for as long as it closes with the result Yes, which the chooser itself
// never sets.
void ChooseSettingsEntry(int kind, const std::string& caption, std::string& result);

// The chooser of each kind; true when something was chosen.
bool ChooseProjectionTitled(std::string& result, const std::string& caption);
bool ChooseProjection(std::string& result);
bool ChooseDatum(std::string& result);
bool ChooseProjectionOrRaw(std::string& result);
bool ChooseGlobeProjection(std::string& result);
