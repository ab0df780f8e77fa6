// SPDX-License-Identifier: GPL-3.0-or-later
// The two Import files items that turn drawn lines of other programs into drawings: PostScript
// path lines and the lines and polygons of an enhanced metafile, clicked as the user clicks
// them, with the file choices and the dialogue answered as they come up.
#include "app/basicwin.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/app/MenuClickFixture.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using menuclick::ModalAnswers;


// Imports drawn lines through two menu items and checks the closing message and the drawing
// written. An item shows its modal windows one after the other within the click, so each test
// queues its answers first, in the order of the windows: the source file, any dialogue, then the
// target. The function here makes the answer for a file picker, and Answered() tells how many
// windows came up.
std::function<void(QWidget*)> PickFile(const std::string& path) {
    // The path is captured by copy, since the answer runs later, when the argument may be gone.
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
        dialog->selectFile(QString::fromStdString(path));
        // QFileDialog declares accept() protected, so it is called through QDialog, where it is
        // public.
        static_cast<QDialog*>(dialog)->accept();
    };
}

class ImportLinesItems : public menuclick::MenuClickTest {};

TEST_F(ImportLinesItems, PostScriptLinesSayDoneOrNoLinesFound) {
    const std::string header = "%!PS-Adobe-3.0\n/m {moveto} def /l {lineto} def\n";
    // The %%BeginDocument line is all that sets this file apart from none.ps below. With it the
    // same two path operators give a drawing, without it they give "no lines found".
    const std::string paths = m_folder.write("paths.ps", header + "%%BeginDocument\n10 20 m\n30 40 l\n");
    const std::string target = m_folder.file("paths.dra");
    {
        ModalAnswers answers({PickFile(paths), PickFile(target)});
        ASSERT_TRUE(Click("PostScriptLinesPsEps"));
        EXPECT_EQ(answers.Answered(), 2u);
    }
    EXPECT_EQ(LastMessage(), "done");
    EXPECT_GT(platform::StatPath(target).size, 24u);

    const std::string none = m_folder.write("none.ps", header + "10 20 m\n30 40 l\n");
    const std::string untouched = m_folder.file("none.dra");
    {
        ModalAnswers answers({PickFile(none), PickFile(untouched)});
        ASSERT_TRUE(Click("PostScriptLinesPsEps"));
    }
    EXPECT_EQ(LastMessage(), "no lines found");
    // A target is at hand here too, but an import without lines must not leave an empty drawing
    // there.
    EXPECT_FALSE(platform::StatPath(untouched).exists);
}

TEST_F(ImportLinesItems, MetafileLinesGoThroughTheDialogueIntoADrawing) {
    const std::string metafile = std::string(KTX_APP_TEST_DATA) + "/../styles/emf/one_polyline.emf";
    const std::string target = m_folder.file("lines.dra");
    std::string caption;
    {
        ModalAnswers answers({PickFile(metafile),
                              [&caption](QWidget* modal) {
                                  caption = modal->windowTitle().toStdString();
                                  static_cast<TKTdlg*>(modal)->OKBut->click();
                              },
                              PickFile(target)});
        ASSERT_TRUE(Click("EnhancedMetafileLinesAndPolygonsEmf"));
        EXPECT_EQ(answers.Answered(), 3u);
    }
    EXPECT_EQ(caption, "Export lines and polygons from EMF");
    EXPECT_GT(platform::StatPath(target).size, 24u);
}

} // namespace
