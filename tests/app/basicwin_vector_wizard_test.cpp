// SPDX-License-Identifier: GPL-3.0-or-later
// The items of Import files and Export files that open the import and export wizard, clicked as
// the user clicks them, with the wizard's pages answered as they come up.
#include "app/basicwin.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "surface/nVecImport1.h"
#include "surface/nVecImport2.h"
#include "tests/app/MenuClickFixture.h"
#include "tests/app/AppFixture.h"
#include "vector/nVector.h"
#include "vectortools/nVecImport.h"

#include <QCheckBox>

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


// Drives the export wizard from a menu click to a written file and reads the result back. The test
// first saves a drawing of one point, then sets up the answer that will run inside the modal
// wizard, and only then clicks the item, because the click does not return before the wizard has
// been dealt with. The target is opened afresh at the end, so the check rests on the file and not
// on objects in memory.
class WizardItems : public menuclick::MenuClickTest {};

TEST_F(WizardItems, ExportItemOpensTheWizardOfItsFormatAndWritesTheTarget) {
    const std::string drawing = m_folder.file("pond.dra");
    {
        // The block ends the writer's life, and Close has succeeded, before the wizard opens the
        // same path.
        Tvector out;
        ASSERT_TRUE(out.CreateFile(drawing));
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        AddObjectNode(point.get(), 5.0, 5.0);
        SetObjectString(point->name, "Pond");
        out.WriteObject(point.get());
        ASSERT_TRUE(out.Close());
    }
    const std::string target = m_folder.file("pond.bna");
    std::string caption;
    {
        ModalAnswers answers({[&](QWidget* modal) {
            auto* wizard = dynamic_cast<TvecImport*>(modal);
            ASSERT_NE(wizard, nullptr) << modal->windowTitle().toStdString();
            caption = wizard->windowTitle().toStdString();
            wizard->SourcePage->UseSourceFile(drawing);
            // Next is pressed until the target page is reached, however many pages lie between.
            // The target's fields are filled there, and one more Next writes the file.
            while (wizard->CurrentStep() < wizard->TargetStep)
                wizard->NextButtonClick();
            wizard->TargetPage->TargetFile = target;
            wizard->TargetPage->PreviewBox->setChecked(false);
            wizard->NextButtonClick();
        }});
        ASSERT_TRUE(Click("ToAtlasGISBna"));
        EXPECT_EQ(answers.Answered(), 1u);
    }
    EXPECT_EQ(caption, "Export from DRA to " + FileTypeFilter(FileTypeAtlas));
    Tvector back;
    ASSERT_TRUE(back.Open(target));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(back.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectPoint);
    // A second read must fail: the export holds the one point and nothing after it.
    EXPECT_FALSE(back.ReadObject(obj.get()));
    back.Close();
}

} // namespace
