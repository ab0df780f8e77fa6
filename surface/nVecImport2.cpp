// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nVecImport2.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <charconv>

namespace {

// Lets the user choose where an import is written and with which options. SetMultiple switches
// between one source and a folder of sources; for a folder, MergeRadio decides between a merged
// file and a target folder. Changes of mode or path end in TargetName, which works out the path in
// force, sets SingleTarget and rewrites the label and warnings. SuggestTarget and Button1Click can
// then raise OnChange, while the check boxes and the scale field only update the public fields.
constexpr int kTargetSlot = 14;
constexpr const char* kOverWritten = " exists and will be over-written";
// An SDTS module name ("1234CATD.DDF") ends in the 4 characters of the module ("CATD").
constexpr size_t kSdtsModuleLength = 4;

// Index of the first character after the last separator of either kind: 8 for "C:/maps/hill.dem",
// 0 for a bare name.
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

TVecImport2::TVecImport2(QWidget* owner) : QWidget(owner) {
    resize(420, 200);
    TargetButton = new QPushButton("Choose target filename", this);
    TargetButton->setGeometry(8, 8, 200, 25);
    TargetLabel = new QLabel(this);
    TargetLabel->setGeometry(216, 8, 196, 25);
    TargetWarning = new QLabel(this);
    TargetWarning->setGeometry(8, 38, 404, 18);
    DbaseWarning = new QLabel(this);
    DbaseWarning->setGeometry(8, 56, 404, 18);
    DirectoryRadio = new QRadioButton("Write files to a directory", this);
    DirectoryRadio->setGeometry(8, 78, 200, 20);
    MergeRadio = new QRadioButton("Merge files into a single file", this);
    MergeRadio->setGeometry(216, 78, 200, 20);
    DirectoryRadio->setChecked(true);
    PreviewBox = new QCheckBox("Preview output before saving", this);
    PreviewBox->setGeometry(8, 102, 260, 20);
    IdColumnBox = new QCheckBox("Create Kartolo ID column", this);
    IdColumnBox->setGeometry(8, 124, 260, 20);
    IdColumnBox->setChecked(true);
    RenumberBox = new QCheckBox("Renumber IDs", this);
    RenumberBox->setGeometry(8, 146, 260, 20);
    auto* scaleLabel = new QLabel("Multiply coordinates by", this);
    scaleLabel->setGeometry(8, 172, 150, 20);
    ScaleEdit = new QLineEdit("1", this);
    ScaleEdit->setGeometry(160, 170, 80, 22);
    QObject::connect(TargetButton, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(DirectoryRadio, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    QObject::connect(MergeRadio, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    QObject::connect(PreviewBox, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(IdColumnBox, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    QObject::connect(RenumberBox, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    QObject::connect(ScaleEdit, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    // Has to come last, since it uses the buttons, boxes and labels made above. The mode does not
    // change here, but the button text and target label get their first values.
    SetMultiple(false);
}

void TVecImport2::Notify() {
    if (OnChange)
        OnChange();
}

void TVecImport2::SetMultiple(bool flag) {
    // Only a real change of mode drops the chosen paths; a repeated call with the same flag keeps
    // them.
    if (flag != Multiple) {
        TargetFile.clear();
        TargetFolder.clear();
    }
    Multiple = flag;
    PreviewBox->setVisible(!Multiple);
    // TargetExtension is read here, so it has to be set before this call for the two mode buttons
    // to show up correctly.
    const bool modes = Multiple && TargetExtension == "dra";
    DirectoryRadio->setVisible(modes);
    MergeRadio->setVisible(modes);
    // setChecked raises no clicked signal, so CheckBox2Click does not run and the field has to be
    // set beside the box. Preview below needs the same.
    IdColumnBox->setChecked(true);
    CreateIdColumn = true;
    if (Multiple) {
        Preview = false;
        PreviewBox->setChecked(false);
        RadioButton1Click();
    } else {
        Merge = false;
        TargetButton->setText("Choose target filename");
        TargetName();
    }
}

std::string TVecImport2::TargetName() {
    std::string name;
    if (Multiple) {
        Merge = MergeRadio->isChecked();
        SingleTarget = Merge;
        name = Merge ? TargetFile : TargetFolder;
    } else {
        SingleTarget = true;
        name = TargetFile;
    }
    TargetLabel->setText(QString::fromStdString(name));
    TargetWarning->clear();
    DbaseWarning->clear();
    if (SingleTarget && !name.empty()) {
        if (FileIsThere(name))
            TargetWarning->setText(QString::fromStdString(name + kOverWritten));
        // Swaps the last three characters, so "roads.dra" gives "roads.dbf"; this counts on a
        // three-letter extension. The length test keeps the unsigned subtraction from wrapping on
        // a shorter name.
        if (WritesDbase && name.size() >= 3) {
            DbaseName = name.substr(0, name.size() - 3) + "dbf";
            // The label names the table file even when it is new; the over-write text is added
            // only if it exists.
            DbaseWarning->setText(
                QString::fromStdString(DbaseName + (FileIsThere(DbaseName) ? kOverWritten : "")));
        }
    }
    return name;
}

void TVecImport2::SuggestTarget(const std::string& source) {
    if (Multiple)
        return;
    const size_t nameStart = NameStart(source);
    const size_t point = source.find_last_of('.');
    // A point before the name belongs to a folder: in "maps.v2/hill" the point is at 4 and the
    // name starts at 8, so nothing is cut.
    std::string stem = point == std::string::npos || point < nameStart ? source : source.substr(0, point);
    // "1234CATD.DDF" has become "1234CATD" and now becomes "1234", giving "1234.dra". Measuring
    // the name alone keeps the cut out of the folder part.
    if (SourceType == FileTypeSdts && stem.size() - nameStart >= kSdtsModuleLength)
        stem.resize(stem.size() - kSdtsModuleLength);
    TargetFile = stem + "." + TargetExtension;
    TargetName();
    Notify();
}

void TVecImport2::Button1Click() {
    std::string extension = TargetExtension.empty() ? "dra" : TargetExtension;
    if (extension == "xyz")
        extension = "xyz,dat";
    if (!Multiple || Merge) {
        // The dialog edits a copy, so cancelling keeps the earlier target.
        std::string name = TargetFile;
        if (SaveAsNamedNoCheck(kTargetSlot, name, extension))
            TargetFile = name;
    } else {
        std::string folder = TargetFolder;
        if (ChooseFolder(kTargetSlot, folder))
            TargetFolder = folder;
    }
    if (!TargetName().empty())
        Notify();
}

// Serves both radio buttons as well as SetMultiple, so it reads the state of MergeRadio instead of
// relying on which one was clicked.
void TVecImport2::RadioButton1Click() {
    Merge = MergeRadio->isChecked();
    TargetButton->setText(Merge ? "Choose target filename" : "Choose target directory");
    TargetName();
}

void TVecImport2::CheckBox1Click() {
    Preview = PreviewBox->isChecked();
}

void TVecImport2::CheckBox2Click() {
    CreateIdColumn = IdColumnBox->isChecked();
}

void TVecImport2::CheckBox3Click() {
    Renumber = RenumberBox->isChecked();
}

void TVecImport2::Edit1Change() {
    const std::string text = ScaleEdit->text().trimmed().toStdString();
    double value = 0;
    // from_chars reads a decimal point whatever the locale. For "2.5x" it yields 2.5 but stops at
    // the x, so the end test below rejects the text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a whole positive number is a factor; "0", "-2" or a half-typed text leave the last.
    if (error == std::errc() && end == text.data() + text.size() && value > 0)
        ScaleFactor = value;
}
