// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nKTmessage.h"

#include "base/nKTdlg.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

// Shows text read-only in a modal dialog that lives for one call and borrows the caller's frame.
Tmessagenote::Tmessagenote(QWidget* parent) : QWidget(parent) {
    setObjectName("Tmessagenote");
    resize(360, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1);
}

bool ShowMessageList(Tmessagenote* frame, const std::string& caption, const std::string& text) {
    if (frame == nullptr)
        return false;
    int result = mrCancel;
    {
        TKTdlg dialog;
        dialog.PlaceFrame(frame);
        dialog.setWindowTitle(QString::fromStdString(caption));
        // A line feed after a carriage return belongs to the same line end.
        QString cut = QString::fromStdString(text);
        // Without this step a pair would leave an empty line after the split; with it, "a\r\nb\rc"
        // gives the three lines a, b and c.
        cut.replace("\r\n", "\r");
        frame->Memo1->setPlainText(cut.split('\r').join('\n'));
        dialog.exec();
        result = dialog.ModalResult();
        frame->hide();
        // Qt deletes child widgets with their parent, so the frame must be detached before the
        // dialog is destroyed at the end of this block.
        frame->setParent(nullptr);
    }
    return result == mrOk;
}
