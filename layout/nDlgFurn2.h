// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;

// The "Location" page of the furniture box dialog: the six distances of the box in the paper
// size unit (stored in millimetres) and the corner it is anchored to. A distance is written only
// while its field has the focus and reads as a number not below 0; the anchor enables the edges
// it measures from.
class TDlgFurn2 : public QWidget {
public:
    TDlgFurn2(QWidget* owner, const std::string& iniFile, const std::string& section);

    // Field order: left, top, width, height, right, bottom.
    void DistanceEdited(int field);
    void AnchorChange();

    std::array<QLineEdit*, 6> Fields{};
    std::array<QLabel*, 6> Units{};
    QComboBox* AnchorList = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_file;
    std::string m_section;
    bool m_anchorWritten = false;
};

// The stored key of a distance field (left, top, width, height, right, bottom).
const char* LocationKey(int field);
