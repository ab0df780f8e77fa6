// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up of the Access table link of new live objects.
#include "live/nDlgDLL2.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "data/ad_Access.h"
#include "links/nCustomDll.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The frame edits the settings that link new live objects to an Access database. It holds the
// choices as strings, loaded from the settings file, and the lists are filled from the database
// around them. Choosing a database refills everything, and choosing a table refills the column
// lists, each time keeping a choice that still exists. Nothing reaches the settings file until
// Save runs, which the dialog does on OK.
constexpr int kFrameWidth = 344;
constexpr int kFrameHeight = 266;
constexpr const char* kSection = "new object";

std::string Key(const std::string& file, const char* key, const char* defaultValue) {
    std::string value;
    IniTextOr(file, kSection, key, value, defaultValue);
    return value;
}

// The entry equal to the text is selected; otherwise the first one (none in an empty list).
// The selected text comes back.
std::string SelectOrFirst(QComboBox* box, const std::string& text) {
    // With the entries "Trees" and "Plots", the text "Plots" is selected and returned, while
    // "Roads" selects and returns "Trees". An empty list gives index -1 and the text comes back
    // unchanged, so a stored choice isn't lost for lack of entries.
    int index = box->findText(QString::fromStdString(text), Qt::MatchExactly);
    if (index < 0)
        index = box->count() > 0 ? 0 : -1;
    box->setCurrentIndex(index);
    return index < 0 ? text : box->currentText().toStdString();
}

} // namespace

TAccFrame::TAccFrame(QWidget* parent, const std::string& settingsFile)
    : QWidget(parent), m_settings(settingsFile) {
    setObjectName("TAccFrame");
    resize(kFrameWidth, kFrameHeight);
    Button1 = new QPushButton("Choose Database", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(8, 8, 120, 25);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(136, 12, 200, 18);
    int y = 42;
    // Each call places one label and its list, then moves `y` down by 32. Five calls take it from
    // 42 to 202, which puts the check box below them at 206.
    auto row = [this, &y](QLabel*& label, const char* labelName, const char* text, QComboBox*& box,
                          const char* boxName) {
        label = new QLabel(text, this);
        label->setObjectName(labelName);
        label->setGeometry(8, y + 3, 150, 18);
        box = new QComboBox(this);
        box->setObjectName(boxName);
        box->setGeometry(160, y, 176, 24);
        y += 32;
    };
    row(Label1, "Label1", "Choose table", ComboBox1, "ComboBox1");
    row(Label2, "Label2", "Choose ID column", ComboBox2, "ComboBox2");
    row(Label4, "Label4", "Choose Form", ComboBox3, "ComboBox3");
    row(Label5, "Label5", "Column for display label", ComboBox4, "ComboBox4");
    row(Label6, "Label6", "Column for style number", ComboBox5, "ComboBox5");
    CheckBox1 = new QCheckBox("Use this Access database for live data", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(8, y + 4, 320, 20);

    // The stored choices must be loaded before FillLists at the end of the constructor, which
    // looks them up in the lists and replaces those it can't find.
    database = Key(m_settings, "database", "");
    table = Key(m_settings, "table", "");
    idColumn = Key(m_settings, "id column", "");
    captionColumn = Key(m_settings, "caption column", "none");
    styleColumn = Key(m_settings, "style column", "none");
    form = Key(m_settings, "form", "");
    Label3->setText(QString::fromStdString(database));
    // The switch shows as saved also while no database can be read, so that saving keeps it.
    CheckBox1->setChecked(Key(m_settings, "dll active", "no") == "yes");

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The activated signal is sent when the user picks an entry, not when code clears, fills or
    // selects in a list, so refilling doesn't set off these handlers.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Click(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Click(); });
    connect(ComboBox4, &QComboBox::activated, this,
            [this] { captionColumn = ComboBox4->currentText().toStdString(); });
    connect(ComboBox5, &QComboBox::activated, this,
            [this] { styleColumn = ComboBox5->currentText().toStdString(); });
    FillLists();
}

// When the database is unnamed, absent or can't be opened, the lists stay empty but the strings
// keep their values, and a later Save writes them back as they were. The table has to be settled
// before FillColumns, which reads `table` to know whose columns to list.
void TAccFrame::FillLists() {
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        box->clear();
    if (database.empty() || !FileIsThere(database))
        return;
    ad_Access::TAccess access;
    if (!access.Open(database))
        return;
    for (const std::string& name : access.Tables)
        ComboBox1->addItem(QString::fromStdString(name));
    table = SelectOrFirst(ComboBox1, table);
    FillColumns();
    for (const std::string& name : access.Forms)
        ComboBox3->addItem(QString::fromStdString(name));
    form = SelectOrFirst(ComboBox3, form);
}

void TAccFrame::FillColumns() {
    for (QComboBox* box : {ComboBox2, ComboBox4, ComboBox5})
        box->clear();
    // "none" goes in first, so it is also the fallback for a caption or style column that the
    // table lacks. The ID list has no such entry and falls back to the first column. For a table
    // with the columns "ID" and "Name", a stored caption column "Label" becomes "none" and a
    // stored ID column "Key" becomes "ID".
    ComboBox4->addItem("none");
    ComboBox5->addItem("none");
    ad_Access::TAccess access;
    // Returning here leaves the three column strings untouched, though the lists show no columns.
    if (table.empty() || !access.Open(database))
        return;
    access.SelectTable(table);
    for (int column = 0; column < access.Columns.Count(); ++column) {
        std::string name;
        access.ColumnName(column, name);
        for (QComboBox* box : {ComboBox2, ComboBox4, ComboBox5})
            box->addItem(QString::fromStdString(name));
    }
    idColumn = SelectOrFirst(ComboBox2, idColumn);
    captionColumn = SelectOrFirst(ComboBox4, captionColumn);
    styleColumn = SelectOrFirst(ComboBox5, styleColumn);
}

void TAccFrame::Button1Click() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, "Choose Database", QString::fromStdString(database),
                                     "Access Database (*.mdb);;Access 2007 database (*.accdb)");
    // An empty name means the file dialog was cancelled, and the current database and lists stay
    // as they are.
    if (chosen.isEmpty())
        return;
    database = chosen.toStdString();
    Label3->setText(chosen);
    FillLists();
}

