// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nWebLayer.h"

#include "base/bPolyIni.h"
#include "base/nCursors.h"
#include "base/nUtils.h"
#include "links/nBrowser.h"
#include "platform/Canvas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QResizeEvent>
#include <QTabBar>

#include <cmath>
#include <cstdio>

namespace {

// Posted when the user closes the floating window. CloseWebLayerWindow deletes the window without
// a close event, so that path never posts it.
constexpr int32_t kCloseProgram = 1001;
constexpr int32_t kLiveRepaint = 8637;
constexpr int32_t kHighestPriority = 4;
const char* const kUnits[] = {"Minutes", "Hours", "Days", "Weeks", "Months", "Years"};

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Turns the age limit of the Age tab into days. Months count as 30 days and years as 365, so 36
// hours give 1.5 and 2 months give 60. A unit that matches none of the words is taken as days.
double DaysOf(double number, const std::string& unit) {
    const std::string lower = Lower(unit);
    if (lower == "hours")
        return number / 24;
    if (lower == "minutes")
        return number / 1440;
    if (lower == "weeks")
        return number * 7;
    if (lower == "months")
        return number * 30;
    if (lower == "years")
        return number * 365;
    return number;
}

// The floating tool window of the frame. The user closing it ends the program.
class TwebFloat : public QWidget {
public:
    explicit TwebFloat(QWidget* owner)
        : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setObjectName("webFloat");
        setWindowTitle("News layer");
    }

protected:
    // Each direct child is stretched over the whole window, which in turn runs the frame's own
    // resizeEvent and lays out its controls.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    }
    // Accepting the event only hides the window, because it is not set to delete itself on close.
    // The window and its frame therefore still exist while the posted command waits to be handled.
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        PostCommand(kCloseProgram, 0);
    }
};

// The QPointer turns null by itself if the owner deletes the window, but webFrame is a plain
// pointer and would dangle. Read the frame through WebLayerFrame, which tests webWindow first.
QPointer<QWidget> webWindow;
TWebLayer* webFrame = nullptr;

} // namespace

// The store is loaded first because the theme list is filled from it. While m_filling is true
// neither AgeChange nor resizeEvent writes settings, so half-filled controls cannot overwrite the
// saved values. The signals are connected last, so setting the controls here triggers no handler.
TWebLayer::TWebLayer(QWidget* owner, const std::string& settingsFile, const std::string& section)
    : QWidget(owner) {
    store = std::make_unique<Tgwb>();
    store->section = section;
    store->Load(settingsFile);

    TabControl1 = new QTabBar(this);
    for (const char* tab : {"Themes", "Priority", "Age"})
        TabControl1->addTab(tab);
    ListBox1 = new QListWidget(this);
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const auto& [name, shown] : store->features)
        ListBox1->addItem(QString::fromStdString(name));
    PriorityBox = new QListWidget(this);
    for (const char* item : {"Show just highest priority", "Show high and above", "Show medium and above",
                             "Show low and above", "Show all"})
        PriorityBox->addItem(item);
    // The rows run from the highest priority down, so the row is 4 minus the minimum: a saved 1
    // selects row 3, "Show low and above". PriorityClick does the reverse, and both must change
    // together if the rows do.
    minimumPriority = std::clamp(
        static_cast<int32_t>(IniDoubleOr(store->settingsFile, section, "web priorities", 0)), 0, kHighestPriority);
    PriorityBox->setCurrentRow(kHighestPriority - minimumPriority);
    CheckBox1 = new QCheckBox("Discard if older than...", this);
    NumBox = new QComboBox(this);
    for (int n = 1; n <= 50; ++n)
        NumBox->addItem(QString::number(n));
    UnitBox = new QComboBox(this);
    for (const char* unit : kUnits)
        UnitBox->addItem(unit);
    std::string unit;
    IniTextOr(store->settingsFile, section, "web time units", unit, "Days");
    // The saved unit is matched without regard to case. An unknown one falls back to index 2,
    // which is "Days" in kUnits.
    const int unitIndex = UnitBox->findText(QString::fromStdString(unit), Qt::MatchFixedString);
    UnitBox->setCurrentIndex(unitIndex < 0 ? 2 : unitIndex);
    const int interval = static_cast<int>(IniDoubleOr(store->settingsFile, section, "web interval", 7));
    // Item n sits at index n - 1. The interval is clamped to the 50 items, so a saved 80 selects
    // 50.
    NumBox->setCurrentIndex(std::clamp(interval, 1, 50) - 1);
    CheckBox1->setChecked(IniYesNo(store->settingsFile, section, "web discard", true));
    m_filling = false;
    // Called by hand because no signal is connected yet. It works out ageLimit, enables or
    // disables the two boxes, and writes the clamped values back to the settings file.
    AgeChange();
    TabChange(0);

    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) { TabChange(index); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { AgeChange(); });
    connect(NumBox, &QComboBox::currentIndexChanged, this, [this] { AgeChange(); });
    connect(UnitBox, &QComboBox::currentIndexChanged, this, [this] { AgeChange(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { FeatureClick(item); });
    connect(PriorityBox, &QListWidget::itemClicked, this, [this] { PriorityClick(); });

    // The saved themes are selected 100 ms later, once the event loop runs. Until then a theme row
    // is selected only if the user clicks it, and Draw leaves out pages whose theme is not
    // selected.
    Timer1.setInterval(100);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { SelectShownFeatures(); });
    Timer1.start();
    resize(220, 200);
}

