// SPDX-License-Identifier: GPL-3.0-or-later
// The "Combine surfaces" dialogue.
#include "surface/nsData.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nTypes_colours.h"
#include "platform/Canvas.h"
#include "prefs/nLfnBook.h"
#include "surface/nsManage1.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The validity mark: a red cross and "invalid", or a tick and "valid".
class TvalidityMark : public QWidget {
public:
    // The size is fixed because paintEvent draws at absolute pixel positions: the strokes reach
    // down to 33 and the word starts at 35, so a smaller widget would clip them.
    explicit TvalidityMark(TsDataDlg* dialog) : QWidget(dialog), m_dialog(dialog) { setFixedSize(60, 52); }

protected:
    // The mark keeps no state of its own and asks the dialogue at each paint, so a change in
    // validity shows only once FormulaChange has called update().
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const bool valid = m_dialog->Valid();
        const QColor colour = valid ? platform::QColorOf(UiGreens[0]) : QColor(Qt::red);
        painter.setPen(QPen(colour, 3));
        if (valid) {
            painter.drawLine(10, 25, 18, 33);
            painter.drawLine(18, 33, 33, 3);
        } else {
            painter.drawLine(3, 3, 33, 33);
            painter.drawLine(3, 33, 33, 0);
        }
        // drawText takes the baseline, so adding the font's ascent puts the top of the word at 35,
        // just under the strokes.
        painter.drawText(QPoint(3, 35 + painter.fontMetrics().ascent()), valid ? "valid" : "invalid");
    }

private:
    TsDataDlg* m_dialog;
};

} // namespace

// Builds both pages before any signal is connected, so no handler can run against a widget that
// does not exist yet.
TsDataDlg::TsDataDlg(QWidget* owner) : QWidget(owner) {
    auto* column = new QVBoxLayout(this);
    Tabs = new QTabBar(this);
    Tabs->addTab("Settings");
    Tabs->addTab("Files");
    column->addWidget(Tabs);
    Pages = new QStackedWidget(this);
    column->addWidget(Pages);

    auto* settings = new QWidget(Pages);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(new QLabel("Equation for combining surfaces", settings), 0, 0, 1, 3);
    FormulaEdit = new QLineEdit(settings);
    grid->addWidget(FormulaEdit, 1, 0, 1, 2);
    // The mark takes the dialogue as its constructor argument because it keeps that pointer for
    // Valid(); only then is it moved to the settings page, where it is laid out.
    Mark = new TvalidityMark(this);
    Mark->setParent(settings);
    grid->addWidget(Mark, 1, 2, 2, 1);
    grid->addWidget(new QLabel("Surfaces", settings), 2, 0);
    grid->addWidget(new QLabel("Terms", settings), 2, 1);
    SurfaceList = new QListWidget(settings);
    TermList = new QListWidget(settings);
    for (const char* term : {"+", "-", "*", "/", "LEAST", "GREATEST"})
        TermList->addItem(term);
    grid->addWidget(SurfaceList, 3, 0);
    grid->addWidget(TermList, 3, 1);
    CreateButton = new QPushButton("Create new combined surface", settings);
    HelpButton = new QPushButton("Help", settings);
    grid->addWidget(CreateButton, 4, 0);
    grid->addWidget(HelpButton, 4, 1);
    // Pages are added in the same order as the tabs, since SelectTab uses the tab number as the
    // page number: 0 is Settings, 1 is Files.
    Pages->addWidget(settings);

    FilePage = new TsManage1(Pages);
    FilePage->SetLetters(true);
    Pages->addWidget(FilePage);

    connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    connect(HelpButton, &QPushButton::clicked, this, [] { OpenHelpBook(BaseFolder + "combining.lfn"); });
    // textEdited comes from typing and not from setText, so replacing the text here does not call
    // this handler again. setText moves the cursor to the end, hence the saved position.
    connect(FormulaEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typed in upper case.
        const int at = FormulaEdit->cursorPosition();
        FormulaEdit->setText(text.toUpper());
        FormulaEdit->setCursorPosition(at);
    });
    connect(FormulaEdit, &QLineEdit::textChanged, this, [this] { FormulaChange(); });
    const auto clicked = [this](QListWidget* list) {
        // The selection is cleared after each click so that the list acts as a set of buttons
        // rather than showing a lasting choice.
        connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
            AddText(item->text().toStdString());
            list->clearSelection();
        });
    };
    clicked(SurfaceList);
    clicked(TermList);
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateClick(); });
    // Adding the first tab made tab 0 current before the signal was connected. The dialogue starts
    // on Files, with the Create button disabled until Settings is opened.
    Tabs->setCurrentIndex(1);
    SelectTab(1);
}

// Opening Settings reloads the surfaces from the file page, so changes made to the file list take
// effect at that moment and not before.
void TsDataDlg::SelectTab(int tab) {
    if (Tabs->currentIndex() != tab) {
        Tabs->setCurrentIndex(tab); // comes back here
        return;
    }
    Pages->setCurrentIndex(tab);
    if (tab != 0) {
        CreateButton->setEnabled(false);
        return;
    }
    Data.Clear();
    SurfaceList->clear();
    for (const std::string& file : FilePage->Files()) {
        // The first file that is refused ends the loop, so the files after it get no letter and
        // the letters shown have no gaps.
        if (!Data.AddSurface(file))
            break;
        // The count is read before the item is added: an empty list gives A, and a list of two
        // gives C.
        SurfaceList->addItem(QString(QChar('A' + SurfaceList->count())));
    }
    // Data has just been cleared and refilled, so the formula is handed over again and its
    // validity is judged against the new surfaces.
    FormulaChange();
}

// Upper-cases the text again because text set by code does not pass through the typing handler.
// "FIRST VALID" must match exactly; it sets a flag in place of a formula and is not given to
// SetFormula.
void TsDataDlg::FormulaChange() {
    const std::string text = FormulaEdit->text().toUpper().toStdString();
    firstValid = text == "FIRST VALID";
    Data.firstValid = firstValid;
    if (!firstValid)
        Data.SetFormula(text);
    Mark->update();
    // SelectTab switches the page before it calls here, so this test already sees the new page.
    CreateButton->setEnabled(Pages->currentIndex() == 0 && Valid());
}

// Appends at the end wherever the cursor stands, with no space between: clicking A, + and B gives
// "A+B". setText raises textChanged, which runs FormulaChange.
void TsDataDlg::AddText(const std::string& text) {
    FormulaEdit->setText(FormulaEdit->text() + QString::fromStdString(text));
}

void TsDataDlg::CreateClick() {
    std::string chosen;
    if (ChooseSaveFile(kGeneralPickSlot, chosen, "ter")) {
        target = chosen;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The grid is staged beside the target and takes its name only when whole.
        written = Data.WriteGrid(target);
        QApplication::restoreOverrideCursor();
    }
    // The frame may sit in a window of another class; then the cast gives null and there is no
    // modal result to set.
    if (auto* shell = dynamic_cast<TKTdlg*>(window()))
        shell->SetModalResult(mrYes);
}

bool OpenCombineDialog() {
    nOS::EnsureOS();
    TKTdlg dialog;
    dialog.setWindowTitle("Combine surfaces");
    auto* frame = new TsDataDlg;
    dialog.PlaceFrame(frame);
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Quit");
    dialog.exec();
    // The answer is whether a grid was written, so the result of exec is not used.
    return frame->written;
}
