// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nBufDlg.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "vector/bReadDRA.h"
#include "vectortools/TpolyBuf.h"

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Asks for the width, number and side of buffer zones, then either passes the answers to a script
// step or builds the zones round one object. The [buffer] section links the two halves: the frame
// is filled from it, Apply writes the controls back, and the callers read the stored values again,
// so Apply has to run first. For a single object, one temporary file feeds the builder and a
// second brings the finished zones into the live drawing.
constexpr const char* kSection = "buffer";
constexpr int kMostZones = 15;
constexpr int kFileKind = 0;
constexpr int kLineKind = 1;
constexpr int kPolygonKind = 2;
constexpr int kPointKind = 3;
// These orientation values are positions in the lists of OrientationChoices, so changing the order
// of a list changes what stored settings mean.
constexpr int kBothSides = 2;
constexpr int kInternal = 1;
constexpr int32_t kCellsByDepth = 3;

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
    // A width of zero or less leaves the default of 10 in place, and the count below is treated
    // alike.
    if (width > 0)
        settings.width = width;
    const int32_t buffers = IniColour(config, kSection, "buffers");
    if (buffers > 0)
        settings.buffers = buffers;
    // Only negative values are cut here. The upper limit depends on the kind of object, so the
    // frame checks it against its own list of choices.
    settings.orientation = std::max<int32_t>(0, IniColour(config, kSection, "orientation"));
    std::string text;
    IniLower(config, kSection, "as polygons", text);
    // Anything but "no" counts as yes here, while the residual setting needs an explicit "yes",
    // which matches the defaults of the two fields.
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
    // The entries start at 1, so a count of 3 is index 2, and a stored 20 is cut to 15, index 14.
    bufferBox->setCurrentIndex(std::min(settings.buffers, kMostZones) - 1);
    CheckBox1->setChecked(settings.asPolygons);
    CheckBox3->setChecked(settings.keepResidual);
    const QStringList choices = OrientationChoices(kind);
    OrientationBox->addItems(choices);
    if (kind == kPointKind) {
        Label4->hide();
        OrientationBox->hide();
    } else {
        // The setting is shared by all kinds. A stored 2, both sides for a line, has no entry
        // among the two choices for a whole file and falls back to the first.
        OrientationBox->setCurrentIndex(settings.orientation < choices.size() ? settings.orientation : 0);
        bufferBox->setCurrentIndex(0);
    }
    CheckBox3->setVisible(kind == kFileKind || kind == kPolygonKind);
    if (kind == kFileKind)
        CheckBox2->setText("Keep original objects");
    // The signal is not connected yet, so the call is made by hand to give the residual box its
    // first state.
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
    // A point symbol has an empty list, whose current index is -1, and this is stored as 0.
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
    // The values are copied as stored text, without parsing, so the step gets exactly what Apply
    // wrote. On Cancel neither file is touched, since Apply runs only in the OK handler.
    for (const char* key :
         {"buffers", "width", "orientation", "keep residual", "as polygons", "keep originals"}) {
        std::string value;
        IniText(config, kSection, key, value);
        IniWriteText(scriptFile, stepSection, key, value);
    }
    return true;
}

namespace {

// The wait cursor for the life of the object.
struct TwaitCursor {
    TwaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TwaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time when it was destroyed, so copying is ruled
    // out.
    TwaitCursor(const TwaitCursor&) = delete;
    TwaitCursor& operator=(const TwaitCursor&) = delete;
};

// "bufsource.dra" holds the object while the frame is open and goes with it.
struct TbufferSource {
    std::string path = TempFolder() + "bufsource.dra";
    ~TbufferSource() { DeleteFileIfThere(path); }
};

const char* KindWord(int kind) {
    switch (kind) {
    case kLineKind:
        return "line";
    case kPolygonKind:
        return "polygon";
    default:
        return "point";
    }
}

} // namespace

bool BuildObjectBufferZones(const std::string& source, const std::string& target, int objectKind,
                            const TbufferSettings& settings, bool keepOriginal) {
    TpolyBuf builder;
    if (objectKind == kLineKind) {
        // A line does not use the residual setting. Its zones get round ends only when they lie on
        // both sides, and flat ends on a single side.
        builder.dropResidual = true;
        builder.endMode = settings.orientation == kBothSides ? BufferRoundEnds : BufferFlatEnds;
    } else {
        builder.dropResidual = objectKind == kPolygonKind && !settings.keepResidual;
        builder.endMode = BufferRoundEnds;
    }
    builder.keepOriginals = keepOriginal;
    // The frame offers no orientation for a point, so the stored one, perhaps left by another
    // kind, is ignored.
    const int side = objectKind == kPointKind ? 1 : settings.orientation;
    // Distances are measured from the object and not from the previous zone: width 10 and 3 zones
    // give 10, 20 and 30.
    for (int zone = 1; zone <= settings.buffers; ++zone)
        builder.AddZone(side, settings.width * zone);
    builder.SetSource(source);
    if (!builder.BuildZones())
        return false;
    if (!settings.asPolygons)
        return builder.WriteLines(target);
    // The kind has to be tested too, because index 1 means internal for a file or polygon but the
    // right hand side for a line.
    const bool insideOnly =
        settings.orientation == kInternal && (objectKind == kFileKind || objectKind == kPolygonKind);
    return builder.WritePolygons(target, kCellsByDepth, insideOnly);
}

bool CreateBufferZone(gobRec* object, Tlive* editing, bool& objectChanged) {
    objectChanged = false;
    if (object == nullptr)
        return false;
    const int kind = object->kind;
    // Declared outside the block below so that the file outlives the dialog, whose OK handler
    // reads it, and is deleted on each way out of the function.
    TbufferSource source;
    {
        draFileRecPtr file;
        if (!CreateDrawingFile(file, source.path))
            return false;
        WriteDrawingObject(file.get(), object);
        // The drawing is closed before the dialog opens, so that the builder reads a finished
        // file.
        if (!CloseDrawingFile(file))
            return false;
    }
    TKTdlg shell;
    shell.setWindowTitle(QString("Buffer zone - ") + KindWord(kind));
    auto* frame = new TBufFrame(nullptr, kind);
    shell.PlaceFrame(frame);
    bool keepOriginal = true;
    shell.OnOK = [&](QObject*) {
        frame->Apply();
        keepOriginal = frame->CheckBox2->isChecked();
        // Without a live layer OK still stores the settings and closes the dialog, but no zones
        // are built.
        if (editing && editing->live) {
            const TwaitCursor wait;
            const TbufferSettings settings = StoredBufferSettings();
            const std::string target = TempFolder() + "buftarget.dra";
            if (BuildObjectBufferZones(source.path, target, kind, settings, keepOriginal))
                editing->live->AddFile(target);
            // Reached after a failed build as well, so a partly written target does not stay
            // behind. It has to follow AddFile, which reads the file.
            DeleteFileIfThere(target);
        }
        shell.SetModalResult(mrOk);
    };
    if (shell.exec() != mrOk)
        return false;
    objectChanged = !keepOriginal;
    return true;
}
