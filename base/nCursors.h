// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QImage>
#include <Qt>

#include <cstdint>
#include <string>

class QCursor;
class QWidget;

// The map tools' mouse cursors, the shared screen-cursor table, and the screen grabs that every
// dialog offers for the manual (Ctrl+Alt+S, Ctrl+Alt+W, Ctrl+Alt+Z).
//
// The table maps a cursor number to a cursor: positive slots hold the program's cursors by
// resource name, negative ones stand for the desktop's stock cursors (-21 the pointing hand).
// A control shows a tool's cursor by taking `ScreenCursor` of the tool's number. User-interface
// thread only.

// The map panel's current tool (0 until it sets one); a screen grab sets it to -21.
extern int32_t CurrentToolNumber;

constexpr int kStockHandPoint = -21;

// ---- cursor resources (pictures of our own, drawn when first asked for)

struct TCursorPicture {
    QImage image; // 32 x 32, transparent where the cursor shows nothing
    int hotX = 0;
    int hotY = 0;
};

// The picture of a named cursor; names are matched without regard to case. False for a name the
// program does not have.
bool CursorResource(const std::string& name, TCursorPicture& picture);
// The picture of a stock slot (negative numbers); the arrow for those the program does not draw.
TCursorPicture StockCursorPicture(int slot);

// ---- the screen-cursor table

// Slot n takes the named cursor resource (an unknown name leaves the slot as it was).
void SetScreenCursor(int slot, const std::string& resourceName);
// The resource name a positive slot holds; empty when nothing was loaded there.
std::string ScreenCursorName(int slot);
// The cursor of a slot: a loaded resource, a stock cursor, or the arrow. Needs the application.
QCursor ScreenCursor(int slot);

// ---- tool cursors

std::string CursorNameOfTool(int32_t toolNumber);
// The tool numbers `LoadToolCursors` fills, in its order.
const int32_t* ToolCursorOrder(int& count);
// Fills the tools' slots, then registers the two command messages (nUtils.h).
void LoadToolCursors();
// The cursors of the program's start: slots 1 to 4.
void LoadStartCursors();
// Draws the current tool's cursor (the stock entry while `CurrentToolNumber` is negative) so that
// its hot spot falls 3 pixels right of and below (x, y).
void DrawToolCursor(TDC& dc, int x, int y);

// ---- screen grabs

// The main form's widget, which Ctrl+Alt+Z grabs; set by the main window beside
// `SetMainFormWindow` (nUtils.h). Held weakly: it reads empty once the form is gone.
void SetMainFormWidget(QWidget* form);
QWidget* MainFormWidget();

// Shift state bits of a key event.
enum TShiftBits : int { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
int ShiftBits(Qt::KeyboardModifiers modifiers);

// The key handler dialogs and floating windows call from their key-down events: with Ctrl and
// Alt held (Shift not looked at), "S" grabs the control with the cursor, "W" without, "Z" the
// main form with the cursor (only while there is one).
void ScreenGrabKey(QWidget* control, int key, int shift);
// The private per-user folder grabs go to (under the user's cache folder, mode 0700), and the
// file name in it.
std::string GrabFolder();
std::string GrabFilePath();
// Grabs into `GrabFilePath`, making the folder when missing.
void GrabToTempFile(QWidget* control, bool drawCursor);
// Grabs the control onto the clipboard, without cursor.
void GrabToClipboard(QWidget* control);
// Grabs the control (or the whole screen without one) into a 24-bit bitmap, draws the pointing
// hand at the mouse when asked, and saves it as a bitmap file (replacing an older one) or,
// without a file, puts it on the clipboard. Beeps when done.
void GrabScreen(QWidget* control, bool drawCursor, const std::string& file);
// The picture `GrabScreen` takes, before it is stored.
QImage GrabPicture(QWidget* control, bool drawCursor);
