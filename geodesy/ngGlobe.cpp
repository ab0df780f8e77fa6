// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngGlobe.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/npWait.h"
#include "geodesy/ngChoose.h"
#include "geodesy/ngDegMinSec.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "styles/nDlgColour.h"
#include "styles/nEmf.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Runs the dialog that draws a world map in a chosen projection, with a settings page, a colours
// page and a preview. SetUpKind fills the edits for the current projection, Render reads them back
// into m_map and draws into the temporary folder, and the preview and the copy buttons work from
// the picture and drawing files there. An edit's meaning depends on the projection, so SetUpKind
// has to run before the first render and after each change of projection. Both pages keep their
// values in one section of the same settings file, which is written as the user works and not on
// closing.
constexpr const char* kSection = "globe";
constexpr double kDefaultRadius = 6378137;
// Both sides of the picture, which is therefore square; the preview box is 400 by 430 pixels, so
// the shape on screen differs slightly from the saved one.
constexpr double kRenderSizeMm = 400;
constexpr int kRowHeight = 16;
constexpr int kSwatchWidth = 50;
constexpr platform::ColourRef kCountryColour = platform::RgbColour(255, 255, 220);
constexpr platform::ColourRef kSeaColour = platform::RgbColour(220, 240, 255);
constexpr platform::ColourRef kGridColour = platform::RgbColour(0, 0, 128);