TWebLayer::~TWebLayer() = default;

// Gives 2 pixels for priority 0 and 10 for priority 4.
int TWebLayer::MarkRadius(int32_t priority) {
    return priority * 2 + 2;
}

uint32_t TWebLayer::MarkShade(double fraction) {
    // BlendColours is given a percentage, so a fraction of 0.25 is passed as 25.
    return BlendColours(platform::RgbColour(255, 255, 255), platform::RgbColour(128, 128, 128), fraction * 100);
}

// Tabs count from 0 but page counts from 1. Both lists occupy the same rectangle, so only the
// controls of the current page may be visible.
void TWebLayer::TabChange(int index) {
    page = index + 1;
    ListBox1->setVisible(page == 1);
    PriorityBox->setVisible(page == 2);
    CheckBox1->setVisible(page == 3);
    NumBox->setVisible(page == 3);
    UnitBox->setVisible(page == 3);
}

// Saves the three age settings and recomputes ageLimit in days. The limit is worked out even with
// the box unticked; Draw tests the box itself before applying it.
void TWebLayer::AgeChange() {
    if (m_filling)
        return;
    const bool discard = CheckBox1->isChecked();
    NumBox->setEnabled(discard);
    UnitBox->setEnabled(discard);
    const std::string& file = store->settingsFile;
    const std::string& section = store->section;
    IniWriteYesNo(file, section, "web discard", discard);
    IniWriteText(file, section, "web interval", NumBox->currentText().toStdString());
    IniWriteText(file, section, "web time units", UnitBox->currentText().toStdString());
    ageLimit = DaysOf(NumBox->currentText().toDouble(), UnitBox->currentText().toStdString());
    PostCommand(kLiveRepaint, 0);
}

void TWebLayer::FeatureClick(QListWidgetItem* item) {
    // The list has already toggled the row when the click signal arrives, so this reads the new
    // state. The store's feature flags are not updated: after start-up the list selection alone
    // decides what Draw shows.
    const bool selected = item->isSelected();
    IniWriteYesNo(store->settingsFile, store->section, "web feature-" + item->text().toStdString(), selected);
    item->setData(Qt::UserRole, selected);
    PostCommand(kLiveRepaint, 0);
}

void TWebLayer::PriorityClick() {
    // With no current row currentRow gives -1, which is read as row 0 and so as the highest
    // priority only.
    minimumPriority = kHighestPriority - std::max(0, PriorityBox->currentRow());
    IniWriteInteger(store->settingsFile, store->section, "web priorities", minimumPriority);
    PostCommand(kLiveRepaint, 0);
}

// Relies on the list rows having the order of store->features, as the constructor adds them.
// Sorting the list would select the wrong themes.
void TWebLayer::SelectShownFeatures() {
    for (size_t i = 0; i < store->features.size() && static_cast<int>(i) < ListBox1->count(); ++i)
        ListBox1->item(static_cast<int>(i))->setSelected(store->features[i].second);
}

// The name must match exactly, case included. A page whose theme is not in the list counts as not
// selected and is not drawn.
bool TWebLayer::FeatureSelected(const std::string& feature) const {
    const QList<QListWidgetItem*> items = ListBox1->findItems(QString::fromStdString(feature), Qt::MatchExactly);
    return !items.isEmpty() && items.front()->isSelected();
}

void TWebLayer::Draw(platform::DeviceContext& canvas, double left, double top, double metresPerPixel,
                     TDateTime now) {
    // The scale is a divisor below, so zero or less must return here. The pages' shown flags then
    // stay as the last drawing left them.
    if (store->pages.empty() || metresPerPixel <= 0)
        return;
    platform::FontSpec font;
    font.face = "Arial";
    font.height = 12;
    const platform::FontSpec oldFont = canvas.SelectFont(font);
    const unsigned oldAlign = canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    const platform::BackgroundMode oldMode = canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    platform::BrushSpec brush;
    const platform::BrushSpec oldBrush = canvas.SelectBrush(brush);
    for (const auto& [path, entry] : store->pages) {
        if (!entry)
            continue;
        // Marks left out here cannot be hit either: the hit test takes the flags of this drawing.
        entry->shown = false;
        if (entry->priority < minimumPriority)
            continue;
        entry->shown = FeatureSelected(entry->feature);
        if (!entry->shown)
            continue;
        // A page 3.5 days old with a limit of 7 days gives 0.5; at exactly 7 days it reaches 1 and
        // is dropped. With the box unticked the fraction is 0, so nothing is too old. A page dated
        // after now gives a negative fraction, which is raised to 0 for the shade.
        ageFraction = CheckBox1->isChecked() && ageLimit > 0 ? (now - entry->dateTime) / ageLimit : 0;
        if (ageFraction >= 1) {
            entry->shown = false;
            continue;
        }
        brush.colour = MarkShade(std::max(0.0, ageFraction));
        canvas.SelectBrush(brush);
        // Map y grows upwards and pixel y downwards, hence the swapped subtraction below. With
        // left 1000, top 5000 and 10 metres per pixel, the point (1250, 4800) lands on pixel (25,
        // 20).
        const int x = static_cast<int>(std::lround((entry->x - left) / metresPerPixel));
        const int y = static_cast<int>(std::lround((top - entry->y) / metresPerPixel));
        const int r = MarkRadius(entry->priority);
        // The label comes before the ellipse, so the mark covers the text where the two overlap.
        canvas.TextOut(x, y - r - 10, " " + entry->label + " ");
        canvas.Ellipse(x - r, y - r, x + r, y + r);
    }
    canvas.SelectBrush(oldBrush);
    canvas.SetBackgroundMode(oldMode);
    canvas.SetTextAlign(oldAlign);
    canvas.SelectFont(oldFont);
}

void TWebLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    const int tabHeight = TabControl1->sizeHint().height();
    TabControl1->setGeometry(0, 0, w, tabHeight);
    const QRect area(4, tabHeight + 4, std::max(0, w - 8), std::max(0, h - tabHeight - 8));
    ListBox1->setGeometry(area);
    PriorityBox->setGeometry(area);
    CheckBox1->setGeometry(area.left(), area.top(), area.width(), 24);
    NumBox->setGeometry(area.left(), area.top() + 30, 60, 24);
    UnitBox->setGeometry(area.left() + 66, area.top() + 30, 100, 24);
    // The stored text is the window's position followed by the frame's size. Nothing is written
    // while the controls are being set up.
    if (m_filling || !store)
        return;
    const QWidget* window = this->window();
    IniWriteText(store->settingsFile, store->section, "web size",
                 std::to_string(window->x()) + "," + std::to_string(window->y()) + "," + std::to_string(w) + "," +
                     std::to_string(h));
}

QWidget* WebLayerWindow() {
    return webWindow.data();
}

TWebLayer* WebLayerFrame() {
    return webWindow ? webFrame : nullptr;
}

// An open window is closed first, so at most one exists. The saved size is read before the window
// is shown, because the first resize event writes "web size" again.
void OpenWebLayerWindow(const std::string& settingsFile, const std::string& section) {
    CloseWebLayerWindow();
    auto* window = new TwebFloat(MainFormWidget());
    auto* frame = new TWebLayer(window, settingsFile, section);
    std::string size;
    IniTextOr(settingsFile, section, "web size", size, "");
    if (!size.empty()) {
        int fields[4] = {0, 0, 0, 0};
        // All four numbers must be present, but only the size is used: "10,20,300,250" gives a
        // frame of 300 by 250, and the window still opens at 80, 80.
        if (std::sscanf(size.c_str(), "%d,%d,%d,%d", &fields[0], &fields[1], &fields[2], &fields[3]) == 4 &&
            fields[2] > 0 && fields[3] > 0)
            frame->resize(fields[2], fields[3]);
    }
    // The window takes the frame's size, since from now on its resizeEvent fits the frame to the
    // window and not the other way round.
    window->resize(frame->size());
    window->move(80, 80);
    webWindow = window;
    webFrame = frame;
    window->show();
}

void CloseWebLayerWindow() {
    // The globals are cleared before the delete, so anything that runs during destruction finds
    // the layer closed instead of a half-destroyed frame.
    QWidget* window = webWindow.data();
    webWindow = nullptr;
    webFrame = nullptr;
    delete window;
}

void DrawWebLayer(platform::DeviceContext& canvas, int /*width*/, int /*height*/, double left, double top,
                  double metresPerPixel) {
    if (TWebLayer* frame = WebLayerFrame())
        frame->Draw(canvas, left, top, metresPerPixel, Now());
}

std::string WebPageDateText(TDateTime when) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeDate(when, year, month, day);
    DecodeTime(when, hour, minute, second, millisecond);
    // Hours 0 and 12 both show as 12: 0:05 becomes "12:05 am", 12:05 becomes "12:05 pm" and 13:05
    // becomes "1:05 pm".
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%04d  %d:%02d %s", day, month, year, hour12, minute,
                  hour < 12 ? "am" : "pm");
    return text;
}

bool WebLayerHit(double x, double y, double tolerance) {
    TWebLayer* frame = WebLayerFrame();
    if (!frame || frame->store->pages.empty())
        return false;
    std::string page;
    if (!frame->store->HitTest(x, y, tolerance, page))
        return false;
    // The pointer is read only after a successful HitTest, which leaves the page it found in
    // current.
    const Tref& hit = *frame->store->current;
    ShowPageWithCaption(page, hit.title + "  " + WebPageDateText(hit.dateTime));
    return true;
}
