// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TDlgVmap.h"

#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFileUtils.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "render/nGobFast.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Runs the VMap Level 0 dialogue: a disc root and a library are settled first, then three pages
// work on one shared Tvmap reader and one settings section. The extent page holds the area in its
// own fields and writes it to the settings; the other two pages read it back from there, so
// ShowPage saves it before it changes the page. Extracts are made as temporary drawings, copied to
// the place the user names and then deleted.
constexpr char kSection[] = "vmap0";
constexpr char kNoTiles[] = "No tiles were found. Insert the correct CD.";
constexpr int kLibraryOrder[] = {0, 1, 2, 3};

// Numbers for the settings and the project: the C form, whatever the user's locale.
std::string Number(double value) {
    char text[64];
    // Gives the shortest text that reads back as the same double, at most some 24 characters, so
    // the buffer cannot run out and the error code needs no test.
    const auto end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result = text;
    // A locale with a decimal comma must not reach the labels' fixed format.
    for (char& c : result)
        if (c == ',')
            c = '.';
    return result;
}

// The whole text must be a number: "12.5" passes, while "12,5" stops at the comma and is refused,
// as is an empty text. On false, value may still have been changed by the part that could be read,
// so callers use it only on true.
bool ParseNumber(const std::string& text, double& value) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// A key that is missing or does not hold a plain number gives the fallback, because the empty
// default is refused by ParseNumber.
double SettingNumber(const std::string& key, double fallback) {
    std::string text;
    IniTextOr(VmapSettingsPath(), kSection, key, text, "");
    double value = 0;
    return ParseNumber(text, value) ? value : fallback;
}

std::string SettingText(const std::string& key) {
    std::string text;
    IniTextOr(VmapSettingsPath(), kSection, key, text, "");
    return text;
}

void TellNoTiles() {
    platform::MessageBoxRequest request;
    request.caption = "VMAP0";
    request.text = kNoTiles;
    request.icon = platform::MessageIcon::Information;
    platform::ShowMessageBox(request);
}

// The extent the pages act on: the centre and size from the settings, 5 degrees for a size not
// above 0.
void StoredBox(double& west, double& south, double& east, double& north, double& x, double& y,
               double& width) {
    x = SettingNumber("x", 0);
    y = SettingNumber("y", 0);
    width = SettingNumber("width", 5);
    double height = SettingNumber("height", 5);
    if (width <= 0)
        width = 5;
    if (height <= 0)
        height = 5;
    // The stored point is the centre, so half the size goes to each side: x 10 with width 5 gives
    // west 7.5 and east 12.5.
    west = x - width / 2;
    east = x + width / 2;
    south = y - height / 2;
    north = y + height / 2;
}

QListWidget* ThemeList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    // Themes are added in number order, so a row of the list is the theme number. The pages pass
    // rows straight to SetTheme and to the settings; sorting the list or inserting a row would
    // break that.
    for (int theme = 0; theme <= 10; ++theme)
        list->addItem(QString::fromStdString(Tvmap::ThemeCaption(theme)));
    return list;
}

// The world picture: 1801 x 901 pixels at 0.2 degree per pixel, the land of "llworld.dra" in
// green on pale blue, lines every 15 degrees.
QImage MakeWorldPicture() {
    QImage image(1801, 901, QImage::Format_RGB32);
    image.fill(QColor(220, 255, 255));
    {
        // The canvas lives in its own block so that it is gone before the QPainter below opens on
        // the same image; Qt allows one active painter on a device at a time.
        platform::PainterCanvas canvas(&image);
        const platform::ColourRef land = platform::RgbColour(200, 255, 200);
        canvas.SelectBrush(platform::BrushSpec{.colour = land});
        canvas.SelectPen(platform::PenSpec{.colour = land});
        const std::string world = BaseFolder + "llworld.dra";
        // Without the world file the picture is still made, with the grid on the plain background.
        if (OsFileIsThere(world)) {
            std::unique_ptr<Tvector> in = Tvector::CreateOpen(world);
            gobRecPtr object = NewObjectRecord();
            while (in->ReadObject(object.get()))
                if (object->kind == ObjectPolygon)
                    DrawObjectFast(canvas, *object, -180, 90, 0.2);
            in->Close();
        }
    }
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 0));
    // 15 degrees are 75 pixels at 0.2 degree each, so the last of the 25 upright lines falls on 24
    // * 75 = 1800 and the last of the 13 level ones on 12 * 75 = 900, the outer edges of the
    // picture.
    for (int line = 0; line < 25; ++line)
        painter.drawLine(line * 75, 0, line * 75, 900);
    for (int line = 0; line < 13; ++line)
        painter.drawLine(0, line * 75, 1800, line * 75);
    return image;
}

