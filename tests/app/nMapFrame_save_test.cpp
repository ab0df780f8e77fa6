// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "layout/nEasyPick.h"
#include "layout/nPageTemplates.h"
#include "tests/app/MapFrameProject.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ModalScript.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

namespace {

using apptest::ProjectTest;

// Opens, saves, copies and clears projects through the map frame and checks the files, the
// modified flag and the recorded messages that result. Each test writes a project with the
// fixture, opens it in m_frame, and after the call under test compares the project on disk or the
// working copy with what is expected. A dialog's answer is arranged before the call that opens it,
// since that call returns only once the dialog is closed. This shared text lists its sections and
// its two views out of order, so a sorted save differs visibly from the input.
constexpr char kRoads[] = "[Zoom]\nz=1\n[Map-layer 1]\nfile=<root>roads.dra\n"
                          "[views]\nviews=2\nview 2=3,4,1,b\nview 1=1,2,0.5,a, north\n"
                          "[Map]\nlayers=1\nmetres per pixel=2.5\n[Project]\ntype=map\ntitle=Roads\n";

// Runs the action on the next modal window once it shows (a window handled before is passed
// over while it closes). The timer is returned so that a test expecting no window can stop it.
QPointer<QTimer> WhenModalShows(std::function<void(QWidget*)> action) {
    // Shared by all calls, so a second timer does not act on the dialog the first one answered. A
    // QPointer turns null when its window is destroyed, so a new window at the same address is not
    // mistaken for the old one.
    static QPointer<QWidget> handled;
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The action is captured by value because it runs after this function has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        // The timer keeps running here and looks again after 5 ms.
        if (modal == nullptr || !modal->isVisible() || modal == handled)
            return;
        handled = modal;
        // Stopped before the action, which may run an event loop of its own in which the timer
        // would tick again. Deletion is deferred because this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
    // The caller's pointer reads null once the timer has done its work and been deleted.
    return timer;
}

// Tests compare the whole list, so the order of the sections counts as well as their names.
std::vector<std::string> Sections(const std::string& file) {
    return platform::GetPrivateProfileSectionNames(file);
}

TEST_F(ProjectTest, SaveWritesTheProjectSortedWithItsValues) {
    const std::string project = Project("roads.geo", kRoads);
    Project("roads.dra", "");
    m_frame->OpenProject(project, 1, 0);
    // Only the first three commas of a view separate fields; the rest is the name, so "1,2,0.5,a,
    // north" gives "a, north". The list follows the view numbers, although view 2 stands first in
    // the file.
    EXPECT_EQ(m_frame->savedViewNames, (std::vector<std::string>{"a, north", "b"}));
    ASSERT_EQ(m_frame->savedViews.size(), 2u);
    EXPECT_DOUBLE_EQ(static_cast<double>(m_frame->savedViews[1].centreY), 4);
    m_frame->AddView("harbour", 0.25);
    // Set by hand so that the check at the end proves the save cleared it.
    m_frame->modified = true;
    // An empty name saves to the project's own file.
    m_frame->SaveProject("");

    // The saved order is neither alphabetical nor that of the input, which began with Zoom and
    // ended with Project.
    EXPECT_EQ(Sections(project),
              (std::vector<std::string>{"Project", "Map", "Map-layer 1", "views", "Zoom"}));
    const std::vector<std::string> projectLines = platform::GetPrivateProfileSection("Project", project);
    EXPECT_TRUE(std::is_sorted(
        projectLines.begin(), projectLines.end(),
        [](const std::string& a, const std::string& b) { return LowerText(a) < LowerText(b); }));
    EXPECT_EQ(Value(project, "Project", "title"), "Roads");
    EXPECT_EQ(Value(project, "Project", "filename"), project);
    // The relative paths preference is not set in this test, and <root> is written out as the full
    // folder.
    EXPECT_EQ(Value(project, "Map-layer 1", "file"), Maps() + "roads.dra");
    EXPECT_EQ(Value(project, "views", "views"), "3");
    EXPECT_EQ(Value(project, "views", "view 1"), "1.000000,2.000000,0.5000000000,a, north")
        << "the saved views are written from the frame's list";
    EXPECT_EQ(Value(project, "views", "view 2"), "3.000000,4.000000,1.0000000000,b");
    const std::string added = Value(project, "views", "view 3");
    const std::string addedTail = ",0.2500000000,harbour";
    // The sizes are unsigned: a text shorter than the tail would make the subtraction below wrap
    // round to a huge offset.
    ASSERT_GE(added.size(), addedTail.size());
    // The test gives AddView no coordinates, so only the third number and the name are compared.
    EXPECT_EQ(added.substr(added.size() - addedTail.size()), addedTail)
        << "a view added since the open is saved with the others";
    // Section names are matched without regard to case: "map" reads the section listed above as
    // "Map".
    EXPECT_EQ(Value(project, "map", "width"), std::to_string(m_frame->MapPanel()->width()));
    EXPECT_FALSE(m_frame->modified);

    // The style set goes beside the project, named without its folder.
    EXPECT_EQ(Bytes(Maps() + "roads.stl"), "library styles");
    EXPECT_EQ(Value(project, "Map", "style set"), "roads.stl");
}

TEST_F(ProjectTest, RelativePathsAreSavedWithTokensAndFoundAgainOnOpen) {
    Preference("Miscellaneous:Use relative paths in projects", "boolean,yes");
    const std::string project = Project("Roads.geo", kRoads);
    // The capital R differs from the roads.dra that the project names, so an exact match on the
    // name would fail.
    Project("Roads.dra", "x");
    m_frame->OpenProject(project, 1, 0);
    m_frame->SaveProject("");
    EXPECT_EQ(Value(project, "Map-layer 1", "file"), "<root>roads.dra");
    m_frame->OpenProject(project, 1, 0);
    // The two files differ after the open: the saved project keeps <root>roads.dra, while the
    // working copy holds the full path.
    const std::string stored = Value(Working(), "Map-layer 1", "file");
    EXPECT_EQ(stored, Maps() + "roads.dra");
    EXPECT_EQ(Bytes(platform::NativePath(stored)), "x") << "the case-insensitive look-up finds the file";
}

TEST_F(ProjectTest, ReadOnlyTargetIsLeftAloneAndReportedOnlyWithWarn) {
    const std::string project = Project("roads.geo", kRoads);
    m_frame->OpenProject(project, 1, 0);
    ::chmod(project.c_str(), 0444);
    // The second argument only decides whether the refusal is reported. The content is compared
    // once, after both calls, and so covers the silent one too.
    m_frame->SaveProjectTo("", false);
    EXPECT_TRUE(platform::RecordedMessages().empty());
    m_frame->SaveProjectTo("", true);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "Cannot save to \"" + project + "\". This is a read only file");
    EXPECT_EQ(Bytes(project), kRoads);
    ::chmod(project.c_str(), 0644);
}