QString Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// The number in an edit, or the fallback when it holds none.
double EditNumber(const QLineEdit* edit, double fallback) {
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

std::string ColourText(platform::ColourRef colour) {
    // Red sits in the lowest byte, so 0x0000FF becomes "255,0,0". QtColour takes the bytes in the
    // same order.
    return std::to_string(colour & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
           std::to_string((colour >> 16) & 0xFF);
}

QColor QtColour(platform::ColourRef colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, because substr from npos would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Rows of the colours list: white, black text, the colour as a swatch at the right.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view uses one painter for its rows, so the pen set here must not leak into the next
        // one.
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        painter->setPen(Qt::black);
        const QRect text = option.rect.adjusted(2, 0, -kSwatchWidth - 4, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        // In a row 250 wide, the text ends at x = 195 and the swatch fills 199 to 247. drawRect
        // reaches one pixel further right and down than the fill, which the reduced width and
        // height leave room for.
        const QRect swatch(option.rect.right() - kSwatchWidth, option.rect.top() + 1, kSwatchWidth - 1,
                           option.rect.height() - 3);
        // The colour arrives as the QColor that ShowRows and PickRowColour store under the
        // decoration role.
        painter->fillRect(swatch, index.data(Qt::DecorationRole).value<QColor>());
        painter->drawRect(swatch);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// The rendered picture stretched over the box, on white.
class GlobePreview : public QWidget {
public:
    // The path is a function, so each repaint asks for the current one instead of keeping the
    // value from construction.
    GlobePreview(QWidget* parent, std::function<std::string()> path)
        : QWidget(parent), m_path(std::move(path)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        {
            // This painter lives in its own block so that it has ended before the canvas starts on
            // the same widget; Qt allows one active painter per device.
            QPainter painter(this);
            painter.fillRect(rect(), Qt::white);
        }
        const std::string path = m_path();
        // Until a picture exists the box simply stays white.
        if (!FileIsThere(path))
            return;
        platform::PainterCanvas canvas(this);
        DrawEmfFile(canvas, platform::CanvasRect{0, 0, width(), height()}, path);
    }

private:
    std::function<std::string()> m_path;
};

} // namespace

// ---- the colours page

TgGlobe1::TgGlobe1(QWidget* parent, const std::string& settingsFile)
    : QWidget(parent), m_settingsFile(settingsFile) {
    resize(250, 390);
    List = new QListWidget(this);
    List->setGeometry(0, 0, 250, 250);
    List->setItemDelegate(new SwatchDelegate(List));
    connect(List, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { PickRowColour(List->row(item)); });
    RadioButton1 = new QRadioButton(QStringLiteral("List by Display label"), this);
    RadioButton1->setGeometry(0, 254, 250, 18);
    // Checked before the signals are connected, so construction does not trigger a Fill; the owner
    // calls it with the source file.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("List by ID"), this);
    RadioButton2->setGeometry(0, 272, 250, 18);
    // A switch fires toggled on both buttons, one going off and one going on. Acting on the one
    // going on reads the map file once per switch.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Fill(m_sourceFile);
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Fill(m_sourceFile);
    });

    m_all = static_cast<platform::ColourRef>(IniColourOr(m_settingsFile, kSection, "colour", kCountryColour));
    m_sea = static_cast<platform::ColourRef>(IniColourOr(m_settingsFile, kSection, "sea", kSeaColour));
    m_grid = static_cast<platform::ColourRef>(IniColourOr(m_settingsFile, kSection, "grid", kGridColour));
    AllColour = new TDlgColour(this);
    AllColour->move(0, 294);
    // The control is given the address of the member, and the callback reads the colour from
    // there. The sea and grid controls below work the same way, so these members must outlive
    // their controls.
    AllColour->Bind("Set all to colour...", &m_all, [this](TDlgColour&) { SetAllColours(m_all); });
    SeaColour = new TDlgColour(this);
    SeaColour->move(0, 326);
    SeaColour->Bind("Sea colour", &m_sea, [this](TDlgColour&) {
        IniWriteText(m_settingsFile, kSection, "sea", ColourText(m_sea));
    });
    GridColour = new TDlgColour(this);
    GridColour->move(0, 358);
    GridColour->Bind("Grid colour", &m_grid, [this](TDlgColour&) {
        IniWriteText(m_settingsFile, kSection, "grid", ColourText(m_grid));
    });
}

// Lists the objects of the map file with their stored colours. The file name is kept so that the
// two radio buttons can list it again under the other heading.
void TgGlobe1::Fill(const std::string& sourceFile) {
    m_sourceFile = sourceFile;
    m_rows.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool byId = RadioButton2->isChecked();
    const platform::ColourRef all =
        static_cast<platform::ColourRef>(IniColourOr(m_settingsFile, kSection, "colour", kCountryColour));
    // Sorted without regard to case, one row per text.
    struct CaseBlind {
        bool operator()(const std::string& a, const std::string& b) const {
            return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
        }
    };
    // The map both sorts the rows and drops repeats: "France" and "FRANCE" compare equal, so they
    // share one row, with the text, id and colour of the object read first.
    std::map<std::string, Row, CaseBlind> rows;
    if (!sourceFile.empty()) {
        auto reader = Tvector::CreateOpen(sourceFile);
        gobRecPtr object = NewObjectRecord();
        // A file that does not open gives an empty list rather than a message.
        while (reader->open && reader->ReadObject(object.get())) {
            const std::string id = Trimmed(GetObjectString(object->id));
            const std::string text = byId ? id : Trimmed(GetObjectString(object->name));
            if (text.empty() || rows.count(text))
                continue;
            // The id is the settings key even when the list shows names. An id without a stored
            // colour, or an object without an id, takes the common colour.
            const auto colour = static_cast<platform::ColourRef>(
                id.empty() ? all : IniColourOr(m_settingsFile, kSection, id, static_cast<int32_t>(all)));
            rows.emplace(text, Row{text, id, colour});
        }
    }
    QApplication::restoreOverrideCursor();
    // The rows go over in sorted order, and ShowRows adds list items in that same order.
    // PickRowColour relies on this when it uses a list row as an index into m_rows.
    for (auto& [text, row] : rows)
        m_rows.push_back(std::move(row));
    ShowRows();
}

void TgGlobe1::ShowRows() {
    List->clear();
    for (const Row& row : m_rows) {
        // Passing the list as parent also appends the item and makes the list its owner, so
        // clear() above deletes it.
        auto* item = new QListWidgetItem(QString::fromStdString(row.text), List);
        item->setData(Qt::DecorationRole, QtColour(row.colour));
        item->setSizeHint({List->width(), kRowHeight});
    }
}

void TgGlobe1::PickRowColour(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    Row& picked = m_rows[static_cast<size_t>(row)];
    // Getting the same colour back counts as no change, and nothing is written.
    const platform::ColourRef chosen = PickColour(picked.colour, "Fill colour");
    if (chosen == picked.colour)
        return;
    picked.colour = chosen;
    // A row without an id has no key to store under; its new colour lasts until the next Fill.
    if (!picked.id.empty())
        IniWriteText(m_settingsFile, kSection, picked.id, ColourText(chosen));
    List->item(row)->setData(Qt::DecorationRole, QtColour(chosen));
}

// Writes one key for each listed row that has an id, replacing colours picked one by one, and then
// rebuilds the list to show them.
void TgGlobe1::SetAllColours(platform::ColourRef colour) {
    for (Row& row : m_rows) {
        row.colour = colour;
        if (!row.id.empty())
            IniWriteText(m_settingsFile, kSection, row.id, ColourText(colour));
    }
    ShowRows();
}

// ---- the settings frame

TgGlobe::TgGlobe(QWidget* parent, const std::string& settingsFile, const std::string& sourceFile, int kind)
    : QWidget(parent), m_settingsFile(settingsFile) {
    m_map.settingsFile = settingsFile;
    m_map.sourceFile = sourceFile;
    m_map.projection.kind = kind;
    resize(650, 430);

    Tabs = new QTabBar(this);
    Tabs->addTab(QStringLiteral("Settings"));
    Tabs->addTab(QStringLiteral("Options"));
    Tabs->setGeometry(0, 0, 250, 24);
    // Connected only after the tabs are added: the first addTab already changes the current index,
    // and ShowTab would then run before SettingsPage exists.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });

    SettingsPage = new QWidget(this);
    SettingsPage->setGeometry(0, 28, 250, 402);
    QWidget* page = SettingsPage;
    // The three helpers make their controls children of the settings page, which lets SetUpKind
    // find them there and ShowTab hide them together.
    auto label = [page](const char* text, int x, int y, int width = 80) {
        auto* control = new QLabel(QString::fromUtf8(text), page);
        control->setGeometry(x, y, width, 20);
        return control;
    };
    auto edit = [page](const char* text, int x, int y, int width = 80) {
        auto* control = new QLineEdit(QString::fromUtf8(text), page);
        control->setGeometry(x, y, width, 22);
        return control;
    };
    auto button = [page](const char* text, int x, int y, int width = 90) {
        auto* control = new QPushButton(QString::fromUtf8(text), page);
        control->setGeometry(x, y, width, 22);
        return control;
    };
    Label3 = label("Centre of your view", 4, 0, 240);
    Label1 = label("Longitude", 4, 22, 70);
    Edit1 = edit("0.000000", 74, 22);
    Button1 = button("Deg-Min-Sec", 158, 22);
    Label2 = label("Latitude", 4, 46, 70);
    Edit2 = edit("0.000000", 74, 46);
    Button2 = button("Deg-Min-Sec", 158, 46);
    Label10 = label("Position of the observer", 4, 72, 240);
    Label4 = label("West", 4, 94, 70);
    Edit3 = edit("", 74, 94);
    Button4 = button("Deg-Min-Sec", 158, 94);
    Label5 = label("South", 4, 118, 70);
    Edit4 = edit("", 74, 118);
    Button5 = button("Deg-Min-Sec", 158, 118);
    Label9 = label("Altitude", 4, 142, 70);
    Edit6 = edit("", 74, 142);
    Label8 = label("Kilometres", 158, 142);
    CheckBox1 = new QCheckBox(QStringLiteral("Show sea"), page);
    CheckBox1->setGeometry(4, 170, 110, 20);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Show grid"), page);
    CheckBox2->setGeometry(120, 170, 110, 20);
    CheckBox2->setChecked(true);
    Label7 = label("Grid spacing", 4, 194, 70);
    Edit5 = edit("15.0", 74, 194);
    Label6 = label("Degrees", 158, 194);
    Label13 = label("Earth's radius", 4, 218, 70);
    Edit7 = edit("", 74, 218);
    Label12 = label("metres", 158, 218);
    Button3 = button("Change projection", 4, 246, 240);
    Button9 = button("Choose lat/long file to be projected", 4, 272, 240);
    Label11 = label("", 4, 296, 240);
    Label11->setText(QString::fromStdString(sourceFile));
    Button6 = button("Save to clipboard", 4, 322, 240);
    Button7 = button("Save to Enhanced Metafile", 4, 348, 240);
    Button8 = button("Save to Drawing file", 4, 374, 240);

    // A child of the frame and not of the settings page, so it stays in view on both tabs.
    // SetUpKind gives it its place.
    Preview = new GlobePreview(this, [this] { return PicturePath(); });
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    // The short delay lets the event loop handle pending work, such as showing the dialog, before
    // a render begins. Starting the timer again while it is pending restarts the wait, so close
    // requests end in one render.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        Render(kRenderSizeMm, kRenderSizeMm);
    });

    connect(Button1, &QPushButton::clicked, this, [this] { AngleButton(Edit1, true); });
    connect(Button2, &QPushButton::clicked, this, [this] { AngleButton(Edit2, false); });
    // The button numbers run one ahead of the edits here: Button4 serves Edit3 and Button5 serves
    // Edit4. The flag says whether the angle is a longitude.
    connect(Button4, &QPushButton::clicked, this, [this] { AngleButton(Edit3, true); });
    connect(Button5, &QPushButton::clicked, this, [this] { AngleButton(Edit4, false); });
    connect(Button3, &QPushButton::clicked, this, [this] { ChangeProjection(); });
    connect(Button9, &QPushButton::clicked, this, [this] { ChooseSource(); });
    connect(Button6, &QPushButton::clicked, this, [this] { CopyEmfFileToClipboard(PicturePath()); });
    connect(Button7, &QPushButton::clicked, this, [this] { SaveCopy(PicturePath(), "emf"); });
    connect(Button8, &QPushButton::clicked, this, [this] { SaveCopy(DrawingPath(), "dra"); });
    // textEdited reports the user's typing but not setText, so SetUpKind can fill the field
    // without writing the settings. Each valid keystroke is stored: typing 6378 stores 6, 63, 637
    // and 6378 in turn, and clearing the field keeps the last radius.
    connect(Edit7, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const double radius = text.trimmed().toDouble(&ok);
        if (!ok || !(radius > 0) || !std::isfinite(radius))
            return; // not a positive number: ignored
        m_map.projection.radius = radius;
        IniWriteReal(m_settingsFile, kSection, "earth radius", radius);
    });
}

