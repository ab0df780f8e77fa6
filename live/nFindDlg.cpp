// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nFindDlg.h"

#include "actions/nAction.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/npWait.h"
#include "layout/nValue.h"
#include "live/TliveLay.h"
#include "live/nDlgFind.h"
#include "live/nDlgFind1.h"
#include "live/nFind.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "vector/btypes.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// Offers ready-made searches over the live layer and merges what they find into its selection.
// RebuildList fills the list from FindSearches, leaving out what needs a selection when there is
// none. RunSearch asks for the value a search needs, then gives the engine either a criterion from
// FindSearchCriterion or the file positions reported by a script run, and passes the hits to
// ApplyFindMode. Bind must set the live layer before a search can run. The search numbers tie the
// list, the questions and the criteria together.
constexpr int kFindAll = 100;
constexpr int kFindByCriteria = 3610;
constexpr int kFindById = 0;
constexpr int kFindByLabel = 1;
constexpr int kFindLarger = 2;
constexpr int kFindSmaller = 3;
constexpr int kFindByType = 5;
// RunSearch demands a selection for numbers from 20 to 39, while the list goes by needsSelection.
// A new search that needs a selection must satisfy both.
constexpr int kFirstSelectionSearch = 20;
constexpr int kLastSelectionSearch = 39;
constexpr int kFindWithinDistance = 23;
constexpr int kFindCrossed = 24;
// The questions fill in this section of the script, and ReportedPositions reads the same section
// name from the report, so both sides must agree.
constexpr const char* kScriptStep = "step 1";

std::string SixDecimals(double value) {
    return FormatFixed(value, 6);
}

// Records count as the same object when their file positions are equal; the other fields are not
// compared. The list is walked from its start on each call.
bool Contains(const ThitList& list, int32_t position) {
    return std::any_of(list.begin(), list.end(),
                       [position](const ThitRec& entry) { return entry.position == position; });
}

// The file positions a "Find objects" run reported: [step 1] "objects" and "address n".
std::vector<int32_t> ReportedPositions(const std::string& file) {
    std::vector<int32_t> positions;
    // A missing report or key gives 0, and so an empty list.
    const int count = static_cast<int>(IniDoubleOr(file, kScriptStep, "objects", 0));
    for (int n = 1; n <= count; ++n) {
        // The default of -1 marks a missing address, which is skipped. Position 0 is accepted as a
        // real one.
        const double address = IniDoubleOr(file, kScriptStep, "address " + std::to_string(n), -1);
        if (address >= 0)
            positions.push_back(static_cast<int32_t>(address));
    }
    return positions;
}

void Tell(const std::string& text) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.icon = platform::MessageIcon::Information;
    platform::ShowMessageBox(request);
}

} // namespace

const std::vector<TfindSearch>& FindSearches() {
    // Built at the first call and kept, so the returned reference stays valid. The order here is
    // the order in the list.
    static const std::vector<TfindSearch> searches = {
        {"Find all", kFindAll, false},
        {"Find objects by criteria ", kFindByCriteria, false},
        {"Find objects with the \"ID\" of...", kFindById, false},
        {"Find objects with the \"Display label\" of...", kFindByLabel, false},
        {"Find objects of specified type...", kFindByType, false},
        {"Find polygons larger than...", kFindLarger, false},
        {"Find polygons smaller than...", kFindSmaller, false},
        {"Find polygons wholly inside currently selected polygons", 20, true},
        {"Find polygons wholly or partially inside currently selected polygons", 21, true},
        {"Find polygons adjacent to the current selected polygons", 22, true},
        {"Find objects within a specified distance of the selected objects...", kFindWithinDistance, true},
        {"Find polygons that are crossed by the selected lines", kFindCrossed, true},
    };
    return searches;
}

// The numbers must match those in FindSearches. The value is used by the area and distance
// searches and ignored by the others. The searches by criteria and by type reach the default and
// give an empty text, because RunSearch hands their hits over as positions.
std::string FindSearchCriterion(int number, const std::string& text, double value) {
    switch (number) {
    case kFindAll:
        return "all";
    case kFindById:
        return "id=" + LowerText(text);
    case kFindByLabel:
        return "name=" + LowerText(text);
    case kFindLarger:
        return "area>=" + SixDecimals(value);
    case kFindSmaller:
        return "area<=" + SixDecimals(value);
    case 20:
        return "all inside";
    case 21:
        return "inside";
    case 22:
        return "neighbour";
    case kFindWithinDistance:
        return "distance<=" + SixDecimals(value);
    case kFindCrossed:
        return "on";
    default:
        return std::string();
    }
}

