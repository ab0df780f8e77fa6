// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFilePick2.h"

#include "base/au_filepick.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "platform/FileSystem.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFileDialog>

#include <sys/stat.h>

#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::FilePickTest;
using testsupport::WhenModalShows;

namespace {

// Runs the check in a child process (a new process of the program) and answers its verdict.
bool InChildProcess(const std::function<bool()>& check) {
    // The child leaves through _exit, so it skips the exit handlers and static destructors that
    // belong to the test program, and does not go on to run the remaining tests.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal counts as a failed check, not just one that answers false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be read gives a marker text, so a comparison fails with a clear message and a
// missing file is told apart from an empty one.
std::string FileText(const std::string& path) {
    return platform::ReadWholeFile(path).value_or("<missing>");
}

} // namespace

// ---- types

TEST(TypesToFilter, GivesATextAndAPatternPerType) {
    struct Row {
        const char* types;
        const char* filter;
    };
    // A leading "*." and spaces around a type are dropped. The pattern keeps the type as it was
    // given while the text comes from its kind: "jpeg" is described as *.jpg but filters *.jpeg,
    // and NTF_LL is described as *.ntf.
    const Row rows[] = {
        {"dra", "Kartolo Drawing file (*.dra)|*.dra"},
        {"*.dra,loc", "Kartolo Drawing file (*.dra)|*.dra|Kartolo Location file (*.loc)|*.loc"},
        {"*", "Any file (*.*)|*.*"},
        {" tif , jpeg", "Tagged Image File Format (bitmap) (*.tif)|*.tif|JPEG Image (*.jpg)|*.jpeg"},
        {"NTF_LL", "Ordnance Survey Land-Line (*.ntf)|*.NTF_LL"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TypesToFilter(row.types), row.filter) << row.types;
}

TEST(TypesToFilter, EachPairIsOneNameFilterOfTheDialogs) {
    // The pattern "*.*" becomes "*", so that names without a dot match too. A description that
    // already ends in its own pattern does not get it twice.
    EXPECT_EQ(NameFiltersOfFilter(TypesToFilter("dra,*")),
              (std::vector<std::string>{"Kartolo Drawing file (*.dra)", "Any file (*)"}));
    // Here the brackets in the description differ from the pattern, so the pattern is added after
    // them. Semicolons between patterns become spaces, the form Qt's name filters use.
    EXPECT_EQ(NameFiltersOfFilter("ArcInfo coverage (*.adf, arc.*)|*.adf|Images|*.tif;*.jpg"),
              (std::vector<std::string>{"ArcInfo coverage (*.adf, arc.*) (*.adf)", "Images (*.tif *.jpg)"}));
}

TEST(TypesCaption, IsTakenOffTheTypes) {
    // The argument is changed in place: the text after the bar is returned and the string is cut
    // before it. Without a bar the result is empty and the types stay whole.
    std::string types = "ter|Choose new XY file";
    EXPECT_EQ(TakeTypesCaption(types), "Choose new XY file");
    EXPECT_EQ(types, "ter");
    types = "dra,loc";
    EXPECT_EQ(TakeTypesCaption(types), "");
    EXPECT_EQ(types, "dra,loc");
}

TEST_F(FilePickTest, LayerFileTypesByConfigurationAndPicker) {
    // These types follow the configurable ones whatever the ini file says, so they are kept apart
    // from the expected beginnings.
    const std::string tail = ",*.ecw,*.jp2,NTF_LL,NTF_Contours,NTF_oscar,*.emf,*.dbf,*.mdb,*.xls,*.ter";
    EXPECT_EQ(LayerFileTypes(), "*.dra,*.loc,*.shp,*.dxf,*.csv,*.bmp,*.tif,*.jpg" + tail);
    PreferenceSwitches.useWindowsFilePicker = true;
    // With the standard picker the three NTF_ types fold into a single *.ntf.
    EXPECT_EQ(LayerFileTypes(),
              "*.dra,*.loc,*.shp,*.dxf,*.csv,*.bmp,*.tif,*.jpg,*.ecw,*.jp2,*.ntf,*.emf,*.dbf,*.mdb,"
              "*.xls,*.ter");
    PreferenceSwitches.useWindowsFilePicker = false;
    // The configured list replaces the whole default beginning, from *.dra to *.jpg; the tail is
    // still appended.
    m_root.write("config/ktd.ini", "[defaults]\nlayer types=*.dra,*.mif\n");
    EXPECT_EQ(LayerFileTypes(), "*.dra,*.mif" + tail);
    // MrSID images are offered once both programs that read them are installed.
    const std::string plugins = BaseFolder + "plugins/";
    std::filesystem::create_directories(plugins);
    ::chmod(plugins.c_str(), 0755);
    // The list is checked before each program is put in place, so it must stay unchanged with
    // neither program and with the first alone.
    for (const char* tool : {"mrsidgeoinfo_win", "mrsidgeodecode_win"}) {
        EXPECT_EQ(LayerFileTypes(), "*.dra,*.mif" + tail);
        const std::string path = m_root.write("program/plugins/" + std::string(tool), "#!/bin/sh\n");
        ::chmod(path.c_str(), 0755);
    }
    // With both present, *.sid takes its place straight after *.jp2.
    EXPECT_EQ(LayerFileTypes(),
              "*.dra,*.mif,*.ecw,*.jp2,*.sid,NTF_LL,NTF_Contours,NTF_oscar,*.emf,*.dbf,*.mdb,*.xls,*.ter");
}

// ---- locations

TEST_F(FilePickTest, AFreshInstallationRemembersTheProgramFolder) {
    EXPECT_EQ(LocationFolder(5), m_root.path() + "program");
    EXPECT_EQ(LocationFolderSlashed(5), m_root.path() + "program/");
}

TEST_F(FilePickTest, ASlotKeepsItsFolderForANewProcess) {
    // Maps() already ends in a separator and is stored as it stands, while the slashed variant
    // adds the one that "temp" lacks.
    RememberLocation(3, Maps());
    RememberLocationSlashed(4, m_root.path() + "temp");
    EXPECT_EQ(Stored("files.ini", "locations", "3"), Maps());
    EXPECT_EQ(Stored("files.ini", "locations", "4"), m_root.path() + "temp/");
    const std::string maps = Maps();
    // The lambda returns a bool rather than using EXPECT, because a failure recorded in the child
    // would never reach the parent's test results.
    EXPECT_TRUE(InChildProcess([&] {
        return LocationFolder(3) == WithoutTrailingSeparator(maps) && LocationFolderSlashed(3) == maps;
    }));
    // Slots are apart from each other; any integer is a key.
    EXPECT_EQ(LocationFolderSlashed(-7), m_root.path() + "program/");
}

TEST_F(FilePickTest, AVanishedFolderGivesTheProgramFolder) {
    std::filesystem::create_directories(Maps() + "gone");
    RememberLocation(5, Maps() + "gone/");
    // The folder's existence is judged when the slot is read, not when it is remembered: the same
    // slot gives its folder now and the program folder once the directory is removed.
    EXPECT_EQ(LocationFolderSlashed(5), Maps() + "gone/");
    std::filesystem::remove(Maps() + "gone");
    EXPECT_EQ(LocationFolder(5), m_root.path() + "program");
    EXPECT_EQ(LocationFolderSlashed(5), m_root.path() + "program/");
}

// A purpose never chosen for starts among the user's files, not in the program's folder (a
// build folder, or one the user may not write to); a purpose chosen for starts where it ended.
TEST_F(FilePickTest, PickersStartInTheirLastFolderElseInTheUsersDocuments) {
    testsupport::ScopedEnvironment environment;
    const std::string documents = m_root.path() + "documents/";
    const std::string home = m_root.path() + "home/";
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(home);
    environment.set("HOME", home);
    environment.set("XDG_DOCUMENTS_DIR", documents);
    // FreeOS is called after the variables are set, and again after the folder is removed, before
    // the next start folder is asked for.
    nOS::FreeOS();
    EXPECT_EQ(PickerStartFolder(5), documents);
    EXPECT_EQ(PickerStartFolder(12), documents);
    RememberLocation(5, Maps());
    EXPECT_EQ(PickerStartFolder(5), Maps());
    // A remembered folder that has gone is as none.
    RememberLocation(6, Maps() + "gone/");
    // This differs from LocationFolder, which gives the program folder for a slot whose folder has
    // gone.
    EXPECT_EQ(PickerStartFolder(6), documents);
    // Without a Documents folder, the home folder.
    std::filesystem::remove(documents);
    nOS::FreeOS();
    EXPECT_EQ(PickerStartFolder(12), home);
    nOS::FreeOS();
}

// ---- overwrite questions

TEST_F(FilePickTest, ConfirmOverwriteAsksOnlyForAnExistingFile) {
    const std::string roads = MapFile("roads.dra", "old roads");
    // A name that is free needs no question: the answer is true and no box is recorded.
    EXPECT_TRUE(ConfirmOverwrite(Maps() + "missing.dra"));
    EXPECT_TRUE(platform::RecordedMessages().empty());

    EXPECT_TRUE(ConfirmOverwrite(roads)); // Yes is the box's first button
    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_FALSE(ConfirmOverwrite(roads));
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    const platform::MessageBoxRequest& box = platform::RecordedMessages()[0].request;
    EXPECT_EQ(box.text, "\"" + roads + "\" exists.\nDo you want to overwrite it?");
    EXPECT_EQ(box.caption, "Confirm");
    EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(box.icon, platform::MessageIcon::Question);
    // Neither answer touches the file; replacing it is left to the caller.
    EXPECT_EQ(FileText(roads), "old roads");
}

TEST_F(FilePickTest, ConfirmOverwriteKeepOldCopiesTheOldFileIntoTheTemporaryFolder) {
    const std::string roads = MapFile("roads.dra", "old roads");
    // A backup from an earlier save is already there, so the test can tell that a new one replaces
    // it.
    m_root.write("temp/roads.old", "older backup");
    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_FALSE(ConfirmOverwriteKeepOld(roads));
    EXPECT_EQ(FileText(roads), "old roads");

    EXPECT_TRUE(ConfirmOverwriteKeepOld(roads));
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    // This question names the file without the quotation marks that ConfirmOverwrite puts round
    // it.
    EXPECT_EQ(platform::RecordedMessages()[1].request.text, roads + " exists.\nDo you want to overwrite it?");
    EXPECT_EQ(platform::RecordedMessages()[1].request.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(FileText(m_root.path() + "temp/roads.old"), "old roads");
    // The file stays for the save to replace: a save that fails must find it whole.
    EXPECT_EQ(FileText(roads), "old roads");

    EXPECT_TRUE(ConfirmOverwriteKeepOld(Maps() + "missing.dra"));
    EXPECT_EQ(platform::RecordedMessages().size(), 2u);
}

TEST_F(FilePickTest, AShortNameIsKeptAsOld) {
    // The last three characters of the name give way to "old", whether or not they are an
    // extension: "roads.dra" keeps "roads." and "abc" keeps nothing. A name shorter than three
    // characters becomes "old" as well.
    EXPECT_EQ(BackupNameOf("/maps/roads.dra"), "roads.old");
    EXPECT_EQ(BackupNameOf("/maps/abc"), "old");
    EXPECT_EQ(BackupNameOf("/maps/ab"), "old");
    const std::string file = MapFile("ab", "two letters");
    EXPECT_TRUE(ConfirmOverwriteKeepOld(file));
    EXPECT_EQ(FileText(m_root.path() + "temp/old"), "two letters");
}

TEST_F(FilePickTest, AFileThatIsItsOwnBackupIsKept) {
    // The backup name of x.old is x.old again, in the same temporary folder, so source and target
    // are one file. Clearing the target before copying would destroy the contents.
    const std::string backup = m_root.write("temp/x.old", "the only copy");
    EXPECT_TRUE(ConfirmOverwriteKeepOld(backup));
    EXPECT_EQ(FileText(backup), "the only copy");
}

TEST_F(FilePickTest, AFailingBackupCopyDeletesNothing) {
    const std::string roads = MapFile("roads.dra", "old roads");
    // A temporary folder that is a plain file: no copy can be made in it.
    SetTempFolder(m_root.write("blocked", "a file") + "/");
    // The question is answered with Yes, yet the result is false, because the old contents could
    // not be kept. The second message tells the user why, and the caller must not go on to save.
    EXPECT_FALSE(ConfirmOverwriteKeepOld(roads));
    EXPECT_EQ(FileText(roads), "old roads");
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    EXPECT_EQ(platform::RecordedMessages()[1].request.text,
              roads + " could not be kept as " + m_root.path() +
                  "blocked/roads.old, so it was not overwritten");
}

// ---- the standard dialogs

TEST_F(FilePickTest, StandardDialogsKeepTheirCaptionsPerMode) {
    struct Row {
        int mode;
        bool save;
        bool several;
        const char* caption;
    };
    // The mode alone decides the caption, whether the dialog saves and whether it takes several
    // files.
    const Row rows[] = {
        {kPickFile, false, false, "Choose file"},
        {kPickFiles, false, true, "Choose file or files"},
        {kPickSaveName, true, false, "Save as"},
        {kPickSaveAsNamed, true, false, "Save as"},
        {kPickOrNameFile, true, false, "Choose or name a file"},
    };
    RememberLocation(5, Maps());
    for (const Row& row : rows) {
        TStandardDialogSetup setup;
        // The types carry a caption after the bar, but the expected captions are those of the
        // mode.
        ASSERT_TRUE(StandardDialogSetup(row.mode, 5, "*.dra,loc|Own caption", "", setup)) << row.mode;
        EXPECT_EQ(setup.caption, row.caption);
        EXPECT_EQ(setup.save, row.save);
        EXPECT_EQ(setup.severalFiles, row.several);
        EXPECT_EQ(setup.nameFilters, (std::vector<std::string>{"Kartolo Drawing file (*.dra)",
                                                               "Kartolo Location file (*.loc)"}));
        // The first type, "dra", is the default suffix, and just for modes that save; an open
        // dialog gets an empty one.
        EXPECT_EQ(setup.defaultSuffix, row.save ? "dra" : "");
        EXPECT_EQ(setup.folder, WithoutTrailingSeparator(Maps()));
    }
    TStandardDialogSetup setup;
    // A full path passed in wins over the folder remembered for slot 5. It is split at the last
    // separator, so the dots inside "plan.v2.loc" stay in the file name.
    EXPECT_TRUE(StandardDialogSetup(kPickSaveAsNamed, 5, "loc", m_root.path() + "temp/plan.v2.loc", setup));
    EXPECT_EQ(setup.folder, m_root.path() + "temp");
    EXPECT_EQ(setup.fileName, "plan.v2.loc");
    EXPECT_EQ(setup.defaultSuffix, "loc");
    // False means that the standard dialogs do not serve this mode, and the picker has to use a
    // form of its own.
    EXPECT_FALSE(StandardDialogSetup(kPickFolder, 5, "*", "", setup));
    EXPECT_FALSE(StandardDialogSetup(kPickFilesIn, 5, "*", "", setup));
}

TEST_F(FilePickTest, TheStandardOpenDialogChoosesAndRemembers) {
    PreferenceSwitches.useWindowsFilePicker = true;
    const std::string roads = MapFile("roads.dra", "0123");
    RememberLocation(2, Maps());
    std::string seen;
    QStringList filters;
    // The handler is set up before ChooseFile, since that call does not return until its modal
    // dialog closes. The variables captured by reference must therefore outlive the call.
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen = dialog->windowTitle().toStdString();
        filters = dialog->nameFilters();
        dialog->selectFile(QString::fromStdString(roads));
        // QFileDialog makes accept() protected. Going through the QDialog base, where it is
        // public, still reaches the overriding version.
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string name;
    EXPECT_TRUE(ChooseFile(2, name, "dra|Choose a drawing"));
    EXPECT_EQ(name, roads);
    EXPECT_EQ(seen, "Choose file");
    EXPECT_EQ(filters, QStringList{"Kartolo Drawing file (*.dra)"});
    EXPECT_EQ(Stored("files.ini", "locations", "2"), Maps());
}

TEST_F(FilePickTest, TheStandardSaveDialogAddsTheDefaultExtension) {
    PreferenceSwitches.useWindowsFilePicker = true;
    RememberLocation(5, Maps());
    std::string suffix;
    bool saving = false;
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        suffix = dialog->defaultSuffix().toStdString();
        saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Choose or name a file");
        // The name is given without an extension; the dialog's default suffix turns "new roads"
        // into "new roads.dra".
        dialog->selectFile(QString::fromStdString(Maps() + "new roads"));
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string name;
    EXPECT_TRUE(ChooseOrNameFile(5, name, "*.dra"));
    EXPECT_TRUE(saving);
    EXPECT_EQ(suffix, "dra");
    EXPECT_EQ(name, Maps() + "new roads.dra");
}

TEST_F(FilePickTest, FoldersOfTheStandardModeGoToTheFolderForm) {
    PreferenceSwitches.useWindowsFilePicker = true;
    std::filesystem::create_directories(Maps() + "sheets");
    // Nothing is selected in the form below, so the folder it returns is the remembered one.
    RememberLocation(6, Maps() + "sheets/");
    std::string caption;
    WhenModalShows([&](QWidget* modal) {
        auto* form = dynamic_cast<TFilePick*>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle().toStdString();
        form->Button1->click();
    });
    std::string folder;
    EXPECT_TRUE(ChooseDirectoryShowingFiles(6, folder, "dra"));
    EXPECT_EQ(folder, Maps() + "sheets/");
    // Finding the text at position 0 checks the beginning alone; what follows it in the title is
    // left open.
    EXPECT_EQ(caption.rfind("Choose directory: ", 0), 0u) << caption;
}

// ---- the own picker

TEST_F(FilePickTest, ChoosingFilesOfAFixedFolderKeepsTheOwnPicker) {
    PreferenceSwitches.useWindowsFilePicker = true;
    MapFile("a.dra");
    MapFile("b.dra");
    MapFile("c.loc");
    bool ownPicker = false;
    WhenModalShows([&](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ownPicker = frame != nullptr;
        ASSERT_TRUE(ownPicker);
        // The folder is fixed, so its tree is hidden. isVisibleTo asks whether the view was hidden
        // within the frame, whatever the state of the windows around it.
        EXPECT_FALSE(frame->dirview->isVisibleTo(frame));
        // The timer's handler is called directly rather than waited for, before an item is taken
        // from the file view.
        frame->Timer1Timer();
        frame->MouseShift = 0;
        // The type filter leaves out c.loc, so the rows are a.dra and b.dra, and index 1 is b.dra.
        // MouseShift is zeroed first so that the click counts as a plain one.
        frame->FileViewClick(frame->FileView->topLevelItem(1));
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    const std::string list = m_root.path() + "temp/list.txt";
    EXPECT_TRUE(ChooseFilesIn(WithoutTrailingSeparator(Maps()), list, "dra"));
    EXPECT_TRUE(ownPicker);
    // The choice is handed over in a list file with a full path and a line end for the chosen
    // file.
    EXPECT_EQ(FileText(list), Maps() + "b.dra\n");
    // The folder is remembered under slot 5, although the call names no slot.
    EXPECT_EQ(Stored("files.ini", "locations", "5"), Maps());
}

TEST_F(FilePickTest, LayoutMemoryIsStoredUnscaledAndReapplied) {
    ScreenScalingFactor = 1.5;
    // The ini file holds unscaled pixels. At a factor of 1.5 the picker should open 750 wide and
    // 600 high with its divider at 225.
    m_root.write("config/ktd.ini", "[screen]\ndivider=150\npick width=500\npick height=400\n");
    RememberLocation(5, Maps());
    QSize frameSize;
    int splitter = 0;
    bool sizeable = false;
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        frameSize = frame->size();
        splitter = frame->Panel4->x();
        sizeable = dialog->Sizeable;
        // The user drags the splitter 30 pixels to the right and lets go.
        frame->SetDivider(splitter + 30);
        // The release is called by hand because SetDivider moves the splitter without a mouse.
        frame->Panel4Released();
        dialog->CancelBut->click();
    });
    std::string name = "unchanged";
    EXPECT_FALSE(ChooseFile(5, name, "dra"));
    // Cancel must leave the caller's name as it was.
    EXPECT_EQ(name, "unchanged");
    // Scaled by the factor (give or take the shell's rounded margins).
    EXPECT_LE(std::abs(frameSize.width() - 750), 2);
    EXPECT_LE(std::abs(frameSize.height() - 600), 4);
    EXPECT_EQ(splitter, 225);
    EXPECT_TRUE(sizeable);
    // Saved after Cancel too, in unscaled pixels.
    EXPECT_EQ(Stored("ktd.ini", "screen", "pick width"), "500");
    EXPECT_EQ(Stored("ktd.ini", "screen", "pick height"), "400");
    // The splitter was left at 225 + 30 = 255, and 255 / 1.5 = 170.
    EXPECT_EQ(Stored("ktd.ini", "screen", "divider"), "170");

    // Opened again, the picker comes back as it was left, and keeps its size.
    WhenModalShows([&](QWidget* modal) {
        splitter = testsupport::PickerFrameOf(modal)->Panel4->x();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(ChooseFile(5, name, "dra"));
    // The stored 170 scales back to 170 * 1.5 = 255, the place where the user let go.
    EXPECT_EQ(splitter, 255);
    // The size must not drift by the rounded margins when the picker is opened and closed
    // repeatedly.
    EXPECT_EQ(Stored("ktd.ini", "screen", "pick width"), "500");
    EXPECT_EQ(Stored("ktd.ini", "screen", "pick height"), "400");
}

TEST_F(FilePickTest, WithoutLayoutMemoryTheDialogKeepsItsDesign) {
    bool sizeable = true;
    QSize frameSize;
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        sizeable = dialog->Sizeable;
        frameSize = testsupport::PickerFrameOf(modal)->size();
        dialog->CancelBut->click();
    });
    std::string folder;
    // No stored size exists in this test, so the dialog keeps its fixed form of 394 by 305 and
    // cannot be resized.
    EXPECT_FALSE(ChooseFolder(5, folder));
    EXPECT_FALSE(sizeable);
    EXPECT_EQ(frameSize, QSize(394, 305));
    // The width is written on closing even so, and after Cancel as well.
    EXPECT_EQ(Stored("ktd.ini", "screen", "pick width"), "394");
}