std::string TgGlobe::PicturePath() const {
    return TempDataFolder + "globe.emf";
}

std::string TgGlobe::DrawingPath() const {
    return TempDataFolder + "globe.dra";
}

void TgGlobe::SetUpKind() {
    // Everything is shown and relabelled first, because the previous projection may have hidden
    // controls or renamed labels; the code below then only has to hide and rename for the new one.
    for (QWidget* control : SettingsPage->findChildren<QWidget*>())
        control->setVisible(true);
    Label3->setText(QStringLiteral("Centre of your view"));
    Label1->setText(QStringLiteral("Longitude"));
    Label2->setText(QStringLiteral("Latitude"));
    Label4->setText(QStringLiteral("West"));
    Label5->setText(QStringLiteral("South"));
    Edit5->setText(QStringLiteral("15"));
    const double radius = IniDoubleOr(m_settingsFile, kSection, "earth radius", kDefaultRadius);
    // A stored radius of 0 or less is replaced by the default, so the projection starts with a
    // positive one.
    m_map.projection.radius = radius > 0 ? radius : kDefaultRadius;
    Edit7->setText(QString::number(static_cast<double>(m_map.projection.radius), 'f', 0));

    const int kind = Kind();
    switch (kind) {
    case GlobeOrthographic:
    case GlobeLambert:
        Edit1->setText(Fixed(IniDoubleOr(m_settingsFile, kSection, "ortho long", 0), 6));
        Edit2->setText(Fixed(IniDoubleOr(m_settingsFile, kSection, "ortho lat", 0), 6));
        break;
    // Here the four angle edits hold the extent: Edit1 east, Edit2 north, Edit3 west and Edit4
    // south. With nothing stored that is 75, 90, -15 and 15. ReadEdits must keep the same
    // assignment.
    case GlobeBonne:
    case GlobeConic:
        Edit1->setText(Fixed(IniDoubleOr(m_settingsFile, kSection, "east", 75), 6));
        Edit2->setText(Fixed(IniDoubleOr(m_settingsFile, kSection, "north", 90), 6));
        Edit3->setText(Fixed(IniDoubleOr(m_settingsFile, kSection, "west", -15), 6));
        Edit4->setText(Fixed(IniDoubleOr(m_settingsFile, kSection, "south", 15), 6));
        Label1->setText(QStringLiteral("East"));
        Label2->setText(QStringLiteral("North"));
        Label3->setText(QStringLiteral("Extent of view"));
        // These two kinds count as observer kinds below because they need Edit3 and Edit4, so the
        // heading and the altitude row have to be hidden here.
        for (QWidget* control : std::initializer_list<QWidget*>{Label8, Label9, Label10, Edit6})
            control->setVisible(false);
        break;
    // These values come from m_map and not from the settings file, so they last as long as the
    // frame does.
    case GlobePerspective:
        Label4->setText(QStringLiteral("Longitude"));
        Label5->setText(QStringLiteral("Latitude"));
        Edit1->setText(Fixed(static_cast<double>(m_map.targetLongitude), 2));
        Edit2->setText(Fixed(static_cast<double>(m_map.targetLatitude), 2));
        Edit3->setText(Fixed(static_cast<double>(m_map.observerLongitude), 2));
        Edit4->setText(Fixed(static_cast<double>(m_map.observerLatitude), 2));
        Edit6->setText(Fixed(static_cast<double>(m_map.observerAltitude), 2));
        break;
    default:
        break;
    }
    const bool centre = kind == GlobeOrthographic || kind == GlobeBonne || kind == GlobeConic ||
                        kind == GlobePerspective || kind == GlobeLambert;
    // The remaining kinds take no centre or extent from the user; ReadEdits gives them the whole
    // world.
    if (!centre)
        for (QWidget* control :
             std::initializer_list<QWidget*>{Label1, Label2, Label3, Edit1, Edit2, Button1, Button2})
            control->setVisible(false);
    const bool observer = kind == GlobeBonne || kind == GlobeConic || kind == GlobePerspective;
    if (!observer)
        for (QWidget* control : std::initializer_list<QWidget*>{Edit3, Edit4, Button4, Button5, Label4,
                                                                Label5, Label8, Label9, Label10, Edit6})
            control->setVisible(false);
    m_map.SetKind(kind);
    Preview->setGeometry(250, 0, 400, 430);
    Preview->setVisible(true);
}

