// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nCustom.h"

#include "app/MapCommands.h"
#include "app/dMouse.h"
#include "app/nMapBut.h"
#include "app/nScreenConfig.h"
#include "base/ToolCaptions.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "layout/nRTFedit.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>

// Turns ini entries into a side panel: tool captions become modes and gaps, then button positions,
// then widgets, while the project's items fill the scroll box. `Load` sets the order, because the
// button size, icon flag and configuration must be known before the width, items and buttons are
// worked out. `LayOut` then fits the children to `boxWidth` and runs again whenever the size
// changes. Tool clicks leave as posted commands, and mouse presses on the scroll box's children
// are filtered so that the corner lock also works over them.
int CustomBoxWidth = 0;

namespace {

constexpr const char* kBoxSection = "custom box";
constexpr int32_t kNoTool = 13;
constexpr int kGapPixels = 5;
// The quit lock's corner, and the configurations it guards.
constexpr int kCornerPixels = 10;
constexpr int kLastLockedConfiguration = 20000;
// The project's own items in the scroll box.
constexpr int kButtonItemHeight = 24;
// The height of 24 plus 2 pixels of space before the next item.
constexpr int kButtonItemStep = 26;
constexpr int kTextItemHeight = 98;
constexpr int kTextItemStep = 100;
// The position strip below the tool buttons, and where its texts stand.
constexpr int kStripHeight = 180;
constexpr int kStripBaseline = 10;
// The minimise and exit buttons of the clean screen, and the tool column's top below them.
constexpr int kSmallButton = 16;
// Leaves 3 pixels under the 16-pixel small buttons.
constexpr int kButtonsTop = 19;
// The tool mode the box posts after a tool button's own mode: the menus check that tool.
constexpr int32_t kToolCheckCommand = 1140;
constexpr int32_t kMinimiseCommand = 8624;

const char* const kDefaultTools[] = {
    "Pan by dragging", "Zoom to box", "Tape measure", "Area measurer", "Data query", "-",
    "Polygon",         "Line",        "Symbol",       "Arrow",         "Note",       "Edit object",
    "Select",          "-",           "Cutter",       "Join",          "Snap",
};

// A missing key reads as 0, which the callers take as "none": no items, no width, no tool list.
int IniNumber(const std::string& file, const std::string& section, const std::string& key) {
    return ParseInteger(platform::GetPrivateProfileString(section, key, "0", file));
}

std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
    return platform::GetPrivateProfileString(section, key, "", file);
}

QColor Colour(TColorRef colour) {
    return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

TtoolColumnEntry Tool(int32_t mode, int visibility = 0) {
    return {mode, visibility};
}

TtoolColumnEntry Gap() {
    return {TtoolColumnEntry::kToolGap, 0};
}

} // namespace

// Entries count from 1, and "tools" alone decides how many are read, so a "tool 9" is ignored when
// the count is 8. Gaps use up a number too. Tools read here have visibility class 0, so
// `SetConfiguration` does not hide them.
std::vector<TtoolColumnEntry> ToolListOfSection(const std::string& mainIni, const std::string& section) {
    std::vector<TtoolColumnEntry> column;
    const int count = IniNumber(mainIni, section, "tools");
    for (int i = 1; i <= count; ++i) {
        const std::string caption = IniValue(mainIni, section, "tool " + std::to_string(i));
        if (caption == "-")
            column.push_back(Gap());
        else
            column.push_back(Tool(ToolModeOfCaption(caption)));
    }
    return column;
}

void WriteDefaultToolList(const std::string& mainIni) {
    int number = 0;
    for (const char* caption : kDefaultTools)
        platform::WritePrivateProfileString("tools", "tool " + std::to_string(++number), caption, mainIni);
    // The count includes the two "-" gaps (entries 6 and 14), giving 17. It is written last, and
    // `ToolColumnOf` tests just this key, so a list that was cut short before this line still
    // counts as missing and is written again.
    platform::WritePrivateProfileString("tools", "tools", std::to_string(number), mainIni);
}

std::vector<TtoolColumnEntry> ToolColumnOf(const std::string& mainIni, int configuration) {
    if (configuration >= 1 && configuration <= 99) {
        const std::string section = "Configuration " + std::to_string(configuration);
        // Both conditions are needed. A user configuration that fails either one goes on to the
        // switch below and ends in its default branch with no tools.
        if (IniNumber(mainIni, section, "tools") > 0 &&
            LowerText(IniValue(mainIni, section, "custom tools")) == "yes")
            return ToolListOfSection(mainIni, section);
    }
    // Runs before the switch, so asking for configuration 1001 or 1002 also fills in a missing
    // [tools] section, although their own sets are fixed.
    if (IniNumber(mainIni, "tools", "tools") == 0)
        WriteDefaultToolList(mainIni);
    switch (configuration) {
    case 0:
        return ToolListOfSection(mainIni, "tools");
    case 1001:
        return {Tool(2),     Tool(1),     Gap(),       Tool(5),     Tool(6),     Gap(), Tool(3),    Gap(),
                Tool(21, 1), Tool(20, 1), Tool(22, 1), Tool(25, 1), Tool(31, 1), Gap(), Tool(60, 1)};
    case 1002:
        return {Tool(2), Tool(1), Gap(), Tool(5), Tool(6), Gap(), Tool(3), Gap()};
    default:
        return {};
    }
}

