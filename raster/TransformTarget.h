// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QPlainTextEdit;

// The frame "Transform file": where an operation on an image writes its result. The first
// option overwrites the original file; the second asks for a new file (file slot 5, with the
// frame's filter) and shows it under "New file name". A note, when given, is shown above.
class TTarget : public QWidget {
public:
    TTarget(const std::string& file, const std::string& filter, const std::string& note,
            QWidget* owner = nullptr);
    // The file written to: the original, the new file chosen, or empty when the second option
    // is selected without a file.
    std::string Result() const { return m_result; }
    // Selects an option (0 overwrite, 1 new file); the second runs the picker.
    void ChooseOption(int option);

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* OriginalName = nullptr;
    QComboBox* OptionList = nullptr;
    QLabel* NewNameLabel = nullptr;
    QLabel* NewName = nullptr;

private:
    std::string m_file;
    std::string m_filter;
    std::string m_result;
};

// The dialog round `TTarget`: the file to write, or empty when cancelled.
std::string ChooseTransformTarget(const std::string& file, const std::string& filter,
                                  const std::string& note);