void TgGlobe::ReadEdits() {
    const int kind = Kind();
    // Reset on each read, or a projection without extent fields would keep the narrower extent of
    // a conic one shown before it.
    m_map.west = -180, m_map.south = -90, m_map.east = 180, m_map.north = 90;
    switch (kind) {
    case GlobeBonne:
    case GlobeConic:
        // The fallbacks repeat the defaults of SetUpKind, and the value used is also the one
        // stored: an east field that is no number draws with 75 and writes 75.
        m_map.east = EditNumber(Edit1, 75);
        m_map.north = EditNumber(Edit2, 90);
        m_map.west = EditNumber(Edit3, -15);
        m_map.south = EditNumber(Edit4, 15);
        IniWriteReal(m_settingsFile, kSection, "east", static_cast<double>(m_map.east));
        IniWriteReal(m_settingsFile, kSection, "north", static_cast<double>(m_map.north));
        IniWriteReal(m_settingsFile, kSection, "west", static_cast<double>(m_map.west));
        IniWriteReal(m_settingsFile, kSection, "south", static_cast<double>(m_map.south));
        break;
    case GlobePerspective:
        // A field that is no number leaves the previous value in force.
        m_map.targetLongitude = EditNumber(Edit1, static_cast<double>(m_map.targetLongitude));
        m_map.targetLatitude = EditNumber(Edit2, static_cast<double>(m_map.targetLatitude));
        m_map.observerLongitude = EditNumber(Edit3, static_cast<double>(m_map.observerLongitude));
        m_map.observerLatitude = EditNumber(Edit4, static_cast<double>(m_map.observerLatitude));
        m_map.observerAltitude = EditNumber(Edit6, static_cast<double>(m_map.observerAltitude));
        break;
    case GlobeOrthographic:
    case GlobeLambert: {
        const double longitude = EditNumber(Edit1, 0), latitude = EditNumber(Edit2, 0);
        m_map.SetCentreDegrees(longitude, latitude);
        IniWriteReal(m_settingsFile, kSection, "ortho long", longitude);
        IniWriteReal(m_settingsFile, kSection, "ortho lat", latitude);
        break;
    }
    default:
        break;
    }
    m_map.showSea = CheckBox1->isChecked();
    m_map.showGrid = CheckBox2->isChecked();
    const double spacing = EditNumber(Edit5, 15);
    // Zero and negative spacings count as unusable, like text that is no number, and give 15
    // degrees.
    m_map.gridSpacing = spacing > 0 ? spacing : 15;
}

