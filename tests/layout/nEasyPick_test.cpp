// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nEasyPick.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "tests/support/ModalScript.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using testsupport::HostedFrameOf;
using testsupport::ModalScript;

// A folder of settings files of several kinds.
class EasyPickTest : public ::testing::Test {
protected:
    // The files all hold the same text, so their extensions alone decide which of them a picker
    // lists. "fra" matches two, "dra,dxf" one of each, and notes.txt must stay out of both lists.
    void SetUp() override {
        testsupport::QtTestApp();
        for (const char* name : {"coast.fra", "roads.fra", "notes.txt", "parcels.dra", "rivers.dxf"})
            folder.write(name, "[Frame]\n");
        // Recorded messages outlive a test, and the tests below count them and read them by index
        // from 0, so each test has to start with an empty record.
        platform::ClearRecordedMessages();
    }
    // Runs the action on the picker once it shows.
    static ModalScript Answer(std::function<void(TKTdlg&, TEasyPick&)> action) {
        // The step keeps its own copy of the action, since it runs after this function has
        // returned. Tests create the script before the call that opens the picker, because that
        // call comes back only once the dialog is closed.
        return ModalScript({[action](QWidget* modal) {
            TEasyPick* pick = HostedFrameOf<TEasyPick>(modal);
            ASSERT_NE(pick, nullptr);
            action(*static_cast<TKTdlg*>(modal), *pick);
        }});
    }
    // The exact match makes the shown form of the name part of the check: "coast" is found only if
    // the list leaves the extension out, "rivers.dxf" only if it keeps it.
    static void PickRow(TEasyPick& pick, const std::string& name) {
        const auto found = pick.List->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        pick.List->setCurrentItem(found[0]);
    }

    // Members are initialised before SetUp runs, so the application already exists while the
    // fixture is being built. The comma expression drops the result of the call and stores true.
    bool m_application = (testsupport::QtTestApp(), true);
    testsupport::TempFolder folder;
};

TEST_F(EasyPickTest, OneExtensionListsBareNamesAndAnswersTheFullPath) {
    std::string path;
    std::vector<std::string> names;
    bool okBeforePick = true;
    auto script = Answer([&](TKTdlg& dialog, TEasyPick& pick) {
        // The names and the state of OK are read before a row is picked, because picking is what
        // enables the button.
        names = pick.Names();
        okBeforePick = dialog.OKBut->isEnabled();
        PickRow(pick, "coast");
        EXPECT_TRUE(dialog.OKBut->isEnabled());
        dialog.OKBut->click();
    });
    EXPECT_TRUE(PickNamedFile("Choose map frame definition", folder.path(), "fra", path));
    EXPECT_EQ(names, (std::vector<std::string>{"coast", "roads"}));
    EXPECT_FALSE(okBeforePick);
    EXPECT_EQ(path, folder.file("coast.fra"));
}

// With two extensions in the filter a bare "rivers" would not tell which kind of file it is, so
// the extension stays in the list and the path is folder plus entry.
TEST_F(EasyPickTest, SeveralExtensionsKeepThemInTheNamesAndTheResult) {
    std::string path;
    std::vector<std::string> names;
    auto script = Answer([&](TKTdlg& dialog, TEasyPick& pick) {
        names = pick.Names();
        PickRow(pick, "rivers.dxf");
        dialog.OKBut->click();
    });
    EXPECT_TRUE(PickNamedFile("Choose", folder.path(), "dra,dxf", path));
    EXPECT_EQ(names, (std::vector<std::string>{"parcels.dra", "rivers.dxf"}));
    EXPECT_EQ(path, folder.file("rivers.dxf"));
}

TEST_F(EasyPickTest, NoneAllowedAnswersTrueWithAnEmptyPath) {
    std::string path = "kept";
    bool browse = false;
    auto script = Answer([&](TKTdlg& dialog, TEasyPick& pick) {
        EXPECT_EQ(pick.Names().front(), "<none>");
        pick.List->setCurrentRow(0);
        dialog.OKBut->click();
    });
    EXPECT_TRUE(RunEasyPick("Choose", folder.path(), "fra", path, true, false, true, browse));
    EXPECT_EQ(path, "");
}

TEST_F(EasyPickTest, CancelLeavesTheResultAlone) {
    std::string path = "kept";
    auto script = Answer([](TKTdlg& dialog, TEasyPick& pick) {
        PickRow(pick, "roads");
        dialog.CancelBut->click();
    });
    EXPECT_FALSE(PickNamedFile("Choose", folder.path(), "fra", path));
    EXPECT_EQ(path, "kept");
}

