// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nManage.h"

#include "app/MapCommands.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nScale.h"
#include "base/nTypes_colours.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "project/nProjectLayers.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>

#include <cstdlib>

namespace {

// Runs the manager's buttons, their popup menus and the information boxes. Pressing a button, or
// letting the pointer rest on it, opens its menu in the map frame and makes the button grab the
// mouse, so later moves, presses and releases reach the button, which turns points into rows with
// MenuRowAt. Moves set the hot row, and the release acts on it by posting a command, toggling a
// project file key or calling the action callback. SetOpen(false) is the one way back: it undoes
// the event filter, the grab and the change of parent. The last routine draws the layer-kind icons
// the buttons index.
const QColor ButtonGrey(192, 192, 192);
const QColor ShadowGrey(128, 128, 128);
const QColor Navy(0, 0, 128);

// Sizing, painting and hit testing of the menu share this one height, which keeps the row under
// the pointer in step with the row drawn.
int RowHeight() {
    return ScaledItemHeight();
}

} // namespace

// ---- TlayInfo

TlayInfo::TlayInfo(QWidget* owner) : QWidget(owner) {
    hide();
    setEnabled(false);
    resize(ScaledPixels(80), ScaledPixels(80));
}

// The box fits its text: the widest line plus 10 scaled pixels, and 14 per line plus 10, so three
// lines give ScaledPixels(52). paintEvent uses the same step of 14 and a margin of 5, so these
// numbers have to change together. Without lines only the margins remain.
void TlayInfo::SetLines(const std::vector<std::string>& lines) {
    m_lines.clear();
    for (const auto& line : lines)
        m_lines << QString::fromStdString(line);
    const QFontMetrics metrics(ManagerMenuFont());
    int widest = 0;
    for (const QString& line : m_lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    resize(widest + ScaledPixels(10), ScaledPixels(14 * m_lines.size() + 10));
    update();
}

// A file that cannot be opened leaves the list empty, so the box loses its former text instead of
// showing that of an earlier opening.
void TlayInfo::LoadFromFile(const std::string& file) {
    std::vector<std::string> lines;
    QFile input(QString::fromStdString(file));
    if (input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&input);
        while (!stream.atEnd())
            lines.push_back(stream.readLine().toStdString());
    }
    SetLines(lines);
}

void TlayInfo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(ButtonGrey);
    painter.setBrush(platform::QColorOf(UiPaleYellow));
    // The pen draws the outline one pixel beyond the given width and height; the minus one keeps
    // the right and bottom edges inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.setFont(ManagerMenuFont());
    painter.setPen(Qt::black);
    for (int i = 0; i < m_lines.size(); ++i)
        painter.drawText(ScaledPixels(5), ScaledPixels(14 * i + 5) + painter.fontMetrics().ascent(),
                         m_lines[i]);
}

// ---- Tlaymenu

Tlaymenu::Tlaymenu(QWidget* owner) : QWidget(owner), m_info(new TlayInfo(owner)) {
    hide();
    setEnabled(false);
    // Margins alone, the size of a menu without rows. AddItem only widens from here, so Clear has
    // to come back to this size before a refill, or the menu would stay as wide as its widest
    // former row.
    resize(ScaledPixels(10), ScaledPixels(6));
}

// The returned reference points into the vector of rows and holds only until the next AddItem or
// Clear. The width keeps the largest value wanted so far, while the height is worked out anew from
// the number of rows.
Tlaymenuitem& Tlaymenu::AddItem(const std::string& caption, int code, int kind) {
    m_items.push_back(Tlaymenuitem{caption, code, false, kind});
    const QFontMetrics metrics(ManagerMenuFont());
    int wanted = ScaledPixels(10) + metrics.horizontalAdvance(QString::fromStdString(caption));
    // A check row needs room for the box that paintEvent draws before the caption.
    if (kind == MenuKindCheck)
        wanted += RowHeight() - 1;
    resize(std::max(width(), wanted), ScaledPixels(6) + static_cast<int>(m_items.size()) * RowHeight());
    return m_items.back();
}

