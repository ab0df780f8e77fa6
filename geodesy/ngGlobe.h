// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/ngGlobeMap.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTimer;
class TDlgColour;

// The "Global projection" dialog: the settings of the globe view on the left, a live preview
// of the rendered picture on the right, and a second page with the fill colour of every country.
// Settings live in the settings file ("globe.ini" beside the world map, section [globe]):
// colours and the earth radius are written the moment they change, the centre and box edits
// when a render reads them. Each render replaces "globe.emf" and "globe.dra" in the temporary
// folder.

// The colours page: one row per distinct object text of the source file (its display label or
// its id), each with its id and fill colour, and the fields for all countries, the sea and the
// graticule.
class TgGlobe1 : public QWidget {
public:
    TgGlobe1(QWidget* parent, const std::string& settingsFile);

    struct Row {
        std::string text, id;
        platform::ColourRef colour = 0;
    };
    // Reads every object of the file; rows sorted by text, one per text.
    void Fill(const std::string& sourceFile);
    const std::vector<Row>& Rows() const { return m_rows; }
    // The colour dialog on a row; the choice is stored under the row's id.
    void PickRowColour(int row);
    // Every row, and every row's id in the settings, takes the colour.
    void SetAllColours(platform::ColourRef colour);

    QListWidget* List = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "List by Display label"
    QRadioButton* RadioButton2 = nullptr; // "List by ID"
    TDlgColour* AllColour = nullptr;
    TDlgColour* SeaColour = nullptr;
    TDlgColour* GridColour = nullptr;

private:
    void ShowRows();
    std::string m_settingsFile;
    std::string m_sourceFile;
    std::vector<Row> m_rows;
    platform::ColourRef m_all = 0, m_sea = 0, m_grid = 0;
};

class TgGlobe : public QWidget {
public:
    TgGlobe(QWidget* parent, const std::string& settingsFile, const std::string& sourceFile, int kind);

    // Lays the frame out for the kind: which controls show, their captions and values, and the
    // kind's scale.
    void SetUpKind();
    // Reads the edits, renders at the size and repaints the preview; failures of a stage are
    // shown in one message.
    void Render(double widthMm, double heightMm);
    void StartTimer();
    void ShowTab(int tab);

    TglobeMap& Map() { return m_map; }
    int Kind() const { return m_map.projection.kind; }
    TgGlobe1* ColoursFrame() const { return m_colours; }
    std::string PicturePath() const;
    std::string DrawingPath() const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10,
        *Label11, *Label12, *Label13;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9;
    QCheckBox *CheckBox1, *CheckBox2;
    QTabBar* Tabs;
    QWidget* SettingsPage;
    QWidget* Preview;
    QTimer* Timer1;

private:
    void ReadEdits();
    void ChangeProjection();
    void ChooseSource();
    void SaveCopy(const std::string& source, const std::string& extension);
    void AngleButton(QLineEdit* edit, bool longitude);

    TglobeMap m_map;
    std::string m_settingsFile;
    TgGlobe1* m_colours = nullptr;
};

// The dialog on the world map "llworld.dra" of the program folder, after the user chose a
// projection; a message and nothing more when the map is not there.
void GlobeDialog();
// The dialog on a settings file and source file, for the projection of the keyword.
void RunGlobeDialog(const std::string& settingsFile, const std::string& sourceFile,
                    const std::string& keyword);
