// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/npLabels.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleLib.h"
#include "vector/bReadDRA.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <memory>

namespace {

// Rewrites the IDs, labels, angles and justification of the objects in a drawing by rules chosen
// on a dialog page. Apply turns the controls into a TamendSettings, asks for an external table if
// one is needed, takes an undo snapshot of a live drawing and calls AmendDrawing. That copies the
// drawing object by object through Amend into a work file and replaces the target only when the
// copy is complete. It also lists the changed IDs, with which Apply renames the live records after
// the drawing has been written.
constexpr int kPickerSlot = 5;
constexpr int kDateColumn = 9;

// A failed conversion gives 0, whatever the call has left in value.
double NumberOrZero(const std::string& text) {
    double value = 0;
    return nOS::OS().TryTextToReal(text, value) ? value : 0;
}

// Lets a prefix or suffix be typed with underscores for blanks: "Lot_" becomes "Lot ".
std::string Blanked(std::string text) {
    for (char& each : text)
        if (each == '_')
            each = ' ';
    return text;
}

// Only columns of the date kind are reshaped, so eight digits in another column stay as they are.
std::string FieldText(nDataRead::TdataRead& reader, int column, int32_t record) {
    std::string text;
    reader.GetText(column, record, text);
    return reader.ColumnKind(column) == kDateColumn ? StoredDateText(text) : text;
}

// The ID is settled before the label, since label rules 1 and 6 work with the new ID, prefix and
// suffix included. serial is shared by the calls for one drawing and moves on only under ID rule
// 2; counter is the object's place in the file, from 0.
void Amend(gobRec& object, const TamendSettings& settings, int64_t& serial, int64_t counter,
           nDataRead::TdataRead* liveTable, nDataRead::TdataRead* external) {
    std::string id = GetObjectString(object.id);
    // The label is still the old one at this point, as the label rules come later.
    if (settings.idRule == 1)
        id = GetObjectString(object.name);
    else if (settings.idRule == 2)
        id = std::to_string(serial++);
    // With start serial 7, prefix "Lot " and suffix "a", the first object becomes "Lot 7a" and the
    // next "Lot 8a". Under rule 0 the prefix and suffix go round the old ID.
    if (settings.addPrefix)
        id = settings.prefix + id;
    if (settings.addSuffix)
        id += settings.suffix;
    SetObjectString(object.id, id);

    switch (settings.labelRule) {
    case 1:
        SetObjectString(object.name, id);
        break;
    case 2:
        SetObjectString(object.name, settings.labelText.empty() ? " " : settings.labelText);
        break;
    case 3: {
        std::string name;
        ReadStyleName(settings.styleSet, static_cast<uint16_t>(object.styleNumber), name);
        SetObjectString(object.name, name);
        break;
    }
    case 4:
        if (liveTable && settings.liveColumn >= 0) {
            SelectLiveRecord(liveTable, &object);
            // This reads what SelectLiveRecord has just selected, so the two calls belong
            // together. A negative record leaves the label unchanged.
            const int32_t record = CurrentLiveRecord();
            if (record >= 0)
                SetObjectString(object.name, FieldText(*liveTable, settings.liveColumn, record));
        }
        break;
    case 5:
        SetObjectString(object.name, std::to_string(object.styleNumber));
        break;
    case 6:
        if (external && settings.externalColumn >= 0 && settings.externalLink >= 0) {
            // The search uses the new ID, so the link column has to hold the IDs as they are after
            // renumbering, prefix and suffix. An ID that is not found keeps its label.
            const int32_t record = external->FindRecord(settings.externalLink, id);
            if (record >= 0)
                SetObjectString(object.name, FieldText(*external, settings.externalColumn, record));
        }
        break;
    default:
        break;
    }
    // The angle is kept in tenths of a degree, so 12.5 is stored as 125. It replaces the object's
    // angle and is not added to it.
    if (settings.rotate)
        object.angle = static_cast<int16_t>(std::lround(settings.degrees * 10));
    if (settings.justify)
        object.placement = static_cast<uint8_t>(settings.justification);
    // Comes after the label rules, so that it blanks their results too. With keepEvery 3 the
    // objects 0, 3 and 6 keep their labels, while 1, 2, 4 and 5 get a single blank.
    if (settings.keepOneIn) {
        // A count below 1 cannot divide: it keeps every label.
        const int every = std::max(1, settings.keepEvery);
        if (counter % every != 0)
            SetObjectString(object.name, " ");
    }
}

} // namespace

