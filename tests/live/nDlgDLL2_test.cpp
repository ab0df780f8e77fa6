// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgDLL2.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "links/nCustomDll.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/MdbFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <fstream>
#include <string>

namespace {

using testsupport::BuildMdb;
using testsupport::MdbTableSpec;
using testsupport::WhenModalShows;

// Drives the Access link frame against a settings file and a small database made for the test.
// TAccFrame takes its lists and choices from both when it is constructed and Save writes the
// choices back, so each test sets its keys first and reads them again afterwards.
class AccessLink : public livetest::LiveTest {
protected:
    std::string Settings() const { return CustomSettingsFile(); }
    std::string Key(const std::string& key) const {
        std::string value;
        IniText(Settings(), "new object", key, value);
        return value;
    }
    void Write(const std::string& key, const std::string& value) {
        IniWriteText(Settings(), "new object", key, value);
    }
    std::string Database() {
        // Two ordinary tables and one entry that the frame must list as a form and not as a table.
        std::vector<MdbTableSpec> tables = {
            {"Parcels", {{"ParcelId", 10, 20}, {"Owner", 10, 30}, {"Style", 4, 0}}, {}},
            {"Roads", {{"RoadId", 10, 20}}, {}},
            {"Parcel form", {{"x", 10, 10}}, {}, false, -32768},
        };
        const std::string file = m_folder.file("land.mdb");
        // The temporary stream closes at the end of the statement, so the database is complete on
        // disk before its path is returned.
        std::ofstream(file, std::ios::binary) << BuildMdb(tables);
        return file;
    }
    static std::vector<std::string> Entries(const QComboBox* box) {
        std::vector<std::string> entries;
        for (int i = 0; i < box->count(); ++i)
            entries.push_back(box->itemText(i).toStdString());
        return entries;
    }
};

TEST_F(AccessLink, WithoutADatabaseTheListsStayEmptyAndSavingKeepsTheKeys) {
    Write("dll", "accessdll35.dll");
    Write("table", "Parcels");
    Write("id column", "ParcelId");
    Write("dll active", "yes");
    // Two ways of having no database: no name at all, and the name of a file that does not exist.
    for (const std::string& database : {std::string(), m_folder.file("gone.mdb")}) {
        Write("database", database);
        // A new frame is built for each case, after the key is written, because it reads the
        // settings on construction.
        TAccFrame frame(nullptr, Settings());
        for (const QComboBox* box :
             {frame.ComboBox1, frame.ComboBox2, frame.ComboBox3, frame.ComboBox4, frame.ComboBox5})
            EXPECT_EQ(box->count(), 0);
        // With empty lists there is nothing to choose from, and Save must not overwrite the stored
        // table and id column with blanks. The caption column was never set and reads as "none".
        frame.Save();
        EXPECT_EQ(Key("database"), database);
        EXPECT_EQ(Key("table"), "Parcels");
        EXPECT_EQ(Key("id column"), "ParcelId");
        EXPECT_EQ(Key("caption column"), "none");
        EXPECT_EQ(Key("dll active"), "yes");
        EXPECT_EQ(Key("dll"), "accessdll35.dll");
    }
}

TEST_F(AccessLink, ListsComeFromTheDatabaseAndAMissingTableGivesWayToTheFirst) {
    Write("database", Database());
    // There is no Rivers table, so the frame falls back to Parcels, the first one. The stored
    // caption column exists there and stays chosen.
    Write("table", "Rivers");
    Write("caption column", "Owner");
    TAccFrame frame(nullptr, Settings());
    EXPECT_EQ(Entries(frame.ComboBox1), (std::vector<std::string>{"Parcels", "Roads"}));
    EXPECT_EQ(frame.ComboBox1->currentText(), "Parcels");
    EXPECT_EQ(frame.table, "Parcels");
    EXPECT_EQ(Entries(frame.ComboBox2), (std::vector<std::string>{"ParcelId", "Owner", "Style"}));
    EXPECT_EQ(frame.idColumn, "ParcelId");
    // The caption list opens with "none" because a caption is optional. The id list above has no
    // such entry, and with no stored id column its first column is taken.
    EXPECT_EQ(Entries(frame.ComboBox4), (std::vector<std::string>{"none", "ParcelId", "Owner", "Style"}));
    EXPECT_EQ(frame.ComboBox4->currentText(), "Owner");
    EXPECT_EQ(frame.ComboBox5->currentText(), "none");
    EXPECT_EQ(Entries(frame.ComboBox3), std::vector<std::string>{"Parcel form"});

    frame.ComboBox1->setCurrentIndex(1);
    // The test calls the handler itself after moving the index. The handler refills the column
    // lists from Roads, so the id column changes from ParcelId to RoadId before Save stores it.
    frame.ComboBox1Click();
    EXPECT_EQ(Entries(frame.ComboBox2), std::vector<std::string>{"RoadId"});
    EXPECT_EQ(frame.idColumn, "RoadId");
    frame.Save();
    EXPECT_EQ(Key("table"), "Roads");
    EXPECT_EQ(Key("id column"), "RoadId");
    EXPECT_EQ(Key("form"), "Parcel form");
}

TEST_F(AccessLink, TheCheckBoxSwitchesTheLinkThatTheDialogAnswers) {
    // The file holds plain text and is no library, yet the link counts as active below: the answer
    // rests on the file being there, not on loading it.
    std::ofstream(BaseFolder + "accessdll35.dll") << "library";
    Write("dll", "accessdll35.dll");
    Write("database", Database());
    struct Case {
        bool tick;
        const char* written;
        bool active;
    } cases[] = {{true, "yes", true}, {false, "no", false}};
    for (const Case& each : cases) {
        // The callback has to be set up before OpenAccessLink, since that call does not return
        // until the dialog is closed by the click on OK.
        WhenModalShows([&each](QWidget* modal) {
            auto& shell = static_cast<TKTdlg&>(*modal);
            auto* frame = dynamic_cast<TAccFrame*>(shell.HostedFrame);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(shell.windowTitle(), "Access data link");
            frame->CheckBox1->setChecked(each.tick);
            shell.OKBut->click();
        });
        EXPECT_EQ(OpenAccessLink(), each.active);
        EXPECT_EQ(Key("dll active"), each.written);
    }
    // Without the library the link is never active.
    DeleteFileIfThere(BaseFolder + "accessdll35.dll");
    // The last pass of the loop left this key at "no". It is set to "yes" again so that the
    // missing library is the one reason for a negative answer.
    Write("dll active", "yes");
    EXPECT_FALSE(CustomDllActive());
}

} // namespace