void Tlaymenu::Clear() {
    m_items.clear();
    // An old index could lie past the end of the new rows, and mouseReleaseEvent uses the hot row
    // as an index.
    m_hotRow = -1;
    resize(ScaledPixels(10), ScaledPixels(6));
}

void Tlaymenu::SetHotItem(int row) {
    // Rows below the last item (the bottom margin) and separators' neighbours outside the list
    // are no rows.
    if (row >= static_cast<int>(m_items.size()))
        row = -1;
    // The box stays where it is and nothing is repainted while the pointer moves within one row.
    if (row == m_hotRow)
        return;
    m_hotRow = row;
    if (m_info) {
        // The box shows only while the title row is hot; every other row, and -1, hides it. Menu
        // and box need the same parent here, because the box is placed from the menu's own
        // position.
        if (row >= 0 && m_items[row].kind == MenuKindTitle && infoOnTitle) {
            const int parentHeight = parentWidget() ? parentWidget()->height() : m_info->height();
            // Level with the title row, but pulled up when the box would pass the parent's bottom
            // edge. With a parent 600 high, a box 80 high and the menu at 560, row 0 asks for 563
            // and gets 520.
            const int top = std::min(y() + 3 + row * RowHeight(), parentHeight - m_info->height());
            m_info->move(x() + width(), top);
            m_info->show();
            m_info->raise();
        } else {
            m_info->hide();
        }
    }
    update();
}

void Tlaymenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int row = RowHeight();
    painter.fillRect(rect(), ButtonGrey);
    painter.setPen(platform::QColorOf(UiPanelGrey));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(Qt::white);
    painter.drawLine(1, 1, width() - 2, 1);
    painter.drawLine(1, 1, 1, height() - 2);
    painter.setPen(Qt::black);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.setPen(ShadowGrey);
    painter.drawLine(1, height() - 2, width() - 2, height() - 2);
    painter.drawLine(width() - 2, 1, width() - 2, height() - 2);
    painter.setFont(ManagerMenuFont());
    const int ascent = painter.fontMetrics().ascent();
    for (int r = 0; r < static_cast<int>(m_items.size()); ++r) {
        const Tlaymenuitem& item = m_items[r];
        const QRect cell(3, 3 + r * row, width() - 6, row);
        // A separator can be the hot row by index, but it is never drawn as such.
        const bool hot = r == m_hotRow && item.kind != MenuKindSeparator;
        if (hot) {
            painter.fillRect(cell, platform::QColorOf(UiHighlights[0]));
            painter.setPen(ShadowGrey);
            painter.drawLine(cell.topLeft(), cell.topRight());
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
            painter.setPen(Qt::white);
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.drawLine(cell.topRight(), cell.bottomRight());
        } else if (item.kind == MenuKindTitle) {
            painter.fillRect(cell, platform::QColorOf(UiPaleYellow));
            painter.setPen(ShadowGrey);
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        } else {
            painter.fillRect(cell, ButtonGrey);
        }
        if (item.kind == MenuKindSeparator) {
            // A dark line with a white one just below it looks like a groove. The separator has no
            // caption, so the loop goes on to the next row from here.
            const int middle = cell.top() + ScaledPixels(8);
            painter.setPen(ShadowGrey);
            painter.drawLine(cell.left(), middle, cell.right(), middle);
            painter.setPen(Qt::white);
            painter.drawLine(cell.left(), middle + 1, cell.right(), middle + 1);
            continue;
        }
        int textLeft = cell.left() + ScaledPixels(5);
        if (item.kind == MenuKindTitle) {
            textLeft = cell.left() + 5;
        } else if (item.kind == MenuKindCheck) {
            const QRect box(cell.left() + ScaledPixels(5), cell.top() + 2, ScaledPixels(12), row - 4);
            painter.setPen(Qt::black);
            painter.setBrush(Qt::white);
            painter.drawRect(box);
            painter.setBrush(Qt::NoBrush);
            if (item.checked) {
                painter.drawLine(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2);
                painter.drawLine(box.center().x(), box.bottom() - 2, box.right() - 2, box.top() + 2);
            }
            textLeft = cell.left() + ScaledPixels(20);
        }
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the text is centred first and then lowered by the
        // ascent. With a row of 18, a font height of 14 and an ascent of 11, the baseline lies 2 +
        // 11 = 13 below the cell's top.
        painter.drawText(textLeft, cell.top() + (row - painter.fontMetrics().height()) / 2 + ascent,
                         QString::fromStdString(item.caption));
    }
}

