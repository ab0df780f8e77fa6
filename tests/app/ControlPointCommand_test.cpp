// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenuCommand.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "platform/Profile.h"
#include "raster/TdlgRefpt.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <filesystem>
#include <functional>

namespace {

// Answers the modal windows as they show, one action for each new one, in order.
class ModalScript {
public:
    explicit ModalScript(std::deque<std::function<void(QWidget*)>> actions) : m_actions(std::move(actions)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal == m_handled || m_actions.empty())
                return;
            m_handled = modal;
            auto action = std::move(m_actions.front());
            m_actions.pop_front();
            action(modal);
        });
        m_timer.start(5);
    }
    size_t Left() const { return m_actions.size(); }

private:
    std::deque<std::function<void(QWidget*)>> m_actions;
    QPointer<QWidget> m_handled;
    QTimer m_timer;
};

// The next picker: the name typed (a new file).
std::function<void(QWidget*)> PickerAnswer(const std::string& name) {
    return [name](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        picker->Edit1->setText(QString::fromStdString(name));
        picker->Edit1Change();
        dialog->OKBut->click();
    };
}

// The next picker: the file of the picker's folder chosen in its list.
std::function<void(QWidget*)> PickerChoice(const std::string& name) {
    return [name](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        picker->Timer1Timer();
        for (int i = 0; i < picker->FileView->topLevelItemCount(); ++i)
            if (picker->FileView->topLevelItem(i)->text(0).toStdString() == name)
                picker->FileViewClick(picker->FileView->topLevelItem(i));
        dialog->OKBut->click();
    };
}

class ControlPointCommand : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        RememberLocation(kGeneralPickSlot, m_folder.path());
        Tvector out;
        ASSERT_TRUE(out.CreateFile(path("ref.dra")));
        for (const auto& [name, x, y] :
             {std::tuple{"Church", 1000.0, 2000.0}, std::tuple{"Mill", 1800.0, 2400.0}}) {
            gobRecPtr object = NewObjectRecord();
            object->kind = 3;
            AddObjectNode(object.get(), x, y);
            SetObjectString(object->name, name);
            RecalcObjectExtents(object.get());
            ASSERT_TRUE(out.WriteObject(object.get()));
        }
        out.Close();
    }
};

TEST_F(ControlPointCommand, NewControlFileTakesThePointsOfTheChosenDrawing) {
    std::string caption;
    int columns = 0;
    std::vector<std::string> names;
    ModalScript script({PickerAnswer("points.clp"), PickerChoice("ref.dra"), [&](QWidget* modal) {
                            auto* dialog = static_cast<TKTdlg*>(modal);
                            caption = dialog->windowTitle().toStdString();
                            auto* frame = dynamic_cast<TdlgRefpt*>(dialog->HostedFrame);
                            ASSERT_NE(frame, nullptr);
                            columns = frame->VisibleColumnCount();
                            for (const refPt& point : frame->Points)
                                names.push_back(point.name);
                            dialog->OKBut->click();
                        }});
    DoMenuCommand(nullptr, nullptr, "", 1137, -2, 0, "");
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(caption, "Control points: points.clp");
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Church", "Mill"}));
    const std::string clp = path("points.clp");
    EXPECT_EQ(platform::GetPrivateProfileString("ref", "refs", "", clp), "Church,Mill");
    EXPECT_EQ(platform::GetPrivateProfileString("Mill", "geo y", "", clp), "2400.000000");
    EXPECT_EQ(std::filesystem::path(platform::GetPrivateProfileString("ref", "dra", "", clp)).filename(),
              "ref.dra");
}

TEST_F(ControlPointCommand, CancellingTheDrawingChoiceWritesNoControlFile) {
    ModalScript script({PickerAnswer("points.clp"),
                        [](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); }});
    DoMenuCommand(nullptr, nullptr, "", 1137, -2, 0, "");
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path("points.clp")));
}

} // namespace