std::string StoredDateText(const std::string& text) {
    // Eight digits are read as year, month and day: "20240131" becomes "31/01/2024". Any other
    // text, an empty one included, comes back unchanged.
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos)
        return text;
    return text.substr(6, 2) + "/" + text.substr(4, 2) + "/" + text.substr(0, 4);
}

bool AmendDrawing(const std::string& source, const std::string& target, const TamendSettings& settings,
                  nDataRead::TdataRead* liveTable, nDataRead::TdataRead* external,
                  std::vector<std::pair<std::string, std::string>>* renames) {
    // Writing to a work file lets source and target be the same drawing, and the target is not
    // touched before the last object has been written.
    const std::string work = TempFolder() + "trans.dra";
    bool whole = false;
    {
        draFileRecPtr in;
        draFileRecPtr out;
        if (!OpenDrawingFile(in, source))
            return false;
        if (!CreateDrawingFile(out, work)) {
            CloseDrawingFile(in);
            return false;
        }
        int64_t serial = settings.startSerial;
        int64_t counter = 0;
        gobRecPtr object = NewObjectRecord();
        whole = true;
        while (ReadDrawingObject(in.get(), object.get())) {
            // Has to be read before Amend overwrites the ID.
            const std::string oldId = GetObjectString(object->id);
            Amend(*object, settings, serial, counter++, liveTable, external);
            const std::string newId = GetObjectString(object->id);
            // The pairs are in file order. After a failed write the list still holds pairs that
            // never reached the target, so it is of use only when the result is true.
            if (renames && newId != oldId)
                renames->emplace_back(oldId, newId);
            if (!WriteDrawingObject(out.get(), object.get())) {
                whole = false;
                break;
            }
            // One record serves the whole loop, so nothing of this object may carry over into the
            // next.
            ResetObjectRecord(object.get());
        }
        CloseDrawingFile(in);
        // The close stands first so that && cannot skip it after a failed write. A failed close
        // also keeps the work file from replacing the target.
        whole = CloseDrawingFile(out) && whole;
    }
    if (whole) {
        const auto bytes = platform::ReadWholeFile(work);
        whole = bytes && platform::ReplaceFileContent(target, *bytes);
    }
    // The work file goes whether or not the target was replaced.
    DeleteFileIfThere(work);
    return whole;
}

