// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "platform/WindowMessages.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

struct gobRec;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidgetItem;
class QWidget;

// Small routines nearly every window and tool uses, the internal command messages and the
// interface state shared by the whole program. User-interface thread only.

// ---- internal command messages
//
// Every window asks the main window for work with the registered message "wm_kartolo":
// wParam the command number, lParam its argument (a number, two 16-bit halves low first, or a
// global atom holding a text). "wm_kartolo_command" is the door for other programs.

extern uint32_t InternalCommandMessage; // 0 until registered
extern uint32_t OutsideCommandMessage;  // 0 until registered
constexpr int32_t DialogOpeningCommand = 1163;

// Registers both names and stores their numbers (done when the tool cursors are loaded).
void RegisterCommandMessages();
// The window of the application's main form; 0 while there is none. Set by the main window.
void SetMainFormWindow(platform::WindowId window);
platform::WindowId MainFormWindow();

// Posts the internal command to the main form's window (the application's window while there
// is no main form); true when the message was accepted. Runs later, from the event loop.
bool PostCommand(int32_t command, intptr_t argument);
// Sends it and returns when the handler has finished; the handler's result is not passed back.
// Does nothing without an application object.
void SendCommand(int32_t command, intptr_t argument);

// ---- shared interface state

extern double ScreenScalingFactor; // starts at 0.999; fixed by the first preference load
extern int SystemCaptionHeight;    // from the desktop when the unit starts
extern int SystemBorderWidth;
extern double TextMagnification;   // percent; 100 at start
extern double ScreenCalibrationOn; // on when not 0
extern double ScreenCalibrationMM;
extern int32_t ScreenCalibrationPixels;
extern bool DraftMode;
// Program-wide grey drawing: fills are drawn in the mean of their red, green and blue.
extern bool GreyDrawing;
// 0 while drawing to the screen; 1 or 2 while the map frame renders its view as a vector image
// (then multi-ring polygons are drawn with one poly-polygon call).
extern int DrawingOutputMode;
extern bool DbaseOemText;            // true at start
extern std::string ItemTextOverride; // shown by the next owner-drawn item, then cleared

// ---- numbers

int DecimalsNeeded(int maxDecimals, double x);
int DecimalsOf(double x);
int DisplayDecimals(double x);
std::string FormatReal(int decimals, double x);
std::string IntegerWithThousands(int64_t n);
// The same with a given separator (the locale's in the routine above).
std::string IntegerWithThousandsSeparator(int64_t n, char separator);
int32_t ParseInteger(const std::string& text);
double ParseReal(const std::string& text);
// Take the text of an edit box only while the user types in it.
bool EditReal(QLineEdit* control, double& x);
bool EditInteger(QLineEdit* control, int32_t& n);
// The test behind `EditReal` and `EditInteger`, without the focus.
bool EditTextReal(const std::string& text, char decimalSeparator, double& x);
bool EditTextInteger(const std::string& text, int32_t& n);

// ---- item tags (kept in the item's user data) and tree data

int AddTagged(QListWidget* list, const std::string& text, int tag);
void SetTagAt(QListWidget* list, int index, int tag);
int TagAt(const QListWidget* list, int index);
int IndexOfTag(const QListWidget* list, int tag);
int AddTagged(QComboBox* list, const std::string& text, int tag);
void SetTagAt(QComboBox* list, int index, int tag);
int TagAt(const QComboBox* list, int index);
int IndexOfTag(const QComboBox* list, int tag);
void SetNodeData(QTreeWidgetItem* node, void* data);
void* NodeData(const QTreeWidgetItem* node);

// ---- owner drawing (on a device context; the caller passes what the control knows)

// A rectangle of a device context (left, top, right, bottom).
using TRect = platform::CanvasRect;

// Owner-draw state bits.
constexpr int kItemSelected = 1;
constexpr int kItemGrayed = 2;

// What `DrawListItemByKind` needs of the list and the item.
struct TListItemInfo {
    std::string text;
    int index = 0;
    int tag = 0;
    bool enabled = true;
    bool multiSelect = false;
};