// Reads the edits, draws with a progress display and reports what failed. The exception is turned
// into an incomplete outcome, so the progress display is closed and the message shown on that path
// too.
void TgGlobe::Render(double widthMm, double heightMm) {
    ReadEdits();
    ProgressStart(this, "Generating image", 1);
    TglobeMap::Outcome outcome;
    try {
        outcome = m_map.Render(widthMm, heightMm, TempDataFolder,
                               [](double percent) { return ProgressPercent(percent); });
    } catch (const std::exception& fault) {
        // A failure outside the drawing stages (fitting the view) ends the render; it must not
        // leave through the timer or button that started it.
        outcome.complete = false;
        outcome.failures.push_back(fault.what());
    }
    ProgressClose();
    // Repainted after an incomplete render as well, so the box shows whatever picture file is
    // there now.
    Preview->update();
    if (!outcome.complete) {
        std::string text = "The globe view is incomplete:";
        for (const std::string& failure : outcome.failures)
            text += "\n" + failure;
        platform::MessageBoxRequest request;
        request.caption = "Global projection";
        request.text = text;
        request.icon = platform::MessageIcon::Warning;
        platform::ShowMessageBox(request);
    }
}

void TgGlobe::StartTimer() {
    Timer1->start();
}

void TgGlobe::ShowTab(int tab) {
    // setCurrentIndex calls this method again through the signal. The index matches by then, so
    // the nesting stops after one level, and the outer call repeats the same settings harmlessly.
    if (Tabs->currentIndex() != tab)
        Tabs->setCurrentIndex(tab);
    // The colours page is built on its first visit, since filling it reads through the whole map
    // file. Until then m_colours is null, which ChooseSource also checks.
    if (tab == 1 && !m_colours) {
        m_colours = new TgGlobe1(this, m_settingsFile);
        m_colours->move(0, 28);
        m_colours->Fill(m_map.sourceFile);
    }
    SettingsPage->setVisible(tab == 0);
    if (m_colours)
        m_colours->setVisible(tab == 1);
}