TEST_F(EasyPickTest, DeleteAsksWithTheNameQuotedAndRemovesFileAndEntry) {
    std::string path;
    bool browse = false;
    std::vector<std::string> after;
    // The answer is set in advance because the question comes up inside the click on Delete, where
    // the script has no chance to reply.
    platform::SetNextMessageAnswer(platform::AnswerYes);
    auto script = Answer([&](TKTdlg& dialog, TEasyPick& pick) {
        PickRow(pick, "coast");
        ASSERT_TRUE(dialog.rightBut->isVisible());
        EXPECT_EQ(dialog.rightBut->text().toStdString(), "Delete");
        dialog.rightBut->click();
        after = pick.Names();
        // Deleting leaves the picker open, so the list can be read again and Cancel is still
        // needed to end the call.
        dialog.CancelBut->click();
    });
    PickOrDeleteNamedFile("Choose", folder.path(), "fra", browse, path);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Do you really want to delete \"coast\"?");
    EXPECT_FALSE(FileIsThere(folder.file("coast.fra")));
    EXPECT_EQ(after, (std::vector<std::string>{"roads"}));
}

TEST_F(EasyPickTest, AFailedDeleteKeepsTheEntryAndSaysSo) {
    std::string path;
    bool browse = false;
    std::vector<std::string> after;
    platform::SetNextMessageAnswer(platform::AnswerYes);
    auto script = Answer([&](TKTdlg& dialog, TEasyPick& pick) {
        PickRow(pick, "coast");
        // Gone behind the picker's back: the delete cannot succeed.
        ASSERT_EQ(::unlink(folder.file("coast.fra").c_str()), 0);
        dialog.rightBut->click();
        after = pick.Names();
        dialog.CancelBut->click();
    });
    PickOrDeleteNamedFile("Choose", folder.path(), "fra", browse, path);
    EXPECT_EQ(after, (std::vector<std::string>{"coast", "roads"}));
    // Message 0 is the question and message 1 the report of the failure; the count is asserted
    // first because the next line reads index 1.
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    EXPECT_NE(platform::RecordedMessages()[1].request.text.find("could not be deleted"), std::string::npos);
}

struct TypedCase {
    const char* typed;
    bool accepted;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// TypedCase for failures to show the typed text.
void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

class TypedNames : public EasyPickTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedNames, ATypedNameMustStayAFileOfTheFolder) {
    std::string path = "kept";
    auto script = Answer([](TKTdlg& dialog, TEasyPick& pick) {
        pick.Combo->setEditText(QString::fromUtf8(GetParam().typed));
        // One click on OK is all the script does, for refused names too: these must show the
        // message, answer false and leave the path alone. An accepted name need not exist yet;
        // "harbour" becomes harbour.fra in the folder.
        dialog.OKBut->click();
    });
    const bool answered = TypeFileName("Choose or name new map frame definition", folder.path(), "fra", path);
    EXPECT_EQ(answered, GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_EQ(path, folder.file(std::string(GetParam().typed) + ".fra"));
        EXPECT_TRUE(platform::RecordedMessages().empty());
    } else {
        EXPECT_EQ(path, "kept");
        ASSERT_EQ(platform::RecordedMessages().size(), 1u);
        EXPECT_EQ(platform::RecordedMessages()[0].request.text, std::string("Illegal name: ") + GetParam().typed);
    }
}

// A space is allowed, while both kinds of slash and the question mark are refused, whatever the
// platform itself would accept in a file name.
INSTANTIATE_TEST_SUITE_P(Names, TypedNames,
                         ::testing::Values(TypedCase{"harbour", true}, TypedCase{"north coast", true},
                                           TypedCase{"../escape", false}, TypedCase{"sub/name", false},
                                           TypedCase{"a\\b", false}, TypedCase{"what?", false}));

TEST_F(EasyPickTest, AnEmptyFolderGivesAnEmptyListAndNoAnswer) {
    testsupport::TempFolder empty;
    std::string path = "kept";
    bool okEnabled = true;
    auto script = Answer([&](TKTdlg& dialog, TEasyPick& pick) {
        EXPECT_TRUE(pick.Names().empty());
        okEnabled = dialog.OKBut->isEnabled();
        dialog.CancelBut->click();
    });
    EXPECT_FALSE(PickNamedFile("Choose", empty.path(), "fra", path));
    EXPECT_FALSE(okEnabled);
}

} // namespace
