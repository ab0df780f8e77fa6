// SPDX-License-Identifier: GPL-3.0-or-later
// The action lists of the live layer and the frame that offers and runs them.
#include "live/nGobActions.h"

#include "actions/nAction.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFileUtils.h"
#include "base/nTypes.h"
#include "geometry/npSubtract.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nBufDlg.h"
#include "live/nDlgSnap.h"
#include "live/nUndo.h"
#include "platform/MessageService.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/nHit.h"
#include "vectortools/Tsnap.h"

#include <QLabel>
#include <QListWidget>

namespace {

// Offers the actions that suit an object, a vertex or a whole target, and runs the chosen one.
// FillActions builds the list from code and caption pairs; RunChosenAction reads the selected code
// back and sends 900 to 917 to RunObjectAction and other codes to RunActionOnFile. Object actions
// work directly on the host's record and on the live layer reached through the editing member, so
// both must still exist when an action runs. Besides the returned result, objectChanged and
// objectWritten tell the host what some of the actions did.
constexpr int kAmendLabels = 3500;
constexpr int16_t kUndoSnap = 8;

struct TobjectAction {
    int number;
    const char* title;
};

// Holds captions only; which actions are offered, and in what order, is decided by
// ObjectActionCodes. RunChosenAction repeats the bounds 900 and 917 as plain numbers, so a code
// added outside them would be run as a file action.
constexpr TobjectAction kObjectActions[] = {
    {900, "Snap to live layer"},
    {901, "Snap to passive vector layers"},
    {902, "Snap to any vector layers"},
    {903, "Subtract islands"},
    {904, "Disaggregate multiple polygon"},
    {905, "Convert to line"},
    {906, "Cut with line"},
    {907, "Convert vertices to points"},
    {908, "Draw a circle around the point"},
    {909, "Draw a line in specified direction from the point"},
    {910, "Snap point to nearest line or vertex"},
    {911, "Snap point to nearest vertex"},
    {912, "Create buffer zone"},
    {913, "Trim live layer to polygon"},
    {914, "Reverse line"},
    {915, "Surface cross section along line"},
    {916, "Surface area and volume"},
    {917, "Convert line to \"chain dimension line\""},
};

std::string VertexWord(int kind) {
    if (kind == ObjectPoint)
        return "point";
    if (kind == kMarkerActionKind)
        return "marker";
    return "vertex";
}

} // namespace

// The order returned is the order shown, which is why 906 may follow 907. A kind other than these
// three gets an empty list.
std::vector<int> ObjectActionCodes(int kind) {
    switch (kind) {
    case ObjectPolygon:
        return {900, 901, 902, 903, 904, 905, 907, 906, 913, 912, 915, 916, 917};
    case ObjectLine:
        return {900, 901, 902, 907, 906, 912, 914, 915, 917};
    case ObjectPoint:
        return {900, 901, 902, 909, 908, 911, 910, 912};
    default:
        return {};
    }
}

// The table of object actions is searched first, then the vertex actions, and other numbers fall
// through to ActionTitle. The kind alters only 304, 305 and 306: 304 reads "Snap marker to nearest
// vertex" for a marker and "Snap point to nearest vertex" for a point.
std::string ActionCaption(int number, int kind) {
    for (const TobjectAction& action : kObjectActions)
        if (action.number == number)
            return action.title;
    const std::string word = VertexWord(kind);
    switch (number) {
    case 300:
        return "Delete vertex";
    case 301:
        return "Cut line at vertex";
    case 302:
        return "Join vertex to another";
    case 303:
        return "Toggle corner to vertex or vice versa";
    case 304:
        return "Snap " + word + " to nearest vertex";
    case 305:
        return "Draw a circle around the " + word;
    case 306:
        return "Draw a line in specified direction from the " + word;
    case 307:
        return "Snap vertex to nearest line or vertex";
    case 308:
        return "Extend line";
    case 320:
        return "Delete marker";
    case 321:
        return "Straight line to another marker";
    case kAmendLabels:
        return "Amend labels and IDs";
    default:
        return ActionTitle(number);
    }
}

// Replaces whatever the list held. For a line, the position of the vertex matters: an inner vertex
// gets 301, since cutting at an end would divide nothing, while an end vertex gets 308 instead,
// since a line can only be extended from an end. Kinds other than line, polygon and marker get
// just the four shared actions.
void FillVertexActions(TactionEntries& list, int kind, bool endVertex) {
    std::vector<int> codes;
    if (kind == ObjectLine) {
        codes = {300};
        if (!endVertex)
            codes.push_back(301);
        codes.insert(codes.end(), {302, 306, 305, 304, 307});
        if (endVertex)
            codes.push_back(308);
    } else if (kind == ObjectPolygon) {
        codes = {300, 301, 306, 305, 304, 307};
    } else if (kind == kMarkerActionKind) {
        codes = {320, 306, 305, 304, 307, 321};
    } else {
        codes = {306, 305, 304, 307};
    }
    list.clear();
    for (int code : codes)
        list.emplace_back(code, ActionCaption(code, kind));
}

