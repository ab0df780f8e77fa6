// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFilePick.h"

#include "base/nCursors.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nTypes_colours.h"
#include "platform/Canvas.h"
#include "tests/base/FilePickFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using testsupport::FilePickTest;
using testsupport::WhenModalShows;

namespace {

// Ticks written as text: "x" ticked, "." not.
TTaggedList TicksOf(const std::string& pattern) {
    TTaggedList files;
    // Row i gets the name f<i> and the tag 1 for an "x", 0 for other characters, so ".x" becomes
    // {f0, 0}, {f1, 1}. The names have no effect on the patterns compared; the position in the
    // list is what counts.
    for (size_t i = 0; i < pattern.size(); ++i)
        files.push_back({"f" + std::to_string(i), pattern[i] == 'x' ? 1 : 0});
    return files;
}

// The inverse of TicksOf for the tags 0 and 1. Just the tag 1 prints as "x"; another value left
// behind by a click would print as "." and so look unticked.
std::string PatternOf(const TTaggedList& files) {
    std::string pattern;
    for (const TTaggedText& file : files)
        pattern += file.tag == 1 ? 'x' : '.';
    return pattern;
}

std::string Text(const QLabel* label) {
    return label->text().toStdString();
}

std::string Text(const QLineEdit* line) {
    return line->text().toStdString();
}

} // namespace

// ---- rules

