// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ngProject.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "data/ad_DBF.h"
#include "data/nIniFile.h"
#include "geodesy/NumberedEntries.h"
#include "geodesy/ngChoose.h"
#include "geodesy/ngDatumEdit.h"
#include "geodesy/ngDegMinSec.h"
#include "geodesy/ngLL.h"
#include "geodesy/ngStatePlane.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Lets the user choose a datum and a map projection and stores the choice in sections of an ini
// file. Load fills the lists from "projections.ini" and the fields from the target section, and
// remembers that target, so it has to run before SaveProjection or ImportClick. The constructor
// pairs controls with rules in m_ruled, and ApplyProjectionRules works out from the tab, the
// chosen code, the mode and the matrix box what is visible and enabled. The datum buttons change
// "projections.ini" at once, whereas edited projection fields wait for SaveProjection.
// EditProjectionSection runs the same widget in a dialog with "projections.ini" itself as the
// target.
constexpr int kFilePickerSlot = 5;
constexpr char kDefaultEllipsoid[] = "WGS84,6378137,298.257223563";
constexpr int kDatumTab = 0;
constexpr int kProjectionTab = 1;

// Which codes show a control.
enum Trule : int {
    kRuleSouthern,   // 1 to 60 and 63
    kRuleZone,       // 63
    kRuleScale,      // 61
    kRuleOrigin,     // 61, 62, 65
    kRuleParallels,  // 62, 65
    kRuleMatrix,     // 61
    kRuleStatePlane, // 2000
};

// Decides from the code alone whether a control belongs to a projection. Transverse Mercator, for
// example, shows scale, origin and matrix but not the parallels; an unknown rule hides its
// control.
bool RuleShows(int rule, int code) {
    switch (rule) {
    case kRuleSouthern:
        return (code >= kFirstUtmZone && code <= kLastUtmZone) || code == kUtmByZoneKey;
    case kRuleZone:
        return code == kUtmByZoneKey;
    case kRuleScale:
    case kRuleMatrix:
        return code == kTransverseMercatorCode;
    case kRuleOrigin:
        return code == kTransverseMercatorCode || code == kLambertConicCode || code == kAlbersCode;
    case kRuleParallels:
        return code == kLambertConicCode || code == kAlbersCode;
    case kRuleStatePlane:
        return code == kStatePlane;
    default:
        return false;
    }
}

// These names are more than captions: SaveProjection stores the text and Load finds the projection
// again by comparing it. A changed name would no longer match sections already saved.
std::string ProjectionNameOfCode(int code) {
    if (code == kIrishGridCode)
        return "Irish grid";
    std::string text;
    ProjectionDescription("", "", code, text);
    return text;
}

std::string Lower(const std::string& text) {
    return LowerText(text);
}

// A missing key or "none" gives the default.
std::string FieldText(const TmyIniFile& ini, const std::string& section, const char* key,
                      const char* fallback) {
    std::string value;
    ini.ReadString(section, key, value, fallback);
    if (Lower(value) == "none")
        value = fallback;
    return value;
}

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

std::string ProjectionSettingsFile() {
    const std::string file = ConfigFolder + kProjectionsFile;
    if (!FileIsThere(file) && FileIsThere(BaseFolder + kProjectionsFile))
        platform::CopyFileReplacing(BaseFolder + kProjectionsFile, file);
    // Tested again after the copy, so that a failed copy gives an empty result and not the path of
    // a file that is not there.
    return FileIsThere(file) ? file : std::string();
}

