// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/npStretch.h"

#include "actions/ActionDispatch.h"
#include "actions/nAction.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "vector/nVector.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kShift = 1;
constexpr int kStretch = 2;
constexpr int kRevolve = 3;

struct TstretchMode {
    const char* caption;
    const char* title;
    const char* xLabel;
    const char* yLabel;
    const char* thirdLabel;
    const char* thirdStart;
    int32_t action;
    const char* thirdKey;
};

const TstretchMode& ModeOf(int mode) {
    static const TstretchMode kModes[] = {
        {"Shift co-ordinates", "Add the following constants to the coordinates", "X = X +", "Y = Y +", "", "",
         3406, ""},
        {"Stretch dimensions", "Stretch the coordinates about point...", "X =", "Y =", "Multiply by..", "1",
         3405, "factor"},
        {"Revolve", "Revolve the coordinates about point...", "X =", "Y =", "Revolve by", "0", 3407, "angle"},
    };
    return kModes[(mode >= kShift && mode <= kRevolve ? mode : kShift) - 1];
}

double PlainNumber(const std::string& text) {
    double value = 0;
    return nOS::OS().TryTextToReal(text, value) ? value : 0;
}

bool ShowStretch(int mode, const std::string& source, const std::string& target) {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(StretchCaption(mode)));
    auto* frame = new TpStretch(nullptr, mode, source, target);
    shell.PlaceFrame(frame);
    bool done = false;
    shell.OnOK = [&](QObject*) {
        done = frame->Run();
        if (done) {
            shell.SetModalResult(mrOk);
            return;
        }
        TellUser(MessageText.empty() ? "The co-ordinates could not be changed." : MessageText);
    };
    shell.exec();
    return done;
}

} // namespace

std::string StretchCaption(int mode) {
    return ModeOf(mode).caption;
}

TpStretch::TpStretch(QWidget* parent, int frameMode, const std::string& source, const std::string& target)
    : QWidget(parent), mode(frameMode), sourceFile(source), targetFile(target) {
    setObjectName("TpStretch");
    const TstretchMode& texts = ModeOf(mode);
    auto label = [this](const char* name, const QString& text, int x, int y, int width, bool right) {
        auto* made = new QLabel(text, this);
        made->setObjectName(name);
        made->setGeometry(x, y, width, 17);
        if (right)
            made->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return made;
    };
    auto edit = [this](const char* name, int y) {
        auto* made = new QLineEdit(this);
        made->setObjectName(name);
        made->setGeometry(110, y, 121, 21);
        return made;
    };
    const QString unitName = QString::fromStdString(LengthUnitName());
    Label1 = label("Label1", texts.title, 8, 8, 330, false);
    Label2 = label("Label2", texts.xLabel, 8, 38, 96, true);
    Label3 = label("Label3", texts.yLabel, 8, 68, 96, true);
    Label4 = label("Label4", texts.thirdLabel, 8, 98, 96, true);
    Label5 = label("Label5", "degrees", 238, 98, 80, false);
    unit1 = label("unit1", unitName, 238, 38, 80, false);
    unit2 = label("unit2", unitName, 238, 68, 80, false);
    Edit1 = edit("Edit1", 36);
    Edit2 = edit("Edit2", 66);
    Edit3 = edit("Edit3", 96);
    const bool third = mode == kStretch || mode == kRevolve;
    Label4->setVisible(third);
    Edit3->setVisible(third);
    Label5->setVisible(mode == kRevolve);
    resize(340, (third ? Edit3 : Edit2)->geometry().bottom() + 1 + 30);

    if (!third) {
        Edit1->setText("0");
        Edit2->setText("0");
        return;
    }
    Edit3->setText(texts.thirdStart);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    Tvector file;
    if (file.Open(source)) {
        file.GetExtents(minX, minY, maxX, maxY);
        file.Close();
    }
    Edit1->setText(QString::fromStdString(GroundLengthText((minX + maxX) / 2)));
    Edit2->setText(QString::fromStdString(GroundLengthText((minY + maxY) / 2)));
}

bool TpStretch::Run() {
    const TstretchMode& texts = ModeOf(mode);
    const double x = ParseGroundLength(Edit1->text().toStdString());
    const double y = ParseGroundLength(Edit2->text().toStdString());
    WriteOneStepScript(texts.action, sourceFile, targetFile);
    SetScriptStepReal("x", x);
    SetScriptStepReal("y", y);
    if (mode == kStretch || mode == kRevolve)
        SetScriptStepReal(texts.thirdKey, PlainNumber(Edit3->text().toStdString()));
    return RunOneStepScript() == kActionDone;
}

bool ShiftVectors(const std::string& source, const std::string& target) {
    return ShowStretch(kShift, source, target);
}

bool MultiplyVectors(const std::string& source, const std::string& target) {
    return ShowStretch(kStretch, source, target);
}

bool RotateVectors(const std::string& source, const std::string& target) {
    return ShowStretch(kRevolve, source, target);
}