// A gap makes no button and just moves the next one down. With `firstTop` 19 and `buttonHeight`
// 28, the column tool, tool, gap, tool gets the tops 19, 47 and 80 (75 plus 5). A gap at the end
// has no effect.
std::vector<TtoolButtonPlace> PlaceToolColumn(const std::vector<TtoolColumnEntry>& column, int firstTop,
                                              int buttonHeight) {
    std::vector<TtoolButtonPlace> places;
    int top = firstTop;
    for (const TtoolColumnEntry& entry : column) {
        if (entry.mode == TtoolColumnEntry::kToolGap) {
            top += kGapPixels;
            continue;
        }
        places.push_back({entry.mode, entry.visibility, top});
        top += buttonHeight;
    }
    return places;
}

TCustom::TCustom(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Custom"));
    // The box has the program's panel colour whatever the window around it is painted in.
    QPalette own = palette();
    own.setColor(QPalette::Window, Colour(BasePanelGrey));
    setPalette(own);
    setAutoFillBackground(true);
    TitlePanel = new QLabel(this);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    TitlePanel->setAlignment(Qt::AlignCenter);
    TitlePanel->setAutoFillBackground(true);
    Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setWidgetResizable(true);
    // Presses over the scroll box arrive at its viewport and not at this widget, so the filter is
    // what lets the corner test see them.
    Scroll->viewport()->installEventFilter(this);
    m_minimise = new TmapBut(this);
    m_minimise->SetCommand(kMinimiseCommand);
    m_minimise->setGeometry(0, 0, kSmallButton, kSmallButton);
    m_minimise->hide();
    m_exit = new TmapBut(this);
    m_exit->SetCommand(kCloseProgram);
    m_exit->setGeometry(21, 0, kSmallButton, kSmallButton);
    m_exit->hide();
    m_verticalFont = QFont(QStringLiteral("Arial"));
    m_verticalFont.setPixelSize(11);
    // Starts hidden; `SetWidth` shows the box once it has a width above 0.
    hide();
}

void TCustom::Load(const std::string& file) {
    iniFile = file;
    buttonWidth = ScaledPixels(38);
    buttonHeight = ScaledPixels(28);
    configuration = std::max(0, ScreenConfiguration());
    showIcons = ShowToolIcons();
    m_verticalFont.setPixelSize(std::max(1, ScaledPixels(11)));

    // A box of width 0 or less stays hidden, whether or not it would carry tool icons.
    const int width = IniNumber(file, kBoxSection, "width");
    // The stored width covers the scroll box alone, and the tool column is added to it: 120 with
    // 38-pixel buttons gives a box of 158. `LayOut` takes the column off again.
    SetWidth(width > 0 ? width + (showIcons ? buttonWidth : 0) : 0);

    QPalette palette = TitlePanel->palette();
    palette.setColor(QPalette::Window, Colour(BasePaleCyan));
    TitlePanel->setPalette(palette);
    TitlePanel->setText(QString::fromStdString(IniValue(file, kBoxSection, "title")));
    LoadItems();
    BuildToolButtons();
    // Has to follow `BuildToolButtons`, which shows each new button; the hiding by visibility
    // class happens here.
    SetConfiguration(configuration);
    LayOut();
}

