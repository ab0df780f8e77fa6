// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngChoose.h"

#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

// Checks the chooser for numbered settings entries, from reading the file to the modal dialog.
// SettingsEntries makes sorted items whose tag is the entry's number in the file, TgChoose shows
// them, and the selected item's tag leads back to a section name, a keyword or "raw". Deleting an
// entry moves the later ones down, so file and tags have to be renumbered together. The tests call
// SetKind before Fill, and they register the code that operates a modal dialog before opening it,
// because the call returns only once the dialog is closed.
constexpr const char* kSettings = R"(; the user's projections
[projections]
projections=4

[projection 1]
name=Beta
projection code=61

[projection 2]
name=Alpha
projection code=62

[projection 3]
name=gamma
projection code=64

[projection 4]
name=Delta
projection code=65

[datums]
datums=3

[datum 1]
name=OSGB 1936
location=Great Britain

[datum 2]
name=Adindan

[datum 3]
name=Arc 1960
location=Kenya

[ellipsoids]
ellipsoids=3
ellipsoid 1=WGS 84,6378137.000,298.257223563
ellipsoid 2=Clarke 1880 // RGS,6378249.145,293.465000000
ellipsoid 3=Airy 1830,6377563.396,299.324964600
)";

// The frames under test are given no path, so what they list has to come from the same
// projections.ini that File names. A test that writes no file sees the chooser without entries.
class ChooserTest : public testsupport::DialogTest {
protected:
    // A second call in one test goes to the same path, so the steps after it work on the new text.
    std::string Write(const std::string& text = kSettings) const {
        return m_folder.write("projections.ini", text);
    }
    std::string File() const { return m_folder.file("projections.ini"); }
    std::string Key(const std::string& section, const std::string& key) const {
        // The substitute text tells an absent key from an empty one and lets a deletion be checked
        // by comparing strings.
        return platform::ReadProfileValue(File(), section, key).value_or("<missing>");
    }
    bool Has(const std::string& section) const { return platform::ProfileSectionExists(File(), section); }

    // Brings the rows of the widget into the form SettingsEntries returns, so that text and tag
    // are compared together and in order.
    static std::vector<TsettingsEntry> Items(const QListWidget& list) {
        std::vector<TsettingsEntry> items;
        for (int i = 0; i < list.count(); ++i)
            items.push_back({list.item(i)->text().toStdString(), TagAt(&list, i)});
        return items;
    }
};

// Returns null when the modal widget is not a TKTdlg or when it hosts some other frame.
TgChoose* ChooserOf(QWidget* modal) {
    auto* dialog = dynamic_cast<TKTdlg*>(modal);
    return dialog != nullptr ? dynamic_cast<TgChoose*>(dialog->HostedFrame) : nullptr;
}

} // namespace

TEST_F(ChooserTest, ListsEntriesOfEachKindSortedWithoutRegardToCase) {
    Write();
    // The number is the one in the section name, not the row: Alpha comes first in the list but is
    // [projection 2] in the file.
    const std::vector<TsettingsEntry> projections{{"Alpha", 2}, {"Beta", 1}, {"Delta", 4}, {"gamma", 3}};
    struct Case {
        const char* label;
        int kind;
        std::vector<TsettingsEntry> expected;
    };
    // With entries from the file the raw item stands behind the sorted names; in the list for the
    // globe it stands in front.
    std::vector<TsettingsEntry> withRaw{
        {"Alpha", 2}, {"Beta", 1}, {"Delta", 4}, {"gamma", 3}, {kRawItemText, kRawTag}};
    const Case cases[] = {
        {"projections", kChooseProjection, projections},
        {"datums, a missing location reads none",
         kChooseDatum,
         {{"Adindan: none", 2}, {"Arc 1960: Kenya", 3}, {"OSGB 1936: Great Britain", 1}}},
        {"projections and raw", kChooseProjectionOrRaw, withRaw},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsEntries(File(), c.kind), c.expected) << c.label;

    // These projections do not come from the settings: the file has four, while the list has
    // thirteen items and is offered even without a file.
    const std::vector<TsettingsEntry> globe = SettingsEntries(File(), kChooseGlobeProjection);
    ASSERT_EQ(globe.size(), 13u);
    EXPECT_EQ(globe.front(), (TsettingsEntry{kRawItemText, kRawTag}));
    // The tags do not follow the position here: Gall stands at index 4 with tag 8, and the last
    // item has tag 11.
    EXPECT_EQ(globe[4], (TsettingsEntry{"Gall", 8}));
    EXPECT_EQ(globe.back(), (TsettingsEntry{"Perspective view", 11}));
}