void TgGlobe::AngleButton(QLineEdit* edit, bool longitude) {
    double value = EditNumber(edit, 0);
    // Cancelling leaves the text as typed. OK changes only the field; the picture follows at the
    // next render.
    if (EditAngleDouble(value, longitude))
        edit->setText(Fixed(value, 6));
}

void TgGlobe::ChangeProjection() {
    std::string keyword;
    if (!ChooseGlobeProjection(keyword))
        return;
    m_map.projection.kind = GlobeKindOfKeyword(keyword);
    // The edits must be refilled before the render reads them. Otherwise, going from a conic to an
    // orthographic view, an east limit of 75 would be taken as the centre longitude and stored as
    // such.
    SetUpKind();
    Render(kRenderSizeMm, kRenderSizeMm);
}

void TgGlobe::ChooseSource() {
    std::string name = m_map.sourceFile;
    if (!ChooseFile(kGeneralPickSlot, name, "dra,loc,shp,dxf|Choose world map file"))
        return;
    m_map.sourceFile = name;
    Label11->setText(QString::fromStdString(name));
    // A colours page not yet built needs nothing here: ShowTab fills it from m_map.sourceFile
    // later.
    if (m_colours)
        m_colours->Fill(name);
    StartTimer();
}

void TgGlobe::SaveCopy(const std::string& source, const std::string& extension) {
    std::string target;
    if (!ChooseSaveFile(kGeneralPickSlot, target, extension))
        return;
    std::ifstream input(source, std::ios::binary);
    // Read whole and in binary mode, so that the copy matches the source byte for byte.
    std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // The copy replaces the target in one step, so a failed save leaves the old file whole.
    if (!input.good() && !input.eof()) {
        bytes.clear();
    }
    // An empty result means there was no picture or drawing to copy. The test comes first, so the
    // target is not touched in that case.
    if (bytes.empty() || !platform::ReplaceFileContent(target, bytes)) {
        platform::MessageBoxRequest request;
        request.caption = "Global projection";
        request.text = target + ": the file could not be saved";
        request.icon = platform::MessageIcon::Warning;
        platform::ShowMessageBox(request);
    }
}