// ---- Tlaybutton

Tlaybutton::Tlaybutton(QWidget* owner, const std::string& projectFile, const std::vector<QPixmap>* imageList,
                       int number, TlayerActionCallback action)
    : QWidget(owner), layerNumber(number), m_projectFile(projectFile), m_imageList(imageList),
      m_action(std::move(action)), m_menu(new Tlaymenu(this)) {
    // Without tracking, Qt reports moves only while a mouse button is held, and a resting pointer
    // could not open the menu.
    setMouseTracking(true);
    // For a number of 0 the section stays empty and has to be set from outside, since SetOpen and
    // paintEvent recognise the round buttons by it.
    if (number > 0) {
        section = LayerSection(number);
        fileType = LayerButtonFileType(projectFile, number);
    }
}

Tlaybutton::~Tlaybutton() {
    // The menu and its box may live in the map frame while open; they go with the button.
    if (m_menu) {
        // The box goes first because it is reached through the menu. Both pointers are guarded, so
        // whatever the frame has already deleted reads as null here and is not deleted twice.
        delete m_menu->Info();
        delete m_menu;
    }
}

void Tlaybutton::SetCaption(const std::string& text) {
    m_caption = text;
    const QFontMetrics metrics(ManagerCaptionFont());
    // The caption is painted upwards, so its length makes the height. The extra 20 scaled pixels
    // leave room for the gap below the text and the icon at the top.
    resize(RowHeight() - 1, ScaledPixels(20) + metrics.horizontalAdvance(QString::fromStdString(text)));
}

// Writes one information line per text line, the form TlayInfo::LoadFromFile reads back.
void Tlaybutton::WriteInfo(const std::string& file) {
    std::string text;
    for (const auto& line : LayerInfoLines(m_projectFile, layerNumber))
        text += line + "\n";
    platform::ReplaceFileContent(file, text);
}

// The button is tested first and works with the menu closed too. An open menu is a child of the
// map frame, not of the button, so the point and the menu's corner are both converted to window
// coordinates before they are compared.
int Tlaybutton::MenuRowAt(int x, int y) const {
    if (rect().contains(x, y))
        return -1;
    if (!m_menu || !m_menu->isVisible())
        return -2;
    const QPoint inParent =
        m_menu->parentWidget() ? mapTo(m_menu->parentWidget()->window(), QPoint(x, y)) : QPoint(x, y);
    const QPoint menuOrigin = m_menu->parentWidget()
                                  ? m_menu->mapTo(m_menu->parentWidget()->window(), QPoint(0, 0))
                                  : m_menu->pos();
    const QRect menuRect(menuOrigin, m_menu->size());
    if (!menuRect.contains(inParent))
        return -2;
    // Division truncates towards zero, so the top two pixels count as row 0 and not as -1. The
    // bottom margin can give an index equal to the number of rows: with three rows of 18, a point
    // 58 down gives 56 / 18 = 3. SetHotItem turns that into -1, while mousePressEvent still takes
    // it as inside the menu.
    return (inParent.y() - menuRect.top() - 2) / RowHeight();
}

