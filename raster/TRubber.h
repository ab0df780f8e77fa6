// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TliveLay;
class TrubberData;

// The settings frame of the rubber-sheet manager: the grid's centre, cell width, columns and
// rows, the whole-grid revolve, magnify and shift, the live bitmap's resolution and colours,
// saving and loading the transformation (".rub") and applying it for good. The model is the live
// layer's (`TliveLay::Rubber`), asked for anew at every step, since clearing the live layer frees
// it; without a model every step does nothing. Lengths are shown and typed in the current length
// unit and kept in metres.
class TRubber : public QWidget {
public:
    TRubber(QWidget* parent, TliveLay* live);

    TrubberData* Model() const;
    // 10 x 10 cells, no revolve, magnify 1, no shift; over the image (its extent, the cell a
    // tenth of its larger side and the view 500 pixels across it) or, without one, cells of 50
    // view pixels in whole ground units round the model's view centre; then a fresh grid.
    void SetupGrid(const std::string& image);
    void ShowValues();
    void UpdateEnabling();
    void SetPending(bool flag);
    // Redraws the map and the live layer (command 8637).
    void Refresh();
    void SetMode(bool withoutImage);
    // Rewrites the live drawing through the sheet (one undo snapshot) and, with a live bitmap,
    // saves its warped copy (command 8654); the sheet is switched off as soon as the drawing is
    // rewritten, so that it is never applied twice. True when everything asked for was done
    // (the done event has then run).
    bool ApplyPermanently();
    // The pickers' side (file slot 5), then the file work.
    void SaveTransformation();
    void LoadTransformation();
    bool SaveTransformationTo(const std::string& file);
    bool LoadTransformationFrom(const std::string& file);

    std::string liveDrawing;
    bool withoutImage = false;
    QPushButton* refreshButton = nullptr; // the window's "Refresh display"
    std::function<void()> doneEvent;
    // Names the target image of a permanent save; the file picker unless a caller sets another.
    std::function<bool(std::string&)> chooseTarget;

    QLabel* Label1 = nullptr;
    QLineEdit* xedit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* yedit = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* celledit = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* xstepsedit = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* ystepsedit = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* revolveedit = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* magnifyEdit = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* shiftXedit = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* shiftYedit = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* label12 = nullptr;
    QPushButton* saveBut = nullptr;
    QPushButton* LoadBut = nullptr;
    QGroupBox* BitmapGroup = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* ApplyBox = nullptr;
    QPushButton* permanentBut = nullptr;
    QPushButton* RefreshBut = nullptr;
    QPushButton* LoadBitmapBut = nullptr;
    QPushButton* ClearBut = nullptr;
    QPushButton* refBut = nullptr;
    QLabel* Label16 = nullptr;

private:
    void LengthEdited(QLineEdit* edit, double TrubberData::*field, bool reset);
    void CountEdited(QLineEdit* edit, int TrubberData::*field);
    void NumberEdited(QLineEdit* edit, bool revolve);
    void ApplyBoxClicked();
    void ResolutionChosen(int resolution);

    TliveLay* m_live = nullptr;
    bool m_showing = false;
};
