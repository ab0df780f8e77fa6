// SPDX-License-Identifier: GPL-3.0-or-later
// Box editing on the map panel: painting from the box's bitmap, moving and resizing with the
// mouse, the location box of a zoom box, and the push buttons of a button box.
#include "layout/nFurniture.h"

#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "layout/nDlgFurn.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

// Ties a furniture box to the mouse and to the panel's canvas. Hovering sets dragMode from the
// edge near the pointer, a left press in the furniture tool raises FurnitureState.boxDragging,
// moves call MoveTo, ResizeWidth or ResizeHeight, and the release lowers the flag, then calls
// onChange and onSave. The boxes share that flag: while it is up, Paint draws frames instead of
// contents. With another tool, a click on a location map or zoom box becomes a ground point and
// posted commands. TlocBox runs its own drag under the same flag, and RunButton carries out the
// command behind a button.
constexpr int kEdgeReach = 4;
constexpr int kFurnitureTool = 9;
constexpr int kDataQueryTool = 3;
constexpr int kOpaque = 3;
constexpr int kShadowBorder = 6;
constexpr int kButtonStep = 25;
constexpr int kButtonHeight = 23;
constexpr int kSetCentreX = 9681;
constexpr int kSetCentreY = 9682;
constexpr int kGoToCentre = 1108;
constexpr int kZoomWindowQuery = 1146;
constexpr int kZoomWindowPointer = 1147;
// "wm_kartolo_command" wParams that open a project and a media file.
constexpr intptr_t kOpenFileRequest = 8;
constexpr intptr_t kOpenMediaRequest = 9;
constexpr size_t kAtomFileName = 254;

// For these kinds, once aspectRatio is above zero, ResizeWidth and ResizeHeight derive the second
// side from the dragged one. mouseMoveEvent asks the same question to decide which stored
// millimetre values are out of date.
bool KeepsAspect(int32_t kind) {
    return kind == FurnitureBitmap || kind == FurnitureBullsEye || kind == FurnitureLocationMap ||
           kind == FurnitureEmf || kind == FurnitureDoc;
}

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// Without a callback the answer is -1, which differs from kFurnitureTool, so such a box can be
// neither dragged nor edited.
int ToolNow(const Tfurniture& box) {
    return box.currentTool ? box.currentTool() : -1;
}

// The file name travels as a global atom, because a posted message carries only two numbers. Atom
// names may hold at most 255 characters, hence the cut at kAtomFileName.
void SendOpenRequest(intptr_t request, const std::string& file) {
    const uint16_t atom = platform::GlobalAddAtom(file.substr(0, kAtomFileName));
    if (atom == 0)
        return;
    const uint32_t message = platform::RegisterWindowMessage("wm_kartolo_command");
    // The receiver deletes the atom; without a receiver nobody else will.
    if (MainFormWindow() == 0 ||
        !platform::PostMessage(MainFormWindow(), message, static_cast<platform::MessageParam>(request), atom))
        platform::GlobalDeleteAtom(atom);
}

// A program a project names runs only after the user agreed to it once; the agreement is kept
// per project and program in the user's configuration.
bool ProgramAgreed(const std::string& project, const std::string& program, const std::string& parameters) {
    const std::string file = ConfigFolder + "ktd.ini";
    const std::string key = project + "|" + program;
    // A stored yes answers without a question. A refusal is not stored, so the next call asks
    // again.
    if (IniYesNo(file, "Button programs", key, false))
        return true;
    platform::MessageBoxRequest request;
    request.caption = "Kartolo";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    // No is preselected, so pressing Enter out of habit does not start the program.
    request.defaultButton = platform::AnswerNo;
    request.text = "This project's button starts the program\n" + program + "\nwith the arguments\n" +
                   (parameters.empty() ? std::string("(none)") : parameters) + "\n\nStart it?";
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return false;
    IniWriteYesNo(file, "Button programs", key, true);
    return true;
}

} // namespace

// The null brush leaves the inside of the frame unpainted. Pen and mix mode go back to what they
// were, while the brush is left solid white whatever it was before.
void Tfurniture::DrawDragFrame(platform::DeviceContext& canvas, int dx, int dy) {
    const int oldMix = canvas.SetMixMode(platform::MixCopyPen);
    platform::PenSpec pen;
    pen.colour = platform::RgbColour(0, 0, 255);
    const auto oldPen = canvas.SelectPen(pen);
    canvas.SelectBrush({platform::BrushStyle::Null});
    canvas.Rectangle(x() + dx, y() + dy, x() + dx + width(), y() + dy + height());
    canvas.SelectPen(oldPen);
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    canvas.SetMixMode(oldMix);
}