TEST_F(ProjectTest, APageWithoutFileNameIsSavedAsANamedTemplate) {
    m_frame->OpenProject(Project("page.geo", "[Project]\ntype=page\npaper width=297\npaper height=210\n"), 1,
                         0);
    // The project was opened from a named file, so its name is blanked in the working copy to
    // leave the save without a target.
    IniWriteText(Working(), "Project", "filename", "");
    ASSERT_TRUE(CreateFolderPath(PageTemplatesFolder()));
    std::string caption;
    testsupport::ModalScript script({[&caption](QWidget* modal) {
        auto* pick = testsupport::HostedFrameOf<TEasyPick>(modal);
        ASSERT_NE(pick, nullptr);
        // Copied out now, because the dialog is closed by the time the save returns and the
        // caption is checked.
        caption = modal->windowTitle().toStdString();
        // isVisibleTo asks whether the button would show with its parent, whatever the state of
        // the window itself.
        EXPECT_TRUE(pick->Button1->isVisibleTo(pick)) << "Browse is offered";
        pick->Combo->setEditText("harbour page");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    }});
    m_frame->SaveProjectTo("", true);
    EXPECT_EQ(caption, "Save page template as");
    // The typed name gains the templates folder in front and .geo behind.
    const std::string saved = PageTemplatesFolder() + "harbour page.geo";
    EXPECT_TRUE(FileIsThere(saved));
    EXPECT_EQ(Value(saved, "Project", "type"), "page");
    // The chosen name replaces the blank one in the working copy.
    EXPECT_EQ(Value(Working(), "project", "filename"), saved);
}

TEST_F(ProjectTest, SaveAsWritesTheToolNameAndACancelledQuestionChangesNothing) {
    const std::string project = Project("roads.geo", kRoads);
    m_frame->OpenProject(project, 1, 0);
    m_frame->MapPanel()->SetTool(6);
    m_frame->modified = true;
    // The dialog below is given the bare name copy.geo, and the copy lands in this folder.
    RememberLocation(4, Maps());

    WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    m_frame->SaveProjectAs(-1);
    EXPECT_TRUE(m_frame->modified);
    EXPECT_EQ(Bytes(project), kRoads);

    const std::string copy = Maps() + "copy.geo";
    WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        picker->Edit1->setText("copy.geo");
        // Called directly after the text is set, so that OK acts on the new name whichever signal
        // the edit box is wired to.
        picker->Edit1Change();
        dialog->OKBut->click();
    });
    m_frame->SaveProjectAs(-1);
    // The tool is stored by its name, not by the number 6 it was set with.
    EXPECT_EQ(Value(copy, "Project", "tool"), "Area measurer");
    EXPECT_EQ(Value(copy, "Project", "filename"), copy);
    EXPECT_EQ(Value(copy, "Project", "title"), "Roads");
    EXPECT_FALSE(m_frame->modified);

    // The stored name brings the tool back on the next open.
    m_frame->OpenProject(copy, 1, 0);
    // The open turns the name back into 6 and posts it as its last command, with 0 as the
    // parameter.
    EXPECT_EQ(PostedCommands().back(), std::make_pair(intptr_t{6}, intptr_t{0}));
}