void TAccFrame::ComboBox1Click() {
    table = ComboBox1->currentText().toStdString();
    // Column choices carry over to the new table where it has columns of the same names; the
    // others fall back as in FillColumns.
    FillColumns();
}

void TAccFrame::ComboBox2Click() {
    idColumn = ComboBox2->currentText().toStdString();
}

void TAccFrame::ComboBox3Click() {
    form = ComboBox3->currentText().toStdString();
}

void TAccFrame::Save() {
    IniWriteText(m_settings, kSection, "database", database);
    IniWriteText(m_settings, kSection, "table", table);
    IniWriteText(m_settings, kSection, "id column", idColumn);
    IniWriteText(m_settings, kSection, "caption column", captionColumn);
    IniWriteText(m_settings, kSection, "style column", styleColumn);
    IniWriteText(m_settings, kSection, "form", form);
    IniWriteText(m_settings, kSection, "dll active", CheckBox1->isChecked() ? "yes" : "no");
}

bool OpenAccessLink() {
    TKTdlg shell;
    shell.setWindowTitle("Access data link");
    auto* frame = new TAccFrame(nullptr, CustomSettingsFile());
    shell.PlaceFrame(frame);
    // OK has to save before it closes the dialog. Any other way out skips Save, so the edits held
    // in the frame are dropped. Capturing `shell` by reference works because exec returns before
    // it goes out of scope.
    shell.OnOK = [&shell, frame](QObject*) {
        frame->Save();
        shell.SetModalResult(mrOk);
    };
    shell.exec();
    // The result doesn't tell whether OK was pressed: CustomDllActive is asked after a cancelled
    // dialog too.
    return CustomDllActive();
}
