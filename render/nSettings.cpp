// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nSettings.h"

#include "base/nKTdlg.h"
#include "vector/btypes.h"

#include <QPushButton>

#include <memory>

namespace {

// Hosts the quick style list in a modal dialog and carries the result to its destination. `Setup`
// loads the working style from the object's own style or else from the quick style, and OK copies
// it back to the object or, without one, to the configuration.
bool HasList(int kind) {
    return kind == 1 || kind == 2 || kind == 3 || kind == 5;
}

} // namespace

std::string QuickStyleCaption(int kind) {
    switch (kind) {
    case 1:
        return "Edit line style";
    case 2:
        return "Edit polygon style";
    case 3:
        return "Edit symbol style";
    case 5:
        return "Edit arrow style";
    default:
        return {};
    }
}

TSettings::TSettings(QWidget* parent, gobRec* editedObject) : QWidget(parent), object(editedObject) {}

void TSettings::Setup(int objectKind) {
    kind = objectKind;
    // Leaves `setPoly` null, which `QuickStyleOK` takes as nothing to store.
    if (!HasList(kind))
        return;
    setPoly = new TSetPoly(this);
    // The working style is a copy, so the object stays unchanged until OK. It must be in place
    // before the list's `Setup`, which selects the matching row from it.
    if (object && object->ownStyle)
        setPoly->workingStyle = TStyleRec(*object->ownStyle);
    else
        QuickStyle(setPoly->workingStyle, kind);
    setPoly->Setup(kind);
    resize(setPoly->size());
}

void QuickStyleOK(TSettings& settings, TKTdlg& dialog) {
    if (settings.setPoly) {
        const TStyleRec& chosen = settings.setPoly->workingStyle;
        if (settings.object) {
            // The block is created when missing and otherwise overwritten in place.
            if (!settings.object->ownStyle)
                settings.object->ownStyle = std::make_unique<StyleRecordBytes>();
            *settings.object->ownStyle = chosen.bytes;
        } else {
            SaveQuickStyle(chosen, settings.kind);
        }
    }
    dialog.SetModalResult(mrOk);
}

bool EditQuickStyle(gobRec* object, int kind) {
    if (object)
        kind = object->kind;
    TKTdlg dialog;
    dialog.setWindowTitle(QString::fromStdString(QuickStyleCaption(kind)));
    auto* settings = new TSettings(nullptr, object);
    settings->Setup(kind);
    dialog.PlaceFrame(settings);
    if (dialog.CancelBut)
        dialog.CancelBut->hide();
    // Capturing locals by reference works because `exec` returns before they go out of scope.
    dialog.OnOK = [&](QObject*) { QuickStyleOK(*settings, dialog); };
    dialog.exec();
    return false;
}
