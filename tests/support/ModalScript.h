// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nFilePick.h"
#include "base/nKTdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>

namespace testsupport {

// Answers the modal windows as they show, one action for each new one, in order. An action may
// open the next modal window itself (a button whose handler shows a picker): the script goes
// on inside that window's event loop.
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
            // Outside the timer's own call, so that a window the action opens runs its own loop.
            QTimer::singleShot(0, modal, [action, modal] { action(modal); });
        });
        m_timer.start(5);
    }
    size_t Left() const { return m_actions.size(); }

private:
    std::deque<std::function<void(QWidget*)>> m_actions;
    QPointer<QWidget> m_handled;
    QTimer m_timer;
};

// The next file picker: the name typed into its name line (a file of its folder, or a new one),
// then OK.
inline std::function<void(QWidget*)> TypeIntoPicker(const std::string& name) {
    return [name](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        picker->Edit1->setText(QString::fromStdString(name));
        picker->Edit1Change();
        dialog->OKBut->click();
    };
}

// The next file picker: the named file of its folder chosen in its list, then OK.
inline std::function<void(QWidget*)> ChooseInPicker(const std::string& name) {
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

// The frame of the dialog shell shown, as the type asked for (null for another frame).
template <typename Frame>
Frame* HostedFrameOf(QWidget* modal) {
    auto* dialog = dynamic_cast<TKTdlg*>(modal);
    return dialog != nullptr ? dynamic_cast<Frame*>(dialog->HostedFrame) : nullptr;
}

} // namespace testsupport