// Several groups of controls are laid over one another on purpose. The zone list, the state plane
// boxes and the parameter fields share the right-hand column, and the two main lists share the
// left one. The rules make sure that one group is visible at a time, so a new control needs a rule
// or its own line in ApplyProjectionRules.
TgProject::TgProject(QWidget* parent) : QWidget(parent) {
    resize(ScaledPixels(470), ScaledPixels(330));
    Tabs = new QTabBar(this);
    // The order of these two calls has to agree with kDatumTab (0) and kProjectionTab (1), since
    // the tab index is used directly.
    Tabs->addTab("Datum");
    Tabs->addTab("Projection system");
    Tabs->setGeometry(0, 0, ScaledPixels(470), ScaledPixels(24));
    const int top = ScaledPixels(28);
    DatumList = new QListWidget(this);
    // The list sorts itself, so a row says nothing about the datum's number in the settings file;
    // that number travels as the item's tag.
    DatumList->setSortingEnabled(true);
    DatumList->setGeometry(4, top, ScaledPixels(300), ScaledPixels(260));
    ProjectionList = new QListWidget(this);
    ProjectionList->setGeometry(4, top, ScaledPixels(220), ScaledPixels(200));
    SouthernBox = new QCheckBox("Use UTM southern hemisphere option", this);
    SouthernBox->setGeometry(4, top + ScaledPixels(205), ScaledPixels(240), ScaledPixels(20));
    NameLabel = new QLabel("Projection name", this);
    NameLabel->setGeometry(4, top + ScaledPixels(230), ScaledPixels(120), ScaledPixels(18));
    NameEdit = new QLineEdit(this);
    NameEdit->setGeometry(4, top + ScaledPixels(250), ScaledPixels(220), ScaledPixels(22));

    const int left = ScaledPixels(235);
    int row = top;
    // Places one captioned field at the current row and moves the row down by 24, so the order of
    // the calls below is the order on screen. Caption, field and unit get the same rule and so
    // appear and vanish together.
    const auto field = [&](const char* caption, int rule, bool metres) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(left, row, ScaledPixels(100), ScaledPixels(20));
        auto* edit = new QLineEdit(this);
        edit->setGeometry(left + ScaledPixels(100), row, ScaledPixels(80), ScaledPixels(20));
        AddControl(label, rule);
        AddControl(edit, rule);
        if (metres) {
            auto* unit = new QLabel("Metres", this);
            unit->setGeometry(left + ScaledPixels(185), row, ScaledPixels(45), ScaledPixels(20));
            AddControl(unit, rule);
        }
        row += ScaledPixels(24);
        return edit;
    };
    // Takes its height from the field, because row has already moved on. It stands where "Metres"
    // would be, which works because the angle fields are made without a unit.
    const auto angleButton = [&](QLineEdit* edit, int rule, bool longitude) {
        auto* button = new QPushButton("Deg-Min-Sec", this);
        button->setGeometry(left + ScaledPixels(185), edit->y(), ScaledPixels(45), ScaledPixels(20));
        AddControl(button, rule);
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, edit, longitude] { EditAngleOf(edit, longitude); });
    };
    ScaleFactor = field("Scale factor", kRuleScale, false);
    ScaleFactor->setText("1.00000");
    OriginLongitude = field("Origin Longitude", kRuleOrigin, false);
    angleButton(OriginLongitude, kRuleOrigin, true);
    OriginLatitude = field("Origin Latitude", kRuleOrigin, false);
    angleButton(OriginLatitude, kRuleOrigin, false);
    OriginEasting = field("Origin Easting", kRuleOrigin, true);
    OriginNorthing = field("Origin Northing", kRuleOrigin, true);
    NorthParallel = field("North parallel", kRuleParallels, false);
    angleButton(NorthParallel, kRuleParallels, false);
    SouthParallel = field("South parallel", kRuleParallels, false);
    angleButton(SouthParallel, kRuleParallels, false);

    ZoneLabel = new QLabel("Zone", this);
    ZoneLabel->setGeometry(left, top, ScaledPixels(100), ScaledPixels(20));
    ZoneList = new QListWidget(this);
    ZoneList->setGeometry(left, top + ScaledPixels(22), ScaledPixels(220), ScaledPixels(180));
    AddControl(ZoneLabel, kRuleZone);
    AddControl(ZoneList, kRuleZone);

    // Seven fields have moved row down by 7 * 24 = 168 before scaling, so the matrix controls
    // begin under the last one, even when the fields for the parallels are hidden.
    MatrixBox = new QCheckBox("Use correction matrix", this);
    MatrixBox->setGeometry(left, row, ScaledPixels(150), ScaledPixels(20));
    ChooseFileButton = new QPushButton("Choose file", this);
    ChooseFileButton->setGeometry(left + ScaledPixels(155), row, ScaledPixels(75), ScaledPixels(20));
    row += ScaledPixels(22);
    MatrixLabel = new QLabel("none", this);
    MatrixLabel->setGeometry(left, row, ScaledPixels(230), ScaledPixels(20));
    AddControl(MatrixBox, kRuleMatrix);
    AddControl(ChooseFileButton, kRuleMatrix);
    AddControl(MatrixLabel, kRuleMatrix);

    auto* stateZoneLabel = new QLabel("State Zone", this);
    stateZoneLabel->setGeometry(left, top, ScaledPixels(100), ScaledPixels(20));
    StateZone = new QComboBox(this);
    StateZone->setGeometry(left, top + ScaledPixels(22), ScaledPixels(220), ScaledPixels(22));
    auto* stateDatumLabel = new QLabel("Datum", this);
    stateDatumLabel->setGeometry(left, top + ScaledPixels(50), ScaledPixels(100), ScaledPixels(20));
    StateDatum = new QComboBox(this);
    StateDatum->setGeometry(left, top + ScaledPixels(72), ScaledPixels(220), ScaledPixels(22));
    StateDatum->addItem("NAD 1983");
    StateDatum->addItem("NAD 1927");
    // The casts give the list a single element type, which a loop over a braced list needs.
    for (QWidget* control : {static_cast<QWidget*>(stateZoneLabel), static_cast<QWidget*>(StateZone),
                             static_cast<QWidget*>(stateDatumLabel), static_cast<QWidget*>(StateDatum)})
        AddControl(control, kRuleStatePlane);

    const int buttons = ScaledPixels(310);
    CreateButton = new QPushButton("Create datum", this);
    CreateButton->setGeometry(buttons, top, ScaledPixels(150), ScaledPixels(24));
    EditButton = new QPushButton("Edit datum", this);
    EditButton->setGeometry(buttons, top + ScaledPixels(28), ScaledPixels(150), ScaledPixels(24));
    DeleteButton = new QPushButton("Delete datum", this);
    DeleteButton->setGeometry(buttons, top + ScaledPixels(56), ScaledPixels(150), ScaledPixels(24));
    // Occupies the same place as the name field; ApplyProjectionRules shows one or the other
    // according to the mode.
    ImportButton = new QPushButton("Import projection", this);
    ImportButton->setGeometry(4, top + ScaledPixels(250), ScaledPixels(150), ScaledPixels(24));
    ImportButton->hide();

    // Connected after the tabs have been added, so the signal given by the first added tab does
    // not reach ShowTab during construction.
    QObject::connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });
    QObject::connect(ProjectionList, &QListWidget::currentRowChanged, this,
                     [this] { ApplyProjectionRules(); });
    // The item is null when the list has no current item, and the hint is then cleared.
    QObject::connect(DatumList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        DatumList->setToolTip(item ? item->text() : QString());
    });
    // The clicked signal comes from the user only. SetMatrix and UseMatrixClick call setChecked,
    // which would enter the handler again if toggled were used instead.
    QObject::connect(MatrixBox, &QCheckBox::clicked, this, [this] { UseMatrixClick(); });
    QObject::connect(ChooseFileButton, &QPushButton::clicked, this, [this] { ChooseMatrixClick(); });
    QObject::connect(CreateButton, &QPushButton::clicked, this, [this] { CreateDatumClick(); });
    QObject::connect(EditButton, &QPushButton::clicked, this, [this] { EditDatumClick(); });
    QObject::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteDatumClick(); });
    QObject::connect(ImportButton, &QPushButton::clicked, this, [this] { ImportClick(); });
}

