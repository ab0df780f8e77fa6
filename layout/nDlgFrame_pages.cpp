// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the frame editor: grid, graticule, scale bars and the three text pages. Each
// writes every change straight into the record it was made for.
#include "layout/nDlgFrame.h"

#include "base/nUnits.h"
#include "layout/nDlgFont2.h"
#include "styles/nDlgColour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

using Rows = std::vector<std::pair<std::string, int32_t>>;

// Has to equal the constant of the same name in nDlgFrame.cpp, where the collar check box writes
// it into the record; the text page compares against it.
constexpr int32_t kCollarType = 15;

// A colour frame bound to a colour field of the record; the working colour lives with the frame.
TDlgColour* ColourFrame(QWidget* owner, const std::string& caption, int32_t& field, int previewStyle = 0) {
    auto* frame = new TDlgColour(owner);
    // It places its controls itself: the layout keeps the size it was made with.
    frame->setMinimumSize(frame->size());
    auto* colour = new TColorRef(static_cast<TColorRef>(field));
    // `destroyed` is sent from the `QObject` destructor, after the colour frame's own destructor
    // has run, so the working colour is there for as long as the frame may use it.
    QObject::connect(frame, &QObject::destroyed, [colour] { delete colour; });
    frame->PreviewStyle = previewStyle;
    frame->Bind(caption, colour, [colour, &field](TDlgColour&) { field = static_cast<int32_t>(*colour); });
    return frame;
}

// Either kind of change stores both values. The one the user did not touch is written back from
// the frame, which was started with the record's own height and font.
TDlgFont2* FontFrame(QWidget* owner, std::string& font, double& height) {
    return new TDlgFont2(
        owner,
        [&font, &height](TDlgFont2& frame) {
            font = frame.fontName;
            height = frame.heightMM;
        },
        height, font);
}

QCheckBox* Check(QWidget* owner, const char* caption, bool& field) {
    auto* box = new QCheckBox(caption, owner);
    // Set before the connection is made, so showing the stored value does not write to the record.
    box->setChecked(field);
    QObject::connect(box, &QCheckBox::toggled, box, [&field](bool on) { field = on; });
    return box;
}

QLineEdit* TextEdit(QWidget* owner, std::string& field) {
    auto* edit = new QLineEdit(QString::fromStdString(field), owner);
    // `textEdited` is sent for the user's typing but not for `setText`, so no focus test is needed
    // here.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&field](const QString& text) { field = text.toStdString(); });
    return edit;
}

// Makes rows whose caption is the number itself, except that 0 takes the given caption: {0, 4}
// with "None" gives "None" = 0 and "4" = 4.
Rows Numbers(std::initializer_list<int32_t> values, const char* noneCaption) {
    Rows rows;
    for (int32_t value : values)
        rows.emplace_back(value == 0 ? noneCaption : std::to_string(value), value);
    return rows;
}

} // namespace

// Returns "Automatic" as 0 and then 1 and 5 times each power of ten: 1, 5, 10, 50 and so on up to
// 1,000,000 and 5,000,000, fifteen rows in all. The power ends at 10,000,000, well inside
// `int32_t`.
Rows GridIntervalRows() {
    Rows rows{{"Automatic", 0}};
    int32_t power = 1;
    for (int k = 0; k < 7; ++k) {
        for (int32_t step : {1, 5}) {
            const int32_t value = step * power;
            // The English locale is named so that the captions group digits with commas, as in
            // "50,000", whatever the system's settings are.
            rows.emplace_back(QLocale(QLocale::English).toString(value).toStdString(), value);
        }
        power *= 10;
    }
    return rows;
}

Rows HeavyLineRows() {
    // Stored files carry 15 for the fourth entry, so that is its caption as well.
    return Numbers({0, 5, 10, 15}, "None");
}

// Each control gets a reference to its own field of the record, so there is no step that gathers
// the values at the end. The record has to outlive the page.
QWidget* MakeGridPage(QWidget* owner, Tframerec& record) {
    auto* page = new QWidget(owner);
    auto* form = new QFormLayout(page);
    // Two rows draw no grid but are stored differently: 0 for "None" and 10 for the one without
    // numbers. The stored value counts, not the position in the list.
    form->addRow("Grid type", MakeValueList(page,
                                            {{"None", 0}, {"Solid lines", 1}, {"Dotted lines", 2},
                                             {"No grid and no numbers", 10}},
                                            record.grid, [&record](int32_t value) { record.grid = value; }));
    form->addRow("Grid interval (metres)", MakeValueList(page, GridIntervalRows(), record.interval,
                                                         [&record](int32_t value) { record.interval = value; }));
    form->addRow("Minor grid divisions of the major grid",
                 MakeValueList(page, Numbers({0, 4, 5, 6, 8, 10, 12, 15, 20}, "None"), record.division,
                               [&record](int32_t value) { record.division = value; }));
    auto* heavy = MakeValueList(page, HeavyLineRows(), record.gridHeavy,
                                [&record](int32_t value) { record.gridHeavy = value; });
    // The object name lets code find this list with `findChild`, as the page keeps no pointer to
    // it.
    heavy->setObjectName("HeavyList");
    form->addRow("Heavier line every ... lines", heavy);
    form->addRow(ColourFrame(page, "Grid colour", record.gridColour, 1));
    form->addRow(FontFrame(page, record.gridFont, record.gridTextHeight));
    form->addRow(ColourFrame(page, "Font colour", record.gridFontColour));
    return page;
}