// Draws in the parent's coordinates, so the box appears on the panel's canvas at x(), y(). The
// contents are kept in bitmap and only copied out as long as nothing about them has changed.
void Tfurniture::Paint(platform::DeviceContext& canvas, const QImage* underneath) {
    if (FurnitureState.scaleChangePending)
        return;
    if (FurnitureState.boxDragging) {
        DrawDragFrame(canvas, 0, 0);
        return;
    }
    if (width() <= 0 || height() <= 0)
        return;
    // The kept bitmap is reused only for an opaque box of unchanged size and look. Any other
    // background is redrawn on each paint, since the map underneath may have changed.
    if (bitmap.size() != size() || background != kOpaque || lookChanged) {
        lookChanged = false;
        bitmap = QImage(size(), QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        if (underneath && !underneath->isNull()) {
            QPainter copier(&bitmap);
            // The part of the panel image under the box is copied first, so that whatever Draw
            // leaves open shows the map and not white.
            copier.drawImage(QPoint(0, 0), *underneath, geometry());
        }
        platform::PainterCanvas boxCanvas(&bitmap);
        Draw(boxCanvas, false, 0);
    }
    canvas.StretchImage(x(), y(), x() + width(), y() + height(), bitmap);
    if (borderStyle == kShadowBorder) {
        const int oldMix = canvas.MixModeNow();
        DrawBoxShadow(canvas, {x(), y(), x() + width(), y() + height()}, PixelsPerMM());
        canvas.SetMixMode(oldMix);
    }
}

// The buttons are placed in the same coordinates as the box, not relative to it, so they have to
// be moved along with it here.
void Tfurniture::MoveTo(int left, int top, int w, int h) {
    setGeometry(left, top, w, h);
    if (kind == FurnitureZoom && onChange)
        onChange();
    if (kind == FurnitureButton) {
        // The first button starts 25 pixels down when there is a title and 4 without one. For a
        // titled box at top 100 the buttons lie at 125, 150 and so on, each 23 high with 2 pixels
        // between them.
        const int start = title.empty() ? kButtonStep - 21 : kButtonStep;
        for (size_t k = 0; k < buttons.size(); ++k)
            if (buttons[k])
                buttons[k]->setGeometry(left + 4, top + start + kButtonStep * static_cast<int>(k), w - 8,
                                        kButtonHeight);
    }
}

// Drag mode 4 means the left edge, where a positive dx makes the box narrower; any other mode is
// treated as the right edge. A width that would reach zero is refused and the box stays as it is.
void Tfurniture::ResizeWidth(int dx) {
    const bool rightEdge = dragMode != 4;
    const int w = rightEdge ? width() + dx : width() - dx;
    if (w <= 0)
        return;
    int h = height();
    const int b = Round(borderWidthMM * pixelsPerMM);
    if (KeepsAspect(kind) && aspectRatio > 0) {
        // The ratio applies to the inside without the border. With a border of 2 pixels and a
        // ratio of 2, a width of 204 leaves 200 inside, which gives 100 and a height of 104.
        h = Round((w - 2 * b) / aspectRatio + 2 * b);
    } else if (kind == FurnitureZoom && locBox) {
        // The zoom grows by the same factor as the width. This has to come before setGeometry,
        // because width() must still be the old width.
        locBox->zoom = locBox->zoom * w / width();
        DropMapImage();
        SaveZoomState(m_projectFile, true);
        update();
    } else if (kind == FurnitureButton) {
        for (const QPointer<QPushButton>& button : buttons)
            if (button)
                button->resize(w - 8, button->height());
    }
    // The new size is passed along because width() and height() still return the old one at this
    // point.
    SavePosition(m_projectFile, w, h);
    if (rightEdge)
        setGeometry(x(), y(), w, h);
    else
        setGeometry(x() + dx, y(), w, h);
}

// The counterpart of ResizeWidth: mode 1 is the top edge, where a positive dy makes the box lower
// and moves its top down, so the bottom edge stays in place.
void Tfurniture::ResizeHeight(int dy) {
    const bool topEdge = dragMode == 1;
    const int h = topEdge ? height() - dy : height() + dy;
    if (h <= 0)
        return;
    int w = width();
    const int b = Round(borderWidthMM * pixelsPerMM);
    if (KeepsAspect(kind) && aspectRatio > 0) {
        w = Round((h - 2 * b) * aspectRatio + 2 * b);
    } else if (kind == FurnitureZoom && locBox) {
        locBox->zoom = locBox->zoom * h / height();
        DropMapImage();
    }
    SavePosition(m_projectFile, w, h);
    if (topEdge)
        setGeometry(x(), y() + dy, w, h);
    else
        setGeometry(x(), y(), w, h);
}

// Returns 0 for the inside, 1 top, 2 right, 3 bottom and 4 left. Later tests override earlier
// ones, so in a corner the top or bottom edge wins: the point (1, 1) first gives 4 and then 1.
int Tfurniture::DragModeAt(int px, int py) const {
    int mode = 0;
    if (px < kEdgeReach)
        mode = 4;
    if (px > width() - kEdgeReach)
        mode = 2;
    if (py < kEdgeReach)
        mode = 1;
    if (py > height() - kEdgeReach)
        mode = 3;
    return mode;
}

// Turns a pixel in the box into ground coordinates, using the whole extent for a location map and
// the zoom window for a zoom box. The scale comes from the width and serves both axes. With xMin
// 1000, xMax 3000 and a width of 200, one pixel is 10 units and px 50 gives 1500. Without a
// locBox, or for other kinds, the result is false and the outputs stay untouched.
bool Tfurniture::GroundPointAt(int px, int py, double& groundX, double& groundY) const {
    if (!locBox || width() <= 0)
        return false;
    if (kind == FurnitureLocationMap) {
        const double m = (locBox->xMax - locBox->xMin) / width();
        groundX = locBox->xMin + px * m;
        groundY = locBox->yMax - py * m;
        return true;
    }
    if (kind == FurnitureZoom) {
        double left = 0, bottom = 0, right = 0, top = 0;
        locBox->ZoomWindow(left, bottom, right, top);
        const double m = (right - left) / width();
        groundX = left + px * m;
        // Pixel rows count downwards and ground y upwards, hence the subtraction from the top.
        groundY = top - py * m;
        return true;
    }
    return false;
}

// The dialog works on a copy of the box's section in a scratch file, and only result 1 brings that
// copy back. A locked box returns 0, which mousePressEvent handles like any result other than 3,
// the one that deletes the box.
int Tfurniture::Edit(QWidget* parent) {
    if (locked) {
        ShowError("This box is locked");
        return 0;
    }
    const std::string section = SectionName();
    const std::string scratch = TempDataFolder + "box.ini";
    const std::string current = FurnitureState.currentFile.empty() ? m_projectFile : FurnitureState.currentFile;
    IniCopySection(current, section, scratch, section);
    SaveToSection(scratch, parent);
    const int result = EditFurnitureBox(scratch, section, current, page);
    if (result == 1) {
        IniCopySection(scratch, section, current, section);
        // Read back from the file the section now lives in, whose [project] says whether the
        // box sits on a page (the scratch file has no such section).
        Reload(current, parentWidget());
    }
    DeleteFileIfThere(scratch);
    return result;
}

void Tfurniture::mousePressEvent(QMouseEvent* event) {
    const int px = Round(event->position().x());
    const int py = Round(event->position().y());
    const int tool = ToolNow(*this);
    if (tool != kFurnitureTool) {
        double groundX = 0, groundY = 0;
        if (!GroundPointAt(px, py, groundX, groundY))
            return;
        if (kind == FurnitureLocationMap) {
            // Each command carries one number, so both centre coordinates are posted ahead of the
            // command that goes there.
            PostCommand(kSetCentreX, std::lround(groundX));
            PostCommand(kSetCentreY, std::lround(groundY));
            PostCommand(kGoToCentre, 0);
        } else if (kind == FurnitureZoom) {
            // The query command carries no position; the point has to be handed over before it is
            // posted.
            if (setClickedPoint)
                setClickedPoint(groundX, groundY);
            PostCommand(kZoomWindowQuery, 0);
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        FurnitureState.boxDragging = true;
        // The press point is kept in the box's own coordinates, which is what mouseMoveEvent
        // measures against.
        pressX = px;
        pressY = py;
    } else if (event->button() == Qt::RightButton) {
        const int result = Edit(parentWidget());
        if (result != 3) {
            if (onChange)
                onChange();
            if (onSave)
                onSave();
            // Dropping the bitmap makes the next Paint draw the contents afresh, since its size no
            // longer matches the box.
            bitmap = QImage();
            if (parentWidget())
                parentWidget()->update();
        } else if (onDelete) {
            // No member may be used after this call.
            onDelete(); // frees this box
        }
    }
}

void Tfurniture::mouseMoveEvent(QMouseEvent* event) {
    const int px = Round(event->position().x());
    const int py = Round(event->position().y());
    const int tool = ToolNow(*this);
    // A locked box, or one under another tool, is never moved here. A zoom box reports the ground
    // point under the pointer instead, and other boxes only set the cursor.
    if (locked || tool != kFurnitureTool) {
        double groundX = 0, groundY = 0;
        if (kind == FurnitureZoom && GroundPointAt(px, py, groundX, groundY)) {
            if (setClickedPoint)
                setClickedPoint(groundX, groundY);
            PostCommand(kZoomWindowPointer, 0);
        } else {
            setCursor(kind == FurnitureLocationMap ? Qt::ArrowCursor : Qt::ForbiddenCursor);
        }
        return;
    }
    if (!FurnitureState.boxDragging) {
        // The mode is chosen only while no drag is running, so it stays fixed from the press to
        // the release even if the pointer leaves the edge.
        dragMode = DragModeAt(px, py);
        switch (dragMode) {
        case 0:
            setCursor(Qt::PointingHandCursor);
            break;
        case 1:
        case 3:
            setCursor(Qt::SizeVerCursor);
            break;
        default:
            setCursor(Qt::SizeHorCursor);
            break;
        }
        return;
    }
    switch (dragMode) {
    case 0:
        // With the box at x 100, a press at 30 and the pointer now at 45, the box goes to 115. The
        // pointer is then at 30 within the box again, so the press point needs no update.
        MoveTo(px + x() - pressX, py + y() - pressY, width(), height());
        // The stored millimetre distances no longer describe the new place, so they are unset.
        topMM = rightMM = bottomMM = leftMM = kUnset;
        break;
    case 1:
        ResizeHeight(py - pressY);
        topMM = heightMM = kUnset;
        break;
    case 3:
        ResizeHeight(py - pressY);
        // Dragging the bottom or right edge leaves the box's origin in place, so the press point
        // must follow the pointer or each move would add the whole distance again. The top and
        // left edges carry the origin along and need no such step.
        pressX = px;
        pressY = py;
        bottomMM = heightMM = kUnset;
        break;
    case 2:
        ResizeWidth(px - pressX);
        pressX = px;
        pressY = py;
        rightMM = widthMM = kUnset;
        break;
    case 4:
        ResizeWidth(px - pressX);
        leftMM = widthMM = kUnset;
        break;
    default:
        break;
    }
    // A box that keeps its shape changed its other side as well: that side is saved as it now
    // is, or the box would come back from its section with its old one.
    if (KeepsAspect(kind)) {
        if (dragMode == 2 || dragMode == 4)
            heightMM = kUnset;
        else if (dragMode == 1 || dragMode == 3)
            widthMM = kUnset;
    }
    // The panel paints the boxes, so it is the parent that has to be redrawn.
    if (parentWidget())
        parentWidget()->update();
}

void Tfurniture::mouseReleaseEvent(QMouseEvent* event) {
    if (ToolNow(*this) != kFurnitureTool || event->button() != Qt::LeftButton)
        return;
    // The flag goes down before the callbacks and the update, so that the repaint shows contents
    // and not frames.
    FurnitureState.boxDragging = false;
    if (onChange)
        onChange();
    if (onSave)
        onSave();
    QApplication::processEvents();
    if (parentWidget())
        parentWidget()->update();
}

void Tfurniture::RunButton(int index) {
    if (index < 0 || static_cast<size_t>(index) >= buttons.size() || !buttons[static_cast<size_t>(index)])
        return;
    // The hint: project file, box section and command key.
    std::string hint = buttons[static_cast<size_t>(index)]->toolTip().toStdString();
    // The hint is split from its end, so commas in the project path survive:
    // "/maps/a,b.txt,Box1,Key2" gives "/maps/a,b.txt", "Box1" and "Key2".
    const size_t lastComma = hint.rfind(',');
    if (lastComma == std::string::npos)
        return;
    const size_t sectionComma = hint.rfind(',', lastComma - 1);
    // A comma at position 0 makes lastComma - 1 wrap round to the largest value, so the search
    // finds that same comma; the second test catches this.
    if (sectionComma == std::string::npos || lastComma == 0)
        return;
    const std::string project = hint.substr(0, sectionComma);
    const std::string section = hint.substr(sectionComma + 1, lastComma - sectionComma - 1);
    const std::string key = hint.substr(lastComma + 1);
    // A web address is taken as stored: the comment cut of ini values would end it at its "//".
    const std::string raw = BasicTrimBlanks(platform::GetPrivateProfileString(section, key, "", project, 2048));
    if (LowerText(raw.substr(0, 4)) == "http") {
        if (raw.find('.') != std::string::npos)
            SendOpenRequest(kOpenMediaRequest, raw);
        return;
    }
    std::string command;
    IniText(project, section, key, command);
    const size_t dot = command.find('.');
    if (command.empty() || command == "none" || dot == std::string::npos)
        return;
    const std::string extension = command.substr(dot + 1, 3);
    // For "viewer.exe -a map" the dot is at 6, so the file is the first 10 characters and the
    // parameters are "-a map". The std::min keeps substr from throwing when fewer than three
    // characters follow the dot.
    const std::string parameters = BasicTrimBlanks(command.substr(std::min(command.size(), dot + 4)));
    const std::string file = ExpandFolderMacro(command.substr(0, std::min(command.size(), dot + 4)));
    // Only the extension decides how the command is carried out, so a made-up name "x" is enough
    // for the lookup.
    const int32_t code = FileTypeOf("x." + extension);
    if (code == FileTypeProject) {
        SendOpenRequest(kOpenFileRequest, file);
    } else if (code == FileTypeProgram) {
        if (ProgramAgreed(project, file, parameters))
            ActivateOrRun("", file, parameters);
    } else {
        SendOpenRequest(kOpenMediaRequest, file);
    }
}

void TlocBox::mousePressEvent(QMouseEvent* event) {
    if (!owner)
        return;
    if (event->button() == Qt::LeftButton) {
        // In the data query tool the click reports a ground point within the zoom window and
        // starts no drag.
        if (owner->currentTool && owner->currentTool() == kDataQueryTool) {
            double left = 0, bottom = 0, right = 0, top = 0;
            ZoomWindow(left, bottom, right, top);
            const double m = width() > 0 ? (right - left) / width() : 0;
            if (owner->setClickedPoint)
                owner->setClickedPoint(left + event->position().x() * m, top - event->position().y() * m);
            PostCommand(kZoomWindowQuery, 0);
            return;
        }
        // Global positions keep the measured distance independent of where this widget lies.
        startPoint = event->globalPosition().toPoint();
        startLeft = x();
        startTop = y();
        m_dragging = true;
        FurnitureState.locationDragging = true;
        FurnitureState.boxDragging = true;
    } else if (event->button() == Qt::RightButton) {
        // A right click halves the zoom; a left click without movement doubles it in
        // mouseReleaseEvent.
        zoom /= 2;
        owner->DropMapImage();
        owner->SaveZoomState(owner->ProjectFile(), true);
        owner->update();
        if (owner->onChange)
            owner->onChange();
    }
}

void TlocBox::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !parentWidget())
        return;
    const QPoint moved = event->globalPosition().toPoint() - startPoint;
    dragOffset = moved;
    // repaint() draws at once instead of waiting for the event loop, so the frame keeps up with
    // the pointer.
    parentWidget()->repaint();
}

void TlocBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && owner) {
        FurnitureState.boxDragging = false;
        const QPoint moved = event->globalPosition().toPoint() - startPoint;
        if (moved.isNull()) {
            zoom *= 2;
        } else {
            // Both sides of the extent shift alike, so its size is kept. At 2 metres per pixel a
            // move of 10 right and 5 down adds 20 to x and takes 10 from y.
            const double m = FurnitureState.viewMetresPerPixel;
            xMin += moved.x() * m;
            xMax += moved.x() * m;
            yMin -= moved.y() * m;
            yMax -= moved.y() * m;
        }
        owner->DropMapImage();
        owner->SaveZoomState(owner->ProjectFile(), true);
        owner->update();
        if (owner->onChange)
            owner->onChange();
    }
    // The extent now contains the movement, so the offset must go back to zero or it would count
    // twice.
    dragOffset = QPoint();
    m_dragging = false;
    FurnitureState.locationDragging = false;
}