TEST_F(ChooserTest, ReadsOnlyTheEntriesTheFileHolds) {
    // A count far beyond the sections lists the sections that are there (a gap reads "none");
    // without a count nothing is listed, and the raw item stays.
    Write("[projections]\nprojections=2000000000\n[projection 1]\nname=One\n[projection 3]\nname=Three\n");
    // "none" before "One" shows that the sort ignores case; by character code the capital letter
    // would come first. The tag 2 belongs to the gap between the two sections.
    EXPECT_EQ(SettingsEntries(File(), kChooseProjection),
              (std::vector<TsettingsEntry>{{"none", 2}, {"One", 1}, {"Three", 3}}));
    Write("[projection 1]\nname=One\n");
    EXPECT_TRUE(SettingsEntries(File(), kChooseProjection).empty());
    EXPECT_EQ(SettingsEntries(File(), kChooseProjectionOrRaw),
              (std::vector<TsettingsEntry>{{kRawItemText, kRawTag}}));
}

TEST_F(ChooserTest, ResultTextNamesTheSectionRawOrTheGlobeKeyword) {
    struct Case {
        int kind;
        const char* word;
        const char* text;
        int tag;
        const char* expected;
    };
    // For sections the tag decides and the text is ignored: "Arc 1960: Kenya" with tag 4 gives
    // "datum 4", although the settings above have it as number 3. The globe kind answers with the
    // first word of the text in small letters, so "Zelvane equal area projection" becomes
    // "zelvane".
    const Case cases[] = {
        {kChooseProjection, "projection", "Alpha", 2, "projection 2"},
        {kChooseDatum, "datum", "Arc 1960: Kenya", 4, "datum 4"},
        {kChooseProjectionOrRaw, "projection", kRawItemText, kRawTag, "raw"},
        {kChooseGlobeProjection, "projection", "Zelvane equal area projection", 7, "zelvane"},
        {kChooseGlobeProjection, "projection", "Perspective view", 11, "perspective"},
        {kChooseGlobeProjection, "projection", kRawItemText, kRawTag, "raw"},
        {kChooseGlobeProjection, "projection", "Gall", 8, "gall"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooserResultText(c.kind, c.word, c.text, c.tag), c.expected) << c.text;
}

TEST_F(ChooserTest, DeletingAnEntryMovesTheOnesBehindItDown) {
    Write();
    // Entry 2 is Alpha. Its place is taken by gamma from 3, Delta moves from 4 to 3, section 4
    // disappears and the count falls to 3. Beta, in front of the deleted entry, stays where it is.
    ASSERT_TRUE(DeleteNumberedEntry(File(), "projection", 2));
    EXPECT_EQ(Key("projection 1", "name"), "Beta");
    EXPECT_EQ(Key("projection 2", "name"), "gamma");
    EXPECT_EQ(Key("projection 2", "projection code"), "64");
    EXPECT_EQ(Key("projection 3", "name"), "Delta");
    EXPECT_FALSE(Has("projection 4"));
    EXPECT_EQ(Key("projections", "projections"), "3");
    EXPECT_EQ(m_folder.read("projections.ini").rfind("; the user's projections", 0), 0u) << "comments stay";

    // The last entry: nothing moves, its section goes.
    ASSERT_TRUE(DeleteNumberedEntry(File(), "projection", 3));
    EXPECT_EQ(Key("projection 2", "name"), "gamma");
    EXPECT_FALSE(Has("projection 3"));
    EXPECT_EQ(Key("projections", "projections"), "2");

    // Ellipsoids are keys of one section; values move as stored, "//" and all.
    ASSERT_TRUE(DeleteNumberedEntry(File(), "ellipsoid", 1));
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 1"), "Clarke 1880 // RGS,6378249.145,293.465000000");
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 2"), "Airy 1830,6377563.396,299.324964600");
    // The last key has to go after the move, or the Airy entry would stand in the file twice.
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 3"), "<missing>");
    EXPECT_EQ(Key("ellipsoids", "ellipsoids"), "2");
}

TEST_F(ChooserTest, DeletingAroundGapsAndWildCountsTouchesOnlyWhatIsThere) {
    Write("[datums]\ndatums=2000000000\n[datum 1]\nname=One\n[datum 3]\nname=Three\n[datum 4]\nname=Four\n");
    ASSERT_TRUE(DeleteNumberedEntry(File(), "datum", 1));
    // Entry 2 was missing, so entry 1 is now missing too; 3 and 4 moved down.
    EXPECT_FALSE(Has("datum 1"));
    EXPECT_EQ(Key("datum 2", "name"), "Three");
    EXPECT_EQ(Key("datum 3", "name"), "Four");
    EXPECT_FALSE(Has("datum 4"));
    // The count drops by exactly one and is not corrected to the sections found, so gaps and a
    // count set too high survive a deletion.
    EXPECT_EQ(Key("datums", "datums"), "1999999999");

    const std::string before = m_folder.read("projections.ini");
    // Entries are numbered from 1, and the count is now 1999999999. So 0 lies below the range and
    // 2000000000 just above it.
    EXPECT_FALSE(DeleteNumberedEntry(File(), "datum", 0));
    EXPECT_FALSE(DeleteNumberedEntry(File(), "datum", 2000000000));
    EXPECT_EQ(m_folder.read("projections.ini"), before) << "an entry beyond the count changes nothing";
}

TEST_F(ChooserTest, FrameSelectsTheAlphabeticallyFirstAndAnswersItsSection) {
    Write();
    TgChoose frame;
    frame.SetKind(kChooseProjection);
    frame.Fill(kChooseProjection);
    EXPECT_EQ(frame.Button1->text().toStdString(), "Delete projection");
    EXPECT_TRUE(frame.List->isVisibleTo(&frame));
    EXPECT_FALSE(frame.Label1->isVisibleTo(&frame));
    EXPECT_EQ(frame.List->currentRow(), 0);
    EXPECT_EQ(frame.List->toolTip().toStdString(), "Alpha");
    std::string result;
    // Row 0 is Alpha with tag 2, so the answer names section 2 and not the first one.
    frame.ResultText(result);
    EXPECT_EQ(result, "projection 2");

    // One frame can change its kind: SetKind adapts the frame and Fill then replaces the items.
    frame.SetKind(kChooseDatum);
    frame.Fill(kChooseDatum);
    EXPECT_EQ(frame.width(), 450);
    EXPECT_EQ(frame.Button1->text().toStdString(), "Delete datum");
    frame.List->setCurrentRow(2);
    EXPECT_EQ(frame.List->toolTip().toStdString(), "OSGB 1936: Great Britain");
    frame.ResultText(result);
    // Row 2 holds OSGB 1936, which is entry 1 in the file.
    EXPECT_EQ(result, "datum 1");
}

TEST_F(ChooserTest, WithoutEntriesTheListHidesUnlessItHoldsRaw) {
    TgChoose projections;
    projections.SetKind(kChooseProjection);
    projections.Fill(kChooseProjection);
    EXPECT_FALSE(projections.List->isVisibleTo(&projections));
    EXPECT_TRUE(projections.Label1->isVisibleTo(&projections));
    // ResultText must leave the string alone when no item is selected, and this text makes that
    // visible.
    std::string result = "unchanged";
    projections.ResultText(result);
    EXPECT_EQ(result, "unchanged");

    // Raw latitude and longitude can be chosen although the file has no projection.
    TgChoose orRaw;
    orRaw.SetKind(kChooseProjectionOrRaw);
    orRaw.Fill(kChooseProjectionOrRaw);
    EXPECT_TRUE(orRaw.List->isVisibleTo(&orRaw));
    EXPECT_FALSE(orRaw.Label1->isVisibleTo(&orRaw));
    orRaw.ResultText(result);
    EXPECT_EQ(result, "raw");

    TgChoose globe;
    globe.SetKind(kChooseGlobeProjection);
    globe.Fill(kChooseGlobeProjection);
    // The fixed projections cannot be deleted, so the button is hidden and the list takes up the
    // whole height of the frame.
    EXPECT_FALSE(globe.Button1->isVisibleTo(&globe));
    EXPECT_EQ(globe.width(), 250);
    EXPECT_EQ(globe.List->height(), globe.height()) << "no button row";
    globe.List->setCurrentRow(8);
    globe.ResultText(result);
    EXPECT_EQ(result, "zelvane");
}

TEST_F(ChooserTest, DeleteButtonAsksThenRenumbersFileAndTags) {
    Write();
    TgChoose frame;
    frame.SetKind(kChooseProjection);
    frame.Fill(kChooseProjection); // Alpha 2, Beta 1, Delta 4, gamma 3
    frame.List->setCurrentRow(0);

    // The answer has to be set before the click, because the question is asked and answered inside
    // Button1Click.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    frame.Button1Click();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const platform::MessageBoxRequest& asked = platform::RecordedMessages()[0].request;
    EXPECT_EQ(asked.text, "Are you sure that you want to permanently delete this projection?\nAlpha");
    EXPECT_EQ(asked.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(frame.List->count(), 4) << "No keeps the entry";
    EXPECT_EQ(Key("projections", "projections"), "4");

    platform::SetNextMessageAnswer(platform::AnswerYes);
    frame.Button1Click();
    // Alpha was entry 2, so the numbers behind it fall by one: gamma from 3 to 2 and Delta from 4
    // to 3. The rows stay sorted, which is why the tags no longer rise with them.
    EXPECT_EQ(Items(*frame.List), (std::vector<TsettingsEntry>{{"Beta", 1}, {"Delta", 3}, {"gamma", 2}}));
    EXPECT_EQ(frame.List->currentRow(), 0) << "the first item when the first was deleted";
    EXPECT_EQ(Key("projection 2", "name"), "gamma");
    EXPECT_EQ(Key("projection 3", "name"), "Delta");
    EXPECT_EQ(Key("projections", "projections"), "3");

    // The items chosen after the deletion still name their own sections.
    frame.List->setCurrentRow(1);
    std::string result;
    frame.ResultText(result);
    EXPECT_EQ(result, "projection 3");
    // Compares the file with the list directly: the section named by the answer must contain the
    // name the user sees.
    EXPECT_EQ(Key("projection 3", "name"), frame.List->item(1)->text().toStdString());

    platform::SetNextMessageAnswer(platform::AnswerYes);
    frame.Button1Click(); // Delta
    EXPECT_EQ(frame.List->currentRow(), 0) << "the item before the deleted one";
    // Delta was the last entry in the file, so Beta and gamma keep their numbers.
    EXPECT_EQ(Items(*frame.List), (std::vector<TsettingsEntry>{{"Beta", 1}, {"gamma", 2}}));
}

TEST_F(ChooserTest, DeleteButtonLeavesRawAndAnEmptyListAlone) {
    Write();
    TgChoose frame;
    frame.SetKind(kChooseProjectionOrRaw);
    frame.Fill(kChooseProjectionOrRaw);
    frame.List->setCurrentRow(4);
    // The raw item follows the four projections. If another item stood in row 4, the click below
    // would be aimed at a real entry.
    ASSERT_EQ(TagAt(frame.List, 4), kRawTag);
    const std::string before = m_folder.read("projections.ini");
    frame.Button1Click();
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "no question for the raw item";
    EXPECT_EQ(frame.List->count(), 5);
    EXPECT_EQ(m_folder.read("projections.ini"), before);

    Write("[projections]\nprojections=1\n[projection 1]\nname=Only\n");
    frame.SetKind(kChooseProjection);
    // Fill reads the file again, so the frame now holds the one entry written above and no raw
    // item.
    frame.Fill(kChooseProjection);
    platform::SetNextMessageAnswer(platform::AnswerYes);
    frame.Button1Click();
    EXPECT_EQ(frame.List->count(), 0);
    // In Qt −1 means that no row is current.
    EXPECT_EQ(frame.List->currentRow(), -1);
    EXPECT_TRUE(frame.List->toolTip().isEmpty());
    // Removes the question asked for the deletion, so that the check below speaks of the second
    // click alone.
    platform::ClearRecordedMessages();
    frame.Button1Click();
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "nothing selected, nothing asked";
}

TEST_F(ChooserTest, ModalChooserAnswersOnOkOnlyAndOpensAgainOnYes) {
    Write();
    std::string caption;
    // Runs once the dialog is up. ChooseDatum does not return before that dialog is closed, so the
    // click on OK has to come from here.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        TgChoose* frame = ChooserOf(modal);
        ASSERT_NE(frame, nullptr);
        // Row 1 is Arc 1960, entry 3 of the datums, so "datum 3" is expected below.
        frame->List->setCurrentRow(1);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    std::string result;
    EXPECT_TRUE(ChooseDatum(result));
    EXPECT_EQ(caption, "Choose map datum");
    EXPECT_EQ(result, "datum 3");

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(ChooseProjectionTitled(result, "Choose target map projection"));
    // The string still held "datum 3" from the call before; cancelling empties it instead of
    // leaving the old answer.
    EXPECT_TRUE(result.empty());

    // A shell closed with Yes shows a fresh chooser; its OK then answers.
    int shown = 0;
    // The lambda registers itself again for the second dialog, so it needs a named std::function
    // that it can capture by reference.
    std::function<void(QWidget*)> drive = [&](QWidget* modal) {
        ++shown;
        auto* dialog = static_cast<TKTdlg*>(modal);
        if (shown == 1) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Choose target map projection");
            dialog->SetModalResult(mrYes);
            // The second chooser opens within the same call of ChooseProjectionTitled, so the next
            // callback has to be registered before this one returns.
            testsupport::WhenModalShows(drive);
            return;
        }
        dialog->OKBut->click();
    };
    testsupport::WhenModalShows(drive);
    EXPECT_TRUE(ChooseProjectionTitled(result, "Choose target map projection"));
    EXPECT_EQ(shown, 2);
    // Nothing was selected in the second chooser, so its first item answers: Alpha, entry 2.
    EXPECT_EQ(result, "projection 2");

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    EXPECT_TRUE(ChooseGlobeProjection(result));
    // OK without a selection takes the first item, which is the raw one in the globe list.
    EXPECT_EQ(result, "raw");
}

TEST_F(ChooserTest, ModalChooserWithoutEntriesAnswersNothing) {
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    // Old text shows that the chooser clears the string when it has nothing to answer, whereas
    // ResultText of the frame leaves it unchanged.
    std::string result = "old";
    EXPECT_FALSE(ChooseProjection(result));
    EXPECT_TRUE(result.empty());
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    // Here too the file is missing, but the raw item can be selected, so OK gives an answer.
    EXPECT_TRUE(ChooseProjectionOrRaw(result));
    EXPECT_EQ(result, "raw");
}

// The datum chooser as it shows three datums, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(ChooserTest, DatumChooserLooksAsBefore) {
    Write();
    TKTdlg dialog;
    auto* frame = new TgChoose;
    frame->SetKind(kChooseDatum);
    dialog.PlaceFrame(frame);
    frame->Fill(kChooseDatum);
    // A selected row puts the highlight into the picture; its colour is also checked by itself
    // below.
    frame->List->setCurrentRow(1);
    const QImage picture = Picture(&dialog);
    // GoldenMismatch describes the difference as text, so an empty string means that the pictures
    // agree.
    EXPECT_EQ(testsupport::GoldenMismatch(picture, std::string(KTX_GEODESY_TEST_DATA) + "/datum_chooser.png"),
              "");
    // The selected row is painted in the program's selection colour.
    const QRect row = frame->List->visualItemRect(frame->List->item(1));
    // The point lies 3 pixels inside the top right corner of the row, away from the start of the
    // text, so the background is sampled. It is mapped from the list's viewport to the dialog
    // because the picture shows the whole dialog.
    const QPoint inside = frame->List->viewport()->mapTo(&dialog, row.topRight() + QPoint(-3, 3));
    EXPECT_EQ(picture.pixelColor(inside), QColor(172, 200, 234));
}
