// SPDX-License-Identifier: GPL-3.0-or-later
// The navigation dialog: its frame, its pages, the guide map and the map frame's commands that
// open it.
#include "project/nNavigate.h"

#include "app/nMapPanel.h"
#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Screen.h"
#include "project/nNavGaz.h"
#include "raster/ab_BMP.h"
#include "render/nScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>
#include <filesystem>

// Lets the user pick a new map centre and scale from typed coordinates, a gazetteer, an overview
// picture or a list of saved views, and applies the choice to a map frame. NavigateFromMapFrame
// stores the panel size and the views in the working copy and runs ShowNavigation, which fills and
// loads the frame, shows a page and reads the answer from the frame's fields. The pages share
// centreX, centreY and metresPerPixel, so a centre typed on one page is the one marked on the
// guide map. MakeGuideMap draws the overview when SetPage finds none it can use. The marker flag
// outlives the dialog and holds for the run.
bool PlaceMarkerOnGoTo = false;

namespace {

constexpr int kTabsHeight = 24;
// Room that the guide page needs besides the picture: 24 for the tabs, 26 for the row of scale
// controls and 18 for the status line make 68.
constexpr int kGuideMargin = 68;
constexpr int kGazetteerSide = 350;
constexpr int kRowHeight = 16;
// The page shown last in this run; none at first.
int LastNavigationPage = 0;

// ShowNavigation tests both the command it is given and the remembered page with this, because a
// menu command may be a code that has no page here.
bool IsPage(int code) {
    return code == kNavigationGoToXY || code == kNavigationGazetteer || code == kNavigationGuideMap ||
           code == kNavigationGoToView;
}

// The wait cursor for as long as the object lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack. A copy would pop in its destructor a cursor that it
    // had not pushed, so copying is ruled out.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The passive wait window for as long as the object lives.
class PassiveWait {
public:
    explicit PassiveWait(const std::string& message) { PassiveWaitStart(message); }
    ~PassiveWait() { ProgressClose(); }
    // A copy would close the wait window a second time, possibly while the first object still
    // needs it.
    PassiveWait(const PassiveWait&) = delete;
    PassiveWait& operator=(const PassiveWait&) = delete;
};

// A glyph of our own for the zoom buttons: a magnifier with a plus or a minus.
QIcon ZoomGlyph(bool zoomIn) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(1, 1, 10, 10);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(10, 10, 14, 14);
    painter.setPen(QPen(Qt::black, 1));
    // The bar is centred in the lens, which spans 1 to 11 and so has its middle at 6. The upright
    // stroke that follows turns the minus into a plus.
    painter.drawLine(4, 6, 8, 6);
    if (zoomIn)
        painter.drawLine(6, 4, 6, 8);
    return QIcon(QPixmap::fromImage(picture));
}

std::string Decimals2(double value) {
    return FormatReal(2, value);
}

} // namespace

// The guide map's paint box: its paint and pointer events are the frame's.
class TguideBox : public QWidget {
public:
    TguideBox(TNavigate& owner) : QWidget(&owner), m_owner(owner) {
        setObjectName(QStringLiteral("guide"));
        // Without tracking, Qt reports moves only while a button is held, and the coordinates in
        // the status line would not follow a free pointer.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        platform::PainterCanvas canvas(this);
        m_owner.PaintGuide(canvas, width(), height());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        m_owner.GuideMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    }
    void mousePressEvent(QMouseEvent* event) override {
        m_owner.GuideMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    }

private:
    // The box is a child of the frame it refers to, so it cannot outlive it.
    TNavigate& m_owner;
};