void FillRect(TDC& dc, const TRect& rectangle);
void DrawTabCaption(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected, bool enabled);
void DrawTickedTabCaption(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected);
void DrawTick(TDC& dc, int x, int y);
void DrawListItemByKind(TDC& dc, const TListItemInfo& item, const TRect& rectangle, int state, int kind);
void DrawComboItem(TDC& dc, const TListItemInfo& item, const TRect& rectangle, int state);
// A control of the class "TListBox" is drawn by kind 0, any other (combo boxes) as a combo item.
void DrawListEntry(TDC& dc, const std::string& controlClass, const TListItemInfo& item,
                   const TRect& rectangle, int state);
void DrawListItemText(TDC& dc, const std::string& controlClass, const TListItemInfo& item,
                      const TRect& rectangle, int state, const std::string& text);
void PaintFormFrame(TDC& dc, const TRect& client, TColorRef formColour, TColorRef colour, bool sizeable);

// ---- labels and text measure

std::string ShortenToWidth(TDC& dc, const TRect& rectangle, const std::string& text);
int TextWidthOn(TDC& dc, const std::string& text);
void FitLabelText(QLabel* label, const std::string& text);

// ---- controls and windows

void ShowIfInSet(QWidget* control, int index, const std::bitset<256>& set);
void PlaceControl(QWidget* control, QWidget* parent, int left, int top, int width, int height);
void FocusIfVisible(QWidget* control);
void CentreOnScreen(QWidget* form, int width, int height);
// Waits one double-click interval of the desktop (re-read while waiting) and answers whether
// the left button was double-clicked on the window meanwhile. The wait runs a local event loop,
// so the program keeps painting; a double-click seen is held back during the wait and handed to
// the window afterwards, as if it had waited in the queue.
bool WaitForDoubleClick(QWidget* window);
// Escape is down now or was pressed since the last ask.
bool EscapePressed();
// The program and its arguments `ActivateOrRun` starts for the parameters.
std::vector<std::string> ActivateCommandLine(const std::string& program, const std::string& parameters);
void ActivateOrRun(const std::string& windowClass, const std::string& program, const std::string& parameters);
template <typename T> void FreeAndClear(std::unique_ptr<T>& object) {
    object.reset();
}
void DoNothing();
void IgnoreEvent(void* sender, intptr_t argument);

// ---- screen measures

double PixelsPerMM();
double ZoomedPixelsPerMM();
int ScaledPixels(double n);
int ScaledBaseFontHeight();

// ---- colours, extents, angles

TColorRef BlendColours(TColorRef first, TColorRef second, double percent);
void ResetExtents(double& minX, double& minY, double& maxX, double& maxY);
void GrowExtents(double x, double y, double& minX, double& minY, double& maxX, double& maxY);
double NormaliseAngle(double angle);
// True for the kinds line (1), polygon (2) and point symbol (3).
bool HasBasicKindCode(int kind);
// The same for a drawing object; false for none.
bool HasBasicKind(const gobRec* object);

// ---- files and texts

std::string PathBesideProject(const std::string& projectFile, const std::string& name);
void PlainCopyFile(const std::string& source, const std::string& target);
bool NameIsAcceptable(const std::string& text);
void SplitQuotedField(std::string& line, std::string& field);

// ---- bitmaps

void StretchBitmapTo(TDC& dc, const TRect& rectangle, const QImage& bitmap);
// Draws the bitmap as large as fits, centred, keeping its shape; the rectangle it covers goes to
// `used`. Without `clearFirst` the strips it leaves are filled with the brush.
void DrawBitmapFitted(const QImage& bitmap, TDC& dc, const TRect& rectangle, bool clearFirst, TRect& used);
void ShowBitmapFile(const std::string& file, TDC& dc, const TRect& rectangle, TRect& used);

// ---- developer aid

// Copies a work file into the debug folder when that folder existed at the first call. A name
// without a point takes the extension the file-type registry gives the file's type.
void DebugCopy(const std::string& file, const std::string& name);
// The folder `DebugCopy` copies into (a private folder under the user's cache folder).
std::string DebugCopyFolder();