TGobActions::TGobActions(QWidget* parent) : QWidget(parent) {
    setObjectName("TGobActions");
    resize(300, 260);
    Label1 = new QLabel("Select an action", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 4, 284, 16);
    actions = new QListWidget(this);
    actions->setObjectName("actions");
    actions->setGeometry(0, 24, 300, 236);
    // Both callbacks are optional and are looked up at the time of the click, so the host may set
    // or replace them after construction.
    connect(actions, &QListWidget::itemDoubleClicked, this, [this] {
        if (onDoubleClick)
            onDoubleClick();
    });
    connect(actions, &QListWidget::itemClicked, this, [this] {
        if (onChoose)
            onChoose();
    });
}

// The pointer is kept, not copied, so the record must outlive the choice. With a null target the
// list depends on targetCode and imageKind, which therefore have to be set before this call.
void TGobActions::FillActions(gobRec* target) {
    object = target;
    actions->clear();
    TactionEntries entries;
    if (target) {
        for (int code : ObjectActionCodes(target->kind))
            entries.emplace_back(code, ActionCaption(code, target->kind));
    } else {
        for (const auto& entry : FillActionList(targetCode, imageKind))
            entries.emplace_back(entry.first, entry.second);
        if (targetCode == 1)
            entries.emplace_back(kAmendLabels, ActionCaption(kAmendLabels, 0));
    }
    for (const auto& entry : entries)
        AddActionToList(actions, entry.first, entry.second);
}

// The sign of the stored number is dropped, so an entry stored as -12 yields 12. That leaves -1
// free to mean that nothing is selected.
int TGobActions::ChosenNumber() const {
    const QListWidgetItem* item = actions->currentItem();
    return item ? std::abs(item->data(Qt::UserRole).toInt()) : -1;
}

bool TGobActions::RunChosenAction() {
    // With nothing selected this is -1, which fails both range tests below, and the result stays
    // false.
    chosenCode = ChosenNumber();
    if (editing && editing->live)
        liveDrawing = editing->live->LiveDrawing();
    bool result = false;
    if (chosenCode >= 0 && (chosenCode < 900 || chosenCode > 917)) {
        // The target code's extension: drawing files and the live layer are "dra".
        result =
            RunActionOnFile(chosenCode, liveDrawing, liveDrawing, editing ? editing->live : nullptr, "dra");
    } else if (chosenCode >= 900) {
        result = RunObjectAction(chosenCode);
    }
    // Clearing the selection makes ChosenNumber return -1 until the user picks again, so one
    // choice is not run twice.
    actions->setCurrentItem(nullptr);
    return result;
}

bool TGobActions::RunObjectAction(int number) {
    if (!object)
        return false;
    switch (number) {
    case 903:
        return SubtractIslands();
    case 904: {
        platform::MessageBoxRequest request;
        request.text = "Save islands as polygons?";
        request.icon = platform::MessageIcon::Question;
        request.buttons = platform::MessageButtons::YesNoCancel;
        const int answer = platform::ShowMessageBox(request);
        if (answer == platform::AnswerCancel)
            return false;
        SplitObject(ObjectPolygon, answer == platform::AnswerYes);
        return true;
    }
    case 905:
        SplitObject(ObjectLine, true);
        return true;
    case 907:
        VerticesToPoints();
        return true;
    case 900:
    case 901:
    case 902: {
        // 900 the live drawing (which receives the shared points), 901 the passive layers' line
        // work, 902 both.
        TliveLay* live = editing ? editing->live : nullptr;
        // A live layer can only have come from a non-null editing, so the later use of editing
        // needs no test of its own.
        if (!live)
            return false;
        const double distance = AskSnapDistance(object, ActionCaption(number, object->kind));
        if (distance < 0)
            return false;
        // The length has to be read before snapping, which can add points to the live drawing; the
        // undo group is opened with the size from before the change. A drawing that does not exist
        // yet counts as 0.
        const int64_t length = FileIsThere(live->LiveDrawing()) ? SizeOfFile(live->LiveDrawing()) : 0;
        SnapObjectToFiles(object, number == 901 ? std::string() : live->LiveDrawing(),
                          number == 900 ? std::string() : live->LineCompanion(), distance);
        UndoOpenGroup(static_cast<int32_t>(length), kUndoSnap);
        editing->ClearPoints();
        return true;
    }
    case 906:
    case 913: {
        // The object cuts the live layer; 913 keeps only what lies inside it.
        TliveLay* live = editing ? editing->live : nullptr;
        if (!live)
            return false;
        live->CutObjects(*object, number == 913, true);
        return true;
    }
    case 912: {
        // True means the buffer dialog went through; whether the object itself was altered is
        // reported separately through objectChanged.
        bool changed = false;
        if (!CreateBufferZone(object, editing, changed))
            return false;
        objectChanged = changed;
        return true;
    }
    case 914:
        ReverseNodes(object);
        return true;
    case 917:
        object->kind = ObjectDataLabel;
        object->params[0] = 1;
        return true;
    default:
        // 908 to 911 wait for the vertex actions they stand on, 915 and 916 for the surface
        // probe.
        return false;
    }
}