// Draws the whole project into a bitmap by writing a temporary view into the project file, running
// the normal drawing on it and putting the old view back. The guide map keys are written only
// after the bitmap has been saved, so a false result leaves the earlier keys as they were.
bool MakeGuideMap(const std::string& projectFile, const std::string& bitmapFile) {
    PassiveWait wait("Generating guide map");
    WaitCursor cursor;
    const double xMin = IniReal(projectFile, "Map", "x min limit");
    const double yMin = IniReal(projectFile, "Map", "y min limit");
    const double xMax = IniReal(projectFile, "Map", "x max limit");
    const double yMax = IniReal(projectFile, "Map", "y max limit");
    // The old values are kept as optionals because a key that is absent must be told apart from
    // one that is present but empty.
    const std::optional<std::string> keptScale =
        platform::ReadProfileValue(projectFile, "Map", "metres per pixel");
    const std::optional<std::string> keptX = platform::ReadProfileValue(projectFile, "Map", "centre x");
    const std::optional<std::string> keptY = platform::ReadProfileValue(projectFile, "Map", "centre y");
    const std::optional<std::string> keptBoxes = platform::ReadProfileValue(projectFile, "Map", "boxes");
    // The view keys are put back however the drawing ends.
    struct Restore {
        const std::string& file;
        // These point at the optionals declared above. Locals are destroyed in reverse order, so
        // the optionals still exist when this destructor runs; declaring them after the struct
        // would break that.
        const std::vector<std::pair<const char*, const std::optional<std::string>*>> keys;
        ~Restore() {
            for (const auto& key : keys) {
                // A key that was absent before is removed again, so the project does not gain view
                // keys from the drawing.
                if (*key.second)
                    IniWriteText(file, "Map", key.first, **key.second);
                else
                    IniDeleteKey(file, "Map", key.first);
            }
        }
    } restore{projectFile,
              {{"metres per pixel", &keptScale},
               {"centre x", &keptX},
               {"centre y", &keptY},
               {"boxes", &keptBoxes}}};

    int width = 0, height = 0;
    const double scale = GuideMapSize(width, height, xMin, yMin, xMax, yMax, platform::ScreenHeight());
    // Stops before the view keys are touched when the limits give no drawable size. The restorer
    // then merely writes back what is already there.
    if (width <= 0 || height <= 0 || !std::isfinite(scale))
        return false;
    IniWriteInteger(projectFile, "Map", "boxes", 0);
    IniWriteText(projectFile, "Map", "metres per pixel", FormatReal(10, scale));
    // The view is centred between the limits: with x from 1000 to 3000 the centre is 2000.
    IniWriteReal6(projectFile, "Map", "centre x", (xMin + xMax) / 2);
    IniWriteReal6(projectFile, "Map", "centre y", (yMin + yMax) / 2);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The canvas lives in its own block so that painting on the picture has ended before the
        // picture is saved.
        platform::PainterCanvas canvas(&picture);
        ScriptDraw(&canvas, 0, 0, width, height, projectFile, MainFormWindow(), "", true, nullptr);
    }
    ab_BMP::Tbmp writer;
    if (!writer.SaveBitmap(bitmapFile, picture))
        return false;
    // The limits go beside the bitmap's name to record which extent the picture covers.
    const auto writeGuideKeys = [&](const std::string& file) {
        IniWriteText(file, "Navigate", "guide map", bitmapFile);
        IniWriteReal6(file, "Navigate", "min x", xMin);
        IniWriteReal6(file, "Navigate", "max x", xMax);
        IniWriteReal6(file, "Navigate", "min y", yMin);
        IniWriteReal6(file, "Navigate", "max y", yMax);
    };
    writeGuideKeys(projectFile);
    std::string original;
    IniTextOr(projectFile, "project", "filename", original, "");
    // The project passed in may be a working copy, as it is for the map frame. Writing the keys to
    // the file it came from as well lets a later session find the picture. A project without a
    // file, or with a read-only one, skips this.
    if (!original.empty() && FileIsThere(original) && !platform::IsReadOnlyFile(original))
        writeGuideKeys(original);
    return true;
}

