// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenuCommand.h"
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "layout/nValue.h"
#include "platform/Profile.h"
#include "raster/BMPframe.h"
#include "raster/TDlgRMS.h"
#include "raster/TdlgRefpt.h"
#include "raster/nbBitmap.h"
#include "surface/nDlgCalib.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ModalDialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <filesystem>
#include <functional>

namespace {

// Answers the modal windows as they show, one action for each new one, in order.
class ModalScript {
public:
    // A command blocks in the event loop of its modal window, so the answers come from a timer
    // that fires inside that loop. The script must be created before the command and live until it
    // returns.
    explicit ModalScript(std::deque<std::function<void(QWidget*)>> actions) : m_actions(std::move(actions)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A window already answered may still be showing at the next tick; comparing it with
            // m_handled keeps it from using up the answer meant for its successor.
            if (modal == nullptr || !modal->isVisible() || modal == m_handled || m_actions.empty())
                return;
            // An action can open further windows and run their event loops, so the window is
            // marked and the action taken off the queue before it runs.
            m_handled = modal;
            auto action = std::move(m_actions.front());
            m_actions.pop_front();
            action(modal);
        });
        m_timer.start(5);
    }
    // Zero after a command shows that at least as many windows appeared as there were answers. A
    // window beyond those gets no answer from the script.
    size_t Left() const { return m_actions.size(); }

private:
    std::deque<std::function<void(QWidget*)>> m_actions;
    // A QPointer turns null when its widget is destroyed, so a later window created at the same
    // address still counts as new.
    QPointer<QWidget> m_handled;
    QTimer m_timer;
};

// The next picker: the name typed (a new file).
std::function<void(QWidget*)> PickerAnswer(const std::string& name) {
    // The name is captured by value because the action runs long after this function has returned.
    return [name](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        picker->Edit1->setText(QString::fromStdString(name));
        // The change handler is called directly so that the picker has taken up the typed name
        // before OK.
        picker->Edit1Change();
        dialog->OKBut->click();
    };
}

// The next picker: the file of the picker's folder chosen in its list.
std::function<void(QWidget*)> PickerChoice(const std::string& name) {
    return [name](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* picker = dynamic_cast<TFilePickold*>(dialog->HostedFrame);
        ASSERT_NE(picker, nullptr);
        // Runs the picker's timer handler now, so the list is ready to be searched in the same
        // step.
        picker->Timer1Timer();
        for (int i = 0; i < picker->FileView->topLevelItemCount(); ++i)
            if (picker->FileView->topLevelItem(i)->text(0).toStdString() == name)
                picker->FileViewClick(picker->FileView->topLevelItem(i));
        dialog->OKBut->click();
    };
}

class ControlPointCommand : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Starts the pickers in the test folder, so a bare name such as "points.clp" ends up at
        // path("points.clp").
        RememberLocation(kGeneralPickSlot, m_folder.path());
        Tvector out;
        ASSERT_TRUE(out.CreateFile(path("ref.dra")));
        // These two named points are what the control file is expected to take over, in this
        // order.
        for (const auto& [name, x, y] :
             {std::tuple{"Church", 1000.0, 2000.0}, std::tuple{"Mill", 1800.0, 2400.0}}) {
            gobRecPtr object = NewObjectRecord();
            object->kind = 3;
            AddObjectNode(object.get(), x, y);
            SetObjectString(object->name, name);
            // The extents follow from the nodes, so they are recalculated after the node is added
            // and before the object is written.
            RecalcObjectExtents(object.get());
            ASSERT_TRUE(out.WriteObject(object.get()));
        }
        out.Close();
    }
};