// With positions 10 and 20 selected and 20 and 30 found, mode 0 gives 20, 30; mode 1 gives 10, 20,
// 30; mode 2 gives 10; mode 3 gives 20. Any other mode leaves the selection as it was.
void ApplyFindMode(ThitList& selection, const ThitList& hits, int mode) {
    // Found records join the selection as selected ones.
    ThitList found = hits;
    for (ThitRec& entry : found)
        entry.selected = 1;
    switch (mode) {
    case 0:
        selection = found;
        break;
    case 1:
        // The test looks at the selection as it grows, so a position that occurs twice among the
        // hits is added once.
        for (const ThitRec& entry : found)
            if (!Contains(selection, entry.position))
                selection.push_back(entry);
        break;
    case 2:
        std::erase_if(selection, [&found](const ThitRec& entry) { return Contains(found, entry.position); });
        break;
    case 3: {
        // The kept records are the found ones, in the order of the hits, not the old selection's
        // records.
        ThitList kept;
        for (const ThitRec& entry : found)
            if (Contains(selection, entry.position))
                kept.push_back(entry);
        selection = std::move(kept);
        break;
    }
    default:
        break;
    }
}

TFindDlg::TFindDlg(QWidget* parent) : QWidget(parent) {
    resize(400, 200);
    criteria = new QListWidget(this);
    criteria->setGeometry(4, 4, 392, 130);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(4, 140, 392, 22);
    // RunSearch goes by the index: 1 limits the search to the selected objects.
    ComboBox1->addItems({"The live layer", "The currently selected objects"});
    ComboBox2 = new QComboBox(this);
    ComboBox2->setGeometry(4, 168, 392, 22);
    // The index is passed to ApplyFindMode as its mode, so the order of these items must follow
    // the mode numbers.
    ComboBox2->addItems({"Replace current selection", "Add to current selection",
                         "Remove from current selection", "Retain only overlap with current selection"});
    QObject::connect(criteria, &QListWidget::currentRowChanged, [this] { UpdateButton(); });
    // A double click runs the search directly, without going through findButton.
    QObject::connect(criteria, &QListWidget::itemDoubleClicked, [this] { RunSearch(); });
    ScaleControl(this);
}

// The pointer is kept but not owned, so the layer must outlive its use here. Null is accepted: the
// list then shows just the searches without a selection, and RunSearch returns false.
void TFindDlg::Bind(TliveLay* live) {
    m_live = live;
    RebuildList();
}

void TFindDlg::RebuildList() {
    criteria->clear();
    const bool any = m_live && !m_live->selection.empty();
    for (const TfindSearch& search : FindSearches()) {
        if (search.needsSelection && !any)
            continue;
        // Giving the list as parent makes it the item's owner, so clear() above deletes the items
        // of the last build.
        auto* item = new QListWidgetItem(QString::fromUtf8(search.item), criteria);
        // The row cannot serve as the search number, since hidden searches shift the rows.
        item->setData(Qt::UserRole, search.number);
    }
    criteria->setCurrentRow(-1);
    // Without a selection there is nothing to combine with; RunSearch takes a disabled box as
    // "replace".
    ComboBox2->setEnabled(any);
    UpdateButton();
}

void TFindDlg::UpdateButton() {
    if (findButton)
        findButton->setEnabled(criteria->currentRow() >= 0);
}

