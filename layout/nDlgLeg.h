// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "layout/nLegItem.h"
#include "platform/Canvas.h"
#include "styles/TStyleRec.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Legends: a list of style samples with captions under an optional title, defined in one
// section of an ini file (a page or map project keeps it in "legend") and drawn with the styles
// of a style set file.
//
// Section keys: "items", "item N" (kind word, style number, caption), "font", "bold", "italic",
// "font colour", "font size" (mm), "title", "title font", "title bold", "title italic", "title
// font colour", "title font size" (mm), "width" (mm) and "margin" (mm). A stored caption may hold
// "|": the text before it is drawn beside the sample, the text after it is the object label the
// sample shows ("Abc" without a bar).
//
// The legend is drawn on a page metafile canvas in tenths of a millimetre with y up and its
// origin at the legend's bottom-left corner; lengths below are millimetres.

enum TlegKind : int32_t { LegendLine = 1, LegendPolygon = 2, LegendPoint = 3 };

struct TlegEntry {
    std::string caption; // as stored, "|" part included
    int32_t kind = LegendPoint;
    uint16_t style = 0;
};

// The kind of an item's kind word: exactly "line" 1, exactly "polygon" 2, anything else 3.
int32_t LegendKindOfWord(const std::string& word);
std::string LegendWordOfKind(int32_t kind);
// An item value split into kind, style number (16 bits) and stored caption.
TlegEntry ParseLegendItem(const std::string& value);
// The caption drawn beside the sample (before the first "|") and the object label (after it,
// else "Abc").
std::string LegendCaptionPart(const std::string& stored);
std::string LegendLabelPart(const std::string& stored);

class Tleg {
public:
    // Reads the section (a missing "margin" is first written into it as 2.5).
    Tleg(const std::string& iniFile, const std::string& section, const std::string& styleSetFile);

    // Replaces the whole section by the legend held here; false when it could not be written.
    bool SaveToIni(const std::string& iniFile, const std::string& section) const;
    // The item's height in millimetres; sets `lineCount`.
    double MeasureItem(platform::DeviceContext& canvas, int index);
    void DrawTitle(platform::DeviceContext& canvas, double x, double y);
    void DrawItemText(platform::DeviceContext& canvas, int index, double x, double y);
    // Sample and caption of an item in the slot whose bottom is y and whose height is h.
    void DrawItem(platform::DeviceContext& canvas, int index, int32_t kind, int styleNumber, double x,
                  double y, double innerWidth, double h);
    // The sample in a rectangle of canvas units at u units per millimetre; at 3 (the editor's
    // grid on the screen) the style number is written in the sample's corner.
    void DrawSample(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle, int styleNumber,
                    int32_t kind, const TStyleRec& record, double unitsPerMM, const std::string& label);
    void DrawLegend(platform::DeviceContext& canvas, double height);
    // The legend's height as drawn: margins, title and every item.
    double TotalHeight();
    // The legend as an enhanced-metafile file whose height fits its content; false with
    // `fileError` when it cannot be written.
    bool WriteEmf(const std::string& targetFile);
    // One item, or the title alone for index -1.
    bool WritePartEmf(int index, const std::string& targetFile);

    std::string iniFile;
    std::string section;
    std::string styleSetFile;
    std::string font = "Arial";
    bool bold = false;
    bool italic = false;
    int32_t fontColour = 0;
    double fontSize = 3;
    std::string titleFont = "Arial";
    bool titleBold = false;
    bool titleItalic = false;
    int32_t titleFontColour = 0;
    double titleFontSize = 3.5;
    int32_t lineCount = 1;
    TlegItem samplePainter;
    std::vector<TlegEntry> items;
    std::string title;
    double width = 65;
    double margin = 2.5;
    std::string fileError;

private:
    void SelectItemFont(platform::DeviceContext& canvas) const;
    int Available() const;
    // The words of a caption by the measuring rule: split at every blank.
    static std::vector<std::string> Words(const std::string& caption);
};

// Draws the legend of the section, at the given width, on a canvas of the given size (mm).
void DrawLegendBox(platform::DeviceContext& canvas, const std::string& iniFile, const std::string& section,
                   const std::string& styleSetFile, double width, double height);
