// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nCursors.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

#include <QApplication>
#include <QBitmap>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

// Draws the program's mouse cursors, keeps which one belongs to which slot, and takes pictures of
// windows or the screen. A cursor is found by name in a fixed table and painted afresh from a
// shape and a mark whenever it is needed; the slots hold only names. ScreenCursor turns a slot
// into a Qt cursor, while DrawToolCursor paints the cursor of CurrentToolNumber into a picture.
// The grab routines all lead to GrabScreen, which gets its image from GrabPicture and sends it to
// a file or the clipboard.
int32_t CurrentToolNumber = 0;

namespace {

// ---- the pictures

enum class Shape { Arrow, Cross, Hand, Magnifier, Pencil };

struct CursorDrawing {
    const char* name;
    Shape shape;
    const char* mark; // a short text in the lower right corner that tells the tools apart
};

// Every cursor the program has. The pictures are drawn here, a shape and a small mark each.
constexpr CursorDrawing kDrawings[] = {
    {"T700", Shape::Cross, ""},         {"c_zoom", Shape::Magnifier, "+"}, {"c_hand", Shape::Hand, ""},
    {"T703", Shape::Cross, "?"},        {"T704", Shape::Cross, "04"},      {"T706", Shape::Cross, "06"},
    {"T710", Shape::Cross, "10"},       {"T711", Shape::Cross, "11"},      {"T714", Shape::Cross, "14"},
    {"c_angle", Shape::Cross, "<"},     {"c_draw", Shape::Pencil, ""},     {"T740", Shape::Pencil, "40"},
    {"T741", Shape::Pencil, "41"},      {"T742", Shape::Pencil, "42"},     {"T743", Shape::Pencil, "43"},
    {"T748", Shape::Pencil, "48"},      {"T749", Shape::Pencil, "49"},     {"T750", Shape::Cross, "F"},
    {"T751", Shape::Arrow, "51"},       {"T752", Shape::Arrow, "52"},      {"T753", Shape::Arrow, "53"},
    {"T754", Shape::Arrow, "54"},       {"T762", Shape::Pencil, "62"},     {"T763", Shape::Pencil, "63"},
    {"c_dim", Shape::Cross, "|-|"},     {"C_SNAP", Shape::Cross, "S"},     {"C_SELECT", Shape::Arrow, "+"},
    {"c_drag", Shape::Hand, "3D"},      {"c_dragz", Shape::Hand, "Z"},     {"c_dragp", Shape::Hand, "P"},
    {"ARROWCROSS", Shape::Arrow, "+"},  {"HAND", Shape::Hand, ""},         {"DRAG", Shape::Hand, "<>"},
    {"DRAG2", Shape::Hand, "2"},        {"PANDRAG", Shape::Hand, "+"},     {"ZOOM", Shape::Magnifier, "+"},
    {"ZOOMOUT", Shape::Magnifier, "-"},
};

// The shapes, hot spots and mark box in Draw are fixed pixel positions for this size, so changing
// it alone would not scale the pictures.
constexpr int kSize = 32;

void Outline(QPainter& painter, const QPainterPath& path) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
}