// Passes painting and mouse events on to the extent page, which holds all the state. The page is
// also its Qt parent and so deletes it, which keeps the reference valid while events arrive. Mouse
// tracking is left off, so moves come only while a button is down.
class MapBox : public QWidget {
public:
    MapBox(TDlgVmap1& page, QWidget* parent) : QWidget(parent), m_page(page) { setMinimumSize(360, 240); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_page.mapPaint(painter, rect());
    }
    void mousePressEvent(QMouseEvent* event) override { m_page.mapMouseDown(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* event) override { m_page.mapMouseMove(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent*) override { m_page.mapMouseUp(); }

private:
    TDlgVmap1& m_page;
};

} // namespace

std::string VmapSettingsPath() {
    return ConfigFolder + "vmap.ini";
}

// The array is indexed by theme number and must keep the order of Tvmap's themes. A number outside
// 0 to 10 gives "boundary". WriteProject uses the name for the layer's file too, so the names must
// differ from each other and be fit for a file name.
std::string VmapLayerName(int theme) {
    static const char* const names[] = {"boundary",      "contours", "settlements A", "settlements B",
                                        "settlements C", "water",    "industry",      "transport",
                                        "phys",          "utility",  "vegetation"};
    return names[theme >= 0 && theme <= 10 ? theme : 0];
}

// Without stored settings the extent starts as 10 by 10 degrees around 0, 0. Once SaveSettings has
// run, StoredBox finds these values in the file and its own default of 5 does not come into play.
TDlgVmap1::TDlgVmap1(QWidget* parent) : QWidget(parent) {
    x = SettingNumber("x", 0);
    y = SettingNumber("y", 0);
    width = SettingNumber("width", 10);
    height = SettingNumber("height", 10);
    if (width <= 0)
        width = 10;
    if (height <= 0)
        height = 10;
    auto* layout = new QVBoxLayout(this);
    map = new MapBox(*this, this);
    layout->addWidget(map);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Edit1 = new QLineEdit(QString::fromStdString(Fixed2(width)), this);
    Edit2 = new QLineEdit(QString::fromStdString(Fixed2(height)), this);
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, Label2, new QLabel("Width (degrees)", this), Edit1,
                                         new QLabel("Height (degrees)", this), Edit2})
        layout->addWidget(control);
    // Both fields share one handler, which reads the two of them again whichever was edited.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    const std::string picturePath = ConfigFolder + "vmap.bmp";
    // An existing picture is used as it is, so a changed "llworld.dra" shows only after "vmap.bmp"
    // has been deleted.
    if (!OsFileIsThere(picturePath)) {
        // One byte per pixel makes a file of about 1.6 MB instead of 6.5 MB.
        const QImage made = MakeWorldPicture().convertToFormat(QImage::Format_Indexed8);
        // Written beside its place and renamed, so no torn picture is ever loaded.
        const std::string partial = picturePath + ".part.bmp";
        if (made.save(QString::fromStdString(partial), "BMP"))
            platform::ReplaceByRename(partial, picturePath);
    }
    // If the picture could be neither made nor read, it stays a null image, and mapPaint then
    // draws just the cross and the box.
    picture.load(QString::fromStdString(platform::NativePath(picturePath)), "BMP");
}

