// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nSetGob.h"

#include "base/nKTdlg.h"
#include "live/nDlgGob.h"
#include "render/nSettings.h"
#include "vector/btypes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// Lets the user name a drawn object, or discard it, in a small modal dialog. The dialog function
// puts the frame into a shell and runs it; the frame works on the caller's object by reference, so
// that object must outlive it. The name reaches the object only through the OK handler, while the
// appearance button hands the object itself to the style editor at once.
std::string QuickNameCaption(int kind) {
    const bool named =
        kind == ObjectLine || kind == ObjectPolygon || kind == ObjectPoint || kind == ObjectArrow;
    return named ? GobCaption(kind) : std::string();
}

TsetGob::TsetGob(QWidget* owner, gobRec& object) : QWidget(owner), m_object(object) {
    resize(240, 130);
    Label1 = new QLabel("Name", this);
    Label1->setGeometry(4, 4, 100, 18);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(4, 24, 232, 66);
    Memo1->setPlainText(QString::fromStdString(GetObjectLongString(object.name)));
    AppearanceBut = new QPushButton("Change appearance", this);
    AppearanceBut->setObjectName(QStringLiteral("AppearanceBut"));
    AppearanceBut->setGeometry(4, 98, 140, 26);
    QObject::connect(AppearanceBut, &QPushButton::clicked, this, [this] { AppearanceClick(); });
}

void TsetGob::OKClick(TKTdlg& dialog) {
    SetObjectString(m_object.name, Memo1->toPlainText().toStdString());
    dialog.SetModalResult(mrOk);
}

void TsetGob::AppearanceClick() {
    EditQuickStyle(&m_object, m_object.kind);
}

int RunQuickNameDialog(gobRec& object) {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(QuickNameCaption(object.kind)));
    auto* frame = new TsetGob(nullptr, object);
    shell.PlaceFrame(frame);
    shell.CancelBut->setText("Delete");
    shell.OnOK = [frame, &shell](QObject*) { frame->OKClick(shell); };
    const int result = shell.exec();
    // Any result but OK counts as a delete, so closing the window some other way also returns
    // mrAbort.
    return result == mrOk ? mrOk : mrAbort;
}
