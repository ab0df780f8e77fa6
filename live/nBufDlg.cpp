// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nBufDlg.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr const char* kSection = "buffer";
constexpr int kMostZones = 15;
constexpr int kFileKind = 0;
constexpr int kLineKind = 1;
constexpr int kPolygonKind = 2;
constexpr int kPointKind = 3;

QStringList OrientationChoices(int kind) {
    switch (kind) {
    case kFileKind:
        return {"External buffer", "Internal buffer"};
    case kLineKind:
        return {"Left hand buffer", "Right hand buffer", "Buffer on both sides"};
    case kPolygonKind:
        return {"External buffer", "Internal buffer", "Buffer on both sides"};
    default:
        return {};
    }
}

} // namespace

TbufferSettings StoredBufferSettings() {
    const std::string config = PathOfConfigFile();
    TbufferSettings settings;
    const double width = IniReal(config, kSection, "width");
    if (width > 0)
        settings.width = width;
    const int32_t buffers = IniColour(config, kSection, "buffers");
    if (buffers > 0)
        settings.buffers = buffers;
    settings.orientation = std::max<int32_t>(0, IniColour(config, kSection, "orientation"));
    std::string text;
    IniLower(config, kSection, "as polygons", text);
    settings.asPolygons = text != "no";
    IniLower(config, kSection, "keep residual", text);
    settings.keepResidual = text == "yes";
    return settings;
}

TBufFrame::TBufFrame(QWidget* parent, int kind) : QWidget(parent), objectKind(kind) {
    setObjectName("TBufFrame");
    resize(360, 170);
    auto label = [this](const char* name, const QString& text, int x, int y, int width) {
        auto* made = new QLabel(text, this);
        made->setObjectName(name);
        made->setGeometry(x, y, width, 17);
        return made;
    };
    auto check = [this](const char* name, const char* text, int y) {
        auto* made = new QCheckBox(text, this);
        made->setObjectName(name);
        made->setGeometry(8, y, 300, 20);
        return made;
    };
    Label1 = label("Label1", "Width of buffer zone", 8, 12, 150);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(160, 10, 100, 21);
    Label2 = label("Label2", QString::fromStdString(LengthUnitName()), 266, 12, 90);
    Label3 = label("Label3", "Number of buffer zones", 8, 40, 150);
    bufferBox = new QComboBox(this);
    bufferBox->setObjectName("bufferBox");
    bufferBox->setGeometry(160, 38, 60, 22);
    for (int zones = 1; zones <= kMostZones; ++zones)
        bufferBox->addItem(QString::number(zones));
    Label4 = label("Label4", "Orientation of zone", 8, 68, 150);
    OrientationBox = new QComboBox(this);
    OrientationBox->setObjectName("OrientationBox");
    OrientationBox->setGeometry(160, 66, 190, 22);
    CheckBox1 = check("CheckBox1", "Generate as polygons", 96);
    CheckBox2 = check("CheckBox2", "Keep original object", 120);
    CheckBox2->setChecked(true);
    CheckBox3 = check("CheckBox3", "Keep residual polygon(s)", 144);

    const TbufferSettings settings = StoredBufferSettings();
    Edit1->setText(QString::fromStdString(GroundLengthText(settings.width)));
    bufferBox->setCurrentIndex(std::min(settings.buffers, kMostZones) - 1);
    CheckBox1->setChecked(settings.asPolygons);
    CheckBox3->setChecked(settings.keepResidual);
    const QStringList choices = OrientationChoices(kind);
    OrientationBox->addItems(choices);
    if (kind == kPointKind) {
        Label4->hide();
        OrientationBox->hide();
    } else {
        OrientationBox->setCurrentIndex(settings.orientation < choices.size() ? settings.orientation : 0);
        bufferBox->setCurrentIndex(0);
    }
    CheckBox3->setVisible(kind == kFileKind || kind == kPolygonKind);
    if (kind == kFileKind)
        CheckBox2->setText("Keep original objects");
    OrientationBoxChange();
    connect(OrientationBox, &QComboBox::currentIndexChanged, this, [this] { OrientationBoxChange(); });
}

void TBufFrame::OrientationBoxChange() {
    // Only an external buffer round a whole file leaves residual polygons to keep.
    if (objectKind == kFileKind)
        CheckBox3->setEnabled(OrientationBox->currentIndex() == 0);
}

void TBufFrame::Apply() {
    const std::string config = PathOfConfigFile();
    IniWriteReal6(config, kSection, "width", ParseGroundLength(Edit1->text().toStdString()));
    IniWriteInteger(config, kSection, "buffers", bufferBox->currentText().toInt());
    IniWriteInteger(config, kSection, "orientation", std::max(0, OrientationBox->currentIndex()));
    IniWriteYesNo(config, kSection, "as polygons", CheckBox1->isChecked());
    IniWriteYesNo(config, kSection, "keep residual", CheckBox3->isChecked());
    IniWriteYesNo(config, kSection, "keep originals", CheckBox2->isChecked());
}

bool AskBufferZones(const std::string& scriptFile, const std::string& stepSection) {
    TKTdlg shell;
    shell.setWindowTitle("Generate buffer zone");
    auto* frame = new TBufFrame(nullptr, kFileKind);
    shell.PlaceFrame(frame);
    shell.OnOK = [&](QObject*) {
        frame->Apply();
        shell.SetModalResult(mrOk);
    };
    if (shell.exec() != mrOk)
        return false;
    const std::string config = PathOfConfigFile();
    for (const char* key :
         {"buffers", "width", "orientation", "keep residual", "as polygons", "keep originals"}) {
        std::string value;
        IniText(config, kSection, key, value);
        IniWriteText(scriptFile, stepSection, key, value);
    }
    return true;
}