TEST(FilePickRules, ModeCaptionByModeAndType) {
    struct Row {
        int mode;
        bool several;
        const char* filter;
        int code;
        const char* caption;
    };
    // The code is that of a single known type. A filter that is "*" or names two types comes with
    // code 0 and gets the general wording, whatever extensions it lists. Modes 3 and 4 give an
    // empty caption here; the frame supplies its own text for them, as the table of the frame's
    // captions further down shows.
    const Row rows[] = {
        {1, false, "dra", 1, "Choose Kartolo Drawing file (*.dra)"},
        {1, false, "*", 0, "Choose file"},
        {1, false, "dra,loc", 0, "Choose file"},
        {7, false, "loc", 2, "Choose Kartolo Location file (*.loc)"},
        {1, true, "dra", 1, "Choose files of type \"dra\""},
        {7, true, "dra,loc", 0, "Choose files"},
        {7, true, "*", 0, "Choose files"},
        {2, false, "dra", 1, "Save Kartolo Drawing file (*.dra)"},
        {2, false, "*", 0, "Save file as"},
        {10, false, "dra", 1, "Choose or name a file"},
        {11, false, "dra", 1, "Choose directory"},
        {3, false, "*", 0, ""},
        {4, false, "*", 0, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ModeCaption(row.mode, row.several, row.filter, row.code), row.caption)
            << row.mode << " " << row.filter;
}

TEST(FilePickRules, TypedNameCutsAtTheLastDot) {
    struct Row {
        const char* typed;
        bool addExtension;
        const char* name;
    };
    // With the extension wanted, whatever follows the last dot is replaced: "plan.v2" loses its
    // "v2" and becomes "plan.dra", while "plan.v2.dra" comes out unchanged. A dot in the folder
    // part does not count, so "my.maps/roads" gains an extension instead of being cut at "my". The
    // empty name turns into ".dra", which the rule for save names below has to refuse.
    const Row rows[] = {
        {"roads.txt", true, "roads.dra"},
        {"roads", true, "roads.dra"},
        {"plan.v2.dra", true, "plan.v2.dra"},
        {"plan.v2", true, "plan.dra"},
        {"roads.", true, "roads.dra"},
        {"my.maps/roads", true, "my.maps/roads.dra"},
        {"", true, ".dra"},
        {"roads.txt", false, "roads.txt"},
        {"", false, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TypedNameOf(row.typed, "dra", row.addExtension), row.name) << row.typed;
}

TEST(FilePickRules, SaveNamesMustBeNamesOfVisibleFiles) {
    struct Row {
        const char* name;
        bool acceptable;
    };
    // The check looks at the last part of the path: a leading dot there would make a hidden file,
    // so "sub/.dra" fails while the separator in "sub/roads.dra" is fine. "?.dra" matters most,
    // being what the name line holds before the user types. In the last row the dot ends the \x7f
    // escape, because a hex escape takes in as many hex digits as follow it.
    const Row rows[] = {
        {"roads.dra", true}, {"new roads.dra", true}, {"sub/roads.dra", true},
        {"?.dra", false},    {".dra", false},         {"sub/.dra", false},
        {"", false},         {"a*b.dra", false},      {"a\"b.dra", false},
        {"a<b.dra", false},  {"a>b.dra", false},      {"a|b.dra", false},
        {"a\tb.dra", false}, {"a\x7f.dra", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TypedNameIsAcceptable(row.name), row.acceptable) << row.name;
}

TEST(FilePickRules, NewFolderIsWhatFollowsThePathLine) {
    // The two blanks at the end belong to the path line as the frame shows it. What the user adds
    // after them is the new folder, and without an addition the chosen folder itself comes back.
    const std::string path = "Path:  /maps/  ";
    EXPECT_EQ(NewFolderName("/maps/", path, path), "/maps/");
    EXPECT_EQ(NewFolderName("/maps/", path, path + "sheets"), "/maps/sheets/");
    // Blanks around the name go and a separator already typed is not doubled, while the blank
    // inside "2025 survey" stays.
    EXPECT_EQ(NewFolderName("/maps/", path, path + " 2025 survey/ "), "/maps/2025 survey/");
    // At most 80 characters, counted from the path line's next-to-last character (a blank) on.
    EXPECT_EQ(NewFolderName("/maps/", path, path + std::string(100, 'a')),
              "/maps/" + std::string(78, 'a') + "/");
    // A line shorter than the original path line has nothing after it to read, so the result falls
    // back to the chosen folder.
    EXPECT_EQ(NewFolderName("/maps/", path, "Path"), "/maps/");
}

TEST(FilePickRules, TicksByShiftCtrlAndPlainClicks) {
    struct Row {
        const char* label;
        const char* before;
        int clicked;
        int shift;
        const char* after;
    };
    // The expected ticks replace the old ones except for a ctrl click, which changes one file.
    // Shift on 3 in ".x..x" starts from the first tick above, 1, and gives 1 to 3; the old tick on
    // 4 is dropped. Shift on 1 in "...x.x." finds no tick above and runs down to the last one, 5,
    // giving 1 to 5. Shift on 2 in "..x.x" starts and ends at the clicked file itself, so 4 is
    // cleared.
    const Row rows[] = {
        {"plain click ticks only the clicked file", "x.x.x", 3, 0, "...x."},
        {"shift from the first ticked above, below unticked", ".x..x", 3, ssShift, ".xxx."},
        {"shift takes the first ticked in list order", "x.x...", 4, ssShift, "xxxxx."},
        {"shift on a ticked file starts at the first above", "..x.x", 2, ssShift, "..x.."},
        {"shift with none above runs down to the last ticked", "...x.x.", 1, ssShift, ".xxxxx."},
        {"shift with none ticked ticks the clicked file", "....", 2, ssShift, "..x."},
        {"ctrl toggles a ticked file off", ".xx", 1, ssCtrl, "..x"},
        {"ctrl toggles an unticked file on", ".x.", 2, ssCtrl, ".xx"},
        {"shift wins over ctrl", "x...", 2, ssShift | ssCtrl, "xxx."},
    };
    for (const Row& row : rows) {
        // ApplyTickClick changes the list in place, so each row builds a fresh one and no tick
        // carries over to the next row.
        TTaggedList files = TicksOf(row.before);
        ApplyTickClick(files, row.clicked, row.shift);
        EXPECT_EQ(PatternOf(files), row.after) << row.label;
    }
    TTaggedList files = TicksOf("x.");
    ApplyTickClick(files, 5, 0); // outside the list: nothing changes
    EXPECT_EQ(PatternOf(files), "x.");
}

// ---- the frame

namespace {

// Fixture for a bare picker frame with an OK button of its own. It holds one frame at a time, and
// the tests drive that frame by calling its handlers directly, mostly without showing it or
// running an event loop.
class FilePickFrame : public FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        m_ok = std::make_unique<QPushButton>();
    }
    void TearDown() override {
        // The frame goes before the button because its OkButton is a plain pointer to m_ok. The
        // base class clears up last, when no frame is left that works on its folders.
        m_frame.reset();
        m_ok.reset();
        FilePickTest::TearDown();
    }
    // A frame of the mode over the maps folder, as `RunFilePicker` makes it (without a dialog).
    TFilePickold& Frame(int mode, const std::string& types, bool several = false) {
        // Each call replaces the frame of the call before and destroys it, so a reference returned
        // earlier must not be used after the next call. The tests that build several frames take a
        // new reference or go through m_frame.
        m_frame = std::make_unique<TFilePickold>();
        m_frame->OkButton = m_ok.get();
        m_frame->Mode = mode;
        m_frame->SeveralFiles = several;
        // SetStartFolder(5) below looks up the folder stored for location 5, so it has to be
        // remembered first.
        RememberLocation(5, Maps());
        std::string typesText = types;
        // The types text may carry a caption after a bar, as in "dra|Name the road file". It is
        // split off a modifiable copy first, so that SetTypes gets the list of types that is left.
        m_frame->FixedCaption = TakeTypesCaption(typesText);
        m_frame->SetStartFolder(5);
        m_frame->SetTypes(typesText);
        m_frame->OpenFolderTree(m_frame->Folder);
        return *m_frame;
    }
    // isVisibleTo tells whether the control would be visible if the frame were shown. Most tests
    // leave the frame unshown, where isVisible would be false for every control and prove nothing.
    bool Shown(const QWidget* control) const { return control->isVisibleTo(m_frame.get()); }
    void Type(TFilePickold& frame, const std::string& text) {
        // Setting the text from code is no user edit to Qt and textEdited stays silent, so the
        // handler is called by hand to have the selection and the OK button follow the new text.
        frame.Edit1->setText(QString::fromStdString(text));
        frame.Edit1Change();
    }

    std::unique_ptr<QPushButton> m_ok;
    std::unique_ptr<TFilePickold> m_frame;
};

} // namespace

TEST_F(FilePickFrame, ControlsHeadersAndCaptionsPerModeAndTypeCount) {
    struct Row {
        int mode;
        bool several;
        const char* types;
        bool typeList, folderTree, fileList, nameLine;
        const char* folderHeader;
        const char* fileHeader;
        const char* caption;
    };
    // The header numbers follow the controls shown: with a type list, choosing a type is step 1,
    // so the folder moves to 2 and the file to 3. A list of one type shows no type list. The name
    // line is expected hidden in modes 2 and 10 because Timer1Timer, which brings it up when
    // saving, has not run yet. A nullptr header means that the row makes no claim about the
    // headers.
    const Row rows[] = {
        {1, false, "dra", false, true, true, false, " 1)  Choose folder (directory)", " 2)  Choose file",
         "Choose Kartolo Drawing file (*.dra)"},
        {1, true, "dra", false, true, true, false, " 1)  Choose folder (directory)", " 2)  Choose files",
         "Choose files of type \"dra\""},
        {1, false, "*.dra,*.loc", true, true, true, false, " 2)  Choose folder (directory)",
         " 3)  Choose file", "Choose Kartolo Drawing file (*.dra)"},
        {2, false, "dra", false, true, true, false, " 1)  Choose folder (directory)",
         " 2)  Choose or enter file name", "Save Kartolo Drawing file (*.dra)"},
        {2, false, "dra,loc", true, true, true, false, " 2)  Choose folder (directory)",
         " 3) Choose or enter file name", "Save Kartolo Drawing file (*.dra)"},
        {10, false, "dra", false, true, true, false, " 1)  Choose folder (directory)",
         " 2)  Choose or enter file name", "Choose or name a file"},
        {11, false, "dra", false, true, true, false, " 1)  Choose folder (directory)", "",
         "Choose directory"},
        {11, false, "dra,loc", true, true, true, false, " 2)  Choose folder (directory)", " 3)  Choose file",
         "Choose directory"},
        {3, false, "*.*", false, true, false, false, nullptr, nullptr, "Choose directory"},
        {4, false, "*.*", false, true, false, true, nullptr, nullptr, "Save to directory"},
        {7, true, "dra", false, false, true, false, nullptr, nullptr, "Choose files of type \"dra\""},
        {2, false, "dra|Name the road file", false, true, true, false, " 1)  Choose folder (directory)",
         " 2)  Choose or enter file name", "Name the road file"},
        {3, false, "*.*|Where to", false, true, false, false, nullptr, nullptr, "Where to"},
    };
    for (const Row& row : rows) {
        // Puts the mode and the types into the message of a failing check, since the same checks
        // run for each row.
        SCOPED_TRACE(std::to_string(row.mode) + " " + row.types);
        TFilePickold& frame = Frame(row.mode, row.types, row.several);
        EXPECT_EQ(Shown(frame.TypeList), row.typeList);
        EXPECT_EQ(Shown(frame.Panel1), row.typeList);
        EXPECT_EQ(Shown(frame.dirview), row.folderTree);
        EXPECT_EQ(Shown(frame.FileView), row.fileList);
        EXPECT_EQ(Shown(frame.FileCnt), row.fileList);
        EXPECT_EQ(Shown(frame.Edit1), row.nameLine);
        EXPECT_TRUE(Shown(frame.DirPanel));
        // Panel4 is expected just where the folder tree and the file list are both there: not in
        // modes 3 and 4, which have no list, and not in mode 7, which has no tree.
        EXPECT_EQ(Shown(frame.Panel4), row.folderTree && row.fileList);
        if (row.folderHeader != nullptr) {
            EXPECT_EQ(Text(frame.Panel2), row.folderHeader);
            EXPECT_EQ(Text(frame.Panel3), row.fileHeader);
        }
        // A caption given with the types wins over the one made from the mode, as the last two
        // rows show. Without one, modes 3 and 4 show their directory texts, for which ModeCaption
        // has nothing.
        EXPECT_EQ(frame.Caption(), row.caption);
    }
}

TEST_F(FilePickFrame, TheTypeListShowsAtMostNineRowsAndTheCombinedRowLast) {
    TFilePickold& frame = Frame(1, "*.dra,*.loc,*.shp");
    // Three types and the combined row make four rows. At 16 for a row and 6 for the surround the
    // height is 70.
    ASSERT_EQ(frame.TypeList->count(), 4);
    EXPECT_EQ(frame.TypeList->item(3)->text().toStdString(), "dra,loc,shp");
    EXPECT_EQ(frame.TypeList->height(), 4 * 16 + 6);
    // Only mode 1 combines, and only types of the five-character form.
    EXPECT_EQ(Frame(2, "*.dra,*.loc").TypeList->count(), 2);
    // The types are the same as in the line above, but written without "*.", so mode 1 adds no
    // combined row.
    EXPECT_EQ(Frame(1, "dra,loc").TypeList->count(), 2);
    TFilePickold& many = Frame(2, "dra,loc,shp,dxf,mif,bmp,tif,jpg,ntf,ter,dbf,geo");
    // Twelve types would need 198, but the height stops growing at nine rows, 9 * 16 + 6 = 150.
    EXPECT_EQ(many.TypeList->height(), 9 * 16 + 6);
}

TEST_F(FilePickFrame, CountPathAndNameLines) {
    MapFile("roads.dra");
    MapFile("Rivers.dra");
    MapFile("notes.txt");
    MapFile("towns.loc");
    TFilePickold& frame = Frame(1, "dra");
    EXPECT_EQ(Text(frame.FileCnt), " 2 files of type \"dra\"");
    ASSERT_EQ(frame.Files.size(), 2u);
    EXPECT_EQ(frame.Files[0].text, "Rivers.dra");
    EXPECT_EQ(frame.Files[1].text, "roads.dra");
    EXPECT_EQ(Text(frame.DirPanel), "Path:  " + Maps() + "  ");
    // A row of the view and the entry of Files with the same number stand for the same file, so
    // row 1 is "roads.dra". The click also puts the name behind the folder in the path line.
    frame.FileViewClick(frame.FileView->topLevelItem(1));
    EXPECT_EQ(Text(frame.DirPanel), "Path:  " + Maps() + "roads.dra  ");
    EXPECT_EQ(frame.ResultName(), Maps() + "roads.dra");

    // "*" counts the text file too. This call also ends the life of the frame used above, so what
    // follows takes its own references.
    EXPECT_EQ(Text(Frame(1, "*").FileCnt), " 4 files");
    // The combined row lists only its own extensions.
    TFilePickold& combined = Frame(1, "*.dra,*.loc");
    // Rows 0 and 1 are the single types and row 2 is the combined one. It finds two dra files and
    // one loc file, three in all, and leaves out "notes.txt". With two types in the filter the
    // caption falls back to "Choose file".
    combined.TypeList->setCurrentRow(2);
    EXPECT_EQ(combined.Filter, "dra,loc");
    EXPECT_EQ(Text(combined.FileCnt), " 3 files of type \"dra,loc\"");
    EXPECT_EQ(combined.Caption(), "Choose file");

    std::filesystem::create_directories(Maps() + "empty");
    TFilePickold& empty = Frame(1, "dra");
    // ShowFolder is given the folder without a trailing separator. The text for no files names the
    // type when the filter is one, and drops it for "*".
    empty.ShowFolder(Maps() + "empty");
    EXPECT_EQ(Text(empty.FileCnt), " No \"dra\" files found");
    EXPECT_FALSE(m_ok->isEnabled());
    Frame(1, "*").ShowFolder(Maps() + "empty");
    EXPECT_EQ(Text(m_frame->FileCnt), " No files found");
}

TEST_F(FilePickFrame, TheFolderTreeListsTheFolderItOpens) {
    MapFile("sheets/a.dra");
    MapFile("sheets/b.dra");
    TFilePickold& frame = Frame(1, "dra");
    // The folder comes without its trailing separator, and Folder has to hold it with one: the
    // result names are made by putting the file name straight behind it.
    frame.OpenFolderTree(Maps() + "sheets");
    EXPECT_EQ(frame.Folder, Maps() + "sheets/");
    EXPECT_EQ(frame.Files.size(), 2u);
    EXPECT_EQ(Text(frame.DirPanel), "Path:  " + Maps() + "sheets/  ");
}

TEST_F(FilePickFrame, OkPerMode) {
    MapFile("roads.dra");
    Frame(1, "dra");
    EXPECT_FALSE(m_ok->isEnabled());
    m_frame->FileViewClick(m_frame->FileView->topLevelItem(0));
    EXPECT_TRUE(m_ok->isEnabled());
    m_frame->Timer1Timer(); // the listing's finish clears the selection
    EXPECT_FALSE(m_ok->isEnabled());

    // These modes choose a folder, which is there from the start, so OK does not wait for a file.
    for (int mode : {3, 4, 11}) {
        Frame(mode, "dra");
        EXPECT_TRUE(m_ok->isEnabled()) << mode;
    }

    // With several files allowed OK waits for the first tick, just as it waits for a selection
    // when one file is chosen.
    Frame(1, "dra", true);
    EXPECT_FALSE(m_ok->isEnabled());
    m_frame->FileViewClick(m_frame->FileView->topLevelItem(0));
    EXPECT_TRUE(m_ok->isEnabled());
}

TEST_F(FilePickFrame, SavingNeedsAUsableTypedName) {
    MapFile("roads.dra");
    TFilePickold& frame = Frame(2, "dra");
    // The timer's handler is called directly instead of waiting for the event loop. It shows the
    // name line and fills it with "?" and the extension of the type.
    frame.Timer1Timer();
    EXPECT_TRUE(Shown(frame.Edit1));
    EXPECT_EQ(frame.Edit1->text().toStdString(), "?.dra");
    EXPECT_FALSE(m_ok->isEnabled()); // the untouched "?" would save "?.dra"

    // The typed extension gives way to that of the chosen type, so "roads.txt" stands for the
    // existing "roads.dra". The line itself keeps what was typed; rewriting it would disturb the
    // user in the middle of a word.
    Type(frame, "roads.txt");
    EXPECT_EQ(frame.TypedName(), "roads.dra");
    EXPECT_EQ(frame.SelectedName(), "roads.dra"); // typing selects the file of that name
    EXPECT_EQ(frame.Edit1->text().toStdString(), "roads.txt");
    EXPECT_TRUE(m_ok->isEnabled());
    EXPECT_EQ(frame.ResultName(), Maps() + "roads.dra");

    // No listed file has this name, so the earlier selection must go, or the result could still
    // point to "roads.dra". OK then rests on the typed name alone.
    Type(frame, "new roads");
    EXPECT_EQ(frame.SelectedName(), "");
    EXPECT_TRUE(m_ok->isEnabled());
    EXPECT_EQ(frame.ResultName(), Maps() + "new roads.dra");

    Type(frame, "");
    EXPECT_FALSE(m_ok->isEnabled()); // a blank line would save the hidden ".dra"
    Type(frame, "missing/roads");
    EXPECT_FALSE(m_ok->isEnabled()); // no such folder

    // Any file: the typed name stays as it is.
    TFilePickold& any = Frame(10, "*");
    // With "*" there is no extension to put in, so the part after the last dot survives. With
    // "dra" the same text would become "notes.dra".
    Type(any, "notes.v1");
    EXPECT_EQ(any.TypedName(), "notes.v1");
}

// The path line takes a folder or file typed into it, as the desktop's dialogs do.
TEST_F(FilePickFrame, APathTypedIntoThePathLineIsOpened) {
    MapFile("sheets/a.dra");
    MapFile("sheets/b.dra");
    MapFile("roads.dra");
    // Sends a real Return key to the path line, so the connection from the key to the handler is
    // tested along with the handler.
    const auto typeAndEnter = [](TFilePickold& frame, const std::string& text) {
        frame.DirPanel->setFocus();
        frame.DirPanel->setText(QString::fromStdString(text));
        QTest::keyClick(frame.DirPanel, Qt::Key_Return);
    };
    TFilePickold& frame = Frame(1, "dra");
    EXPECT_FALSE(frame.DirPanel->isReadOnly());
    typeAndEnter(frame, Maps() + "sheets");
    EXPECT_EQ(frame.Folder, Maps() + "sheets/");
    EXPECT_EQ(frame.Files.size(), 2u);
    EXPECT_EQ(Text(frame.DirPanel), "Path:  " + Maps() + "sheets/  ");
    // A file, and a name counted from the folder shown; the "Path:" of the line may stay.
    typeAndEnter(frame, "Path:  " + Maps() + "roads.dra");
    EXPECT_EQ(frame.Folder, Maps());
    EXPECT_EQ(frame.SelectedName(), "roads.dra");
    EXPECT_TRUE(m_ok->isEnabled());
    // This counts from the maps folder, to which the step before has moved the frame back. From
    // "sheets/" the same text would look for "sheets/sheets/b.dra".
    typeAndEnter(frame, "sheets/b.dra");
    EXPECT_EQ(frame.ResultName(), Maps() + "sheets/b.dra");
    // A place that is not there changes nothing.
    typeAndEnter(frame, Maps() + "missing/c.dra");
    // Both the folder and the line's text are checked: the mistyped path must be replaced by the
    // place that still holds, or the line and the result would disagree.
    EXPECT_EQ(frame.Folder, Maps() + "sheets/");
    EXPECT_EQ(Text(frame.DirPanel), "Path:  " + Maps() + "sheets/b.dra  ");

    // Saving: the file typed becomes the name to save as.
    TFilePickold& save = Frame(2, "dra");
    save.Timer1Timer();
    // The folder exists but the file does not. For saving that is enough, while choosing a file in
    // mode 1 refused a path into a missing folder above.
    typeAndEnter(save, Maps() + "sheets/new plan.dra");
    EXPECT_EQ(save.ResultName(), Maps() + "sheets/new plan.dra");
    EXPECT_TRUE(Frame(7, "dra").DirPanel->isReadOnly()) << "the fixed folder stays fixed";
}

// Saving: what the user typed survives choosing another folder, and the keys stay where the
// user put them.
TEST_F(FilePickFrame, TheNameTypedToSaveAsStaysWhenTheFolderChanges) {
    MapFile("sheets/a.dra");
    MapFile("roads.dra");
    QWidget window;
    // The frame is built by hand here because the helper makes one without a parent, and the focus
    // checks need a window around it. The set-up steps keep the helper's order.
    m_frame = std::make_unique<TFilePickold>(&window);
    TFilePickold& frame = *m_frame;
    frame.OkButton = m_ok.get();
    frame.Mode = 2;
    RememberLocation(5, Maps());
    frame.SetStartFolder(5);
    frame.SetTypes("geo");
    frame.OpenFolderTree(frame.Folder);
    window.show();
    frame.Timer1Timer();
    EXPECT_EQ(Text(frame.Edit1), "?.geo");
    // focusWidget of the window names the child that last got the focus within it, so the check
    // does not depend on the desktop making this window the active one.
    EXPECT_EQ(window.focusWidget(), frame.Edit1) << "the name line has the keys at first";

    Type(frame, "valley");
    frame.OpenFolderTree(Maps() + "sheets");
    // The handler runs after each change of folder. It must put in the "?" name at the first
    // listing but not over a name already typed. The extension still comes from the type, so
    // "valley" is saved as "valley.geo" in the new folder.
    frame.Timer1Timer();
    EXPECT_EQ(Text(frame.Edit1), "valley") << "a folder click keeps the typed name";
    EXPECT_EQ(frame.ResultName(), Maps() + "sheets/valley.geo");

    // The folder tree keeps the keys the user gave it, through its own listings.
    frame.dirview->setFocus();
    frame.OpenFolderTree(Maps());
    frame.Timer1Timer();
    EXPECT_EQ(window.focusWidget(), frame.dirview);
    EXPECT_EQ(Text(frame.Edit1), "valley");
    m_frame.reset(); // before its window, which would take it along
}

TEST_F(FilePickFrame, AnEmptyFolderStillOffersTheNameLine) {
    std::filesystem::create_directories(Maps() + "empty");
    RememberLocation(5, Maps() + "empty/");
    m_frame = std::make_unique<TFilePickold>();
    m_frame->OkButton = m_ok.get();
    m_frame->Mode = 2;
    m_frame->SetStartFolder(5);
    m_frame->SetTypes("dra");
    // With no files to list the timer still has to be started, because its handler is what brings
    // up the name line. Without it nothing could be saved into an empty folder.
    EXPECT_TRUE(m_frame->Timer1->isActive());
    m_frame->Timer1Timer();
    EXPECT_TRUE(Shown(m_frame->Edit1));
    Type(*m_frame, "first");
    EXPECT_TRUE(m_ok->isEnabled());
    EXPECT_EQ(m_frame->ResultName(), Maps() + "empty/first.dra");
}

TEST_F(FilePickFrame, NewFolderUnderTheChosenOne) {
    TFilePickold& frame = Frame(4, "*.*");
    const std::string path = "Path:  " + Maps() + "  ";
    // In mode 4 the name line starts as a copy of the path line, with its two blanks at the end.
    // The new folder is what the user types behind that, by the rule of NewFolderName. Mode 3 has
    // no such line and returns the folder as chosen.
    EXPECT_EQ(frame.Edit1->text().toStdString(), path);
    EXPECT_EQ(frame.ResultName(), Maps());
    frame.Edit1->setText(QString::fromStdString(path + "survey 2025"));
    EXPECT_EQ(frame.ResultName(), Maps() + "survey 2025/");
    EXPECT_EQ(Frame(3, "*.*").ResultName(), Maps());
}

TEST_F(FilePickFrame, MouseClicksTickFilesWithShiftAndCtrl) {
    for (const char* name : {"a.dra", "b.dra", "c.dra", "d.dra", "e.dra"})
        MapFile(name);
    TFilePickold& frame = Frame(1, "dra", true);
    frame.resize(600, 500);
    frame.show();
    // Real mouse events need rows that are laid out, so this test shows the frame and waits for
    // it, unlike the others of this fixture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Runs before the clicks because the end of a listing clears the selection.
    frame.Timer1Timer();
    const auto click = [&frame](int row, Qt::KeyboardModifiers modifiers) {
        // visualItemRect gives the place in the viewport's coordinates, so the click has to go to
        // the viewport and not to the view itself.
        const QRect place = frame.FileView->visualItemRect(frame.FileView->topLevelItem(row));
        QTest::mouseClick(frame.FileView->viewport(), Qt::LeftButton, modifiers, place.center());
    };
    // The clicks build on each other: the plain click ticks 1, shift on 3 fills 1 to 3, ctrl on 2
    // takes it out again and ctrl on 4 adds it. That leaves 1, 3 and 4, which are b, d and e in
    // the written list.
    click(1, Qt::NoModifier);
    EXPECT_EQ(PatternOf(frame.Files), ".x...");
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(PatternOf(frame.Files), ".xxx.");
    click(2, Qt::ControlModifier);
    EXPECT_EQ(PatternOf(frame.Files), ".x.x.");
    click(4, Qt::ControlModifier);
    EXPECT_EQ(PatternOf(frame.Files), ".x.xx");
    // A tick is shown by the row's background, so the colours must follow the tags: row 1 is still
    // ticked and row 2 was toggled off.
    EXPECT_EQ(frame.FileView->topLevelItem(1)->background(0).color(), QColor(172, 200, 234));
    EXPECT_EQ(frame.FileView->topLevelItem(2)->background(0).color(), QColor(Qt::white));

    const std::string list = m_root.path() + "temp/ticked.txt";
    ASSERT_TRUE(frame.WriteTickedFiles(list));
    EXPECT_EQ(m_root.read("temp/ticked.txt"), Maps() + "b.dra\n" + Maps() + "d.dra\n" + Maps() + "e.dra\n");
}

TEST_F(FilePickFrame, ExpandingAFileShowsItsInformation) {
    MapFile("roads.dra", std::string(1234, 'r'));
    TFilePickold& frame = Frame(1, "dra");
    frame.Timer1Timer();
    QTreeWidgetItem* node = frame.FileView->topLevelItem(0);
    // ShowIndicator draws the expander even on a row without children, so the user can open a file
    // whose information has not been put in yet.
    EXPECT_EQ(node->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    node->setExpanded(true);
    ASSERT_EQ(node->childCount(), 4);
    EXPECT_EQ(node->child(0)->text(0).toStdString(), "File size: 1,234 bytes");
    EXPECT_EQ(node->child(2)->text(0).toStdString(), "File type: Kartolo vector file");
    EXPECT_EQ(frame.SelectedName(), "roads.dra");
    // The file holds no drawing: its details are empty but for the preview, which has nothing
    // to place and stays blank.
    QTreeWidgetItem* details = node->child(3);
    details->setExpanded(true);
    ASSERT_EQ(details->childCount(), 1);
    EXPECT_EQ(details->child(0)->text(0).toStdString(), "Preview");
    EXPECT_EQ(details->child(0)->childCount(), 8);
    // A click on a detail line selects its file.
    frame.Timer1Timer();
    frame.FileViewClick(node->child(1));
    EXPECT_EQ(frame.SelectedName(), "roads.dra");
}

TEST_F(FilePickFrame, ChoosingATypeRemembersItsCode) {
    TFilePickold& frame = Frame(1, "dra,NTF_LL");
    EXPECT_EQ(LastChosenFileType, 1);
    // Picking the row is enough to change the filter, the caption and the remembered code. The
    // type "NTF_LL" has the code 28 but filters by the plain extension "ntf", so several types can
    // share one extension.
    frame.TypeList->setCurrentRow(1);
    EXPECT_EQ(LastChosenFileType, 28);
    EXPECT_EQ(frame.Filter, "ntf");
    EXPECT_EQ(frame.Caption(), "Choose Ordnance Survey Land-Line (*.ntf)");
}

// ---- the entry points through the own picker

namespace {

// Chooses the named file in the picker that shows next and presses OK; with a type code,
// that type is chosen first.
void ChooseInNextPicker(const std::string& name, int typeCode = -1) {
    // The modal call blocks, so this is set up before the entry point is called. Name and code are
    // captured by value because this function has returned by the time the picker shows.
    WhenModalShows([name, typeCode](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        if (typeCode >= 0) {
            for (int row = 0; row < frame->TypeList->count(); ++row) {
                // Types are matched by the code in the row's tag and not by their text, so the
                // order and wording of the list do not matter.
                if (TagAt(frame->TypeList, row) == typeCode)
                    frame->TypeList->setCurrentRow(row);
            }
        }
        // Has to come before the click on the file: the handler clears the selection, and run
        // afterwards it would take the choice away.
        frame->Timer1Timer();
        for (int i = 0; i < frame->FileView->topLevelItemCount(); ++i) {
            if (frame->FileView->topLevelItem(i)->text(0).toStdString() == name)
                frame->FileViewClick(frame->FileView->topLevelItem(i));
        }
        // A click on a disabled button does nothing, so a name that is not in the list leaves the
        // picker open when OK waits for a selection.
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
}

} // namespace

TEST_F(FilePickTest, ChooseFileRemembersTheFolderForTheNextChoice) {
    const std::string roads = MapFile("roads.dra", "data");
    RememberLocation(8, Maps());
    ChooseInNextPicker("roads.dra");
    std::string name;
    EXPECT_TRUE(ChooseFile(8, name, "dra"));
    EXPECT_EQ(name, roads);
    EXPECT_EQ(Stored("files.ini", "locations", "8"), Maps());
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(FilePickTest, ChooseFileReportsAnEmptyFile) {
    const std::string empty = MapFile("empty.dra", "");
    RememberLocation(5, Maps());
    ChooseInNextPicker("empty.dra");
    // Starts with a text to show that a refused file empties the name. Cancelling differs: it
    // leaves the name alone, as the last test checks.
    std::string name = "before";
    EXPECT_FALSE(ChooseFile(5, name, "dra"));
    EXPECT_EQ(name, "");
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, empty + " is an invalid file");
}

TEST_F(FilePickTest, LandLineMustHoldLandLineData) {
    // Both files have the same extension and differ in the name on their second line, so the
    // refusal has to come from reading the content.
    const std::string other = MapFile("contours.ntf", "01OS\r\n02CONTOURS_DATA       x\r\n");
    const std::string landLine = MapFile("sheet.ntf", "01OS\r\n02LAND-LINE.93        x\r\n");
    RememberLocation(5, Maps());
    ChooseInNextPicker("contours.ntf", 28);
    std::string name;
    EXPECT_FALSE(ChooseLayerFile(5, name));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              other + " is not of format\n\"Ordnance Survey Land-Line (*.ntf)\"");
    EXPECT_EQ(platform::RecordedMessages()[0].request.icon, platform::MessageIcon::Information);

    ChooseInNextPicker("sheet.ntf", 28);
    EXPECT_TRUE(ChooseLayerFile(5, name));
    EXPECT_EQ(name, landLine);
    // Any other NTF type takes any NTF file.
    ChooseInNextPicker("contours.ntf", 29);
    EXPECT_TRUE(ChooseLayerFile(5, name));
    EXPECT_EQ(name, other);
}

TEST_F(FilePickTest, SaveAsNamedStartsFromTheGivenName) {
    const std::string plan = MapFile("plan.v2.dra", "old plan");
    std::string nameLine;
    std::string typeRow;
    // Capturing by reference is fine here: the callback runs while SaveAsNamed blocks, and the two
    // strings live in this function.
    WhenModalShows([&](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        frame->Timer1Timer();
        nameLine = frame->Edit1->text().toStdString();
        typeRow = frame->TypeList->currentItem()->text().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    std::string name = plan;
    EXPECT_TRUE(SaveAsNamed(name, "loc,dra"));
    // The name line starts with the given name instead of "?", and the type row is the one
    // matching its extension although "loc" comes first in the list. OK can therefore be pressed
    // without typing.
    EXPECT_EQ(nameLine, "plan.v2.dra");
    EXPECT_EQ(typeRow, "Kartolo Drawing file (*.dra)");
    EXPECT_EQ(name, plan);
    // The old file was there: asked, and a copy kept aside.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    // The copy's name is made by replacing what follows the last dot, so "plan.v2.dra" gives
    // "plan.v2.old".
    EXPECT_EQ(m_root.read("temp/plan.v2.old"), "old plan");
    EXPECT_TRUE(FileIsThere(plan));
}

TEST_F(FilePickTest, ChooseFilesWritesTheTickedPathsInListOrder) {
    MapFile("b.dra");
    MapFile("a.dra");
    MapFile("c.dra");
    RememberLocation(5, Maps());
    WhenModalShows([](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        frame->Timer1Timer();
        // FileViewClick is called without a mouse event, so the keys held are set by hand before
        // each click. The rows are in name order, not in the order of creation: row 2 is "c.dra"
        // and row 0 is "a.dra". Ticking c first shows that the written list follows the rows and
        // not the clicks.
        frame->MouseShift = 0;
        frame->FileViewClick(frame->FileView->topLevelItem(2));
        frame->MouseShift = ssCtrl;
        frame->FileViewClick(frame->FileView->topLevelItem(0));
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    const std::string list = m_root.path() + "temp/chosen.txt";
    EXPECT_TRUE(ChooseFiles(5, list, "dra"));
    EXPECT_EQ(m_root.read("temp/chosen.txt"), Maps() + "a.dra\n" + Maps() + "c.dra\n");
}

TEST_F(FilePickTest, CancelLeavesTheNameAsItWas) {
    RememberLocation(5, Maps());
    WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    std::string name = "as it was";
    EXPECT_FALSE(ChooseSaveFile(5, name, "dra"));
    EXPECT_EQ(name, "as it was");
    // The stored folder is checked as well, since a cancelled choice must not change where the
    // next one starts.
    EXPECT_EQ(Stored("files.ini", "locations", "5"), Maps());
}