// Writes the legend of the section to an enhanced-metafile file; false with a message naming
// the file when it cannot be written.
bool MakeLegendEmf(const std::string& iniFile, const std::string& section, const std::string& styleSetFile,
                   const std::string& targetFile, std::string* error = nullptr);

class QStackedWidget;
class TownerDrawTabs;
class TownerDrawCombo;
class QTableWidget;
class QLineEdit;
class QLabel;
class QPushButton;
class QTimer;
class TemfFrame;
class TDlgFont;

// The legend editor: items (kind, style, caption and object label), caption and title fonts,
// title, width and margin, and a preview that can be saved as an ".emf" file. It works on its
// own `Tleg`; the caller writes it back with `Tleg.SaveToIni`.
class TDlgLeg : public QWidget {
public:
    TDlgLeg(QWidget* owner, const std::string& iniFile, const std::string& section,
            const std::string& styleSetFile);
    ~TDlgLeg() override;

    Tleg& Legend() { return *m_legend; }
    // Called after each tab change so the shell fits the frame.
    std::function<void()> refit;

    // The actions of the items page, for the buttons and for callers.
    void NewItem(int32_t kind);
    void DeleteItem();
    void MoveItem(int step);
    // The style chosen in the drop-down of a row: style number and the style's name as caption.
    void ChooseStyle(int row, int styleNumber);
    // The caption editor for a row; true when it was changed.
    bool EditRowCaption(int row);
    // Renews "legtemp.ini" and "legtemp.emf" of the temporary folder and the preview.
    void RenewPreview();
    void SaveEmfAs();
    // The font frames' bold, italic and colour copied into the legend.
    void TakeFontFlags();

    TownerDrawTabs* tabs = nullptr;
    QStackedWidget* pages = nullptr;
    QTableWidget* grid = nullptr;
    QPushButton* newPolygon = nullptr;
    QPushButton* newLine = nullptr;
    QPushButton* newPoint = nullptr;
    QPushButton* deleteItem = nullptr;
    QPushButton* moveUp = nullptr;
    QPushButton* moveDown = nullptr;
    TownerDrawCombo* styleList = nullptr;
    QLineEdit* titleField = nullptr;
    QLineEdit* widthField = nullptr;
    QLineEdit* marginField = nullptr;
    QPushButton* saveEmf = nullptr;
    TemfFrame* preview = nullptr;
    std::vector<std::string> styleNames;
    std::string newItemCaption;

private:
    void FillGrid();
    void UpdateButtons();
    void TabChanged(int index);
    void CellClicked(int row, int column);
    void BuildFontPage(QWidget* page, bool titleFont);
    void BuildPreviewPage(QWidget* page);
    void WidthOrMarginChanged();
    void StyleChosen(int index);
    void DrawSampleCell(TDC& dc, int row, const platform::CanvasRect& rectangle, int state);
    void DrawCaptionCell(TDC& dc, int row, const platform::CanvasRect& rectangle, int state);

    std::unique_ptr<Tleg> m_legend;
    QWidget* m_captionFontPage = nullptr;
    QWidget* m_titlePage = nullptr;
    QWidget* m_previewPage = nullptr;
    TDlgFont* m_captionFont = nullptr;
    TDlgFont* m_titleFont = nullptr;
    uint8_t m_bold = 0, m_italic = 0, m_titleBold = 0, m_titleItalic = 0;
    TColorRef m_colour = 0, m_titleColour = 0;
    QTimer* m_columnTimer = nullptr;
    int m_editRow = -1;
};

// The caption editor: "Caption" and, when the style shows labels for the kind, "Object label".
bool EditCaption(std::string& caption, std::string& objectLabel, int32_t kind, const TStyleRec& style);
// Whether the style shows its object label for the item kind (the test of the sample painter).
bool StyleShowsLabel(int32_t kind, const TStyleRec& style);

// The legend editor dialog "Edit legend"; on OK the legend is written back to the section.
// True on OK.
bool EditLegend(const std::string& iniFile, const std::string& section, const std::string& styleSetFile);