// Keeps the last extent when the dialogue is closed straight from this page, where no page change
// has saved it.
TDlgVmap1::~TDlgVmap1() {
    SaveSettings();
}

void TDlgVmap1::SaveSettings() const {
    IniWriteText(VmapSettingsPath(), kSection, "x", Number(x));
    IniWriteText(VmapSettingsPath(), kSection, "y", Number(y));
    IniWriteText(VmapSettingsPath(), kSection, "width", Number(width));
    IniWriteText(VmapSettingsPath(), kSection, "height", Number(height));
}

void TDlgVmap1::mapPaint(QPainter& painter, const QRect& box) {
    painter.fillRect(box, palette().window());
    const int middleX = box.width() / 2, middleY = box.height() / 2;
    // The picture begins at 180 west and 90 north, with y growing southwards. For x 10, y 50 the
    // centre is picture pixel (950, 200); in a box of 360 by 240 the picture is then drawn at (180
    // - 950, 120 - 200) = (-770, -80), which brings that pixel to the middle.
    const int pictureX = static_cast<int>(std::lround((x + 180) * kPixelsPerDegree));
    const int pictureY = static_cast<int>(std::lround((90 - y) * kPixelsPerDegree));
    painter.drawImage(middleX - pictureX, middleY - pictureY, picture);
    QPen dotted(Qt::black, 1, Qt::DotLine);
    painter.setPen(dotted);
    painter.drawLine(0, middleY, box.width(), middleY);
    painter.drawLine(middleX, 0, middleX, box.height());
    // The extent is drawn from its rounded half size, so it stays symmetrical about the cross: 10
    // degrees give 25 pixels to each side.
    const int halfWidth = static_cast<int>(std::lround(kPixelsPerDegree * width / 2));
    const int halfHeight = static_cast<int>(std::lround(kPixelsPerDegree * height / 2));
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(middleX - halfWidth, middleY - halfHeight, 2 * halfWidth, 2 * halfHeight);
    // The labels are set while painting, so whatever asks for a repaint of the map also brings the
    // shown position up to date.
    Label1->setText(QString::fromStdString("Longitude: " + Fixed2(x)));
    Label2->setText(QString::fromStdString("Latitude: " + Fixed2(y)));
}

// Keeps the pointer and the centre as they were at the press. The moves are measured from these
// and not from the previous move, so no rounding adds up during a long drag.
void TDlgVmap1::mapMouseDown(const QPoint& at) {
    m_dragging = true;
    m_dragStart = at;
    m_startX = x;
    m_startY = y;
}

void TDlgVmap1::mapMouseMove(const QPoint& at) {
    if (!m_dragging)
        return;
    // The map follows the pointer, so the centre goes the other way: dragging 50 pixels to the
    // right lowers x by 10 degrees, and dragging 50 pixels down raises y by 10, since screen y
    // grows southwards.
    x = m_startX - (at.x() - m_dragStart.x()) / kPixelsPerDegree;
    y = m_startY - (m_dragStart.y() - at.y()) / kPixelsPerDegree;
    map->update();
}

void TDlgVmap1::mapMouseUp() {
    m_dragging = false;
}

// Runs at each keystroke. A text that is not a complete number, such as an empty field, leaves the
// last good size in place, so the user can clear a field and type anew.
void TDlgVmap1::Edit2Change() {
    double value = 0;
    if (ParseNumber(Edit1->text().trimmed().toStdString(), value))
        width = value;
    if (ParseNumber(Edit2->text().trimmed().toStdString(), value)) {
        height = value;
        map->update();
    }
}