TpLabels::TpLabels(QWidget* parent, const std::string& source, const std::string& target, TliveLay* live)
    : QWidget(parent), m_source(source), m_target(target), m_live(live) {
    setObjectName("TpLabels");
    resize(560, 330);
    auto radio = [this](const char* name, const char* text, int x, int y, int width) {
        auto* made = new QRadioButton(text, this);
        made->setObjectName(name);
        made->setGeometry(x, y, width, 20);
        connect(made, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
        return made;
    };
    auto check = [this](const char* name, const char* text, int x, int y, int width) {
        auto* made = new QCheckBox(text, this);
        made->setObjectName(name);
        made->setGeometry(x, y, width, 20);
        connect(made, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
        return made;
    };
    auto edit = [this](const char* name, int x, int y, int width) {
        auto* made = new QLineEdit(this);
        made->setObjectName(name);
        made->setGeometry(x, y, width, 21);
        return made;
    };
    // The ID panel on the left; the buttons of each panel form a group of their own.
    auto* ids = new QWidget(this);
    ids->setGeometry(0, 0, 270, 150);
    auto* labels = new QWidget(this);
    labels->setGeometry(280, 0, 280, 200);
    // Controls are laid out in page coordinates and shifted here: RadioButton10 at x = 288 lands
    // at 288 - 280 = 8 in its panel. setParent hides a widget, hence the show.
    auto inPanel = [](QWidget* panel, QWidget* control) {
        const QRect where = control->geometry();
        control->setParent(panel);
        control->setGeometry(where.translated(-panel->x(), -panel->y()));
        control->show();
    };
    RadioButton11 = radio("RadioButton11", "Leave ID unchanged", 8, 8, 250);
    RadioButton1 = radio("RadioButton1", "Set IDs equal to display labels", 8, 32, 250);
    RadioButton4 = radio("RadioButton4", "Renumber IDs starting from..", 8, 56, 180);
    Edit2 = edit("Edit2", 190, 56, 70);
    CheckBox1 = check("CheckBox1", "Add prefix...", 8, 90, 110);
    Edit3 = edit("Edit3", 120, 90, 140);
    CheckBox2 = check("CheckBox2", "Add suffix...", 8, 116, 110);
    Edit4 = edit("Edit4", 120, 116, 140);
    // The prefix and suffix controls stay children of the page. They are created after the panel
    // and so lie above it, where the mouse reaches them.
    for (QWidget* control : std::initializer_list<QWidget*>{RadioButton11, RadioButton1, RadioButton4, Edit2})
        inPanel(ids, control);
    RadioButton10 = radio("RadioButton10", "Leave display label unchanged", 288, 8, 260);
    RadioButton2 = radio("RadioButton2", "Set display labels equal to IDs", 288, 32, 260);
    RadioButton3 = radio("RadioButton3", "Set all display labels to..", 288, 56, 170);
    Edit1 = edit("Edit1", 460, 56, 92);
    RadioButton5 = radio("RadioButton5", "Set display label to style name", 288, 80, 260);
    RadioButton6 = radio("RadioButton6", "Set display label to database value", 288, 104, 260);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(306, 128, 246, 22);
    RadioButton7 = radio("RadioButton7", "Set display label to style number", 288, 154, 260);
    RadioButton8 = radio("RadioButton8", "Set display label to external database value", 288, 178, 270);
    for (QWidget* control :
         std::initializer_list<QWidget*>{RadioButton10, RadioButton2, RadioButton3, Edit1, RadioButton5,
                                         RadioButton6, ComboBox1, RadioButton7, RadioButton8})
        inPanel(labels, control);
    CheckBox3 = check("CheckBox3", "Rotate display labels by...", 8, 220, 220);
    Edit5 = edit("Edit5", 230, 220, 70);
    Label1 = new QLabel("Degrees", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(306, 222, 80, 17);
    CheckBox4 = check("CheckBox4", "Set display label justification to...", 8, 248, 220);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setGeometry(230, 248, 180, 22);
    ComboBox2->addItems({"Left justification", "Centre justification", "Right justification"});
    CheckBox5 = check("CheckBox5", "Keep one display label in...", 8, 276, 220);
    Edit6 = edit("Edit6", 230, 276, 70);
    Edit6->setText("2");

    // Checked only now that all controls exist, because toggled calls UpdateEnabling at once and
    // that uses controls from the whole page.
    RadioButton11->setChecked(true);
    RadioButton10->setChecked(true);
    const std::string config = PathOfConfigFile();
    std::string prefix, suffix;
    IniText(config, "defaults", "prefix", prefix);
    IniText(config, "defaults", "suffix", suffix);
    // The stored word "none" is not shown: as a prefix it becomes "Object", as a suffix an empty
    // text. The prefix also serves as the first proposal for the label text in Edit1.
    if (prefix == "none")
        prefix = "Object";
    if (suffix == "none")
        suffix.clear();
    Edit3->setText(QString::fromStdString(prefix));
    Edit1->setText(QString::fromStdString(prefix));
    Edit4->setText(QString::fromStdString(suffix));
    // A stored serial below 1 is shown as 1.
    Edit2->setText(QString::number(std::max<int32_t>(1, IniColour(config, "defaults", "start serial"))));
    Edit5->setText("0");
    ComboBox2->setCurrentIndex(0);

    // Without a live layer there are no fields, so the list stays empty and the database rule is
    // disabled below.
    const int fields = live ? IniColour(config, "live fields", "fields") : 0;
    for (int field = 1; field <= fields; ++field) {
        std::string value;
        IniText(config, "live fields", "field " + std::to_string(field), value);
        // The column name is the part before the first comma: "Owner,20" gives "Owner". Without a
        // comma, find returns npos and the whole text is taken.
        ComboBox1->addItem(QString::fromStdString(value.substr(0, value.find(','))));
    }
    RadioButton6->setEnabled(fields > 0);
    UpdateEnabling();
}

// Works out all states anew on each toggle, so the order in which buttons and boxes change does
// not matter. The constructor calls it once more after it has enabled or disabled RadioButton6.
void TpLabels::UpdateEnabling() {
    Edit2->setEnabled(RadioButton4->isChecked());
    Edit1->setEnabled(RadioButton3->isChecked());
    ComboBox1->setEnabled(RadioButton6->isEnabled() && RadioButton6->isChecked());
    Edit5->setEnabled(CheckBox3->isChecked());
    ComboBox2->setEnabled(CheckBox4->isChecked());
    Edit6->setEnabled(CheckBox5->isChecked());
}

// Leaves the column and link numbers at their defaults; they need an open table and are filled in
// by Apply.
TamendSettings TpLabels::Settings() const {
    TamendSettings settings;
    settings.idRule = RadioButton1->isChecked() ? 1 : RadioButton4->isChecked() ? 2 : 0;
    // The cast drops a fraction, so "7.9" starts at 7.
    settings.startSerial = static_cast<int64_t>(NumberOrZero(Edit2->text().toStdString()));
    settings.addPrefix = CheckBox1->isChecked();
    settings.addSuffix = CheckBox2->isChecked();
    settings.prefix = Blanked(Edit3->text().toStdString());
    settings.suffix = Blanked(Edit4->text().toStdString());
    // The place in this array is the rule number that Amend switches on: RadioButton5 is rule 3,
    // RadioButton6 rule 4. Changing the order here changes what the buttons do.
    const QRadioButton* rules[] = {RadioButton10, RadioButton2, RadioButton3, RadioButton5,
                                   RadioButton6,  RadioButton7, RadioButton8};
    for (int rule = 0; rule < 7; ++rule)
        if (rules[rule]->isChecked())
            settings.labelRule = rule;
    settings.labelText = Edit1->text().toStdString();
    settings.rotate = CheckBox3->isChecked();
    settings.degrees = NumberOrZero(Edit5->text().toStdString());
    settings.justify = CheckBox4->isChecked();
    settings.justification = ComboBox2->currentIndex();
    settings.keepOneIn = CheckBox5->isChecked();
    // Text that is not a number gives 0, which Amend raises to 1, so that no label is blanked.
    settings.keepEvery = static_cast<int>(NumberOrZero(Edit6->text().toStdString()));
    settings.styleSet = m_live ? StyleSetOfProject(m_live->parentProject) : DefaultStyleSetPath();
    return settings;
}

bool TpLabels::Apply() {
    const std::string config = PathOfConfigFile();
    // Stored as typed, underscores included, so that the page shows the same text next time; the
    // blanks are put in by Settings. These values are kept even if a later step is cancelled or
    // fails.
    IniWriteText(config, "defaults", "prefix", Edit3->text().toStdString());
    IniWriteText(config, "defaults", "suffix", Edit4->text().toStdString());
    TamendSettings settings = Settings();
    // Stores the number the user started from, not the one after the last object.
    if (settings.idRule == 2)
        IniWriteInteger(config, "defaults", "start serial", settings.startSerial);

    nDataRead::TdataRead* liveTable = m_live ? m_live->LiveTable() : nullptr;
    // The live records follow every ID that changes, whatever changed it, so that no record is
    // left with an ID no object has.
    const bool followIds = liveTable && IniYesNo(config, "live fields", "use live data", false);
    // Without this the live column keeps its default. Amend leaves the labels alone when the
    // column is negative.
    if (settings.labelRule == 4 && liveTable && ComboBox1->currentIndex() >= 0)
        settings.liveColumn = liveTable->ColumnIndex(ComboBox1->currentText().toStdString());

    std::unique_ptr<nDataRead::TdataRead> external;
    // The table and column are chosen before the snapshot is taken, so giving up here leaves
    // drawing and journal as they were.
    if (settings.labelRule == 6) {
        std::string file, table, link;
        if (!ChooseLinkedTable(kPickerSlot, file, table, link, false))
            return false;
        // Held by the unique_ptr until Apply returns, as AmendDrawing only borrows the pointer.
        external = std::make_unique<nDataRead::TdataRead>();
        if (!external->Open(file))
            return false;
        if (!table.empty())
            external->SelectTable(table);
        // A negative link is not refused here; Amend then leaves the labels unchanged.
        settings.externalLink = external->ColumnIndex(link);
        settings.externalColumn = ChooseDataColumn(*external);
        if (settings.externalColumn < 0)
            return false;
    }

    std::vector<std::pair<std::string, std::string>> renames;
    // A live drawing is amended in place and m_target is not used for it.
    const std::string& target = m_live ? m_source : m_target;
    // The whole live drawing changes: the journal keeps it as it was.
    const bool kept = m_live && UndoSnapshot(m_source, "Amend labels and IDs");
    if (!AmendDrawing(m_source, target, settings, liveTable, external.get(),
                      followIds ? &renames : nullptr)) {
        // Tested so that a failure with no snapshot recorded does not drop the entry of an earlier
        // change.
        if (kept)
            UndoDropLast();
        TellUser("The labels and IDs of " + m_source + " could not be amended.");
        return false;
    }
    // Through IDs no object has: a new ID may be another object's old one (renumbering 1, 2, 3
    // from 2), and renaming straight away would rename one record twice.
    const bool numeric = liveTable && liveTable->ColumnLetter(LiveLinkColumn()) == "N";
    // An empty place marks a first rename that did not succeed, and the second loop skips it. If
    // the live records are not to follow, renames is empty and neither loop runs, so a null
    // liveTable is never used.
    std::vector<std::string> passing(renames.size());
    // Renumbering 1, 2, 3 from 2 in a text column first gives ~amend~0, ~amend~1 and ~amend~2, and
    // the second loop turns these into 2, 3 and 4. No record takes a new ID before all the old
    // ones have been left.
    for (size_t index = 0; index < renames.size(); ++index) {
        const std::string through =
            numeric ? "-" + std::to_string(index + 1) : "~amend~" + std::to_string(index);
        if (RenameLiveRecord(liveTable, renames[index].first, through))
            passing[index] = through;
    }
    for (size_t index = 0; index < renames.size(); ++index)
        if (!passing[index].empty())
            RenameLiveRecord(liveTable, passing[index], renames[index].second);
    // Comes last, when both the drawing and the live records have their new IDs.
    if (m_live)
        m_live->Redraw();
    return true;
}

bool AmendLabelsAndIDs(const std::string& source, const std::string& target, TliveLay* live) {
    TKTdlg shell;
    shell.setWindowTitle("Amend labels and IDs");
    auto* frame = new TpLabels(nullptr, source, target, live);
    shell.PlaceFrame(frame);
    // When Apply returns false the dialog stays open with the user's entries, so they can be
    // changed and tried again. The captured references hold because exec returns before shell and
    // frame go out of scope.
    shell.OnOK = [&](QObject*) {
        if (frame->Apply())
            shell.SetModalResult(mrOk);
    };
    return shell.exec() == mrOk;
}