void TCustom::LoadItems() {
    // Deletes the items of an earlier load together with their parent. On the first load the
    // pointer is null and this does nothing.
    delete m_content;
    m_content = new QWidget;
    m_content->installEventFilter(this);
    const int count = IniNumber(iniFile, kBoxSection, "items");
    int top = 0;
    for (int k = 1; k <= count; ++k) {
        const std::string section = "custom box-item " + std::to_string(k);
        const std::string type = LowerText(IniValue(iniFile, section, "type"));
        if (type == "button") {
            auto* button =
                new QPushButton(QString::fromStdString(IniValue(iniFile, section, "caption")), m_content);
            // The width stays 0 until `LayOut` stretches the item to the side's width; only the
            // top and height are settled here. A button, a text and another button get the tops 0,
            // 26 and 126. An item of another type takes no space.
            button->setGeometry(0, top, 0, kButtonItemHeight);
            button->installEventFilter(this);
            top += kButtonItemStep;
        } else if (type == "text") {
            auto* text = new QTextEdit(m_content);
            text->setReadOnly(true);
            const std::string stored = IniValue(iniFile, section, "filename");
            // A name without a dot is not looked up, and an unreadable file is passed over; in
            // both cases the panel stays, but empty.
            if (stored.find('.') != std::string::npos) {
                const std::string path = ResolveProjectPath(stored, ProjectLocation(iniFile));
                if (const std::optional<std::string> bytes = platform::ReadWholeFile(path)) {
                    // A rich-text file shows with its formatting, any other file as plain text.
                    if (bytes->rfind("{\\rtf", 0) == 0)
                        LoadRtfIntoDocument(*bytes, *text->document());
                    else
                        text->setPlainText(QString::fromStdString(platform::DecodeTextBytes(*bytes)));
                }
            }
            // The last item takes what is left of the box (`LayOut`); the others a fixed height.
            text->setGeometry(0, top, 0, kTextItemHeight);
            // A text edit receives its mouse presses on its viewport, so the filter goes there and
            // not on the edit itself.
            text->viewport()->installEventFilter(this);
            top += kTextItemStep;
        }
    }
    Scroll->setWidget(m_content);
    LayOut();
}

void TCustom::BuildToolButtons() {
    // The entries are guarded pointers, so a button already destroyed elsewhere reads as null and
    // deleting it is harmless. `m_buttonClasses` is cleared along with them because the two lists
    // share their indexes.
    for (const QPointer<TmapBut>& button : m_toolButtons)
        delete button.data();
    m_toolButtons.clear();
    m_buttonClasses.clear();
    if (!showIcons)
        return;
    // `cleanScreen` and the configuration range are read only here, so a change to either affects
    // the small buttons at the next `Load`.
    const bool smallButtons = cleanScreen && configuration >= 1002 && configuration <= 1005;
    const int firstTop = smallButtons ? kButtonsTop : 0;
    m_minimise->setVisible(smallButtons);
    m_exit->setVisible(smallButtons);
    if (smallButtons) {
        m_minimise->raise();
        m_exit->raise();
    }
    // An "icons" value of 1 or more leaves out the tool column but keeps the small buttons set
    // just above.
    if (IniNumber(iniFile, kBoxSection, "icons") >= 1)
        return;
    for (const TtoolButtonPlace& place :
         PlaceToolColumn(ToolColumnOf(PathOfConfigFile(), configuration), firstTop, buttonHeight)) {
        auto* button = new TmapBut(this);
        button->SetCommand(place.mode);
        button->SetMode(1);
        button->SetCaption(ToolShortName(place.mode));
        button->setGeometry(boxWidth - buttonWidth, place.top, buttonWidth, buttonHeight);
        // Copied for the handler to capture, since `place` belongs to a temporary list that is
        // gone after the loop.
        const int32_t mode = place.mode;
        button->onClick = [this, mode](TmapBut&) { ToolButtonFired(mode); };
        button->show();
        m_toolButtons.push_back(button);
        m_buttonClasses.push_back(place.visibility);
    }
}

void TCustom::ToolButtonFired(int32_t mode) {
    PostCommand(mode, 0);
    PostCommand(kToolCheckCommand, mode);
}

void TCustom::SetWidth(int width) {
    boxWidth = std::max(0, width);
    resize(boxWidth, height());
    setVisible(boxWidth > 0);
    CustomBoxWidth = boxWidth;
    // Needed besides `resizeEvent`, which does not come when the size is unchanged and is put off
    // while the box is hidden.
    LayOut();
}

// Changes only which existing buttons show; it does not fetch another tool column. Code 0 shows
// the classes 0, 1 and 2, code 1001 shows 0 and 1, and any other code shows class 0 alone.
void TCustom::SetConfiguration(int code) {
    configuration = code;
    for (size_t i = 0; i < m_toolButtons.size(); ++i) {
        const int visibility = m_buttonClasses[i];
        const bool shown = visibility == 0 || (visibility == 1 && (code == 0 || code == 1001)) ||
                           (visibility == 2 && code == 0);
        if (m_toolButtons[i])
            m_toolButtons[i]->setVisible(shown);
    }
}

void TCustom::HighlightTool(int32_t mode) {
    for (const QPointer<TmapBut>& button : m_toolButtons) {
        if (!button)
            continue;
        const int pressed = button->command == mode ? 1 : 0;
        // Buttons already in the right state are left alone, so changing tools repaints at most
        // those whose state differs. A mode that has no button raises them all.
        if (button->pressedOffset == pressed)
            continue;
        if (pressed)
            button->pressedOffset = 1;
        else
            button->Release();
        button->update();
    }
}

