// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngDatumEdit.h"

#include "base/nKTdlg.h"
#include "geodesy/nDatum.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Exercises the datum and ellipsoid editors against a projections.ini in the fixture's folder:
// settings text goes in through Write, the code under test runs, and Key or Bytes read the file
// back to see what was stored. The early tests call the reading, writing and axis functions
// directly; the later ones load the frames or open the modal dialogs. A modal dialog holds up its
// caller, so the callback that fills it in and clicks a button is registered with WhenModalShows
// before the call that opens it. Message boxes are likewise answered in advance.
class DatumEditorTest : public testsupport::DialogTest {
protected:
    std::string Write(const std::string& text = kDatumSettings) const {
        return m_folder.write("projections.ini", text);
    }
    std::string File() const { return m_folder.file("projections.ini"); }
    // An absent key comes back as "<missing>", which keeps it apart from a key stored with an
    // empty value.
    std::string Key(const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(File(), section, key).value_or("<missing>");
    }
    // Comparing the whole text before and after a call catches a change in any key, including
    // those a test does not name.
    std::string Bytes() const { return m_folder.read("projections.ini"); }

    static std::vector<std::string> Texts(const QListWidget& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.item(i)->text().toStdString());
        return texts;
    }

    // Types into the edit as a user does: it takes the focus first.
    static void Type(QLineEdit* edit, const QString& text) {
        // The ellipsoid frame recomputes for the field that has the focus, so without this step
        // the keys would not count as a user's edit.
        edit->setFocus();
        QApplication::processEvents();
        // With the old text selected, the first key replaces it instead of adding to it.
        edit->selectAll();
        // Keys arrive one by one, so the frame's handlers also run on the half-typed numbers in
        // between.
        QTest::keyClicks(edit, text);
    }
};

// Gives null both for a modal that is not a TKTdlg and for one that hosts a different kind of
// frame.
template <typename Frame> Frame* FrameOf(QWidget* modal) {
    auto* dialog = dynamic_cast<TKTdlg*>(modal);
    return dialog != nullptr ? dynamic_cast<Frame*>(dialog->HostedFrame) : nullptr;
}