// Builds the controls of the typed, guide and view pages at once and leaves it to SetPage to show
// and place them. The guide box and the gazetteer are made there too, on the first visit to their
// pages.
TNavigate::TNavigate(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Navigate"));
    resize(300, 200);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setGeometry(0, 0, 300, kTabsHeight);
    Tabs->OnChange = [this](int index) { TabsChange(index); };
    Xlabel = new QLabel(this);
    Xlabel->setGeometry(8, 40, 80, 20);
    Ylabel = new QLabel(this);
    Ylabel->setGeometry(8, 70, 80, 20);
    Xedit = new QLineEdit(this);
    Xedit->setObjectName(QStringLiteral("Xedit"));
    Xedit->setGeometry(96, 38, 140, 22);
    // textChanged also fires when the program sets the text, which is why Load and SetPage block
    // this edit's signals while they fill it.
    QObject::connect(Xedit, &QLineEdit::textChanged, this, [this] { XeditChange(); });
    Yedit = new QLineEdit(this);
    Yedit->setObjectName(QStringLiteral("Yedit"));
    Yedit->setGeometry(96, 68, 140, 22);
    QObject::connect(Yedit, &QLineEdit::textChanged, this, [this] { YeditChange(); });
    mpLabel = new QLabel(this);
    mpEdit = new QComboBox(this);
    mpEdit->setObjectName(QStringLiteral("mpEdit"));
    mpEdit->setEditable(true);
    // Typed scales are read from the edit text. Without this setting, Enter would also add them to
    // the list.
    mpEdit->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(mpEdit, &QComboBox::editTextChanged, this, [this] { mpeditChange(); });
    InBut = new QToolButton(this);
    InBut->setObjectName(QStringLiteral("InBut"));
    InBut->setIcon(ZoomGlyph(true));
    QObject::connect(InBut, &QToolButton::clicked, this, [this] { InButClick(); });
    OutBut = new QToolButton(this);
    OutBut->setObjectName(QStringLiteral("OutBut"));
    OutBut->setIcon(ZoomGlyph(false));
    QObject::connect(OutBut, &QToolButton::clicked, this, [this] { OutButClick(); });
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(0, kTabsHeight + 2, 300, 150);
    SetOwnerDrawnRows(ListBox1, ScaledPixels(kRowHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          QListWidgetItem* row = ListBox1->item(index);
                          // The list can ask for a row that no longer has an item, so a missing
                          // item draws nothing.
                          if (row == nullptr)
                              return;
                          TListItemInfo item;
                          item.text = row->text().toStdString();
                          item.index = index;
                          DrawListEntry(dc, "TListBox", item, rectangle, state);
                      });
    Button1 = new QPushButton(QStringLiteral("Delete saved view"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    MarkerBox = new QCheckBox(this);
    MarkerBox->setObjectName(QStringLiteral("MarkerBox"));
    // clicked comes only from the user, unlike toggled, so setting the box in Load does not run
    // MarkerBoxClick.
    QObject::connect(MarkerBox, &QCheckBox::clicked, this, [this] { MarkerBoxClick(); });
    MarkAsFrame(this);
}

TNavigate::~TNavigate() = default;

// Reads the project's view, limits and panel size and adds the tabs. The saved views must already
// be in ListBox1, because their tab is added only when the list has rows, and SetPage relies on
// everything set here.
void TNavigate::Load(const std::string& projectFile) {
    m_projectFile = projectFile;
    {
        // Adding tabs is not a choice of page, so the signals are held until ShowNavigation picks
        // one.
        const QSignalBlocker quiet(Tabs);
        Tabs->AddTaggedTab(TextOfId(5200, "Go to XY"), kNavigationGoToXY);
        if (IniDoubleOr(projectFile, "Navigate", "gazetteers", 0) >= 1)
            Tabs->AddTaggedTab(TextOfId(5100, "Gazeteer"), kNavigationGazetteer);
        Tabs->AddTaggedTab(TextOfId(5000, "Guide map"), kNavigationGuideMap);
        if (ListBox1->count() > 0)
            Tabs->AddTaggedTab("Go to view", kNavigationGoToView);
    }
    centreX = IniReal(projectFile, "Map", "centre x");
    centreY = IniReal(projectFile, "Map", "centre y");
    metresPerPixel = IniReal(projectFile, "Map", "metres per pixel");
    // The limits are widened by one unit on each side because OnOK compares strictly. With a limit
    // of 1000 the bound becomes 999, and a centre of exactly 1000 is accepted.
    m_xMin = IniReal(projectFile, "Map", "x min limit") - 1;
    m_yMin = IniReal(projectFile, "Map", "y min limit") - 1;
    m_xMax = IniReal(projectFile, "Map", "x max limit") + 1;
    m_yMax = IniReal(projectFile, "Map", "y max limit") + 1;
    // The size of the map panel in pixels, written by NavigateFromMapFrame just before the dialog
    // opens. PaintGuide turns it into the ground area that the view covers.
    m_screenWidth = static_cast<int>(IniDoubleOr(projectFile, "screen", "width", 0));
    m_screenHeight = static_cast<int>(IniDoubleOr(projectFile, "screen", "height", 0));
    {
        // The edits show two decimals. If their signals ran, a centre of 1234.567 would be read
        // back as 1234.57 without the user having typed anything.
        const QSignalBlocker quietX(Xedit);
        const QSignalBlocker quietY(Yedit);
        Xedit->setText(QString::fromStdString(Decimals2(centreX)));
        Yedit->setText(QString::fromStdString(Decimals2(centreY)));
    }
    Xlabel->setText(QString::fromStdString(TextOfId(8616, "X ordinate")));
    Ylabel->setText(QString::fromStdString(TextOfId(8617, "Y ordinate")));
    mpLabel->setText(QStringLiteral("Scale 1:"));
    {
        const QSignalBlocker quiet(mpEdit);
        for (const std::string& scale : ScaleList()) {
            const int64_t value = static_cast<int64_t>(std::llround(ParseReal(scale)));
            mpEdit->addItem(QString::fromStdString(IntegerWithThousands(value)),
                            QVariant::fromValue<qlonglong>(value));
        }
        // A combo box makes the first item added to it current, so the choice is cleared until
        // ShowScale writes the real scale.
        mpEdit->setCurrentIndex(-1);
    }
    MarkerBox->setText(QString::fromStdString(TextOfId(8635, "Place marker flag on go to")));
    m_placeMarker = PlaceMarkerOnGoTo;
    MarkerBox->setChecked(m_placeMarker);
}

// Switches to a page in a fixed order: show or hide the controls, size the frame for the page,
// then fit the dialog around it. Pages differ in size, so PlaceInShell has to come last. It may be
// called any number of times, and the costly parts are made only once.
void TNavigate::SetPage(int code) {
    m_page = code;
    {
        const QSignalBlocker quiet(Tabs);
        Tabs->SelectQuietly(Tabs->IndexOfTabTag(code));
    }
    const bool xy = code == kNavigationGoToXY;
    const bool guide = code == kNavigationGuideMap;
    const bool views = code == kNavigationGoToView;
    const bool gazetteer = code == kNavigationGazetteer;
    for (QWidget* control : {static_cast<QWidget*>(Xedit), static_cast<QWidget*>(Yedit),
                             static_cast<QWidget*>(Xlabel), static_cast<QWidget*>(Ylabel)})
        control->setVisible(xy);
    for (QWidget* control :
         {static_cast<QWidget*>(status), static_cast<QWidget*>(mpEdit), static_cast<QWidget*>(mpLabel),
          static_cast<QWidget*>(InBut), static_cast<QWidget*>(OutBut)})
        control->setVisible(guide);
    ListBox1->setVisible(views);
    Button1->setVisible(views);
    MarkerBox->setVisible(!views);
    if (m_guideBox)
        m_guideBox->setVisible(guide);
    if (m_gazetteer)
        m_gazetteer->setVisible(gazetteer);
    // The gazetteer page may have disabled OK, so each switch starts by enabling it again.
    if (OKButton)
        OKButton->setEnabled(true);

    const int tabsHeight = ScaledPixels(kTabsHeight);
    if (views) {
        ListBox1->move(0, tabsHeight + 2);
        // QRect's bottom() is the last row inside the rectangle, hence the extra 1. Unscaled, a
        // list from 26 with height 150 ends at 175, the button starts at 178, and the frame
        // becomes 203 high.
        Button1->setGeometry(0, ListBox1->geometry().bottom() + 1 + 2, ListBox1->width(), ScaledPixels(25));
        resize(ListBox1->width(), Button1->geometry().bottom() + 1);
    } else if (gazetteer) {
        resize(ScaledPixels(kGazetteerSide), ScaledPixels(kGazetteerSide));
        if (!m_gazetteer) {
            m_gazetteer = new TNavGaz(this);
            // The button is handed on before Load, so the gazetteer already knows it while
            // loading.
            m_gazetteer->OKButton = OKButton;
            m_gazetteer->Load(m_projectFile);
        }
        m_gazetteer->setGeometry(0, tabsHeight, width(), height() - tabsHeight);
        m_gazetteer->show();
        // OK has no place to go to until a gazetteer row is selected.
        if (OKButton)
            OKButton->setEnabled(m_gazetteer->SelectedRow() >= 0);
    } else if (xy) {
        {
            // A click on the guide map may have moved the centre since the edits were last filled.
            // The signals are blocked so that the rounded text does not replace the exact centre.
            const QSignalBlocker quietX(Xedit);
            const QSignalBlocker quietY(Yedit);
            Xedit->setText(QString::fromStdString(Decimals2(centreX)));
            Yedit->setText(QString::fromStdString(Decimals2(centreY)));
        }
        resize(Xedit->geometry().right() + 1 + ScaledPixels(100) + 5, Yedit->geometry().bottom() + 1 + 12);
    } else if (guide) {
        // Done on the first visit only. The limits do not change after Load, so the grid, the
        // scale and the picture stay good for the life of the frame.
        if (!m_guideBox) {
            m_guideBox = new TguideBox(*this);
            m_gridStep = GuideGridStep(m_xMax - m_xMin);
            m_guideScale = GuideMapSize(m_guideWidth, m_guideHeight, m_xMin, m_yMin, m_xMax, m_yMax,
                                        platform::ScreenHeight());
            m_guideFile = ReadProjectPath(m_projectFile, "navigate", "guide map");
            // The raw key is read beside the resolved path, so that a project with no guide map is
            // recognised by "none" and not by what the path became.
            std::string stored;
            IniTextOr(m_projectFile, "navigate", "guide map", stored, "none");
            if (stored == "none" || !FileIsThere(m_guideFile) || LimitsChangedSinceGuideMap(m_projectFile)) {
                std::string original;
                IniTextOr(m_projectFile, "project", "filename", original, "");
                // The last four characters, a dot and a three-letter extension, give way to the
                // new ending: "town.geo" gives "town guide.bmp". A project with no file, or a name
                // of four characters or fewer, uses the temporary folder.
                m_guideFile = original.size() > 4 ? original.substr(0, original.size() - 4) + " guide.bmp"
                                                  : TempFolder() + "guide.bmp";
                MakeGuideMap(m_projectFile, m_guideFile);
            }
            // If there is still no file, m_guide stays null and PaintGuide shows the grid and the
            // view frame on white.
            if (FileIsThere(m_guideFile))
                m_guide.load(QString::fromStdString(m_guideFile));
        }
        resize(m_guideWidth, m_guideHeight + ScaledPixels(kGuideMargin));
        ShowScale();
        // The lower edge of the guide box: its height is the frame's less the margin, and it
        // starts below the tabs. The scale controls are placed from here.
        const int bottom = height() - ScaledPixels(kGuideMargin) + tabsHeight;
        m_guideBox->setGeometry(0, tabsHeight, width(), height() - ScaledPixels(kGuideMargin));
        m_guideBox->show();
        mpLabel->setGeometry(4, bottom + 6, 50, 20);
        mpEdit->setGeometry(56, bottom + 4, 110, 22);
        InBut->setGeometry(170, bottom + 4, 22, 22);
        OutBut->setGeometry(194, bottom + 4, 22, 22);
        status->setGeometry(0, height() - ScaledPixels(18), width(), ScaledPixels(18));
    }
    Tabs->resize(width(), tabsHeight);
    PlaceInShell();
}

// Fits the dialog to the frame's present size and puts the marker box beside the dialog's buttons.
// It does nothing while the frame has no dialog.
void TNavigate::PlaceInShell() {
    if (!Shell)
        return;
    Shell->PlaceFrame(this);
    // Taking a new parent hides a widget and loses its place, so the geometry and the visibility
    // have to be set after this call.
    MarkerBox->setParent(Shell);
    // The box ends 6 pixels short of the Cancel button, and the width below is kept from going
    // negative.
    const int right = Shell->CancelBut ? Shell->CancelBut->geometry().left() - 6 : width();
    MarkerBox->setGeometry(5, height() + 5, std::max(0, right - 5), ScaledPixels(20));
    MarkerBox->setVisible(m_page != kNavigationGoToView);
    MarkerBox->raise();
    KeepWindowOnScreen(Shell);
}

void TNavigate::ShowScale() {
    // Without this the text just written would be parsed by mpeditChange, and metresPerPixel would
    // take on the rounding of the displayed scale.
    const QSignalBlocker quiet(mpEdit);
    mpEdit->setEditText(QString::fromStdString(ScaleText(metresPerPixel)));
}

void TNavigate::RepaintGuide() {
    // Navigation may finish without a visit to the guide page, and then there is no box.
    if (m_guideBox)
        m_guideBox->update();
}

// Paints in layers: white, the picture, the grid, and the outline of the current view on top. The
// picture is stretched to the box, so its own pixel size need not match.
void TNavigate::PaintGuide(TDC& dc, int width, int height) {
    SelectNewBrush(dc, 0xFFFFFF);
    FillWholeRect(dc, TRect{0, 0, width, height});
    if (!m_guide.isNull())
        StretchBitmapTo(dc, TRect{0, 0, width, height}, m_guide);
    // Both values are divisors below, and with a zero step the grid loops would have no way to
    // end.
    if (m_guideScale <= 0 || m_gridStep <= 0)
        return;
    SelectNewPen(dc, 0xFF0000); // blue, as the device context orders its bytes
    // Starts at the grid multiple at or before a positive left limit, so the first line may fall
    // outside. With a limit of 999, a step of 500 and a scale of 5, the lines land at -100, 0, 100
    // and so on until the width is reached.
    for (double k = std::trunc(m_xMin / m_gridStep);; ++k) {
        const int pixel = static_cast<int>(std::lround((k * m_gridStep - m_xMin) / m_guideScale));
        if (pixel >= width)
            break;
        MoveTo(dc, pixel, 0);
        dc.LineTo(pixel, height);
    }
    for (double k = std::trunc(m_yMin / m_gridStep);; ++k) {
        // Ground y grows upwards and pixel rows grow downwards, so the distance is taken from the
        // bottom and the loop ends at the top edge.
        const int pixel = height - static_cast<int>(std::lround((k * m_gridStep - m_yMin) / m_guideScale));
        if (pixel < 1)
            break;
        MoveTo(dc, 0, pixel);
        dc.LineTo(width, pixel);
    }
    // Half the panel's extent on the ground: 800 pixels at 2 metres per pixel reach 800 metres to
    // either side of the centre.
    const double halfWidth = m_screenWidth / 2.0 * metresPerPixel;
    const double halfHeight = m_screenHeight / 2.0 * metresPerPixel;
    // column and row are the inverse of GuidePointAt, apart from rounding, and must change
    // together with it.
    const auto column = [this](double x) {
        return static_cast<int>(std::lround((x - m_xMin) / m_guideScale));
    };
    const auto row = [this](double y) { return static_cast<int>(std::lround((m_yMax - y) / m_guideScale)); };
    // Red, in the same byte order as the blue above. The outline is drawn as four lines so that
    // the map inside it stays visible.
    SelectNewPen(dc, 0x0000FF);
    const int left = column(centreX - halfWidth), right = column(centreX + halfWidth);
    const int top = row(centreY + halfHeight), bottom = row(centreY - halfHeight);
    MoveTo(dc, left, top);
    dc.LineTo(right, top);
    dc.LineTo(right, bottom);
    dc.LineTo(left, bottom);
    dc.LineTo(left, top);
    RestoreBlackPen(dc);
    RestoreWhiteBrush(dc);
}

// Pixel 0,0 is the upper left corner, hence the least x and the greatest y. With m_xMin 999,
// m_yMax 3001 and a scale of 5, pixel 100,200 is ground 1499,2001.
void TNavigate::GuidePointAt(int x, int y, double& groundX, double& groundY) const {
    groundX = m_xMin + x * m_guideScale;
    groundY = m_yMax - y * m_guideScale;
}

void TNavigate::GuideMouseMove(int x, int y) {
    double groundX = 0, groundY = 0;
    GuidePointAt(x, y, groundX, groundY);
    status->setText(QString::fromStdString("  " + CoordinateText(groundX, groundY)));
}

void TNavigate::GuideMouseDown(int x, int y) {
    // A click moves the centre and leaves the scale alone. The dialog stays open, so the user can
    // click again before pressing OK.
    GuidePointAt(x, y, centreX, centreY);
    RepaintGuide();
}

void TNavigate::TabsChange(int index) {
    SetPage(Tabs->TagOfTab(index));
}

// Each keystroke updates the centre, so OnOK can take it from the field without reading the edits
// again.
void TNavigate::XeditChange() {
    centreX = ParseReal(Xedit->text().toStdString());
}

void TNavigate::YeditChange() {
    centreY = ParseReal(Yedit->text().toStdString());
}

void TNavigate::mpeditChange() {
    // Half-typed text that does not convert causes no repaint.
    if (ScaleTextToMetresPerPixel(mpEdit->currentText().toStdString(), PixelsPerMM(), metresPerPixel))
        RepaintGuide();
}

void TNavigate::InButClick() {
    // Fewer metres per pixel means zooming in: 2 becomes 1, and the outline on the guide map
    // halves in width and height. ShowScale keeps the edit quiet, so the repaint has to be asked
    // for here.
    metresPerPixel /= 2;
    ShowScale();
    RepaintGuide();
}

void TNavigate::OutButClick() {
    metresPerPixel *= 2;
    ShowScale();
    RepaintGuide();
}

void TNavigate::MarkerBoxClick() {
    m_placeMarker = MarkerBox->isChecked();
    // The run-wide flag changes at the click and does not wait for OK, so the choice stays even if
    // the dialog is cancelled.
    PlaceMarkerOnGoTo = m_placeMarker;
}

// Deletes the selected view from the list and from the project file under the same row number, so
// both must keep the same order.
void TNavigate::Button1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, who has to delete it.
    delete ListBox1->takeItem(row);
    DeleteSavedView(m_projectFile, row);
    // With no views left the page has nothing to offer, so the dialog is cancelled.
    // NavigateFromMapFrame reloads the views after a cancel too, and the deletion still takes
    // effect.
    if (ListBox1->count() == 0) {
        if (Shell)
            Shell->SetModalResult(mrCancel);
        return;
    }
    ListBox1->setCurrentRow(row > 0 ? row - 1 : 0);
}

void TNavigate::OnOK() {
    if (m_page == kNavigationGoToView) {
        // A saved view is reported by its row number in centreX, with a scale of 0 as the sign.
        // The caller must test the scale before it uses the centre.
        centreX = ListBox1->currentRow();
        metresPerPixel = 0;
    } else {
        // The gazetteer keeps its own choice until now. It gets the panel size along with the
        // shared fields that it is to fill.
        if (m_page == kNavigationGazetteer && m_gazetteer)
            m_gazetteer->GetLocation(centreX, centreY, metresPerPixel, PanelRect.width(), PanelRect.height());
        // Written as a negated "inside" test, so a centre that is not a number is refused as well.
        // The return leaves the dialog open for a correction.
        if (!(centreX > m_xMin && centreX < m_xMax && centreY > m_yMin && centreY < m_yMax)) {
            WarnUser(GroundLengthTextWithUnit(centreX) + ", " + GroundLengthTextWithUnit(centreY) + " " +
                         TextOfId(8618, "is outside of the project area"),
                     TextOfId(1111, "Navigation"));
            return;
        }
    }
    if (Shell)
        Shell->SetModalResult(mrOk);
}

// Runs the dialog and returns true on OK. x, y and metresPerPixel are written only then, so after
// a cancel the caller's values are unchanged.
bool ShowNavigation(int page, const std::string& projectFile, double& x, const QRect& panel,
                    const std::vector<std::string>& viewNames, double& metresPerPixel, double& y) {
    TKTdlg shell;
    auto* frame = new TNavigate;
    ScaleControl(frame);
    for (const std::string& name : viewNames)
        frame->ListBox1->addItem(QString::fromStdString(name));
    if (frame->ListBox1->count() > 0)
        frame->ListBox1->setCurrentRow(0);
    frame->Load(projectFile);
    // The dialog and its button must be set before SetPage, which places the frame in the one and
    // passes the other on to the gazetteer.
    frame->Shell = &shell;
    frame->OKButton = shell.OKBut;
    frame->PanelRect = panel;
    shell.setWindowTitle(QString::fromStdString(TextOfId(1111, "Navigation")));
    // A command that names no page of the dialog opens it as "Navigation" does.
    int shown = page;
    // A page needs a tab as well as a valid code, since the gazetteer and the saved views may be
    // missing from a project. The choice falls back to the last page used, and then to the guide
    // map, which Load adds for every project.
    if (!IsPage(shown) || frame->Tabs->IndexOfTabTag(shown) < 0)
        shown = IsPage(LastNavigationPage) && frame->Tabs->IndexOfTabTag(LastNavigationPage) >= 0
                    ? LastNavigationPage
                    : static_cast<int>(kNavigationGuideMap);
    frame->SetPage(shown);
    shell.OnOK = [frame](QObject*) { frame->OnOK(); };
    if (shell.exec() != mrOk)
        return false;
    x = frame->centreX;
    y = frame->centreY;
    metresPerPixel = frame->metresPerPixel;
    LastNavigationPage = frame->CurrentPage();
    return true;
}

void NavigateFromMapFrame(TMapFrame& frame, int32_t command) {
    const std::string& project = frame.workingCopy;
    QRect panel;
    if (TMapPanel* mapPanel = frame.MapPanel())
        panel = mapPanel->rect();
    // The dialog reads its data from the project file, so the panel size and the views are written
    // first. Without a panel the rectangle is empty and both sizes are 0.
    IniWriteInteger(project, "screen", "width", panel.width());
    IniWriteInteger(project, "screen", "height", panel.height());
    SaveViews(project, frame.savedViewNames, frame.savedViews);
    double x = frame.CentreX();
    double y = frame.CentreY();
    double metresPerPixel = frame.MetresPerPixel();
    if (ShowNavigation(command, project, x, panel, frame.savedViewNames, metresPerPixel, y)) {
        if (metresPerPixel != 0) {
            frame.SetCentreX(x);
            frame.SetCentreY(y);
            frame.SetMetresPerPixel(metresPerPixel);
        } else {
            // Views may have been deleted in the dialog, and the row number counts the remaining
            // ones. Indexing the old list could pick the wrong view.
            LoadViews(project, frame.savedViewNames, frame.savedViews);
            const long index = std::lround(x);
            // A list with no current row gives -1, and the map then keeps its centre and scale.
            if (index >= 0 && static_cast<size_t>(index) < frame.savedViews.size()) {
                const TzoomEntry& view = frame.savedViews[static_cast<size_t>(index)];
                frame.SetCentreX(static_cast<double>(view.centreX));
                frame.SetCentreY(static_cast<double>(view.centreY));
                frame.SetMetresPerPixel(static_cast<double>(view.metresPerPixel));
            }
        }
        frame.UpdateViewExtent();
        // This runs after the new centre is set, so the marker lands on the destination. Note that
        // y is passed before x.
        if (PlaceMarkerOnGoTo)
            frame.AddMarker("Go to", frame.CentreY(), frame.CentreX());
        frame.Redraw();
        // Only a chosen place is pinged; a saved view is restored without it.
        if (metresPerPixel != 0)
            frame.PingAtMiddle();
    }
    // Also needed after a cancel, because deleting a view changes the file at once.
    LoadViews(project, frame.savedViewNames, frame.savedViews);
}