// Splits at the first comma: "5200, 740" becomes "5200 East" at offset 0 and "740 North" at 12,
// with a non-empty `extra` at 24. Text without a comma is written whole at offset 5, and `extra`
// is then dropped.
void TCustom::ShowPosition(const std::string& text, const std::string& extra) {
    m_strip.clear();
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        std::string north = text.substr(comma + 1);
        const size_t first = north.find_first_not_of(' ');
        north = first == std::string::npos ? std::string() : north.substr(first);
        // When nothing but blanks followed the comma, the search gives `npos`, and adding 1 wraps
        // to 0, so the erase is still valid on the empty string.
        north.erase(north.find_last_not_of(' ') + 1);
        m_strip.push_back({0, text.substr(0, comma) + " East"});
        m_strip.push_back({12, north + " North"});
        if (!extra.empty())
            m_strip.push_back({24, extra});
    } else {
        m_strip.push_back({5, text});
    }
    update(QRect(width() - buttonWidth, height() - kStripHeight, buttonWidth, kStripHeight));
}

void TCustom::ShowText(const std::string& text) {
    m_strip = {{12, text}};
    update(QRect(width() - buttonWidth, height() - kStripHeight, buttonWidth, kStripHeight));
}

void TCustom::LayOut() {
    // The part left of the tool column: a box of 158 with 38-pixel buttons leaves 120. Without
    // icons the whole width is used.
    const int side = boxWidth > 0 && showIcons ? std::max(0, boxWidth - buttonWidth) : boxWidth;
    const int titleHeight = TitlePanel->text().isEmpty() ? 0 : ScaledPixels(20);
    TitlePanel->setGeometry(0, 0, side, titleHeight);
    Scroll->setGeometry(0, titleHeight, side, std::max(0, height() - titleHeight));
    if (m_content) {
        // This is the viewport size as if no scroll bars were showing, so the last item's height
        // does not depend on a bar that happens to be visible.
        const int viewportHeight = Scroll->maximumViewportSize().height();
        int contentHeight = 0;
        // Children come in the order they were created, which is the order of the ini items, so
        // the last one here is the last item of the box.
        const QList<QWidget*> items = m_content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < items.size(); ++i) {
            QWidget* item = items[i];
            QRect place = item->geometry();
            place.setWidth(side);
            // The last text item fills the rest of the box.
            if (i + 1 == items.size() && qobject_cast<QTextEdit*>(item))
                place.setHeight(std::max(kTextItemHeight, viewportHeight - place.top()));
            item->setGeometry(place);
            // `bottom()` is the last row inside the rectangle, hence the 1. In a viewport 400
            // high, a text at top 26 grows to 374 and the content comes to exactly 400.
            contentHeight = std::max(contentHeight, place.bottom() + 1);
        }
        // The items have no layout to report their size. This minimum keeps the resizable scroll
        // area from squeezing the content to the viewport, and so makes it scroll when the items
        // need more room.
        m_content->setMinimumHeight(contentHeight);
    }
    for (const QPointer<TmapBut>& button : m_toolButtons)
        if (button)
            button->move(boxWidth - buttonWidth, button->y());
}

void TCustom::resizeEvent(QResizeEvent*) {
    LayOut();
}

void TCustom::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect strip(width() - buttonWidth, height() - kStripHeight, buttonWidth, kStripHeight);
    painter.fillRect(strip, palette().color(QPalette::Window));
    painter.setFont(m_verticalFont);
    painter.setPen(Colour(BaseNavy));
    for (const TstripText& text : m_strip) {
        painter.save();
        // Written upwards from 10 pixels above the bottom, the letters' tops towards the left.
        painter.translate(strip.left() + text.x, height() - kStripBaseline);
        // After the turn, x runs up the screen and y to the right. Drawing at y = ascent puts the
        // letters' tops on the strip's left edge plus the text's offset.
        painter.rotate(-90);
        painter.drawText(QPoint(0, painter.fontMetrics().ascent()), QString::fromStdString(text.text));
        painter.restore();
    }
}

// Takes a point in box coordinates. In a box 400 high the corner is x below 10 and y above 390.
// The configuration is asked for afresh and not taken from `configuration`; above 20000 the press
// is treated as an ordinary one.
bool TCustom::CornerPress(const QPoint& boxPoint) {
    if (boxPoint.x() >= kCornerPixels || height() - boxPoint.y() >= kCornerPixels)
        return false;
    if (ScreenConfiguration() > kLastLockedConfiguration)
        return false;
    ShowQuitLock();
    return true;
}

void TCustom::mousePressEvent(QMouseEvent* event) {
    if (!CornerPress(event->position().toPoint()))
        QWidget::mousePressEvent(event);
}

bool TCustom::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The press position is relative to the watched child, while `CornerPress` measures from
        // the box, so it is converted first.
        const QPoint point = static_cast<QWidget*>(watched)->mapTo(this, press->position().toPoint());
        // Returning true keeps the press from the child, so a button or text lying over the corner
        // does not react to it as well.
        if (CornerPress(point))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