// Answers the next ellipsoid dialog: the name typed over, then OK.
void AnswerEllipsoidDialog(const QString& name) {
    // The name is captured by value because the callback runs after this function has returned,
    // once the caller has opened the dialog.
    testsupport::WhenModalShows([name](QWidget* modal) {
        TgEllipsoid* frame = FrameOf<TgEllipsoid>(modal);
        ASSERT_NE(frame, nullptr);
        frame->Edit4->setText(name);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
}

} // namespace

// The section exists but holds no keys, so what is checked here are the reader's own defaults.
// They are compared as texts, decimals included, because that is how the fields carry them.
TEST_F(DatumEditorTest, ShowsMissingKeysWithTheirDefaults) {
    Write("[datum 0]\n");
    const TdatumFields fields = ReadDatumFields(File(), "datum 0");
    EXPECT_EQ(fields.name, "unnamed");
    EXPECT_EQ(fields.location, "unknown");
    for (const std::string* number : {&fields.dx, &fields.dy, &fields.dz, &fields.da, &fields.df, &fields.ppm,
                                      &fields.rx, &fields.ry, &fields.rz})
        EXPECT_EQ(*number, "0.000");
    EXPECT_FALSE(fields.helmert);
    // EllipsoidTextsOf takes this same word as "no ellipsoid" and answers with its default
    // figures.
    EXPECT_EQ(fields.ellipsoid, "none");
}

// The transform shown is the one the datum is shifted by, so that OK keeps it.
TEST_F(DatumEditorTest, ShowsTheTransformTheDatumIsShiftedBy) {
    struct Case {
        const char* line; // empty: no key
        bool helmert;
    };
    // Helmert is meant by 1 or by the name in any of the letter cases tried; 0, Molodenski and a
    // missing key all mean the other transform. One case also spells the key itself with a
    // capital.
    const Case cases[] = {
        {"", false},
        {"transform=Molodenski", false},
        {"transform=molodenski", false},
        {"transform=0", false},
        {"transform=1", true},
        {"Transform=Helmert", true},
        {"transform=HELMERT", true},
    };
    for (const Case& c : cases) {
        Write(std::string("[datum 1]\nname=Test\ndx=10\nellipsoid=x\n") + c.line + "\n");
        EXPECT_EQ(ReadDatumFields(File(), "datum 1").helmert, c.helmert) << c.line;
        TDatumRec record;
        // The record may fail to load when there is no transform key, so that case passes here
        // either way and its record is not looked at below.
        ASSERT_TRUE(ReadDatumRec(File(), "datum 1", record, true) || c.line[0] == '\0') << c.line;
        if (c.line[0] != '\0') {
            EXPECT_EQ(record.transform == kHelmert, c.helmert) << c.line;
        }
    }
}

TEST_F(DatumEditorTest, SavingHelmertWritesBothKeysAndReadsBackAsHelmert) {
    Write();
    TdatumFields fields = ReadDatumFields(File(), "datum 1");
    EXPECT_FALSE(fields.helmert);
    fields.helmert = true;
    fields.rx = "0.15";
    fields.ppm = "-20.489";
    std::string fault;
    ASSERT_TRUE(WriteDatumFields(File(), "datum 1", fields, fault));
    // The choice is stored twice, as a yes/no key and as a name. Both have to change together, or
    // a reader of one key would disagree with a reader of the other.
    EXPECT_EQ(Key("datum 1", "Molodenski"), "no");
    EXPECT_EQ(Key("datum 1", "Transform"), "Helmert");
    EXPECT_EQ(Key("datum 1", "ellipsoid"), "Airy 1830");
    TDatumRec record;
    ASSERT_TRUE(ReadDatumRec(File(), "datum 1", record, true));
    EXPECT_EQ(record.transform, kHelmert);
    // The record holds the rotation divided by 206265, about 7.27e-7 for a typed 0.15, hence the
    // very small tolerance. The ppm value is kept as typed.
    EXPECT_NEAR(static_cast<double>(record.p[kRx]), 0.15 / 206265, 1e-15);
    EXPECT_NEAR(static_cast<double>(record.p[kPpm]), -20.489, 1e-12);
    // The datum section stores just the ellipsoid's name; this axis is found by looking "Airy
    // 1830" up in the ellipsoid list.
    EXPECT_DOUBLE_EQ(record.a, 6377563.396);

    // The rotation and ppm texts stay filled in, which shows that the flag alone decides the
    // transform and not whether Helmert values are present.
    fields.helmert = false;
    ASSERT_TRUE(WriteDatumFields(File(), "datum 1", fields, fault));
    EXPECT_EQ(Key("datum 1", "Molodenski"), "yes");
    EXPECT_EQ(Key("datum 1", "Transform"), "Molodenski");
}

TEST_F(DatumEditorTest, RefusesTextsThatWouldAddLinesToTheFile) {
    Write();
    const std::string before = Bytes();
    TdatumFields fields = ReadDatumFields(File(), "datum 2");
    // Written as it stands, this value would end its own line after "Sudan" and go on as a new
    // section header with a name key below it.
    fields.location = "Sudan\n[datum 9]\nname=injected";
    std::string fault;
    EXPECT_FALSE(WriteDatumFields(File(), "datum 2", fields, fault));
    // On refusal the fault text names the field that caused it.
    EXPECT_EQ(fault, "location");
    EXPECT_EQ(Bytes(), before) << "nothing written, not even the fields before it";
    EXPECT_FALSE(platform::ProfileSectionExists(File(), "datum 9"));
}

TEST_F(DatumEditorTest, EllipsoidListIsMadeOnceAndListedByName) {
    // No ellipsoid section exists yet, so the call has to create one, with GRS80 as its single
    // entry.
    Write("[datum 1]\nname=Fresh\n");
    EnsureEllipsoidList(File());
    EXPECT_EQ(Key("ellipsoids", "ellipsoids"), "1");
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 1"), "GRS80,6378137,298.257222101");
    EXPECT_EQ(EllipsoidEntries(File()), (std::vector<TsettingsEntry>{{"GRS80", 1}}));

    Write();
    const std::string before = Bytes();
    // With a list already there the call must leave the file alone, byte for byte; otherwise
    // opening an editor could overwrite a user's ellipsoids.
    EnsureEllipsoidList(File());
    EXPECT_EQ(Bytes(), before);
    // Entries come in file order, each with its entry number. The frame's list is sorted by name
    // instead, so a row there does not tell the entry number.
    EXPECT_EQ(EllipsoidEntries(File()),
              (std::vector<TsettingsEntry>{{"WGS 84", 1}, {"Clarke 1880", 2}, {"Airy 1830", 3}}));
}

TEST_F(DatumEditorTest, EllipsoidEntriesAndAxes) {
    const TellipsoidTexts airy = EllipsoidTextsOf("Airy 1830,6377563.396,299.3249646");
    EXPECT_EQ(airy.name, "Airy 1830");
    EXPECT_EQ(airy.semiMajor, "6377563.396");
    EXPECT_EQ(airy.inverseFlattening, "299.3249646");
    // A missing entry and the word "none" lead to the same placeholder name and figures, which are
    // also what a newly created ellipsoid starts from.
    for (const char* missing : {"", "none"}) {
        const TellipsoidTexts texts = EllipsoidTextsOf(missing);
        EXPECT_EQ(texts.name, "Unnamed");
        EXPECT_EQ(texts.semiMajor, "6378137.00000");
        EXPECT_EQ(texts.inverseFlattening, "298.257222101");
    }
    // The axis is written with three decimals and the inverse flattening with nine, so 299.3249646
    // gains two zeros when an entry is saved.
    EXPECT_EQ(EllipsoidEntryText("Airy 1830", 6377563.396L, 299.3249646L),
              "Airy 1830,6377563.396,299.324964600");

    long double b = 0, inverse = 0;
    // The minor axis is a × (1 − 1/f), with f the inverse flattening: 6378137 less 21384.685755
    // gives 6356752.314245.
    ASSERT_TRUE(MinorAxisOf(6378137.0L, 298.257223563L, b));
    EXPECT_NEAR(static_cast<double>(b), 6356752.314245, 1e-6); // WGS84's published minor axis
    // The way back is a / (a − b), here 6378137 / 21384.685755, which returns the inverse
    // flattening it started from.
    ASSERT_TRUE(InverseFlatteningOf(6378137.0L, b, inverse));
    EXPECT_NEAR(static_cast<double>(inverse), 298.257223563, 1e-9);
    // A recognisable value, to show that a failed computation leaves the output as it was.
    b = 1;
    EXPECT_FALSE(MinorAxisOf(6378137.0L, 0, b));
    EXPECT_EQ(b, 1) << "no flattening computes nothing";
    // Equal axes would make a − b zero, so there is no inverse flattening to give.
    EXPECT_FALSE(InverseFlatteningOf(6378137.0L, 6378137.0L, inverse));

    struct Name {
        const char* name;
        bool storable;
    };
    // An entry is one line of name, axis and flattening split at commas, so a comma in the name
    // would shift the figures and a line break would cut the entry short. Quotes and a double
    // slash are refused as well, while parentheses may be stored.
    for (const Name& n :
         {Name{"Airy 1830 (modified)", true}, Name{"Clarke, 1880", false}, Name{"\"Everest\"", false},
          Name{"Bessel\n1841", false}, Name{"Hayford // 1924", false}}) {
        std::string fault;
        EXPECT_EQ(EllipsoidNameStorable(n.name, fault), n.storable) << n.name;
        EXPECT_EQ(fault.empty(), n.storable);
    }
}

TEST_F(DatumEditorTest, EllipsoidFrameKeepsTheMinorAxisInStep) {
    Write();
    TgEllipsoid frame;
    // Focus decides which field drives the others, and Qt gives a widget the focus only in an
    // active window.
    ShowActive(&frame);
    frame.Load(File(), "ellipsoids", "ellipsoid 3");
    EXPECT_EQ(frame.Edit4->text().toStdString(), "Airy 1830");
    EXPECT_EQ(frame.Edit2->text().toStdString(), "6356256.909237");

    // b typed: the flattening follows in six decimals, and b is written back as computed from
    // that flattening once the user leaves the field (not under the keys typing it).
    frame.Edit1->setText("6378137");
    Type(frame.Edit2, "6356752.314245");
    EXPECT_EQ(frame.Edit3->text().toStdString(), "298.257224");
    EXPECT_EQ(frame.Edit2->text().toStdString(), "6356752.314245");
    frame.Edit1->setFocus();
    QApplication::processEvents();
    // The flattening was rounded to 298.257224, and 6378137 × (1 − 1/298.257224) is
    // 6356752.314277, which is 0.000032 more than the value typed.
    EXPECT_EQ(frame.Edit2->text().toStdString(), "6356752.314277");
    EXPECT_NEAR(static_cast<double>(frame.InverseFlattening), 298.257224, 1e-9);

    // a typed: b is computed from a and the flattening; a set by the program (no focus) is not.
    Type(frame.Edit1, "6378000");
    EXPECT_EQ(frame.Edit2->text().toStdString(), "6356615.773612");
    // Takes the focus away from the major axis, so that the change on the next line counts as the
    // program's and not the user's.
    frame.Edit3->setFocus();
    frame.Edit1->setText("1");
    EXPECT_EQ(frame.Edit2->text().toStdString(), "6356615.773612");

    // No flattening and a = b compute nothing.
    Type(frame.Edit3, "0");
    EXPECT_EQ(frame.Edit2->text().toStdString(), "6356615.773612");
    // Puts the major axis back from 1 to 6378000, so that the minor axis set below is exactly
    // equal to it.
    frame.Edit1->setText("6378000");
    frame.Edit2->setFocus();
    QApplication::processEvents();
    // Since Edit2 has the focus, even setText counts as an edit here. It would have recomputed the
    // flattening, but a − b is zero and the 0 stays.
    frame.Edit2->setText("6378000");
    EXPECT_EQ(frame.Edit3->text().toStdString(), "0");
}

TEST_F(DatumEditorTest, EllipsoidDialogWritesOnOkOnly) {
    Write();
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    EXPECT_TRUE(EditEllipsoid(File(), "ellipsoids", 3));
    // Nothing was edited, yet OK writes the entry anew from the fields, which shows in the two
    // added zeros.
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 3"), "Airy 1830,6377563.396,299.324964600");

    const std::string before = Bytes();
    testsupport::WhenModalShows([](QWidget* modal) {
        FrameOf<TgEllipsoid>(modal)->Edit4->setText("Changed");
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(EditEllipsoid(File(), "ellipsoids", 3));
    EXPECT_EQ(Bytes(), before);

    // A name that would not read back is refused; the dialog stays until it is cancelled.
    bool stayedOpen = false;
    testsupport::WhenModalShows([&stayedOpen](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        FrameOf<TgEllipsoid>(modal)->Edit4->setText("Clarke, 1866");
        dialog->OKBut->click();
        // Looked at between the two clicks, while the callback still runs; after Cancel there
        // would be no telling whether OK had closed the dialog.
        stayedOpen = dialog->isVisible();
        dialog->CancelBut->click();
    });
    EXPECT_FALSE(EditEllipsoid(File(), "ellipsoids", 2));
    EXPECT_TRUE(stayedOpen);
    // A single message in the whole test: the refused name is reported, and the plain OK and
    // Cancel before it show none.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(DatumEditorTest, DatumFrameLoadsFieldsAndPicksTheEllipsoidByName) {
    Write(std::string(kDatumSettings) + "\n[datum 4]\nname=Loose\nellipsoid=airy 1830\ntransform=1\n");
    TgDatum frame;
    frame.Load("datum 2");
    EXPECT_EQ(frame.Edit10->text().toStdString(), "Adindan");
    EXPECT_EQ(frame.Edit11->text().toStdString(), "Sudan");
    EXPECT_EQ(frame.Edit1->text().toStdString(), "-166");
    EXPECT_EQ(frame.Edit5->text().toStdString(), "-0.54750714");
    EXPECT_EQ(frame.Edit7->text().toStdString(), "0.000");
    EXPECT_TRUE(frame.RadioButton1->isChecked());
    // Sorted by name, whereas the file has WGS 84 first and Airy 1830 last.
    EXPECT_EQ(Texts(*frame.eList), (std::vector<std::string>{"Airy 1830", "Clarke 1880", "WGS 84"}));
    EXPECT_EQ(frame.eList->currentItem()->text().toStdString(), "Clarke 1880");

    // The same frame is loaded again, so defaults must replace what the previous datum left
    // behind: "Sudan" has to become "unknown".
    frame.Load("datum 4");
    EXPECT_TRUE(frame.RadioButton2->isChecked());
    EXPECT_EQ(frame.Edit11->text().toStdString(), "unknown");
    EXPECT_EQ(frame.eList->currentItem()->text().toStdString(), "Airy 1830") << "letter case aside";

    Write(std::string(kDatumSettings) + "\n[datum 5]\nellipsoid=Bessel 1841\n");
    frame.Load("datum 5");
    EXPECT_EQ(frame.eList->currentRow(), 0) << "an unknown ellipsoid shows the first item";
}

TEST_F(DatumEditorTest, CreatingAnEllipsoidAddsItBehindTheList) {
    Write();
    TgDatum frame;
    frame.Load("datum 1");
    AnswerEllipsoidDialog("Bessel 1841");
    frame.Button1Click();
    EXPECT_EQ(Key("ellipsoids", "ellipsoids"), "4");
    // Just the name was typed. The figures are the defaults for a missing entry, brought to three
    // and nine decimals on writing.
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 4"), "Bessel 1841,6378137.000,298.257222101");
    // The dialog works on entry 0, which lies outside the counted list, and OK copies it behind
    // the last entry. Because it is kept, the next creation can start from it.
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 0"), Key("ellipsoids", "ellipsoid 4"))
        << "the scratch entry stays";
    EXPECT_EQ(frame.eList->currentItem()->text().toStdString(), "Bessel 1841");
    // The new ellipsoid sits in row 1 of the sorted list but is entry 4 in the file; the tag links
    // the two.
    EXPECT_EQ(TagAt(frame.eList, frame.eList->currentRow()), 4);
    EXPECT_EQ(Texts(*frame.eList),
              (std::vector<std::string>{"Airy 1830", "Bessel 1841", "Clarke 1880", "WGS 84"}));

    // The next one starts from the values last created.
    std::string started;
    testsupport::WhenModalShows([&started](QWidget* modal) {
        started = FrameOf<TgEllipsoid>(modal)->Edit4->text().toStdString();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    frame.Button1Click();
    EXPECT_EQ(started, "Bessel 1841");
    EXPECT_EQ(Key("ellipsoids", "ellipsoids"), "4") << "cancelled: nothing added";
}

TEST_F(DatumEditorTest, RenamedEllipsoidKeepsTheDatumsThatUseIt) {
    Write();
    TgDatum frame;
    frame.Load("datum 3");
    const int airy = frame.eList->currentRow();
    ASSERT_EQ(frame.eList->currentItem()->text().toStdString(), "Airy 1830");
    AnswerEllipsoidDialog("Airy 1830 (1849)");
    frame.Button2Click();
    EXPECT_EQ(frame.eList->currentItem()->text().toStdString(), "Airy 1830 (1849)");
    // The new name still sorts ahead of "Clarke 1880", so the row does not move.
    EXPECT_EQ(frame.eList->currentRow(), airy);
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 3"), "Airy 1830 (1849),6377563.396,299.324964600");
    // Both datums on Airy, the one open and the other, still shift on Airy, not on WGS84.
    for (const char* section : {"datum 1", "datum 3"}) {
        // Datums refer to their ellipsoid by name, so a rename has to be carried into each section
        // that uses it. Button2Click writes this itself: the datum frame is never confirmed here.
        EXPECT_EQ(Key(section, "ellipsoid"), "Airy 1830 (1849)") << section;
        TDatumRec record;
        ASSERT_TRUE(ReadDatumRec(File(), section, record, true));
        EXPECT_DOUBLE_EQ(record.a, 6377563.396) << section;
    }
    EXPECT_EQ(Key("datum 2", "ellipsoid"), "Clarke 1880");
}

TEST_F(DatumEditorTest, DeletingAnEllipsoidAsksAndKeepsTheLastOne) {
    Write();
    TgDatum frame;
    frame.Load("datum 2"); // Clarke 1880, entry 2
    platform::SetNextMessageAnswer(platform::AnswerYes);
    frame.Button3Click();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "Are you sure that you want to permanently delete this ellipsoid?\nClarke 1880");
    // Entry 3 moves down to fill the gap, keeping the numbers running from 1 to the count.
    EXPECT_EQ(Key("ellipsoids", "ellipsoids"), "2");
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 2"), "Airy 1830,6377563.396,299.324964600");
    // A tag left at 3 would point past the end of the shortened list, so tags have to follow the
    // renumbering.
    EXPECT_EQ(TagAt(frame.eList, 0), 2) << "Airy 1830 is entry 2 now";

    Write("[ellipsoids]\nellipsoids=1\nellipsoid 1=GRS80,6378137,298.257222101\n[datum 1]\nname=x\n");
    frame.Load("datum 1");
    platform::ClearRecordedMessages();
    // Yes is ready on purpose: if the question were asked after all, the last ellipsoid would be
    // deleted and the checks below would fail.
    platform::SetNextMessageAnswer(platform::AnswerYes);
    frame.Button3Click();
    EXPECT_TRUE(platform::RecordedMessages().empty());
    EXPECT_EQ(frame.eList->count(), 1);
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 1"), "GRS80,6378137,298.257222101");
    // The Yes above was not used up, so it is withdrawn before it can answer some later message.
    platform::SetNextMessageAnswer(0);
}

TEST_F(DatumEditorTest, DatumDialogWritesOnOkAndNothingOnCancel) {
    Write();
    testsupport::WhenModalShows([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Edit datum");
        TgDatum* frame = FrameOf<TgDatum>(modal);
        frame->RadioButton2->setChecked(true);
        frame->Edit7->setText("0.15");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(EditDatum("datum 2"));
    EXPECT_EQ(Key("datum 2", "Transform"), "Helmert");
    EXPECT_EQ(Key("datum 2", "rx"), "0.15");
    // Fields the user did not touch go back with the values they were loaded with.
    EXPECT_EQ(Key("datum 2", "name"), "Adindan");

    const std::string before = Bytes();
    testsupport::WhenModalShows([](QWidget* modal) {
        FrameOf<TgDatum>(modal)->Edit10->setText("Changed");
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(EditDatum("datum 2"));
    EXPECT_EQ(Bytes(), before);

    // A new settings file gets its ellipsoid list when the dialog first opens.
    Write("[datum 0]\n");
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(EditDatum("datum 0"));
    // The dialog was cancelled, yet the list is in the file, because it is made on opening and not
    // by OK.
    EXPECT_EQ(Key("ellipsoids", "ellipsoid 1"), "GRS80,6378137,298.257222101");

    // A line break typed into a field is refused and the dialog stays open.
    bool stayedOpen = false;
    testsupport::WhenModalShows([&stayedOpen](QWidget* modal) {
        FrameOf<TgDatum>(modal)->Edit10->setText("two\nlines");
        auto* dialog = static_cast<TKTdlg*>(modal);
        dialog->OKBut->click();
        stayedOpen = dialog->isVisible();
        dialog->CancelBut->click();
    });
    EXPECT_FALSE(EditDatum("datum 0"));
    EXPECT_TRUE(stayedOpen);
    // This section began without a name key, so a refused OK must not have created one.
    EXPECT_EQ(Key("datum 0", "name"), "<missing>");
}

// The datum and ellipsoid frames, compared with pictures kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes them anew).
TEST_F(DatumEditorTest, FramesLookAsBefore) {
    Write();
    auto* datum = new TgDatum;
    datum->Load("datum 1");
    // An empty result means the pictures match; comparing it with an empty text lets a failure
    // print what GoldenMismatch returned.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(datum, "Edit datum"),
                                          std::string(KTX_GEODESY_TEST_DATA) + "/datum_editor.png"),
              "");
    auto* ellipsoid = new TgEllipsoid;
    ellipsoid->Load(File(), "ellipsoids", "ellipsoid 3");
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(ellipsoid, "Edit ellipsoid"),
                                          std::string(KTX_GEODESY_TEST_DATA) + "/ellipsoid_editor.png"),
              "");
}