// The arrow and the pencil have their tips at (0, 0) and leave the hot spot at the default of
// TCursorPicture; the other shapes set their own.
TCursorPicture Draw(Shape shape, const std::string& mark) {
    TCursorPicture picture;
    picture.image = QImage(kSize, kSize, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be cleared before anything is painted.
    picture.image.fill(Qt::transparent);
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (shape) {
    case Shape::Arrow: {
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(0, 16);
        path.lineTo(4, 12);
        path.lineTo(7, 19);
        path.lineTo(10, 18);
        path.lineTo(7, 11);
        path.lineTo(12, 11);
        path.closeSubpath();
        Outline(painter, path);
        break;
    }
    case Shape::Cross:
        // The wide white lines go first and leave a white rim round the thin black ones, so the
        // cross shows on dark and light maps alike.
        painter.setPen(QPen(Qt::white, 3));
        painter.drawLine(15, 2, 15, 28);
        painter.drawLine(2, 15, 28, 15);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(15, 2, 15, 28);
        painter.drawLine(2, 15, 28, 15);
        picture.hotX = 15;
        picture.hotY = 15;
        break;
    case Shape::Hand: {
        QPainterPath path;
        path.addRoundedRect(6, 12, 16, 14, 4, 4);
        for (int finger = 0; finger < 4; ++finger)
            path.addRoundedRect(6 + finger * 4, 4 + (finger == 0 || finger == 3 ? 3 : 0), 4, 12, 2, 2);
        // The fingers overlap the palm. Winding fill with simplified() joins them into one
        // outline; otherwise the inner edges would be drawn as lines across the hand.
        path.setFillRule(Qt::WindingFill);
        Outline(painter, path.simplified());
        picture.hotX = 14;
        picture.hotY = 14;
        break;
    }
    case Shape::Magnifier: {
        // The handle is drawn before the lens, whose white fill then covers the end that reaches
        // inside it.
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(17, 17, 27, 27);
        QPainterPath lens;
        lens.addEllipse(2, 2, 17, 17);
        Outline(painter, lens);
        picture.hotX = 10;
        picture.hotY = 10;
        break;
    }
    case Shape::Pencil: {
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(9, 4);
        path.lineTo(26, 21);
        path.lineTo(21, 26);
        path.lineTo(4, 9);
        path.closeSubpath();
        Outline(painter, path);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(0, 0, 5, 5);
        break;
    }
    }
    if (!mark.empty()) {
        QFont font = painter.font();
        font.setPixelSize(9);
        font.setBold(true);
        painter.setFont(font);
        // The box spans x 14 to 31 and y 20 to 31, the lower right corner of the picture. Its
        // partly transparent white keeps the mark readable over the shape.
        const QRect box(14, 20, 18, 12);
        painter.fillRect(box, QColor(255, 255, 255, 200));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(mark));
    }
    return picture;
}

// Names match without regard to case, so "hand" finds "HAND". The pointer leads into the constant
// table and stays valid; an unknown name gives null.
const CursorDrawing* FindDrawing(const std::string& name) {
    const std::string wanted = LowerText(name);
    for (const auto& drawing : kDrawings)
        if (LowerText(drawing.name) == wanted)
            return &drawing;
    return nullptr;
}

// ---- the table

std::map<int, std::string>& CursorSlots() {
    // Created on first use, so it exists when the static initialiser further down fills the first
    // slots.
    static std::map<int, std::string> table;
    return table;
}

QPointer<QWidget>& MainForm() {
    // QPointer does not own the form and turns null when the form is destroyed, so MainFormWidget
    // never returns a dangling pointer.
    static QPointer<QWidget> form;
    return form;
}

// The order in which the map frame loads its tools' cursors.
constexpr int32_t kToolOrder[] = {13, 1,  2,  3,  4,  20, 7,  24,   23, 22, 31, 25, 5,
                                  12, 21, 43, 44, 45, 26, 14, 59,   60, 61, 62, 27, 64,
                                  66, 6,  8,  10, 63, 9,  11, 1138, 80, 81, 82, 83};

} // namespace

// On an unknown name the result is false and the picture is left untouched.
bool CursorResource(const std::string& name, TCursorPicture& picture) {
    const CursorDrawing* drawing = FindDrawing(name);
    if (!drawing)
        return false;
    picture = Draw(drawing->shape, drawing->mark);
    return true;
}

TCursorPicture StockCursorPicture(int slot) {
    switch (slot) {
    case kStockHandPoint: {
        // The drawn hand has its hot spot in the palm at (14, 14); for pointing it moves up to the
        // fingers.
        TCursorPicture hand = Draw(Shape::Hand, "");
        hand.hotX = 7;
        hand.hotY = 4;
        return hand;
    }
    case -3:
        return Draw(Shape::Cross, "");
    default:
        return Draw(Shape::Arrow, "");
    }
}

// An unknown name leaves the slot as it was. The slot stores the spelling of the table, not the
// one passed in.
void SetScreenCursor(int slot, const std::string& resourceName) {
    const CursorDrawing* drawing = FindDrawing(resourceName);
    if (drawing)
        CursorSlots()[slot] = drawing->name;
}

