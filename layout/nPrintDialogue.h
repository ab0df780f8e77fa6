// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Tprint;

// The sheets of a tiled print in the order they are printed, with their copies: rows in order,
// columns in order within a row, each selected sheet `copies` times before the next. Indexes
// are row x columns + column. Nothing for a count of copies of 0 or less.
std::vector<int> SheetPrintOrder(const std::vector<bool>& selection, int copies);

// Prints the page as the print dialogue does: several sheets one document a sheet and copy;
// one sheet whole. The composition bitmap, when there is one, is printed in place of the
// metafile. The number of documents that printed; `failed` tells whether one did not.
int PrintSheets(Tprint& printer, const platform::EnhancedMetafile& metafile, int columns, int rows,
                const std::vector<bool>& selection, double sizeFactor, int copies, bool& failed);

// The print dialogue: the page metafile shown on the current printer's paper, the printer, its
// orientation, a size factor and the sheets to print; it prints, or saves the page as an EMF
// file or (with a composition bitmap) as a bitmap. Closing it frees the composition bitmaps.
class TPrnDlg : public QDialog {
public:
    // Results besides Accepted (printed) and Rejected.
    static constexpr int kSaved = 2;

    explicit TPrnDlg(QWidget* owner = nullptr);
    ~TPrnDlg() override;

    // Loads the page metafile (an empty name asks for an "emf" file); false when there is none.
    bool Load(const std::string& file);

    void PrinterTexts();
    void SheetDetails();
    void MultiplierChange();
    void PrinterListChange();
    void SetUpButtonClick();
    void OrientationClick(bool landscape);
    void PrintButtonClick();
    void PrnToEMFClick();
    void PrnToRasterClick();
    void PreviewButClick();
    void SelectAll(bool selected);
    // A click of the preview at the point (preview pixels).
    void PreviewClick(const QPoint& point);
    void PaintPreview(QPainter& painter);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    double SizeFactor() const { return m_factor; }
    const std::vector<bool>& Selection() const { return m_selection; }
    const std::vector<QRect>& SheetRects() const { return m_sheetRects; }

    QWidget* Preview = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* PaperLabel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Details = nullptr;
    QComboBox* PrinterList = nullptr;
    QPushButton* SetUpButton = nullptr;
    QGroupBox* OrientationGroup = nullptr;
    QRadioButton* PortraitButton = nullptr;
    QRadioButton* LandscapeButton = nullptr;
    QComboBox* Multiplier = nullptr;
    QLabel* MultiplyLabel = nullptr;
    QLineEdit* Copies = nullptr;
    QLabel* CopiesLabel = nullptr;
    QPushButton* SelectAllBut = nullptr;
    QPushButton* DeselectBut = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* PrnToEMF = nullptr;
    QPushButton* PrnToRaster = nullptr;
    QPushButton* PreviewBut = nullptr;
    QPushButton* StretchBut = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Tprint& Printer() const;
    void RecomputeSheets();

    platform::EnhancedMetafile m_meta;
    double m_pageWidth = 0; // millimetres
    double m_pageHeight = 0;
    std::string m_file;
    QImage m_back;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<bool> m_selection;
    double m_ratio = 1;
    double m_factor = 1;
    double m_mmPerPixel = 1;
    std::vector<QRect> m_sheetRects;
    bool m_loading = false;
};

// Shows the dialogue on the metafile file; true when the user printed.
bool ShowPrintDialogue(const std::string& metafileFile);