// Filled again at each opening, because the "Refresh" row depends on whether the project has
// layers at that moment. A parent that is no Tmanager counts as a project without layers.
void Tlaybutton::BuildRoundMenu() {
    m_menu->Clear();
    auto* manager = dynamic_cast<Tmanager*>(parentWidget());
    m_menu->infoOnTitle = false;
    for (const Tlaymenuitem& item : FileMenuItems(manager && manager->ProjectHasLayers()))
        m_menu->AddItem(item.caption, item.code, item.kind);
}

void Tlaybutton::PlaceMenu() {
    QWidget* manager = parentWidget();
    QWidget* frame = manager && manager->parentWidget() ? manager->parentWidget() : manager;
    if (!frame)
        return;
    TlayInfo* info = m_menu->Info();
    // Qt clips a child to its parent, so inside the narrow button the menu would be cut off.
    // Changing the parent also hides a widget, which is why show() has to come after this.
    m_menu->setParent(frame);
    if (info)
        info->setParent(frame);
    // The menu opens level with the button and moves up when it would pass the frame's bottom. In
    // a frame 600 high, a menu of 150 for a button at 500 goes to 450; one taller than the frame
    // starts at 0.
    const QPoint origin = mapTo(frame, QPoint(0, 0));
    int top = origin.y();
    if (top + m_menu->height() > frame->height())
        top = std::max(frame->height() - m_menu->height(), 0);
    m_menu->move(origin.x() + width(), top);
    // The rows outlive a closing, so the tick of "hide layer" is read from the project file again
    // before the menu shows.
    for (Tlaymenuitem& item : m_menu->Items()) {
        if (item.code == LayerActionHide) {
            std::string hiddenValue;
            IniLower(m_projectFile, section, "hidden", hiddenValue);
            item.checked = hiddenValue == "yes";
        }
    }
    m_menu->setEnabled(true);
    m_menu->show();
    m_menu->raise();
    if (info)
        info->move(m_menu->x() + m_menu->width(), m_menu->y() + 3);
}

void Tlaybutton::SetOpen(bool open) {
    if (!m_menu)
        return;
    if (!open) {
        const bool wasOpen = m_open;
        // Cleared before the other steps, so that events arising during the closing find the menu
        // closed and eventFilter passes them on.
        m_open = false;
        qApp->removeEventFilter(this);
        update();
        // A row left hot would be carried out by the release of the very press that opens the menu
        // next time. This also hides the information box.
        m_menu->SetHotItem(-1);
        m_menu->hide();
        m_menu->setEnabled(false);
        m_menu->setParent(this);
        if (TlayInfo* info = m_menu->Info()) {
            info->hide();
            info->setParent(this);
        }
        releaseMouse();
        // However the menu closes, a layer hidden or shown from it is drawn so.
        if (wasOpen && m_redrawPending)
            PostCommand(1108, 0);
        // Cleared at each closing, so several toggles in one opening lead to a single 1108, and a
        // later closing without a toggle posts none.
        m_redrawPending = false;
        return;
    }
    m_open = true;
    // Keys and window changes reach the open menu before the window's own handling (its
    // shortcuts among them: Escape is also a menu item's key).
    qApp->installEventFilter(this);
    update();
    // Only the "file" menu gets new rows here. A layer's menu keeps the rows added from outside
    // and has just its information box refreshed; a "live" button opens with the rows it has.
    if (section == "file") {
        BuildRoundMenu();
    } else if (layerNumber > 0) {
        // The lines pass through a temporary file that is written, read and removed within this
        // call, so the box shows the sizes as they are at this opening.
        const std::string infoFile = TempFolder() + "info.txt";
        WriteInfo(infoFile);
        if (m_menu->Info())
            m_menu->Info()->LoadFromFile(infoFile);
        platform::RemoveFile(infoFile);
    }
    // Comes last because the placing near the frame's bottom needs the final height of the menu.
    PlaceMenu();
}