TEST_F(ControlPointCommand, NewControlFileTakesThePointsOfTheChosenDrawing) {
    std::string caption;
    int columns = 0;
    std::vector<std::string> names;
    // The three answers are the new control file, the drawing to take points from, and the control
    // point form. The last one copies what it sees into the locals above, as the form is out of
    // reach once the command returns.
    ModalScript script({PickerAnswer("points.clp"), PickerChoice("ref.dra"), [&](QWidget* modal) {
                            auto* dialog = static_cast<TKTdlg*>(modal);
                            caption = dialog->windowTitle().toStdString();
                            auto* frame = dynamic_cast<TdlgRefpt*>(dialog->HostedFrame);
                            ASSERT_NE(frame, nullptr);
                            columns = frame->VisibleColumnCount();
                            for (const refPt& point : frame->Points)
                                names.push_back(point.name);
                            dialog->OKBut->click();
                        }});
    DoMenuCommand(nullptr, nullptr, "", 1137, -2, 0, "");
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(caption, "Control points: points.clp");
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Church", "Mill"}));
    const std::string clp = path("points.clp");
    // The names are joined with a comma under "refs", and each name is also a section of its own.
    // Coordinates are stored with six decimals, so Mill's 2400 reads "2400.000000".
    EXPECT_EQ(platform::GetPrivateProfileString("ref", "refs", "", clp), "Church,Mill");
    EXPECT_EQ(platform::GetPrivateProfileString("Mill", "geo y", "", clp), "2400.000000");
    // Only the file name is compared, which leaves the form of the folder part open.
    EXPECT_EQ(std::filesystem::path(platform::GetPrivateProfileString("ref", "dra", "", clp)).filename(),
              "ref.dra");
}

TEST_F(ControlPointCommand, CancellingTheDrawingChoiceWritesNoControlFile) {
    // Two answers are enough: cancelling the second picker must end the command before the control
    // point form opens.
    ModalScript script({PickerAnswer("points.clp"),
                        [](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); }});
    DoMenuCommand(nullptr, nullptr, "", 1137, -2, 0, "");
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path("points.clp")));
}

// Bitmap utilities > Calibrate scan > "Multiple points": command 1137 with 6 chooses the image and
// opens the georeferencing form; on OK the rectified copy is written where the user names it.
class GeoreferenceCommand : public ControlPointCommand {
protected:
    void SetUp() override {
        ControlPointCommand::SetUp();
        // At 200 by 140 pixels the image has room for the box from (20, 20) to (180, 120) that
        // PlacePoints clicks.
        QImage image(200, 140, QImage::Format_RGB32);
        image.fill(qRgb(40, 120, 200));
        ASSERT_TRUE(image.save(QString::fromStdString(path("scan.bmp")), "BMP"));
    }
    // The form's action: four points clicked at the corners of a box, their world positions
    // typed as twice the pixel position plus (1000, 5000), then OK.
    std::function<void(QWidget*)> PlacePoints(bool ok) {
        // The flag is copied into the action, while the results go to members of the fixture,
        // which outlives both the action and the form.
        return [this, ok](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            m_caption = dialog->windowTitle().toStdString();
            auto* form = dynamic_cast<TDlgRMS*>(dialog->HostedFrame);
            ASSERT_NE(form, nullptr);
            // Kept here because the tests check, after the form has gone, that this file has gone
            // too.
            m_working = form->WorkingFile();
            form->View->SetMode(TBMPframe::Points);
            const double pixels[4][2] = {{20, 20}, {180, 20}, {180, 120}, {20, 120}};
            for (int i = 0; i < 4; ++i) {
                form->AddOrSelectPoint(pixels[i][0], pixels[i][1]);
                for (int axis = 0; axis < 2; ++axis) {
                    // The point at pixel (180, 120) gets 2 * 180 + 1000 = 1360 and 2 * 120 + 5000
                    // = 5240. The same scale on both axes and a plain shift fit all four points
                    // exactly, hence the expected error of 0.00.
                    const double world = 2 * pixels[i][axis] + (axis == 0 ? 1000 : 5000);
                    // The value boxes are not entries of the ModalScript. Each gets its own
                    // answer, set up just before the grid click that opens it.
                    testsupport::WhenModalShows([world](QWidget* question) {
                        auto* box = static_cast<TKTdlg*>(question);
                        auto* field = dynamic_cast<TValue*>(box->HostedFrame);
                        ASSERT_NE(field, nullptr);
                        field->Edit1->setText(QString::fromStdString(FormatFixed(world, 2)));
                        box->OKBut->click();
                    });
                    // Point i sits in row i + 1, and columns 4 and 5 take its world x and y; the y
                    // of the last point is therefore row 4, column 5.
                    form->Grid->GridSelectCell(i + 1, 4 + axis);
                    form->Grid->GridClick();
                }
            }
            // Read after the last coordinate has been entered and before the dialogue closes.
            m_label = form->RmsLabel->text().toStdString();
            (ok ? dialog->OKBut : dialog->CancelBut)->click();
        };
    }
    std::string m_caption, m_working, m_label;
};