TEST_F(ProjectTest, FailedSaveLeavesTheOldProjectByteForByte) {
    std::string big = kRoads;
    big += "[Big]\n";
    // Each line takes at least 54 bytes, so 3000 of them make more than 160000, far beyond the
    // limit of 8192.
    for (int i = 0; i < 3000; ++i)
        big += "key " + std::to_string(i) + "=a value long enough to pass the file size limit\n";
    const std::string project = Project("roads.geo", big);
    m_frame->OpenProject(project, 1, 0);
    m_frame->modified = true;
    // Drops anything the open reported, so the messages checked below come from the save.
    platform::ClearRecordedMessages();

    // The file size limit stops the temporary file half way, even for a privileged user.
    {
        const testsupport::FileSizeLimit limit(8192);
        // Without a working limit the save would succeed and the checks below would test nothing.
        ASSERT_TRUE(limit.Active());
        m_frame->SaveProject("");
    }

    EXPECT_EQ(Bytes(project), big);
    // The flag stays set after a failure, so the changes still count as unsaved.
    EXPECT_TRUE(m_frame->modified);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "Cannot save to \"" + project + "\"");
    // Bytes gives "<missing>" for a file that does not exist. The style set is therefore not
    // copied when the project itself cannot be written.
    EXPECT_EQ(Bytes(Maps() + "roads.stl"), "<missing>") << "nothing else of the save happened";
}

TEST_F(ProjectTest, SaveAsOverAProjectThatFailsLeavesThatProjectWhole) {
    std::string big = kRoads;
    big += "[Big]\n";
    for (int i = 0; i < 3000; ++i)
        big += "key " + std::to_string(i) + "=a value long enough to pass the file size limit\n";
    m_frame->OpenProject(Project("roads.geo", big), 1, 0);
    // The target is small and different from the open project, so a partly written file could not
    // pass for it.
    const std::string other = Project("other.geo", "[Project]\ntitle=Other\n");
    RememberLocation(4, Maps());
    platform::ClearRecordedMessages();

    WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        picker->Edit1->setText("other.geo");
        picker->Edit1Change();
        dialog->OKBut->click();
    });
    {
        const testsupport::FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.Active());
        m_frame->SaveProjectAs(-1);
    }

    ASSERT_FALSE(platform::RecordedMessages().empty());
    // The question comes first and the failure last, which shows that the save went on past the
    // overwrite question.
    EXPECT_EQ(platform::RecordedMessages().front().request.text,
              other + " exists.\nDo you want to overwrite it?");
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "Cannot save to \"" + other + "\"");
    EXPECT_EQ(Bytes(other), "[Project]\ntitle=Other\n");
    // The backup takes the target's name with the extension .old and is made in the temporary
    // folder before the write fails.
    EXPECT_EQ(Bytes(TempFolder() + "other.old"), "[Project]\ntitle=Other\n") << "and its backup is kept";
}

TEST_F(ProjectTest, ConfirmClearAsksOnlyAboutChangedProjects) {
    const std::string project = Project("roads.geo", kRoads);
    m_frame->OpenProject(project, 1, 0);
    // True means that the caller may go on and clear the project.
    EXPECT_TRUE(m_frame->ConfirmClear());
    EXPECT_TRUE(platform::RecordedMessages().empty());

    m_frame->modified = true;
    // The answer is set before each call that should ask, as it serves the next message.
    platform::SetNextMessageAnswer(platform::AnswerCancel);
    EXPECT_FALSE(m_frame->ConfirmClear());
    EXPECT_TRUE(m_frame->modified);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Do you want to save the project?");
    EXPECT_EQ(platform::RecordedMessages()[0].request.buttons, platform::MessageButtons::YesNoCancel);

    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_TRUE(m_frame->ConfirmClear());
    EXPECT_FALSE(m_frame->modified);
    // Answering No clears the flag without writing: the file still has its unsorted text.
    EXPECT_EQ(Bytes(project), kRoads);

    m_frame->modified = true;
    platform::SetNextMessageAnswer(platform::AnswerYes);
    EXPECT_TRUE(m_frame->ConfirmClear());
    EXPECT_FALSE(m_frame->modified);
    // The file began with Zoom until now, so Project in front proves that this save rewrote it.
    EXPECT_EQ(Sections(project).front(), "Project") << "saved";

    // A save that does not complete keeps the project open with its changes.
    m_frame->modified = true;
    ::chmod(project.c_str(), 0444);
    platform::SetNextMessageAnswer(platform::AnswerYes);
    EXPECT_FALSE(m_frame->ConfirmClear());
    EXPECT_TRUE(m_frame->modified);
    ::chmod(project.c_str(), 0644);

    m_frame->modified = true;
    Preference("Editing:Prompt to save project on clear and exit", "boolean,no");
    platform::ClearRecordedMessages();
    // With the prompt switched off, even a changed project may be cleared without a question.
    EXPECT_TRUE(m_frame->ConfirmClear());
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

} // namespace