std::string ScreenCursorName(int slot) {
    const auto found = CursorSlots().find(slot);
    return found == CursorSlots().end() ? std::string() : found->second;
}

// Negative slots are stock cursors and go to Qt's own shapes; the others go through the slot
// table. A slot that was never filled ends as the plain arrow.
QCursor ScreenCursor(int slot) {
    if (slot < 0) {
        switch (slot) {
        case -3:
            return QCursor(Qt::CrossCursor);
        case -4:
            return QCursor(Qt::IBeamCursor);
        case -11:
            return QCursor(Qt::WaitCursor);
        case -18:
            return QCursor(Qt::ForbiddenCursor);
        case kStockHandPoint:
            return QCursor(Qt::PointingHandCursor);
        default:
            return QCursor(Qt::ArrowCursor);
        }
    }
    TCursorPicture picture;
    if (!CursorResource(ScreenCursorName(slot), picture))
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(picture.image), picture.hotX, picture.hotY);
}

// Several tools share a picture, and a number not listed gets the "T700" cross. Of the tools in
// kToolOrder only 13 takes that way. A name returned here must also stand in kDrawings, or
// SetScreenCursor ignores it.
std::string CursorNameOfTool(int32_t toolNumber) {
    switch (toolNumber) {
    case 1:
        return "c_zoom";
    case 2:
        return "c_hand";
    case 3:
    case 4:
        return "T703";
    case 5:
    case 12:
        return "T710";
    case 6:
        return "T711";
    case 7:
        return "c_angle";
    case 8:
        return "T714";
    case 9:
        return "T704";
    case 10:
        return "T706";
    case 11:
    case 83:
    case 1138:
        return "c_draw";
    case 14:
    case 26:
        return "T750";
    case 20:
        return "T740";
    case 21:
        return "T741";
    case 22:
        return "T742";
    case 23:
        return "T743";
    case 24:
        return "T748";
    case 25:
        return "T749";
    case 27:
        return "T762";
    case 31:
        return "T763";
    case 43:
    case 44:
    case 45:
        return "c_dim";
    case 59:
    case 60:
        return "T751";
    case 61:
        return "T752";
    case 62:
        return "T753";
    case 63:
        return "T754";
    case 64:
        return "C_SNAP";
    case 66:
        return "C_SELECT";
    case 80:
        return "c_drag";
    case 81:
        return "c_dragz";
    case 82:
        return "c_dragp";
    default:
        return "T700";
    }
}

// The array is static, so the caller must not free it; count receives its length.
const int32_t* ToolCursorOrder(int& count) {
    count = static_cast<int>(std::size(kToolOrder));
    return kToolOrder;
}

// This also replaces slots 1 to 4 set by LoadStartCursors: slot 1 changes from "ARROWCROSS" to
// "c_zoom". Calling LoadStartCursors afterwards would bring the start cursors back.
void LoadToolCursors() {
    for (const int32_t tool : kToolOrder)
        SetScreenCursor(tool, CursorNameOfTool(tool));
    RegisterCommandMessages();
}

void LoadStartCursors() {
    static const char* const names[] = {"ARROWCROSS", "HAND", "DRAG", "PANDRAG"};
    for (int slot = 1; slot <= 4; ++slot)
        SetScreenCursor(slot, names[slot - 1]);
}

namespace {
// The program's start fills the first slots, as the module's start-up does.
const bool g_startCursors = (LoadStartCursors(), true);
} // namespace

void DrawToolCursor(TDC& dc, int x, int y) {
    TCursorPicture picture;
    // Negative numbers are stock cursors, and StockCursorPicture always yields a picture. Other
    // numbers are looked up by tool name, and nothing is drawn when that fails.
    if (CurrentToolNumber < 0)
        picture = StockCursorPicture(CurrentToolNumber);
    else if (!CursorResource(CursorNameOfTool(CurrentToolNumber), picture))
        return;
    // The hot spot lands 3 pixels right of and below the given point: for x = 100 and a cross with
    // hotX 15, left is 88 and the picture reaches to 120.
    const int left = x - picture.hotX + 3;
    const int top = y - picture.hotY + 3;
    dc.StretchImage(left, top, left + picture.image.width(), top + picture.image.height(), picture.image);
}