// Writes the object and then each live polygon inside it to a temporary drawing, lets Tsubtract
// replace that drawing with its result, and reads the first object back into the host's record.
// The inner block ends the writing before Tsubtract opens the same file.
bool TGobActions::SubtractIslands() {
    TliveLay* live = editing ? editing->live : nullptr;
    if (!live || object->kind != ObjectPolygon)
        return false;
    const std::string islands = TempFolder() + "island.dra";
    {
        draFileRecPtr file;
        if (!CreateDrawingFile(file, islands))
            return false;
        WriteDrawingObject(file.get(), object);
        // Returning from the lambda skips one object; it does not end the walk.
        live->ForEachObject([&](const gobRec& polygon, int64_t) {
            if (polygon.kind != ObjectPolygon || polygon.count == 0)
                return;
            // The object's own record lies on its outline, not inside it.
            if (ObjectInsideObject(&polygon, object))
                WriteDrawingObject(file.get(), const_cast<gobRec*>(&polygon));
        });
        if (!CloseDrawingFile(file)) {
            DeleteFileIfThere(islands);
            return false;
        }
    }
    bool done = false;
    {
        Tsubtract subtract;
        subtract.SetSource(islands);
        if (subtract.Run(islands)) {
            draFileRecPtr file;
            // A trial read into a spare record comes first, so that an empty or unreadable result
            // leaves the host's object untouched. The file is then reopened to read that same
            // first object again.
            gobRecPtr first = NewObjectRecord();
            if (OpenDrawingFile(file, islands) && ReadDrawingObject(file.get(), first.get())) {
                // The object is the host's record: it takes the result in place.
                ResetObjectRecord(object);
                CloseDrawingFile(file);
                OpenDrawingFile(file, islands);
                done = ReadDrawingObject(file.get(), object);
                if (done)
                    CentreLabelInPolygon(object);
            }
            CloseDrawingFile(file);
        }
    }
    DeleteFileIfThere(islands);
    return done;
}

// Keeps the first part in the object and turns the later parts into objects of their own. With 12
// nodes and pen-up flags on nodes 4 and 8, nodes 5 to 8 and 9 to 12 become two new objects and the
// object keeps 1 to 4. For polygons with keepParts false the later parts are dropped. Without a
// live layer no node is removed and only the kind changes.
void TGobActions::SplitObject(uint8_t newKind, bool keepParts) {
    TliveLay* live = editing ? editing->live : nullptr;
    gobNodeRec* firstEnd = nullptr;
    for (gobNodeRec* node = object->first.get(); node; node = node->next.get())
        if ((node->flag & NodePenUp) && node->next) {
            firstEnd = node;
            break;
        }
    if (firstEnd && live) {
        if (newKind == ObjectLine || keepParts) {
            gobRecPtr part;
            for (gobNodeRec* node = firstEnd->next.get(); node; node = node->next.get()) {
                if (!part) {
                    part = NewObjectRecord();
                    part->kind = newKind;
                    part->styleNumber = object->styleNumber;
                }
                AddObjectNodeFlagged(part.get(), node->flag & ~NodePenUp, node->x, node->y);
                // A part ends at its pen-up node or at the end of the list, so a last part without
                // the flag is written too.
                if ((node->flag & NodePenUp) || !node->next) {
                    StampNewObject(part.get(), false, true);
                    RecalcObjectExtents(part.get());
                    live->WriteObject(part.get(), 10);
                    part.reset();
                }
            }
        }
        // Removal runs from the tail back to the end of the first part, and must follow the
        // copying above, which reads these same nodes.
        while (object->last != firstEnd)
            DeleteObjectNode(object, object->last);
        firstEnd->flag = NodeKeep;
        object->flags &= static_cast<uint8_t>(~ObjectSeveralParts);
    }
    object->kind = newKind;
    RecalcObjectExtents(object);
    if (live) {
        live->WriteObject(object, 10);
        // Tells the host that the object is already in the live layer.
        objectWritten = true;
    }
    objectChanged = true;
}

// Writes one point object for each node of every part and leaves the source object as it is.
// Vertices at the same place are not merged, so two coinciding nodes give two points.
void TGobActions::VerticesToPoints() {
    TliveLay* live = editing ? editing->live : nullptr;
    if (!live)
        return;
    for (gobNodeRec* node = object->first.get(); node; node = node->next.get()) {
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        // The node's own flag is not carried over, since a pen-up mark has no meaning for a single
        // point.
        AddObjectNodeFlagged(point.get(), NodeKeep, node->x, node->y);
        StampNewObject(point.get(), false, true);
        live->WriteObject(point.get(), 10);
    }
    objectChanged = true;
}