TEST_F(GeoreferenceCommand, MultiplePointsWritesTheCalibratedCopy) {
    // Four windows follow one another: the image, the georeferencing form, the name of the copy,
    // and the choice of how its calibration is stored.
    ModalScript script(
        {PickerChoice("scan.bmp"), PlacePoints(true), PickerAnswer("placed.bmp"), [](QWidget* modal) {
             auto* dialog = static_cast<TKTdlg*>(modal);
             auto* choice = dynamic_cast<TDlgCalib*>(dialog->HostedFrame);
             ASSERT_NE(choice, nullptr);
             choice->WorldButton->setChecked(true);
             dialog->OKBut->click();
         }});
    DoMenuCommand(nullptr, nullptr, "", 1137, 6, 0, "");
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(m_caption, "scan.bmp");
    EXPECT_EQ(m_label, "RMS error: 0.00");
    Tmapbits back;
    back.LoadImage(path("placed.bmp"));
    ASSERT_FALSE(back.LoadFailed());
    // Scaling and shifting without rotation keeps the picture's shape, so the copy has the size of
    // the scan.
    EXPECT_EQ(back.width(), 200);
    EXPECT_EQ(back.height(), 140);
    EXPECT_TRUE(back.Calibrated());
    EXPECT_NEAR(back.MetresPerPixel(), 2, 1e-6);
    // Pixel x = 0 maps to 2 * 0 + 1000 and pixel y = 0 to 5000. That the latter is the bottom edge
    // shows that the form counts y upwards.
    EXPECT_NEAR(back.Left(), 1000, 1e-3);
    EXPECT_NEAR(back.Bottom(), 5000, 1e-3);
    // Without this check an empty name would let the next one pass, whether or not a working file
    // was ever made.
    EXPECT_FALSE(m_working.empty());
    EXPECT_FALSE(std::filesystem::exists(m_working)) << "the working file goes with the form";
}

TEST_F(GeoreferenceCommand, CancelledFormOrTargetWritesNothing) {
    {
        // Each script has its own block, so the first one's timer has stopped before the second
        // script starts answering windows.
        ModalScript script({PickerChoice("scan.bmp"), PlacePoints(false)});
        DoMenuCommand(nullptr, nullptr, "", 1137, 6, 0, "");
        EXPECT_EQ(script.Left(), 0u);
    }
    {
        // This time the form is accepted and the target picker cancelled, so the rectified copy
        // has been asked for but has no name.
        ModalScript script({PickerChoice("scan.bmp"), PlacePoints(true),
                            [](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); }});
        DoMenuCommand(nullptr, nullptr, "", 1137, 6, 0, "");
        EXPECT_EQ(script.Left(), 0u);
    }
    // No image or world file besides the scan.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
        const std::string ending = entry.path().extension().string();
        const bool image = ending == ".bmp" || ending == ".tif" || ending == ".jpg" || ending == ".bpw" ||
                           ending == ".bmw";
        // Files with other endings, such as ref.dra, pass; a file with one of the listed endings
        // passes only if it is the scan itself.
        EXPECT_TRUE(!image || entry.path().filename() == "scan.bmp") << entry.path();
    }
    // The loop above looks only at image and world file endings, so the form's ini file is checked
    // by name.
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "rms.ini"));
}

} // namespace