// ---- screen grabs

void SetMainFormWidget(QWidget* form) {
    MainForm() = form;
}

QWidget* MainFormWidget() {
    return MainForm().data();
}

// Translates Qt's modifiers into the bits that ScreenGrabKey tests; other modifiers are dropped.
int ShiftBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ssShift;
    if (modifiers & Qt::AltModifier)
        bits |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        bits |= ssCtrl;
    return bits;
}

void ScreenGrabKey(QWidget* control, int key, int shift) {
    // Ctrl and Alt must both be down, so each is tested by itself; one test on the combined bits
    // would accept either. S then grabs the control with the cursor, W without it, and Z the main
    // form with the cursor.
    if ((shift & ssCtrl) == 0 || (shift & ssAlt) == 0)
        return;
    switch (std::toupper(key)) {
    case 'S':
        GrabToTempFile(control, true);
        break;
    case 'W':
        GrabToTempFile(control, false);
        break;
    case 'Z':
        if (MainFormWidget())
            GrabToTempFile(MainFormWidget(), true);
        break;
    default:
        break;
    }
}

// The parts are simply joined, so the cache folder must end with a separator, as this result does.
std::string GrabFolder() {
    return platform::UserCacheFolder() + "ktx/grab/";
}

// The name is fixed, so a new grab takes the place of the one before.
std::string GrabFilePath() {
    return GrabFolder() + "aaa_grab.bmp";
}

void GrabToTempFile(QWidget* control, bool drawCursor) {
    const std::string folder = GrabFolder();
    // Without the folder the grab is dropped silently. The permissions are narrowed before
    // GrabScreen writes, so the picture is not put into a folder still open to others.
    if (!CreateFolderPath(folder))
        return;
    // Grabs show whatever was on the screen: the folder is the user's alone.
    QFile::setPermissions(QString::fromStdString(folder),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GrabScreen(control, drawCursor, GrabFilePath());
}

void GrabToClipboard(QWidget* control) {
    // An empty file name makes GrabScreen choose the clipboard.
    GrabScreen(control, false, std::string());
}

QImage GrabPicture(QWidget* control, bool drawCursor) {
    // DrawToolCursor reads this global, so the grab shows the pointing hand whatever tool was in
    // use. The value stays after the grab.
    CurrentToolNumber = kStockHandPoint;
    const QPoint mouse = QCursor::pos();
    QImage picture;
    QPoint cursorAt = mouse;
    if (control) {
        // The control paints itself into the picture, so a grab shows it even where other
        // windows cover it or the desktop refuses screen copies.
        picture = control->grab().toImage().convertToFormat(QImage::Format_RGB888);
        // On a scaled display the grab can come in device pixels: a control of 400 by 300 at
        // factor 2 gives 800 by 600. Bringing it back to the control's size keeps it in step with
        // the cursor position, which is in the control's units.
        if (picture.size() != control->size())
            picture = picture.scaled(control->size());
        cursorAt = control->mapFromGlobal(mouse);
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            picture = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888);
        // A refused screen copy becomes a black picture of the screen's size. Only without a
        // screen does the picture stay null, and callers must check for that.
        if (picture.isNull() && screen) {
            picture = QImage(screen->size(), QImage::Format_RGB888);
            picture.fill(Qt::black);
        }
    }
    if (drawCursor && !picture.isNull()) {
        platform::PainterCanvas canvas(&picture);
        DrawToolCursor(canvas, cursorAt.x(), cursorAt.y());
    }
    return picture;
}

void GrabScreen(QWidget* control, bool drawCursor, const std::string& file) {
    const QImage picture = GrabPicture(control, drawCursor);
    if (picture.isNull())
        return;
    if (!file.empty()) {
        // The BMP is built in memory first, so a failed encoding returns before the existing file
        // is touched.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "BMP"))
            return;
        platform::ReplaceFileContent(file, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    } else if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->setImage(picture);
    }
    // A null picture or a failed encoding returns earlier, without the beep.
    QApplication::beep();
}
