// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vectortools/Tvmap.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTimer;

// The VMap Level 0 dialogue: finds the disc (a CD-ROM mount holding "VMAPLV0", the program's
// data folder, or a folder the user names), lets the user drag the area on a small world map
// and extracts one theme of it into a drawing, or writes a project with one layer per theme.
// The extent and the choices are kept in "vmap.ini" of the configuration folder, [vmap0].

std::string VmapSettingsPath();
// The layer name of a theme in a generated project ("boundary", "water" ...).
std::string VmapLayerName(int theme);

// The extent page: the world picture "vmap.bmp" (made once from "llworld.dra" of the program
// folder) at 5 pixels per degree, centred on the extent's centre.
class TDlgVmap1 : public QWidget {
public:
    explicit TDlgVmap1(QWidget* parent = nullptr);
    ~TDlgVmap1() override;
    void SaveSettings() const;
    void mapPaint(QPainter& painter, const QRect& box);
    void mapMouseDown(const QPoint& at);
    void mapMouseMove(const QPoint& at);
    void mapMouseUp();
    void Edit2Change();

    QImage picture;
    double x = 0, y = 0, width = 10, height = 10;
    static constexpr double kPixelsPerDegree = 5;
    QWidget* map = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;

private:
    bool m_dragging = false;
    QPoint m_dragStart;
    double m_startX = 0, m_startY = 0;
};

// The extract page: one theme of the extent into a drawing file.
class TDlgVmap2 : public QWidget {
public:
    TDlgVmap2(Tvmap& reader, QWidget* parent = nullptr);
    // Makes "vextract.dra" in the temporary folder; false (with the "No tiles" box) when none.
    bool MakeExtract();
    void Button1Click();
    QListWidget* List = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    Tvmap& m_reader;
};

// The project page: a project with one layer per chosen theme.
class TDlgVmap3 : public QWidget {
public:
    TDlgVmap3(Tvmap& reader, QWidget* parent = nullptr);
    void SelectStoredThemes();
    void ListClick();
    // The extracts of the chosen themes; the themes that gave one. The "No tiles" box when none.
    std::vector<int> MakeExtracts();
    // Writes the project (and its layer folder) from the extracts; false when it could not.
    bool WriteProject(const std::string& projectFile, const std::vector<int>& themes) const;
    void Button1Click();
    std::vector<int> SelectedThemes() const;
    QListWidget* List = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    Tvmap& m_reader;
};

// Asks for the "VMAPLV0" folder when no disc was found.
class TVmapDir : public QWidget {
public:
    explicit TVmapDir(QWidget* parent = nullptr);
    // Checks a chosen folder: true with the disc root (the folder up to "VMAPLV0") and the
    // library; false with the message shown.
    static bool CheckFolder(const std::string& folder, std::string& root, int& library);
    // The folder chosen in a dialogue of its own, empty when none.
    static std::string Ask(int& library);
    void Button1Click();
    QPushButton* Button1 = nullptr;
    std::string chosenRoot;
    int chosenLibrary = 2;
};

class TDlgVmap : public QWidget {
public:
    explicit TDlgVmap(QWidget* parent = nullptr);
    ~TDlgVmap() override;
    // Looks for a library on the CD-ROM mounts, then in the data folder; true when one was set.
    bool FindDisc();
    void ShowPage(int index);

    Tvmap reader;
    QTabBar* Tabs = nullptr;
    QLabel* Label1 = nullptr;
    TDlgVmap1* page1 = nullptr;
    TDlgVmap2* page2 = nullptr;
    TDlgVmap3* page3 = nullptr;
};

// The dialogue "VMAP0 - Digital Chart of the World"; true when closed with its OK button.
bool OpenVmapDialog();