TgProject::~TgProject() = default;

void TgProject::AddControl(QWidget* control, int rule) {
    m_ruled.emplace_back(control, rule);
}

int TgProject::ChosenCode() const {
    const QListWidgetItem* item = ProjectionList->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TgProject::FillDatums(const std::string& chosen) {
    DatumList->clear();
    const std::string settings = ProjectionSettingsFile();
    if (settings.empty())
        return;
    TmyIniFile ini(settings);
    const int32_t count = ini.ReadInteger("datums", "datums", 0);
    for (int32_t number : NumberedSections(settings, "datum", count)) {
        const std::string section = "datum " + std::to_string(number);
        std::string name, location;
        ini.ReadString(section, "name", name, "none");
        ini.ReadString(section, "location", location, "none");
        // This "name: location" text, such as "WGS84: Global", is also what target files store for
        // their datum. After a rename, a file holding the old text no longer finds it and opens on
        // the first datum.
        auto* item = new QListWidgetItem(QString::fromStdString(name + ": " + location));
        DatumList->addItem(item);
        // The row is asked for after the insertion because the sorted list may have put the item
        // anywhere.
        SetTagAt(DatumList, DatumList->row(item), number);
    }
    // The first datum stands in when the stored text matches none, and an empty list leaves
    // nothing chosen. The comparison ignores case, and the last of several equal entries wins.
    QListWidgetItem* pick = DatumList->count() > 0 ? DatumList->item(0) : nullptr;
    for (int i = 0; i < DatumList->count(); ++i)
        if (Lower(DatumList->item(i)->text().toStdString()) == Lower(chosen))
            pick = DatumList->item(i);
    DatumList->setCurrentItem(pick);
}

void TgProject::Load(const std::string& targetFile, const std::string& section) {
    // Kept for SaveProjection and ImportClick, which write to this section later without being
    // told the target again.
    m_target = targetFile;
    m_section = section;
    const TmyIniFile target(targetFile);

    std::string datum;
    target.ReadString(section, "datum", datum, "WGS84: Global");
    FillDatums(datum);

    {
        const QSignalBlocker quiet(ZoneList);
        ZoneList->clear();
        // Zones are added in rising order without sorting, so row 0 is zone 1. Both the row
        // selection below and SaveProjection rely on zone = row + 1.
        for (int zone = kFirstUtmZone; zone <= kLastUtmZone; ++zone) {
            auto* item = new QListWidgetItem(QString::fromStdString(ProjectionNameOfCode(zone)));
            item->setData(Qt::UserRole, zone);
            ZoneList->addItem(item);
        }
    }

    // Held until the end of Load, so that filling the list and choosing a row do not apply the
    // rules to half-filled fields. The SetMatrix and ShowTab calls further down apply them.
    const QSignalBlocker quietProjections(ProjectionList);
    ProjectionList->clear();
    std::vector<int> codes = {kUndefinedXY,      kNationalGrid, kUtmByZoneKey, kTransverseMercatorCode,
                              kLambertConicCode, kAlbersCode,   kMercatorCode, kLatitudeLongitude};
    // State plane is offered only when its zone table is present, since the zone box is filled
    // from that table.
    if (FileIsThere(StatePlaneTablePath()))
        codes.push_back(kStatePlane);
    codes.push_back(kIrishGridCode);
    for (int code : codes) {
        auto* item = new QListWidgetItem(QString::fromStdString(ProjectionNameOfCode(code)));
        item->setData(Qt::UserRole, code);
        ProjectionList->addItem(item);
    }

    StateZone->clear();
    {
        ad_DBF::Tdbf table;
        if (FileIsThere(StatePlaneTablePath()) && table.OpenTableFile(StatePlaneTablePath()) &&
            table.IsOpen())
            for (const std::string& zone : StatePlaneZoneTexts(table))
                StateZone->addItem(QString::fromStdString(zone));
    }
    StateZone->setCurrentIndex(StateZone->count() > 0 ? 0 : -1);
    StateDatum->setCurrentIndex(0);

    std::string projection;
    target.ReadString(section, "projection", projection, "none");
    // A new or empty section starts on the National Grid. This differs from a stored name that the
    // list does not hold, which ends on row 0, the undefined system.
    if (Lower(projection) == "none")
        projection = ProjectionNameOfCode(kNationalGrid);
    int row = 0;
    for (int i = 0; i < ProjectionList->count(); ++i)
        if (Lower(ProjectionList->item(i)->text().toStdString()) == Lower(projection))
            row = i;
    ProjectionList->setCurrentRow(row);
    // Read only for state plane; for other codes both boxes stay on their first entry.
    // MatchFixedString ignores case, and a text that is not found also leaves the first entry.
    if (ChosenCode() == kStatePlane) {
        std::string zone, zoneDatum;
        target.ReadString(section, "state zone", zone, "Alabama, East");
        target.ReadString(section, "state zone datum", zoneDatum, "NAD 1983");
        const int zoneRow = StateZone->findText(QString::fromStdString(zone), Qt::MatchFixedString);
        if (zoneRow >= 0)
            StateZone->setCurrentIndex(zoneRow);
        const int datumRow = StateDatum->findText(QString::fromStdString(zoneDatum), Qt::MatchFixedString);
        if (datumRow >= 0)
            StateDatum->setCurrentIndex(datumRow);
    }

    // The fields are filled whatever the chosen code is, so switching to another projection shows
    // stored or default values and not blanks.
    ScaleFactor->setText(QString::fromStdString(FieldText(target, section, "scale factor", "1.000000")));
    OriginLongitude->setText(QString::fromStdString(FieldText(target, section, "longitude", "0.000000")));
    OriginLatitude->setText(QString::fromStdString(FieldText(target, section, "latitude", "0.000000")));
    OriginEasting->setText(QString::fromStdString(FieldText(target, section, "easting", "0")));
    OriginNorthing->setText(QString::fromStdString(FieldText(target, section, "northing", "0")));
    NorthParallel->setText(QString::fromStdString(FieldText(target, section, "north parallel", "0.000000")));
    SouthParallel->setText(QString::fromStdString(FieldText(target, section, "south parallel", "0.000000")));
    NameEdit->setText(QString::fromStdString(FieldText(target, section, "name", "unnamed")));
    SouthernBox->setChecked(Lower(FieldText(target, section, "southern utm", "no")) == "yes");
    // Brings a stored number into the list's range: 0 becomes zone 1 (row 0) and 75 becomes zone
    // 60 (row 59).
    const int zone = std::clamp<int32_t>(target.ReadInteger(section, "zone", 1), 1, kLastUtmZone);
    ZoneList->setCurrentRow(zone - 1);

    std::string matrix = FieldText(target, section, "matrix", "none");
    // A bare file name is taken to lie in the configuration folder; a value with either kind of
    // slash is used as a path as it stands.
    if (Lower(matrix) != "none" && matrix.find('\\') == std::string::npos &&
        matrix.find('/') == std::string::npos)
        matrix = ConfigFolder + matrix;
    // Called after the fields are filled, because a matrix that loads replaces the scale factor
    // and origin read from the section.
    SetMatrix(matrix);
    // Setting the index gives no signal here, so ShowTab is called directly; this also covers the
    // case where that tab was current already.
    const QSignalBlocker quietTabs(Tabs);
    Tabs->setCurrentIndex(kProjectionTab);
    ShowTab(kProjectionTab);
}

void TgProject::SetMatrix(const std::string& path) {
    // The earlier matrix is closed in any case, even when the new path turns out to be "none" or
    // missing.
    m_matrix.Close();
    m_matrixPath = Lower(path) == "none" || !FileIsThere(path) ? std::string("none") : path;
    const bool used = m_matrixPath != "none";
    MatrixLabel->setText(QString::fromStdString(used ? FileNameOf(m_matrixPath) : "none"));
    MatrixLabel->setToolTip(used ? QString::fromStdString(m_matrixPath) : QString());
    MatrixBox->setChecked(used);
    // The fields are overwritten only when the file loads. The matrix holds its origin in radians
    // and the fields show degrees: -0.034906585 becomes "-2.00000000".
    if (used && m_matrix.Load(m_matrixPath)) {
        ScaleFactor->setText(QString::fromStdString(FormatFixed(m_matrix.ScaleFactor(), 8)));
        OriginLongitude->setText(
            QString::fromStdString(FormatFixed(m_matrix.OriginLongitude() * kDegreesPerRadian, 8)));
        OriginLatitude->setText(
            QString::fromStdString(FormatFixed(m_matrix.OriginLatitude() * kDegreesPerRadian, 8)));
        OriginEasting->setText(QString::number(m_matrix.FalseEasting()));
        OriginNorthing->setText(QString::number(m_matrix.FalseNorthing()));
    }
    // Needed because the box may have changed without a click, and the fields have to be locked or
    // released to match.
    ApplyProjectionRules();
}

void TgProject::SetMode(int mode) {
    m_mode = mode;
    ApplyProjectionRules();
}

void TgProject::ShowTab(int tab) {
    m_tab = tab;
    ApplyProjectionRules();
}

void TgProject::ApplyProjectionRules() {
    const bool datumTab = m_tab == kDatumTab;
    // No rule names the National Grid, so using its code on the datum tab hides the whole set of
    // ruled controls in one pass.
    const int code = datumTab ? kNationalGrid : ChosenCode();
    for (const auto& [control, rule] : m_ruled)
        control->setVisible(RuleShows(rule, code));
    SouthernBox->setVisible(!datumTab && RuleShows(kRuleSouthern, code));
    DatumList->setVisible(datumTab);
    ProjectionList->setVisible(!datumTab);
    CreateButton->setVisible(datumTab);
    EditButton->setVisible(datumTab);
    DeleteButton->setVisible(datumTab);
    // In mode 2 the section has a fixed purpose and no name to edit, so the import button takes
    // the place of the name field.
    const bool named = m_mode != 2;
    NameLabel->setVisible(!datumTab && named);
    NameEdit->setVisible(!datumTab && named);
    ImportButton->setVisible(!datumTab && !named);
    // While a matrix is in use the scale and origin come from its header, so those fields are
    // locked. The box may stay ticked when another projection is chosen; the test of the code
    // keeps it from locking that projection's fields.
    const bool matrixInUse = code == kTransverseMercatorCode && MatrixBox->isChecked();
    for (const auto& [control, rule] : m_ruled)
        if (rule == kRuleScale || rule == kRuleOrigin || rule == kRuleParallels)
            control->setEnabled(!matrixInUse);
    ChooseFileButton->setEnabled(matrixInUse);
    MatrixLabel->setEnabled(matrixInUse);
}

void TgProject::SaveDatum(const std::string& targetFile, const std::string& section) {
    const QListWidgetItem* item = DatumList->currentItem();
    const std::string settings = ProjectionSettingsFile();
    if (!item || settings.empty())
        return;
    // The tag, not the row, gives the section: the list is sorted by text while the sections are
    // numbered.
    const std::string source = "datum " + std::to_string(TagAt(DatumList, DatumList->row(item)));
    const std::vector<std::string> lines = platform::GetPrivateProfileSection(source, settings);
    // The whole section is replaced, so parameters of the datum chosen before cannot survive
    // beside the new ones.
    platform::DeleteProfileSection(targetFile, section);
    platform::WritePrivateProfileSection(section, lines, targetFile);
    std::string ellipsoidName;
    IniTextOr(settings, source, "ellipsoid", ellipsoidName, "");
    std::string ellipsoid = kDefaultEllipsoid;
    const TmyIniFile ini(settings);
    const int32_t count = ini.ReadInteger("ellipsoids", "ellipsoids", 0);
    // The comma makes the whole name count: "airy," does not match a line beginning "Airy
    // modified,".
    const std::string start = Lower(ellipsoidName) + ",";
    for (int32_t number : NumberedKeys(settings, "ellipsoids", "ellipsoid", count)) {
        std::string line;
        ini.ReadString("ellipsoids", "ellipsoid " + std::to_string(number), line, "");
        if (!ellipsoidName.empty() && Lower(line).rfind(start, 0) == 0)
            ellipsoid = line;
    }
    // Written after the copied lines, because they may hold "ellipsoid" as a bare name, which the
    // full line with its figures has to replace.
    IniWriteText(targetFile, section, "ellipsoid", ellipsoid);
}

void TgProject::SaveProjection() {
    // The target is empty until Load has been called.
    if (m_target.empty())
        return;
    const int code = ChosenCode();
    const auto write = [this](const char* key, const std::string& value) {
        IniWriteText(m_target, m_section, key, value);
    };
    const auto text = [](const QLineEdit* field) { return field->text().toStdString(); };
    // Starting from an empty section leaves just the keys of the chosen code: after a change from
    // Transverse Mercator to UTM, for example, no old "matrix" or "easting" remains.
    platform::DeleteProfileSection(m_target, m_section);
    write("name", text(NameEdit));
    write("projection",
          ProjectionList->currentItem() ? ProjectionList->currentItem()->text().toStdString() : "");
    write("datum", DatumList->currentItem() ? DatumList->currentItem()->text().toStdString() : "");
    // The code is stored next to the name, but Load chooses the row by the name alone, so the two
    // must be written together.
    write("projection code", std::to_string(code));
    const std::string southern = SouthernBox->isChecked() ? "yes" : "no";
    if (code >= kFirstUtmZone && code <= kLastUtmZone) {
        write("southern utm", southern);
    } else if (code == kUtmByZoneKey) {
        write("southern utm", southern);
        // The row counts from 0 and zones from 1. With no row chosen, -1 + 1 = 0 is raised to zone
        // 1.
        write("zone", std::to_string(std::max(1, ZoneList->currentRow() + 1)));
    } else if (code == kTransverseMercatorCode || code == kLambertConicCode || code == kAlbersCode) {
        write("scale factor", text(ScaleFactor));
        write("longitude", text(OriginLongitude));
        write("latitude", text(OriginLatitude));
        write("easting", text(OriginEasting));
        write("northing", text(OriginNorthing));
        // The parallels belong to the two conic projections and the matrix to Transverse Mercator
        // alone. The path is stored in full, so Load uses it without adding the configuration
        // folder.
        if (code != kTransverseMercatorCode) {
            write("north parallel", text(NorthParallel));
            write("south parallel", text(SouthParallel));
        } else if (MatrixBox->isChecked() && m_matrixPath != "none") {
            write("matrix", m_matrixPath);
        }
    } else if (code == kStatePlane) {
        write("state zone", StateZone->currentText().toStdString());
        write("state zone datum", StateDatum->currentText().toStdString());
    }
}

void TgProject::CreateDatumClick() {
    const std::string settings = ProjectionSettingsFile();
    if (settings.empty())
        return;
    // "datum 0" serves as a scratch section: the new datum is edited there and gets a real number
    // only when the editor is accepted.
    if (EditDatum("datum 0")) {
        int32_t count = static_cast<int32_t>(IniDoubleOr(settings, "datums", "datums", 0));
        // With a stored count of 12 the new section is "datum 13" and the count becomes 13. A
        // negative count is treated as 0.
        const int32_t number = std::max(count, 0) + 1;
        const std::vector<std::string> lines = platform::GetPrivateProfileSection("datum 0", settings);
        const std::string section = "datum " + std::to_string(number);
        // Clears what an earlier datum may have left under this number.
        platform::DeleteProfileSection(settings, section);
        platform::WritePrivateProfileSection(section, lines, settings);
        // The count is raised after the section is in place, so it does not point at a section
        // still to be written.
        IniWriteInteger(settings, "datums", "datums", number);
        std::string name, location;
        IniTextOr(settings, section, "name", name, "none");
        IniTextOr(settings, section, "location", location, "none");
        auto* item = new QListWidgetItem(QString::fromStdString(name + ": " + location));
        DatumList->addItem(item);
        SetTagAt(DatumList, DatumList->row(item), number);
        DatumList->setCurrentItem(item);
    }
    // Runs after a cancelled edit as well, so the next new datum does not start from the values of
    // this one.
    platform::DeleteProfileSection(settings, "datum 0");
}

void TgProject::EditDatumClick() {
    const QListWidgetItem* item = DatumList->currentItem();
    if (!item)
        return;
    const int number = TagAt(DatumList, DatumList->row(item));
    if (EditDatum("datum " + std::to_string(number))) {
        const std::string settings = ProjectionSettingsFile();
        std::string name, location;
        IniTextOr(settings, "datum " + std::to_string(number), "name", name, "none");
        IniTextOr(settings, "datum " + std::to_string(number), "location", location, "none");
        // The text is rebuilt in the same form as in FillDatums, since later searches compare it.
        // The item is fetched again because the pointer above is to a const item.
        DatumList->currentItem()->setText(QString::fromStdString(name + ": " + location));
    }
}

void TgProject::DeleteDatumClick() {
    DeleteSettingsEntry(DatumList, "datum");
}

void TgProject::EditAngleOf(QLineEdit* field, bool longitude) {
    // Text that is not a number is read as 0, and the angle editor then starts from there.
    double angle = field->text().toDouble();
    // A cancelled edit leaves the typed text alone. Ten decimals keep fractions of a second: one
    // second is 0.0002777778 degrees.
    if (EditAngleDouble(angle, longitude))
        field->setText(QString::fromStdString(FormatFixed(angle, 10)));
}

void TgProject::UseMatrixClick() {
    // Ticking the box without a file asks for one at once; if the choice is cancelled, the tick is
    // taken back so that the box does not claim a matrix.
    if (MatrixBox->isChecked() && m_matrixPath == "none") {
        ChooseMatrixClick();
        if (m_matrixPath == "none")
            MatrixBox->setChecked(false);
    } else if (!MatrixBox->isChecked()) {
        // Removing the tick forgets the file, so the next tick asks again. The scale and origin
        // fields keep the values taken from the matrix and can be edited once more.
        m_matrix.Close();
        m_matrixPath = "none";
        MatrixLabel->setText("none");
        MatrixLabel->setToolTip(QString());
    }
    ApplyProjectionRules();
}

void TgProject::ChooseMatrixClick() {
    std::string chosen;
    // Cancelling the choice keeps the matrix already in use.
    if (ChooseFile(kFilePickerSlot, chosen, "mtx"))
        SetMatrix(chosen);
}

void TgProject::ImportClick() {
    std::string chosen;
    const std::string settings = ProjectionSettingsFile();
    // Leaves the target untouched when the choice is cancelled or names no section.
    if (settings.empty() || !ChooseProjection(chosen) || chosen.empty())
        return;
    const std::vector<std::string> lines = platform::GetPrivateProfileSection(chosen, settings);
    // The import goes straight into the target file without waiting for SaveProjection, and
    // replaces the whole section. Load then reads it back, so unsaved edits in the fields are
    // lost.
    platform::DeleteProfileSection(m_target, m_section);
    platform::WritePrivateProfileSection(m_section, lines, m_target);
    Load(m_target, m_section);
    SetMode(m_mode);
}

bool EditProjectionSection(const std::string& section) {
    const std::string settings = ProjectionSettingsFile();
    if (settings.empty())
        return false;
    std::string target = section;
    int32_t number = 0;
    const bool isNew = Lower(section) == "new";
    if (isNew) {
        // With a stored count of 4 the new section is "projection 5"; a missing or negative count
        // gives "projection 1".
        number = std::max<int32_t>(
                     static_cast<int32_t>(IniDoubleOr(settings, "projections", "projections", 0)), 0) +
                 1;
        target = "projection " + std::to_string(number);
    }
    TKTdlg shell;
    shell.setWindowTitle("Edit projection");
    auto* frame = new TgProject(&shell);
    shell.PlaceFrame(frame);
    // For a new number the section normally does not exist yet, so the fields show defaults:
    // National Grid and the name "unnamed". The mode is left at its initial value, which keeps the
    // name field visible.
    frame->Load(settings, target);
    // The handler refers to the local shell and to its child frame; both outlive the exec call
    // during which it can run.
    shell.OnOK = [frame, &shell](QObject*) {
        frame->SaveProjection();
        shell.SetModalResult(mrOk);
    };
    shell.exec();
    const bool accepted = shell.ModalResult() == mrOk;
    // The count is raised only after OK, when the section has been saved. A cancelled dialog
    // therefore leaves the number free for the next new projection.
    if (accepted && isNew)
        IniWriteInteger(settings, "projections", "projections", number);
    return accepted;
}
