// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDlgColour;

// The "Visibility" page of the layer set-up: hide the layer, its drop-in and drop-out scales,
// notes, its place in the project's list of layers and, for one-bit images, the colour of the
// black pixels. Keys of [Map-layer N]: "hidden", "drop in", "drop out", "lines" with "line 1"
// ..., "colour". Every change is written at once (the drop scales also while loading, as the
// map reads them), and every change the user makes flags the project as changed (command 1041).
class TDlgAttr : public QWidget {
public:
    explicit TDlgAttr(QWidget* owner = nullptr);
    // Saves the notes, unless the layer was cleared.
    ~TDlgAttr() override;

    // Shows the current screen scale of the project's view.
    void SetProjectFile(const std::string& file);
    void SetFileType(int32_t fileType);
    void LoadLayer(const std::string& section);

    void HideBoxClick();
    void DropInChange(bool byUser);
    void DropOutChange(bool byUser);
    void MemoChange();
    void ClearButClick();
    void UpButClick();
    void DownButClick();
    void ColourChanged();
    void SaveNotes();
    void EnableDropScales();

    int LayerNumber() const { return m_layer; }
    const std::string& Section() const { return m_section; }
    bool Cleared() const { return m_cleared; }

    // Called after "Clear layer", "Move layer up" and "Move layer down".
    std::function<void()> OnLayerChanged;
    // Told the layer's new number after a move, 0 after it was cleared (the set-up follows it).
    std::function<void(int newNumber)> OnLayerMoved;

    QLabel* ScaleLabel = nullptr;
    QCheckBox* HideBox = nullptr;
    QLabel* DropInLabel = nullptr;
    QLineEdit* DropInEdit = nullptr;
    QLabel* DropOutLabel = nullptr;
    QLineEdit* DropOutEdit = nullptr;
    QLabel* NotesLabel = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPushButton* ClearBut = nullptr;
    QPushButton* UpBut = nullptr;
    QPushButton* DownBut = nullptr;
    TDlgColour* ColourFrame = nullptr;

private:
    void EnableMoves();
    void Moved(int newNumber);
    void AddColourFrame();

    std::string m_file;
    std::string m_section;
    int32_t m_fileType = 0;
    int m_layer = 0;
    int m_layerCount = 0;
    TColorRef m_colour = 0;
    bool m_cleared = false;
    bool m_loading = false;
};