TDlgVmap2::TDlgVmap2(Tvmap& reader, QWidget* parent) : QWidget(parent), m_reader(reader) {
    auto* layout = new QVBoxLayout(this);
    List = ThemeList(this);
    layout->addWidget(List);
    CheckBox1 = new QCheckBox("Save polygons as lines", this);
    CheckBox2 = new QCheckBox("Save point features", this);
    Button1 = new QPushButton("Make extract", this);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(Button1);
    const int theme = static_cast<int>(SettingNumber("theme", 0));
    // The stored choices are set before the signals are connected, so restoring them writes
    // nothing back to the settings. A theme number out of range selects the first row.
    List->setCurrentRow(theme >= 0 && theme <= 10 ? theme : 0);
    CheckBox1->setChecked(SettingText("as lines") == "yes");
    CheckBox2->setChecked(SettingText("save points") == "yes");
    connect(List, &QListWidget::currentRowChanged, this,
            [](int row) { IniWriteText(VmapSettingsPath(), kSection, "theme", std::to_string(row)); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [](bool on) { IniWriteText(VmapSettingsPath(), kSection, "as lines", on ? "yes" : "no"); });
    connect(CheckBox2, &QCheckBox::toggled, this,
            [](bool on) { IniWriteText(VmapSettingsPath(), kSection, "save points", on ? "yes" : "no"); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Takes the extent from the settings, not from the extent page, so it relies on ShowPage having
// saved it. The reader is shared with the project page, hence theme, linesOnly and savePoints are
// all set anew before each extract.
bool TDlgVmap2::MakeExtract() {
    double west = 0, south = 0, east = 0, north = 0, x = 0, y = 0, width = 0;
    StoredBox(west, south, east, north, x, y, width);
    m_reader.SetTheme(List->currentRow());
    m_reader.linesOnly = CheckBox1->isChecked();
    m_reader.savePoints = CheckBox2->isChecked();
    if (m_reader.MakeExtract(TempFolder() + "vextract.dra", west, south, east, north))
        return true;
    TellNoTiles();
    return false;
}

// The extract is made before the user is asked for a file name, so nobody names a file for an area
// without tiles.
void TDlgVmap2::Button1Click() {
    if (MakeExtract()) {
        std::string target;
        if (ChooseSaveFile(0, target, "dra") && !target.empty())
            platform::CopyFileReplacing(TempFolder() + "vextract.dra", platform::NativePathForCreate(target));
    }
    // Runs on every path, including a cancelled file choice and a failed extract, so no temporary
    // drawing is left for the next run.
    OsDeleteFileIfThere(TempFolder() + "vextract.dra");
}

TDlgVmap3::TDlgVmap3(Tvmap& reader, QWidget* parent) : QWidget(parent), m_reader(reader) {
    auto* layout = new QVBoxLayout(this);
    List = ThemeList(this);
    List->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(List);
    Button1 = new QPushButton("Make project", this);
    layout->addWidget(Button1);
    // The stored selection is set once, 50 ms later from the event loop, and not in the
    // constructor. Until then the list has no selection, so SelectedThemes called straight after
    // construction returns nothing.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { SelectStoredThemes(); });
    Timer1->start();
    // itemClicked comes from the user's clicks only, so the selection made by SelectStoredThemes
    // does not pass through ListClick and is not written back.
    connect(List, &QListWidget::itemClicked, this, [this] { ListClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Reads the comma list that ListClick writes: "3,5" selects rows 3 and 5. An empty setting or
// "none" selects theme 0, so the page starts with something to extract.
void TDlgVmap3::SelectStoredThemes() {
    std::string themes = SettingText("themes");
    if (themes.empty() || themes == "none")
        themes = "0";
    List->clearSelection();
    size_t start = 0;
    // The test allows start to equal the size, so a trailing comma just gives one last empty item.
    while (start <= themes.size()) {
        const size_t comma = themes.find(',', start);
        const std::string item =
            themes.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // An item that is not a number leaves the -1 in place and is dropped by the range test, as
        // is a theme above 10.
        int theme = -1;
        std::from_chars(item.data(), item.data() + item.size(), theme);
        if (theme >= 0 && theme <= 10)
            List->item(theme)->setSelected(true);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    Button1->setEnabled(!SelectedThemes().empty());
}

// Goes through the rows from the top, so the themes come in rising order whatever the order of the
// clicks. The extracts and the layers of the project follow that order.
std::vector<int> TDlgVmap3::SelectedThemes() const {
    std::vector<int> themes;
    for (int row = 0; row < List->count(); ++row)
        if (List->item(row)->isSelected())
            themes.push_back(row);
    return themes;
}

// Stores the selection after each click and allows the button only while something is selected.
void TDlgVmap3::ListClick() {
    std::string text;
    for (const int theme : SelectedThemes())
        text += (text.empty() ? "" : ",") + std::to_string(theme);
    IniWriteText(VmapSettingsPath(), kSection, "themes", text.empty() ? "none" : text);
    Button1->setEnabled(!text.empty());
}

std::vector<int> TDlgVmap3::MakeExtracts() {
    double west = 0, south = 0, east = 0, north = 0, x = 0, y = 0, width = 0;
    StoredBox(west, south, east, north, x, y, width);
    // The extract page may have switched this on in the shared reader; a project keeps its
    // polygons as polygons.
    m_reader.linesOnly = false;
    std::vector<int> made;
    for (const int theme : SelectedThemes()) {
        m_reader.SetTheme(theme);
        // Points are kept for the themes that VmapLayerName calls settlements B, settlements C,
        // industry and utility.
        m_reader.savePoints = theme == 3 || theme == 4 || theme == 6 || theme == 9;
        // The theme number is part of the file name, by which WriteProject and Button1Click find
        // the extract again. A theme without an extract is left out and the others go on.
        if (m_reader.MakeExtract(TempFolder() + "extract" + std::to_string(theme) + ".dra", west, south, east,
                                 north))
            made.push_back(theme);
    }
    if (made.empty())
        TellNoTiles();
    return made;
}

// Needs the extracts of MakeExtracts still in the temporary folder, so it must run before
// Button1Click deletes them. The extent is read from the settings again and must not have changed
// in between.
bool TDlgVmap3::WriteProject(const std::string& projectFile, const std::vector<int>& themes) const {
    double west = 0, south = 0, east = 0, north = 0, x = 0, y = 0, width = 0;
    StoredBox(west, south, east, north, x, y, width);
    const std::string project = platform::NativePathForCreate(projectFile);
    // The layers go into a folder beside the project, named like it without the four characters of
    // ".geo": "/home/maps/area.geo" gives "/home/maps/area/". A name of four characters or fewer
    // is used whole.
    const size_t slash = project.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : project.substr(0, slash + 1);
    const std::string name = project.substr(folder.size());
    const std::string layerFolder = folder + (name.size() > 4 ? name.substr(0, name.size() - 4) : name) + "/";
    if (!MakeFolderPath(layerFolder))
        return false;
    std::string text = "[project]\ntype=map\nauthor=Kartolo\ntitle=VMAP0 extract\n\n[map]\n";
    // The scale is a thousandth of the width, so the extent spans 1000 pixels: a width of 10 gives
    // 0.01.
    text += "x min limit=" + Number(west) + "\ny min limit=" + Number(south) +
            "\nx max limit=" + Number(east) + "\ny max limit=" + Number(north) + "\ncentre x=" + Number(x) +
            "\ncentre y=" + Number(y) + "\nmetres per pixel=" + Number(width / 1000) + "\n";
    // The layer sections are collected apart because the number of layers stands before them in
    // the file and is known only after the loop.
    std::string layers;
    int count = 0;
    for (const int theme : themes) {
        const std::string extract = TempFolder() + "extract" + std::to_string(theme) + ".dra";
        if (!OsFileIsThere(extract))
            continue;
        const std::string layer = VmapLayerName(theme);
        if (!CopyIfNewer(extract, layerFolder + layer + ".dra"))
            continue;
        // Counted only once the drawing has been copied, so the section numbers run from 1 without
        // gaps even when a theme is skipped.
        ++count;
        layers += "\n[map-layer " + std::to_string(count) + "]\nname=" + layer +
                  "\nfile type=DRA\ndirectory=" + layerFolder + "\nfiles=1\nfile 1=" + layer + ".dra\n";
    }
    text += "layers=" + std::to_string(count) + "\n" + layers;
    // Written last, when the layer files it names are in place.
    return platform::ReplaceFileContent(project, text);
}

void TDlgVmap3::Button1Click() {
    const std::vector<int> made = MakeExtracts();
    if (!made.empty()) {
        std::string project;
        if (ChooseSaveFile(0, project, "geo") && !project.empty())
            WriteProject(project, made);
    }
    // The temporary extracts go whether or not a project was written; a selected theme that gave
    // none has no file, which the call allows for.
    for (const int theme : SelectedThemes())
        OsDeleteFileIfThere(TempFolder() + "extract" + std::to_string(theme) + ".dra");
}

TVmapDir::TVmapDir(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    Button1 = new QPushButton("Browse for VMAPLV0 directory", this);
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

bool TVmapDir::CheckFolder(const std::string& folder, std::string& root, int& library) {
    // Compared upper-cased; the path itself keeps its case, which names it on this system.
    std::string path = folder;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // The closing slash lets a path that ends in the searched folder match the "/VMAPLV0/" pattern
    // as well.
    if (path.empty() || path.back() != '/')
        path += '/';
    std::string upper = path;
    // Changes single bytes and keeps the length, so a position found in the upper-cased copy is
    // valid in the path itself.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    platform::MessageBoxRequest request;
    request.caption = "VMAP0";
    const size_t at = upper.find("/VMAPLV0/");
    if (at == std::string::npos) {
        request.text = "The directory must be called VMAPLV0";
        platform::ShowMessageBox(request);
        return false;
    }
    // The library folder must follow VMAPLV0 directly; deeper folders may come after it. The
    // caller's root and library are set only on a match.
    for (const int candidate : {2, 0, 1, 3}) {
        if (upper.find("/VMAPLV0/" + Tvmap::LibFolder(candidate) + "/") != std::string::npos) {
            // Keeps the slash, as discRoot needs it: "/mnt/cd/VMAPLV0/NOAMER" is found at 7 and
            // gives "/mnt/cd/".
            root = path.substr(0, at + 1);
            library = candidate;
            return true;
        }
    }
    request.text = "The sub-directory must be called:\r   \\VMAPLV0\\EURNASIA\\\r   \\VMAPLV0\\SOAMAFR\\\r   "
                   "\\VMAPLV0\\NOAMER\\\ror \\VMAPLV0\\SASAUS\\";
    platform::ShowMessageBox(request);
    return false;
}

void TVmapDir::Button1Click() {
    std::string folder;
    if (!ChooseFolder(0, folder) || folder.empty())
        return;
    // After a refused folder, whose message CheckFolder has shown, the dialogue stays open for
    // another try.
    if (!CheckFolder(folder, chosenRoot, chosenLibrary))
        return;
    // The frame does not know its dialogue, so it looks up the chain of parents for it. The mrOk
    // set there is what Ask tests.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget())
        if (auto* dialog = dynamic_cast<TKTdlg*>(up)) {
            dialog->SetModalResult(mrOk);
            break;
        }
}

std::string TVmapDir::Ask(int& library) {
    TKTdlg dialog;
    dialog.setWindowTitle("VMAP0 CD not found");
    auto* frame = new TVmapDir;
    dialog.PlaceFrame(frame);
    dialog.exec();
    // OK can also be pressed without a folder having been chosen; the empty root then counts as a
    // cancel. On an empty result, library keeps the caller's value.
    if (dialog.ModalResult() != mrOk || frame->chosenRoot.empty())
        return {};
    // Read while the dialogue still exists, since the frame placed in it goes with it.
    library = frame->chosenLibrary;
    return frame->chosenRoot;
}

// The reader's first root is only a start value; FindDisc or OpenVmapDialog sets discRoot and the
// library before a page can use them.
TDlgVmap::TDlgVmap(QWidget* parent) : QWidget(parent), reader("d:\\") {
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    layout->addWidget(Label1);
    Tabs = new QTabBar(this);
    Tabs->addTab("Extent");
    Tabs->addTab("Extract theme");
    Tabs->addTab("Generate project");
    layout->addWidget(Tabs);
    // Connected after the tabs were added, because adding the first tab already emits
    // currentChanged. No page is therefore built before ShowPage is called.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int index) { ShowPage(index); });
}

TDlgVmap::~TDlgVmap() = default;

bool TDlgVmap::FindDisc() {
    TTaggedList drives;
    CdDriveList(drives);
    std::vector<std::pair<std::string, bool>> candidates; // folder, is a drive
    for (const TTaggedText& drive : drives) {
        // Drives with empty brackets in their text are passed over.
        if (drive.text.find("[]") != std::string::npos)
            continue;
        // The text is cut before its last ": [", so "/media/cd: [NAME]" gives "/media/cd". A text
        // without it is taken whole.
        const size_t colon = drive.text.rfind(": [");
        candidates.emplace_back(drive.text.substr(0, colon), true);
    }
    std::string data = TempDataFolder;
    // Closing slashes are removed since one is added below; a lone "/" is kept, as it names the
    // root folder.
    while (data.size() > 1 && (data.back() == '/' || data.back() == '\\'))
        data.pop_back();
    if (!data.empty())
        candidates.emplace_back(data, false);
    for (const auto& [folder, isDrive] : candidates) {
        const std::string root = folder == "/" ? std::string("/") : folder + "/";
        // The first candidate that holds VMAPLV0 decides: if none of the four libraries is in it,
        // the search ends with false and later candidates are not tried.
        if (!FolderExists(root + "VMAPLV0"))
            continue;
        Label1->setText(QString::fromStdString(isDrive ? "CD: " + root : folder));
        reader.discRoot = root;
        for (const int library : kLibraryOrder) {
            if (FolderExists(root + "VMAPLV0/" + Tvmap::LibFolder(library))) {
                reader.SetLib(library);
                Label1->setText(Label1->text() + QString::fromStdString("   " + reader.libraryCaption));
                return true;
            }
        }
        return false;
    }
    return false;
}

// Saves the extent first, because the other pages read it from the settings. A page is built when
// first shown and then only hidden, so its state lasts as long as the dialogue.
void TDlgVmap::ShowPage(int index) {
    if (page1 != nullptr)
        page1->SaveSettings();
    if (index == 0 && page1 == nullptr)
        layout()->addWidget(page1 = new TDlgVmap1(this));
    if (index == 1 && page2 == nullptr)
        layout()->addWidget(page2 = new TDlgVmap2(reader, this));
    if (index == 2 && page3 == nullptr)
        layout()->addWidget(page3 = new TDlgVmap3(reader, this));
    if (page1 != nullptr)
        page1->setVisible(index == 0);
    if (page2 != nullptr)
        page2->setVisible(index == 1);
    if (page3 != nullptr)
        page3->setVisible(index == 2);
    // setCurrentIndex emits currentChanged, which calls this method again; the test ends that
    // after one nested call, where the tab already matches.
    if (Tabs->currentIndex() != index)
        Tabs->setCurrentIndex(index);
    adjustSize();
}

bool OpenVmapDialog() {
    TKTdlg dialog;
    dialog.setWindowTitle("VMAP0 - Digital Chart of the World");
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Quit");
    auto* frame = new TDlgVmap;
    // The frame has no parent until PlaceFrame, so it must be deleted by hand when the user names
    // no folder.
    if (!frame->FindDisc()) {
        int library = 2;
        const std::string root = TVmapDir::Ask(library);
        if (root.empty()) {
            delete frame;
            return false;
        }
        frame->reader.discRoot = root;
        frame->reader.SetLib(library);
        frame->Label1->setText(QString::fromStdString(frame->reader.libraryCaption));
    }
    dialog.PlaceFrame(frame);
    frame->ShowPage(0);
    // The first page was added after the frame had been placed, so the dialogue has to be fitted
    // to the larger frame before it is shown.
    dialog.RefitFrame();
    dialog.exec();
    return dialog.ModalResult() == mrOk;
}
