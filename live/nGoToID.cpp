// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nGoToID.h"

#include "app/nMapFrame.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nKTdlg.h"
#include "live/TliveLay.h"
#include "vector/nVector.h"

#include <QLabel>
#include <QLineEdit>

// Finds an object by its typed id and moves the map to it. GoToObjectId copies the frame's scale,
// project file and live drawing into the widget before the dialog runs, and calls Search only once
// the user has accepted. Search turns the text into a pattern through SetPattern, then passes file
// after file to SearchFile, which tests each object with Matches and stops at the first hit. The
// position comes back only through foundX and foundY, which a failed search leaves as they were,
// so they count only after a true result.
TGoToID::TGoToID(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GoToID"));
    resize(240, 34);
    Label1 = new QLabel(QStringLiteral("Object ID"), this);
    Label1->setGeometry(8, 9, 64, 16);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(76, 6, 156, 21);
}

// The leading star is taken first, so a lone "*" sets endsWith only and leaves an empty pattern.
// "*Ab*" sets both flags and leaves "ab".
void TGoToID::SetPattern(const std::string& typed) {
    pattern = LowerText(typed);
    endsWith = !pattern.empty() && pattern.front() == '*';
    if (endsWith)
        pattern.erase(0, 1);
    startsWith = !pattern.empty() && pattern.back() == '*';
    if (startsWith)
        pattern.pop_back();
}

bool TGoToID::Matches(const std::string& lowerId) const {
    if (endsWith && startsWith)
        return lowerId.find(pattern) != std::string::npos;
    // The size test comes first because the unsigned subtraction would wrap round for an id
    // shorter than the pattern.
    if (endsWith)
        return lowerId.size() >= pattern.size() &&
               lowerId.compare(lowerId.size() - pattern.size(), pattern.size(), pattern) == 0;
    if (startsWith)
        return lowerId.compare(0, pattern.size(), pattern) == 0;
    return lowerId == pattern;
}

bool TGoToID::SearchFile(const std::string& fileName) {
    std::unique_ptr<Tvector> reader = Tvector::CreateOpen(fileName);
    if (!reader)
        return false;
    gobRecPtr object = NewObjectRecord();
    bool found = false;
    while (!found && reader->ReadObject(object.get())) {
        // The count test also guards the branch below that reads the first vertex.
        if (object->count > 0 && Matches(LowerText(GetObjectLongString(object->id)))) {
            found = true;
            if (object->kind == ObjectLine || object->kind == ObjectPolygon) {
                // Extents from 100 to 300 give 200; for a bent line this middle can lie off the
                // line itself.
                foundX = (object->xmin.ToDouble() + object->xmax.ToDouble()) / 2;
                foundY = (object->ymin.ToDouble() + object->ymax.ToDouble()) / 2;
            } else {
                foundX = object->first->x.ToDouble();
                foundY = object->first->y.ToDouble();
            }
        }
        // One record serves the whole file, so it is emptied after every read; the position has
        // been copied out by then.
        ResetObjectRecord(object.get());
    }
    reader->Close();
    return found;
}

bool TGoToID::Search() {
    const std::string typed = Edit1->text().toStdString();
    if (typed.empty())
        return false;
    SetPattern(typed);
    // A text that was only stars would match every id: it finds nothing.
    if (pattern.empty())
        return false;
    if (!liveFile.empty() && SearchFile(liveFile))
        return true;
    if (projectFile.empty())
        return false;
    const int layers = IniColourOr(projectFile, "Map", "layers", 0);
    for (int n = layers; n >= 1; --n) {
        const std::string section = "Map-layer " + std::to_string(n);
        std::string fileType;
        IniLower(projectFile, section, "file type", fileType);
        if (fileType != "dra")
            continue;
        const int files = IniColourOr(projectFile, section, "files", 0);
        for (int i = 1; i <= files; ++i)
            if (SearchFile(ProjectListFile(projectFile, section, i)))
                return true;
    }
    return false;
}

bool GoToObjectId(TMapFrame& frame) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Go to Object ID"));
    auto* asking = new TGoToID;
    dialog.PlaceFrame(asking);
    // Taken before the dialog runs and set again after centring, so the map keeps this scale.
    asking->scale = frame.MetresPerPixel();
    asking->projectFile = frame.workingCopy;
    if (TliveLay* live = frame.LiveLayer(); live != nullptr && live->HasContent())
        asking->liveFile = live->LiveDrawing();
    asking->Edit1->setFocus();
    if (dialog.exec() != mrOk)
        return false;
    if (!asking->Search()) {
        OsTellUser("\"" + asking->Edit1->text().toStdString() + "\" not found");
        return false;
    }
    frame.SetCentreX(asking->foundX);
    frame.SetCentreY(asking->foundY);
    frame.SetMetresPerPixel(asking->scale);
    frame.Redraw();
    frame.PingAtMiddle();
    return true;
}