// The questions and checks come first and the window is hidden after them, so no early return has
// to show it again. Each of those returns leaves the selection unchanged.
bool TFindDlg::RunSearch() {
    QListWidgetItem* item = criteria->currentItem();
    if (!m_live || item == nullptr)
        return false;
    const int number = item->data(Qt::UserRole).toInt();
    std::string text = lastText;
    if (number == kFindById || number == kFindByLabel) {
        const bool id = number == kFindById;
        if (!platform::InputQuery(id ? "\"ID\" equal to..." : "\"Display label\" equal to...",
                                  id ? "Object ID" : "Display Label", text))
            return false;
        // Stored once the question is confirmed, so a cancelled one keeps the earlier text as the
        // next proposal.
        lastText = text;
    }
    if (number == kFindLarger || number == kFindSmaller) {
        // The question works on a copy, so cancelling leaves lastNumber alone. Area and distance
        // searches share that field.
        double area = lastNumber;
        if (!AskArea(area, number == kFindLarger ? "Polygons larger than..." : "Polygons smaller than...",
                     "Area"))
            return false;
        lastNumber = area;
    }
    if (number == kFindWithinDistance) {
        double distance = lastNumber;
        if (!AskDistanceWithScaleBar(distance, "Distance from selected objects", "Distance"))
            return false;
        lastNumber = distance;
    }
    const bool fromReport = number == kFindByCriteria || number == kFindByType;
    std::vector<int32_t> reported;
    if (fromReport) {
        // Both run "Find objects" on the live drawing; its report names what was found.
        const std::string report = TempFolder() + "hits.txt";
        // The script must exist before the question is asked, as the answer goes into its step.
        // The search by type runs the same script command and differs just in the question.
        WriteOneStepScript(kFindByCriteria, m_live->LiveDrawing(), report);
        const bool asked = number == kFindByCriteria
                               ? AskFindCriteria(m_live->LiveTable(), OneStepScriptPath, kScriptStep)
                               : AskObjectTypes(OneStepScriptPath, kScriptStep);
        if (!asked || RunOneStepScript() != 1)
            return false;
        reported = ReportedPositions(report);
        DeleteFileIfThere(report);
    }
    // The list may have been built while objects were still selected, so the selection is checked
    // again here.
    const bool needsSelection = number >= kFirstSelectionSearch && number <= kLastSelectionSearch;
    if (needsSelection && m_live->selection.empty()) {
        Tell("No objects have been selected");
        return false;
    }
    // The search for crossed polygons needs at least one line among the selected objects; other
    // kinds may be selected beside it.
    if (number == kFindCrossed &&
        std::none_of(m_live->selection.begin(), m_live->selection.end(),
                     [](const ThitRec& entry) { return entry.kind == ObjectLine; })) {
        Tell("No line objects have been selected");
        return false;
    }
    if (OnShowWindow)
        OnShowWindow(false);
    bool found = false;
    {
        // The inner block ends the progress display before the window is shown again.
        TprogressScope progress("Finding selection", 1);
        Tfind engine;
        // ApplyFindMode works on hit records, so the engine has to collect them.
        engine.hitList = true;
        engine.baseUnits = true;
        engine.writeFound = false;
        engine.Reset();
        engine.AddFile(m_live->LiveDrawing());
        if (ComboBox1->currentIndex() == 1)
            for (const ThitRec& entry : m_live->selection)
                engine.positionFilter.push_back(entry.position);
        // The selected objects become the references the criterion is measured against. A position
        // that yields no object is left out.
        if (needsSelection)
            for (const ThitRec& entry : m_live->selection)
                if (gobRecPtr object = m_live->ReadObjectAt(entry.position))
                    engine.AddReference(3, entry.position, 0, object.get(), object->xmin, object->ymin,
                                        object->xmax, object->ymax);
        // For a search by report this is empty, and the positions set on the next line decide
        // together with CombineListed.
        engine.SetCriteria(FindSearchCriterion(number, text, lastNumber));
        engine.listedPositions = reported;
        engine.Find(fromReport ? CombineListed : CombineAnd, true);
        // An aborted search leaves the selection alone and returns false. A finished one counts as
        // successful even without hits, so in replace mode it empties the selection.
        if (!engine.aborted) {
            const ThitList hits = engine.files.empty() ? ThitList() : engine.files[0].hits;
            ApplyFindMode(m_live->selection, hits, ComboBox2->isEnabled() ? ComboBox2->currentIndex() : 0);
            found = true;
        }
    }
    if (OnShowWindow)
        OnShowWindow(true);
    // The selection decides which searches are offered, so the list is rebuilt before OnDone runs.
    // This deletes the item chosen above, which must not be used from here on.
    RebuildList();
    if (found && OnDone)
        OnDone();
    return found;
}