QWidget* MakeGraticulePage(QWidget* owner, Tframerec& record) {
    auto* page = new QWidget(owner);
    auto* form = new QFormLayout(page);
    form->addRow(ColourFrame(page, "Graticule colour", record.llColour, 1));
    // The tick edit is made before the type list because the list's callback captures its pointer;
    // the order of the rows on the form is set separately by `addRow`.
    auto* tick = MakePaperSizeEdit(page, record.llTick, [&record](double mm) { record.llTick = mm; });
    auto* types = MakeValueList(page,
                                {{"None", 0},
                                 {"Solid major lines", 1},
                                 {"Dotted major lines", 2},
                                 {"Crosses on major intersections", 3},
                                 {"Solid major and minor lines", 5},
                                 {"Solid major and dotted minor lines", 6},
                                 {"Solid major line and crossed minor intersection", 7},
                                 {"Crosses on major and minor intersections", 9}},
                                record.llGrid, [&record, tick](int32_t value) {
                                    record.llGrid = value;
                                    // The tick length applies to the types that draw crosses: 3, 7
                                    // and 9. Choosing 1, for example, greys the edit out but
                                    // leaves the stored length alone. A new type with crosses has
                                    // to be added to this test.
                                    tick->setEnabled(value == 3 || value == 7 || value == 9);
                                });
    form->addRow("Graticule type", types);
    form->addRow(QString::fromStdString("Tick length (" + PaperSizeUnitName() + ")"), tick);
    // The values are in seconds of arc: 5 minutes is 5 * 60 = 300 and 15 degrees is 15 * 3600 =
    // 54000. A stored interval that is not among the rows leaves the list without a selection.
    form->addRow("Major graticule interval",
                 MakeValueList(page,
                               {{"1 second", 1},
                                {"5 seconds", 5},
                                {"10 seconds", 10},
                                {"15 seconds ", 15},
                                {"30 seconds", 30},
                                {"1 minute", 60},
                                {"5 minutes", 300},
                                {"10 minutes", 600},
                                {"15 minute", 900},
                                {"30 minutes", 1800},
                                {"1 degree", 3600},
                                {"5 degrees", 18000},
                                {"10 degrees", 36000},
                                {"15 degrees", 54000},
                                {"30 degrees", 108000}},
                               record.llInterval, [&record](int32_t value) { record.llInterval = value; }));
    form->addRow("Minor divisions of the major interval",
                 MakeValueList(page, Numbers({0, 4, 5, 6, 10, 12, 15}, "None"), record.llDivision,
                               [&record](int32_t value) { record.llDivision = value; }));
    return page;
}

// The three scale bars are independent flags, so they can be combined freely. The length is shown
// in the paper size unit but reaches the record in millimetres.
QWidget* MakeScaleBarPage(QWidget* owner, Tframerec& record) {
    auto* page = new QWidget(owner);
    auto* form = new QFormLayout(page);
    form->addRow(Check(page, "Include Metric scale bar", record.scaleMetric));
    form->addRow(Check(page, "Include Imperial scale bar", record.scaleImperial));
    form->addRow(Check(page, "Include scale bar of Nautical miles", record.scaleNautical));
    form->addRow(QString::fromStdString("Maximum length of scale bar (" + PaperSizeUnitName() + ")"),
                 MakePaperSizeEdit(page, record.scaleWidth, [&record](double mm) { record.scaleWidth = mm; }));
    form->addRow(FontFrame(page, record.scaleFont, record.scaleFontSize));
    return page;
}

