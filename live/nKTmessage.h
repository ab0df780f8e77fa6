// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QPlainTextEdit;

// The message list: a frame holding one memo, shown in the dialog shell to list several lines
// of text (the findings of the data rules, for one).
class Tmessagenote : public QWidget {
public:
    explicit Tmessagenote(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
};

// Shows the frame in the dialog shell under the caption, its memo filled with the text cut at
// carriage returns (one line per part); true when closed with OK. The frame stays the caller's:
// it is taken out of the dialog before the dialog goes.
bool ShowMessageList(Tmessagenote* frame, const std::string& caption, const std::string& text);