// SetOpen does not take the mouse itself. With the grab, moves and presses over the menu or
// elsewhere arrive at the button in its own coordinates, which is what the handlers and MenuRowAt
// expect.
void Tlaybutton::OpenAndCapture() {
    SetOpen(true);
    grabMouse();
}

void Tlaybutton::mousePressEvent(QMouseEvent* event) {
    if (!m_open) {
        OpenAndCapture();
        return;
    }
    // The mouse is the open menu's: a press on a row is its click; one anywhere else (the
    // button itself too) closes the menu, so that the press's own window gets the next.
    const int row =
        MenuRowAt(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
    // A press on a row changes nothing yet; mouseReleaseEvent acts on the hot row that a move has
    // set.
    if (row < 0)
        SetOpen(false);
}

void Tlaybutton::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    const int y = static_cast<int>(event->position().y());
    // -100 stands for no stored position. The first move only stores its point; a second one at
    // most 2 pixels away on both axes counts as resting. From (10,10) to (11,12) opens the menu,
    // from (10,10) to (20,10) just stores the new point.
    if (m_lastX != -100) {
        if (!m_open && std::abs(x - m_lastX) <= 2 && std::abs(y - m_lastY) <= 2) {
            OpenAndCapture();
            return;
        }
        if (m_open) {
            // With the position forgotten, a menu closed by this move opens again only after one
            // move has stored a point and another has come close to it.
            m_lastX = -100;
            m_lastY = -100;
            const int row = MenuRowAt(x, y);
            // Over the button itself the row is -1, which keeps the menu open with no row hot.
            if (row == -2) {
                SetOpen(false);
            } else {
                m_menu->SetHotItem(row);
            }
            return;
        }
    }
    m_lastX = x;
    m_lastY = y;
}

void Tlaybutton::mouseReleaseEvent(QMouseEvent*) {
    if (!m_menu || !m_menu->isVisible() || m_menu->HotRow() < 0)
        return;
    Tlaymenuitem& item = m_menu->Items()[m_menu->HotRow()];
    // Copied before the switch, as the code is still needed after SetOpen has closed the menu.
    const int code = item.code;
    switch (item.kind) {
    case MenuKindCommand:
        SetOpen(false);
        PostCommand(code, 0);
        break;
    case MenuKindCheck:
        item.checked = !item.checked;
        break;
    case MenuKindAction:
        // The menu closes first, so the action starts without the mouse grab and the event filter.
        // Nothing follows the callback, so one that replaces the buttons returns to no code still
        // using this one.
        SetOpen(false);
        if (m_action)
            m_action(layerNumber, code);
        return;
    default:
        break;
    }
    if (code == LayerActionHitable) {
        IniWriteText(m_projectFile, section, "hit-able", item.checked ? "yes" : "no");
        PostCommand(kProjectChanged, 0);
        PostCommand(8689, layerNumber);
        update();
    } else if (code == LayerActionHide) {
        // The button's own flag is written, not the row's tick, and paintEvent greys the caption
        // by it. It has to start with the file's value, or the first toggle would write the state
        // already there.
        hidden = !hidden;
        IniWriteText(m_projectFile, section, "hidden", hidden ? "yes" : "no");
        PostCommand(kProjectChanged, 0);
        PostCommand(8689, layerNumber);
        // The map is redrawn when the menu closes, not at each toggle while it is still open.
        m_redrawPending = true;
        update();
    }
    m_menu->update();
}