void RunGlobeDialog(const std::string& settingsFile, const std::string& sourceFile,
                    const std::string& keyword) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Global projection"));
    auto* frame = new TgGlobe(nullptr, settingsFile, sourceFile, GlobeKindOfKeyword(keyword));
    // Comes before the timer is started, because the first render reads the edits this fills.
    frame->SetUpKind();
    dialog.PlaceFrame(frame);
    dialog.rightBut->setText(QStringLiteral("Refresh"));
    dialog.rightBut->setVisible(true);
    dialog.OnRight = [frame](QObject*) { frame->Render(kRenderSizeMm, kRenderSizeMm); };
    dialog.CancelBut->setVisible(false);
    // The timer can fire only once exec runs the event loop, so the first picture is made with the
    // dialog already open.
    frame->StartTimer();
    // The result is not needed: settings are stored while the dialog is in use, so there is
    // nothing left to save or discard.
    dialog.exec();
}

void GlobeDialog() {
    const std::string worldMap = BaseFolder + "llworld.dra";
    // Checked before the projection is asked for, so the user does not choose one in vain.
    if (!FileIsThere(worldMap)) {
        platform::MessageBoxRequest request;
        request.caption = "Global projection";
        request.text =
            "This requires the world map file \"llworld.dra\". This file is downloadable from our web site. "
            "It should be placed in the same directory as the program file (ktx.exe)";
        request.icon = platform::MessageIcon::Information;
        platform::ShowMessageBox(request);
        return;
    }
    std::string keyword;
    if (!ChooseGlobeProjection(keyword))
        return;
    RunGlobeDialog(BaseFolder + "globe.ini", worldMap, keyword);
}
