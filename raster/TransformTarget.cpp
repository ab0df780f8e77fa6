// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TransformTarget.h"

#include "base/nFilePick.h"
#include "base/nKTdlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Asks where the result of an image operation goes. The frame starts with the original file as its
// result; ChooseOption replaces it as the user switches options, and ChooseTransformTarget reads
// it once the dialog is accepted.
constexpr int kWidth = 360;
constexpr int kNoteLineHeight = 16;
constexpr int kImageSlot = 5;

int LineCount(const std::string& text) {
    int lines = 1;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

} // namespace

TTarget::TTarget(const std::string& file, const std::string& filter, const std::string& note, QWidget* owner)
    : QWidget(owner), m_file(file), m_filter(filter), m_result(file) {
    int top = 8;
    if (!note.empty()) {
        Memo1 = new QPlainTextEdit(QString::fromStdString(note), this);
        Memo1->setReadOnly(true);
        // A long note wraps, so it gets room for about one line per 50 characters.
        const int lines = LineCount(note) + static_cast<int>(note.size() / 50);
        const int height = kNoteLineHeight * lines + 6;
        Memo1->setGeometry(8, top, kWidth - 16, height);
        top += height + 10;
    }
    auto* originalLabel = new QLabel("Original file name", this);
    originalLabel->setGeometry(8, top, kWidth - 16, 16);
    OriginalName = new QLabel(QString::fromStdString(file), this);
    OriginalName->setGeometry(8, top + 18, kWidth - 16, 16);
    auto* optionLabel = new QLabel("Choose option", this);
    optionLabel->setGeometry(8, top + 42, kWidth - 16, 16);
    OptionList = new QComboBox(this);
    OptionList->addItems({"Overwrite the original file", "Write to a new file"});
    OptionList->setGeometry(8, top + 60, kWidth - 16, 22);
    NewNameLabel = new QLabel("New file name", this);
    NewNameLabel->setGeometry(8, top + 90, kWidth - 16, 16);
    NewName = new QLabel(this);
    NewName->setGeometry(8, top + 108, kWidth - 16, 16);
    NewNameLabel->hide();
    NewName->hide();
    // The activated signal comes only from the user's choice, so setCurrentIndex in ChooseOption
    // does not call that method again. Choosing the second option once more reopens the picker.
    QObject::connect(OptionList, &QComboBox::activated, this, [this](int index) { ChooseOption(index); });
    resize(kWidth, top + 132);
}

void TTarget::ChooseOption(int option) {
    if (OptionList->currentIndex() != option)
        OptionList->setCurrentIndex(option);
    if (option == 0) {
        m_result = m_file;
        NewNameLabel->hide();
        NewName->hide();
        return;
    }
    std::string chosen;
    // The result is emptied before the picker runs, so a cancelled choice leaves it empty and not
    // at the original or an earlier file.
    m_result.clear();
    if (ChooseSaveFile(kImageSlot, chosen, m_filter))
        m_result = chosen;
    NewName->setText(QString::fromStdString(m_result));
    NewNameLabel->show();
    NewName->show();
}

std::string ChooseTransformTarget(const std::string& file, const std::string& filter,
                                  const std::string& note) {
    TKTdlg dialog;
    dialog.setWindowTitle("Transform file");
    auto* frame = new TTarget(file, filter, note);
    dialog.PlaceFrame(frame);
    // Empty stands both for a cancelled dialog and for a new file that was not chosen.
    if (dialog.exec() != mrOk)
        return {};
    return frame->Result();
}