bool Tlaybutton::eventFilter(QObject* watched, QEvent* event) {
    if (!m_open)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            SetOpen(false);
            // Returning true ends the key press here, so nothing else reacts to the Escape that
            // closed the menu.
            return true;
        }
        break;
    case QEvent::WindowBlocked:
    case QEvent::ApplicationDeactivate:
        // Closing gives up the mouse grab, which would otherwise keep the mouse from the dialog.
        // The event itself still goes on to its receiver.
        SetOpen(false);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Tlaybutton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_open ? Navy : ButtonGrey);
    if (section == "file" || section == "live") {
        // The disc moves by one unit while the menu is open, as if pressed in.
        const int d = m_open ? 1 : 0;
        painter.setPen(ShadowGrey);
        painter.setBrush(section == "file" ? platform::QColorOf(UiYellow) : platform::QColorOf(UiPaleCyan));
        const int from = ScaledPixels(2 + d);
        const int to = ScaledPixels(12 + d);
        painter.drawEllipse(QRect(QPoint(from, from), QPoint(to, to)));
    } else {
        if (!m_open) {
            painter.setFont(ManagerCaptionFont());
            painter.setPen(hidden ? ShadowGrey : Navy);
            painter.save();
            // After the turn by -90 degrees the text runs upwards from a point just above the
            // bottom edge, and the y axis points to the right, so the ascent is the distance from
            // the left edge to the baseline.
            painter.translate(0, height() - ScaledPixels(5));
            painter.rotate(-90);
            painter.drawText(0, painter.fontMetrics().ascent(), QString::fromStdString(m_caption));
            painter.restore();
        }
        // Both keys are read from the project file at each painting, so a toggle of "hit-able"
        // shows after a plain update().
        std::string hitable;
        IniLower(m_projectFile, section, "hit-able", hitable);
        std::string depth;
        IniText(m_projectFile, section, "colour depth", depth);
        const int icon =
            LayerButtonIcon(fileType, hitable == "yes", depth == "none" ? 1 : ParseInteger(depth));
        if (icon >= 0 && m_imageList && icon < static_cast<int>(m_imageList->size()))
            painter.drawPixmap(2, 2, (*m_imageList)[icon]);
    }
    // Exchanging the light and dark edges makes the open button look sunken.
    const QColor lightEdge = m_open ? ShadowGrey : QColor(Qt::white);
    const QColor darkEdge = m_open ? QColor(Qt::white) : ShadowGrey;
    painter.setPen(lightEdge);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(darkEdge);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

// The order has to match the numbers returned by LayerButtonIcon and LayerMenuItemIcons. Index 3
// stays transparent, so that the hit-able drawing keeps index 4.
std::vector<QPixmap> MakeLayerKindIcons() {
    const int side = ScaledPixels(12);
    std::vector<QPixmap> icons;
    for (int index = 0; index < 5; ++index) {
        QPixmap icon(side, side);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPolygonF line{
            {1.0, side - 2.0}, {side * 0.4, side * 0.35}, {side * 0.65, side * 0.7}, {side - 1.0, 1.0}};
        switch (index) {
        case 0:
            painter.setPen(QPen(Navy, 1.5));
            painter.drawPolyline(line);
            break;
        case 1:
            painter.fillRect(0, 0, side / 2, side / 2, Qt::red);
            // The second half takes side - side / 2, so an odd side leaves no gap: 13 is split
            // into 6 and 7.
            painter.fillRect(side / 2, 0, side - side / 2, side / 2, Qt::green);
            painter.fillRect(0, side / 2, side / 2, side - side / 2, Qt::blue);
            painter.fillRect(side / 2, side / 2, side - side / 2, side - side / 2, Qt::yellow);
            break;
        case 2:
            painter.fillRect(0, 0, side, side, Qt::white);
            painter.fillRect(0, 0, side / 2, side / 2, Qt::black);
            painter.fillRect(side / 2, side / 2, side - side / 2, side - side / 2, Qt::black);
            break;
        case 4:
            painter.setPen(QPen(Navy, 1.5));
            painter.drawPolyline(line);
            painter.setPen(QPen(Qt::red, 1.5));
            // The circle is centred on the second point of the line, marking it as something that
            // can be hit.
            painter.drawEllipse(QPointF(side * 0.4, side * 0.35), side * 0.25, side * 0.25);
            break;
        default:
            break;
        }
        icons.push_back(icon);
    }
    return icons;
}