namespace {

QWidget* MakeTitlePage(QWidget* owner, Tframerec& record) {
    auto* page = new QWidget(owner);
    auto* form = new QFormLayout(page);
    form->addRow(FontFrame(page, record.titleFont, record.titleFontSize));
    form->addRow(Check(page, "Bold", record.titleBold));
    form->addRow(Check(page, "Italic", record.titleItalic));
    form->addRow(Check(page, "Outline", record.titleOutline));
    form->addRow(Check(page, "Use project title as title of map, else use...", record.titleDefault));
    QLineEdit* title = TextEdit(page, record.title);
    title->setObjectName("TitleEdit");
    title->setEnabled(!record.titleDefault);
    form->addRow("Title", title);
    auto* looseness = new QComboBox(page);
    looseness->setObjectName("LoosenessList");
    // The listed percentages are only suggestions: the box is editable, so other values can be
    // typed and a stored one such as 125 can be shown.
    looseness->setEditable(true);
    for (int value : {100, 110, 115, 120, 130, 135, 150, 200})
        looseness->addItem(QString::number(value));
    // Adding the first item to the list already puts its text in the edit, so the stored value is
    // set after the loop. The signal is connected later still, which keeps both texts from being
    // written to the record.
    looseness->setEditText(QString::number(record.titleLooseness));
    QObject::connect(looseness, &QComboBox::editTextChanged, looseness, [&record](const QString& text) {
        bool number = false;
        const double value = text.trimmed().toDouble(&number);
        // Qt parses "inf" and "nan" as numbers, and rounding those has no defined result, hence
        // the second test. Other values go to the nearest whole percent: 112.6 is stored as 113.
        // An empty or unreadable text keeps the last value.
        if (number && std::isfinite(value))
            record.titleLooseness = static_cast<int32_t>(std::lround(value));
    });
    form->addRow("Looseness of text spacing (%)", looseness);
    return page;
}

QWidget* MakeCornerPage(QWidget* owner, Tframerec& record) {
    auto* page = new QWidget(owner);
    auto* layout = new QVBoxLayout(page);
    auto* corners = new QTabBar(page);
    corners->addTab("Top corners");
    corners->addTab("Bottom corners");
    layout->addWidget(corners);
    auto* body = new QWidget(page);
    layout->addWidget(body);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Builds the panel for one pair of corners, replacing the one shown before. The typed values
    // are already in the record by then, so dropping the old panel loses nothing, and coming back
    // to a tab reads them again.
    auto show = [&record, body, bodyLayout](int tab) {
        // The search runs before the new panel is made, so only old ones are marked. `deleteLater`
        // puts the deletion off until control returns to the event loop.
        for (QWidget* old : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            old->deleteLater();
        auto* panel = new QWidget(body);
        auto* form = new QFormLayout(panel);
        const bool top = tab == 0;
        // Both sides of the choice are members of the same type, so the expression names the
        // member itself and not a copy. `TextEdit` can therefore keep a reference to it.
        form->addRow("Left corner", TextEdit(panel, top ? record.topLeft : record.bottomLeft));
        form->addRow("Right corner", TextEdit(panel, top ? record.topRight : record.bottomRight));
        form->addRow(Check(panel, "Bold", top ? record.topBold : record.bottomBold));
        form->addRow(top ? FontFrame(panel, record.topFont, record.topFontSize)
                         : FontFrame(panel, record.bottomFont, record.bottomFontSize));
        bodyLayout->addWidget(panel);
    };
    // The first tab is already current, so no signal will come for it. The connection below keeps
    // its own copy of the lambda, with `page` as context, and ends when the page is destroyed.
    show(0);
    QObject::connect(corners, &QTabBar::currentChanged, page, show);
    return page;
}

QWidget* MakeOtherTextPage(QWidget* owner, Tframerec& record) {
    auto* page = new QWidget(owner);
    auto* form = new QFormLayout(page);
    form->addRow(FontFrame(page, record.marginFont, record.marginFontSize));
    form->addRow(Check(page, "Include Todays date at the top", record.dateNote));
    QCheckBox* north = Check(page, "Include deviation of grid north from true north note", record.northNote);
    QCheckBox* location = Check(page, "Include note to describe location", record.locationNote);
    // Both notes are open to change only with a collar, going by the type in the record when this
    // page is made. A disabled box still shows its stored value and leaves it as it is.
    north->setEnabled(record.type == kCollarType);
    location->setEnabled(record.type == kCollarType);
    form->addRow(north);
    form->addRow(location);
    return page;
}

} // namespace

QWidget* MakeTextPage(QWidget* owner, Tframerec& record) {
    auto* tabs = new QTabWidget(owner);
    // Each page is made the first time its tab is shown.
    const char* const captions[] = {"Title", "Corner text", "Other text"};
    for (const char* caption : captions) {
        auto* holder = new QWidget;
        // The layout is a child of the holder but not a widget, so a holder without a page still
        // counts as empty in the test below.
        new QVBoxLayout(holder);
        tabs->addTab(holder, caption);
    }
    auto make = [tabs, &record](int index) {
        QWidget* holder = tabs->widget(index);
        // Skips the index -1 that a tab widget sends when it has no tabs, for which `widget`
        // returns null, and a holder that already has its page. Without the second test each
        // return to a tab would add another page below the first.
        if (!holder || !holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            return;
        // The index follows the order of `captions`; a tab added or moved there needs the same
        // change here.
        QWidget* page = index == 0   ? MakeTitlePage(holder, record)
                        : index == 1 ? MakeCornerPage(holder, record)
                                     : MakeOtherTextPage(holder, record);
        holder->layout()->addWidget(page);
    };
    // The tabs were added before the signal was connected, so the first page is made by hand.
    make(0);
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, make);
    return tabs;
}
