// SPDX-License-Identifier: GPL-3.0-or-later
// A started main window whose menu items are clicked as the user clicks them, and the answers
// the modal windows they open get one after the other.
#pragma once

#include "app/basicwin.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menuclick {

// Answers the modal windows one after the other: each new one gets the next answer.
class ModalAnswers {
public:
    explicit ModalAnswers(std::vector<std::function<void(QWidget*)>> answers)
        : m_answers(std::move(answers)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal == m_last || m_next >= m_answers.size())
                return;
            m_last = modal;
            m_answers[m_next++](modal);
        });
        m_timer.start();
    }
    size_t Answered() const { return m_next; }

private:
    std::vector<std::function<void(QWidget*)>> m_answers;
    size_t m_next = 0;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

// The main window started over the test folder, with the program's own file picker.
class MenuClickTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_savedSwitches = PreferenceSwitches;
        PreferenceSwitches.useWindowsFilePicker = true;
        platform::ClearRecordedMessages();
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path() + "program/";
        std::filesystem::create_directories(BaseFolder);
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->CreateMapFrame(0);
        m_window->StartWindow("", "");
        apptest::Drain();
        SetMainFormWindow(m_mainForm->Handle());
    }
    void TearDown() override {
        apptest::Drain();
        m_window.reset();
        platform::ClearRecordedMessages();
        BaseFolder = m_savedBase;
        PreferenceSwitches = m_savedSwitches;
        AppTest::TearDown();
    }

    bool Click(const std::string& name) {
        EXPECT_TRUE(m_window->MenuItemRuns(name)) << name;
        TmenuClick click;
        click.name = name;
        return m_window->MenuItemClick(click);
    }
    std::string LastMessage() const {
        const auto& messages = platform::RecordedMessages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }

    std::unique_ptr<TKartolo> m_window;

private:
    std::string m_savedBase;
    TpreferenceSwitches m_savedSwitches;
};

} // namespace menuclick
