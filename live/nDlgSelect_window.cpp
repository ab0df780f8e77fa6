// SPDX-License-Identifier: GPL-3.0-or-later
// The selection manager's floating window and the operations the main window, the map frame
// and the live layer call on it.
#include "live/nDlgSelect.h"

#include "app/nMapPanel.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "platform/PrivateFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>

namespace {

// Keeps the selection window of a live layer and carries out the selection commands on it. Each
// command finds the window through the layer's selectionWindow pointer, and OpenSelectionManager
// creates it when there is none. The list frame inside supplies the listed positions that copying,
// saving and deleting work on, while the window itself only lays out the frame and the button
// strip below it. Free detaches the window from the layer once, whichever of closing,
// CloseSelectionManager or the destructor comes first.
constexpr int32_t kLiveRepaint = 8637;
constexpr int kStripHeight = 30;
constexpr int kButtonWidth = 75;

} // namespace

// While this is true, OpenSelectionManager still creates and fills the window but does not show
// it, so the other commands can use its list.
bool SelectionManagerHidden = true;

TSelectionWindow::TSelectionWindow(TliveLay& live, QWidget* owner) : QWidget(owner, Qt::Tool), m_live(live) {
    setWindowTitle(QStringLiteral("Selection Manager"));
    // Qt must not delete the window on close by itself: closeEvent calls Free first and then
    // schedules the deletion.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_button = new QPushButton(QStringLiteral("Clear"), this);
    m_button->resize(kButtonWidth - ScaledPixels(20), ScaledPixels(22));
    m_frame = new TDlgSelect(this);
    m_frame->windowButton = m_button;
    m_frame->Bind(&live);
    // The connection names no context object; it ends with the button, which is a child of this
    // window, so the captured pointer does not outlive it.
    QObject::connect(m_button, &QPushButton::clicked, [this] { m_frame->WindowButtonClick(); });
    // The list's buttons and the action buttons sit on the window's strip.
    for (QPushButton* moved : {m_frame->zoomBut, m_frame->DelBut, m_frame->RemBut, m_frame->EditBut,
                               m_frame->Button3, m_frame->UndoBut})
        moved->setParent(this);
    m_frame->OnFit = [this] { FitAroundContent(); };
    m_frame->move(0, 0);
    // From here SelectionWindowOf finds this window; Free undoes the registration.
    live.selectionWindow = this;
}

// Covers deletion by another route, such as the owner being destroyed, where neither closeEvent
// nor CloseSelectionManager has run Free.
TSelectionWindow::~TSelectionWindow() {
    if (!m_freed)
        Free();
}

// Places the strip from the frame's current geometry, so the frame must have its size first. With
// a frame 200 high at y 0, all buttons land at y 207. Button3 and UndoBut use the same stretch of
// the strip as the other action buttons.
void TSelectionWindow::PlaceStrip() {
    const int top = m_frame->y() + m_frame->height();
    const int buttonHeight = m_button->height();
    m_button->move(std::max(0, m_frame->width() - m_button->width()), top + 7);
    const int y = m_button->y();
    m_frame->zoomBut->setGeometry(2, y, 57, buttonHeight);
    m_frame->DelBut->setGeometry(62, y, 57, buttonHeight);
    m_frame->RemBut->setGeometry(122, y, 130, buttonHeight);
    // EditBut fills what is left up to the Clear button: with that button at x 345 it gets 345 - 3
    // - 255 = 87, and it keeps at least 10 in a narrow window.
    m_frame->EditBut->setGeometry(255, y, std::max(10, m_button->x() - 3 - 255), buttonHeight);
    m_frame->Button3->setGeometry(ScaledPixels(130), y, ScaledPixels(125), buttonHeight);
    m_frame->UndoBut->setGeometry(2, y, ScaledPixels(125), buttonHeight);
}

// Sizes the window from the content, the reverse of resizeEvent. Both use kStripHeight, so they
// agree: content of 300 by 200 gives a window of 300 by 230, and resizeEvent turns that back into
// 300 by 200.
void TSelectionWindow::FitAroundContent() {
    const QSize content = m_frame->size().expandedTo(m_frame->minimumSize());
    m_frame->resize(content);
    resize(content.width(), content.height() + kStripHeight);
    // Needed although resizeEvent does it too, because Qt sends no resize event when the size
    // stays the same.
    PlaceStrip();
}

void TSelectionWindow::resizeEvent(QResizeEvent*) {
    m_frame->resize(width(), std::max(0, height() - kStripHeight));
    PlaceStrip();
}

void TSelectionWindow::closeEvent(QCloseEvent* event) {
    // The close box keeps the manager hidden from now on; the window goes with its content.
    SelectionManagerHidden = true;
    event->accept();
    if (!m_freed) {
        Free();
        // Deletion waits for the event loop, since this window is still handling its own close
        // event. The destructor then finds m_freed set and does not call Free again.
        deleteLater();
    }
}

void TSelectionWindow::Free() {
    if (m_freed)
        return;
    // Set before the frame is released, so that a call coming back here during the release returns
    // at once.
    m_freed = true;
    m_frame->Release();
    // The layer may already point to another window, whose registration must stay.
    if (m_live.selectionWindow == this)
        m_live.ForgetWindow();
    PostCommand(kLiveRepaint, 1);
}

// Answers null both when the layer has no window and when its widget is of another type.
TSelectionWindow* SelectionWindowOf(const TliveLay& live) {
    return dynamic_cast<TSelectionWindow*>(live.selectionWindow.data());
}

void OpenSelectionManager(TliveLay& live, const std::string& file, int page) {
    TSelectionWindow* window = SelectionWindowOf(live);
    if (window == nullptr) {
        QWidget* owner = live.panel ? live.panel->window() : nullptr;
        window = new TSelectionWindow(live, owner);
    }
    // Objects are added before RefreshList, so that the list includes them. An empty or missing
    // file just opens the manager.
    if (!file.empty() && FileIsThere(file))
        AddObjectsOfFile(live, file);
    window->Frame()->RefreshList();
    if (!SelectionManagerHidden)
        window->show();
    window->Frame()->ShowPage(page);
}

void ShowSelectionManager(TliveLay& live, int page) {
    OpenSelectionManager(live, std::string(), page);
}

void StartSelectionManager(TliveLay& live) {
    OpenSelectionManager(live, std::string(), kSelectionPage);
    // Only a window that is already showing is minimised; a hidden one stays hidden.
    if (TSelectionWindow* window = SelectionWindowOf(live); window && window->isVisible())
        window->showMinimized();
    // Pending events run here and may include a close of the window, so callers must look the
    // window up again afterwards.
    QApplication::processEvents();
}

void RefreshSelectionManager(TliveLay& live) {
    if (SelectionWindowOf(live) == nullptr)
        StartSelectionManager(live);
    // Runs the same handler as a click on the Clear button.
    if (TSelectionWindow* window = SelectionWindowOf(live))
        window->Frame()->WindowButtonClick();
    PostCommand(kLiveRepaint, 1);
}

void DeleteSelection(TliveLay& live) {
    TSelectionWindow* window = SelectionWindowOf(live);
    if (window == nullptr)
        return;
    // The positions are taken from the list before ClearSelection empties it.
    DeleteGroup(live, window->Frame()->ListedPositions());
    PostCommand(kLiveRepaint, 0);
    window->Frame()->ClearSelection(false);
}

void CloseSelectionManager(TliveLay& live) {
    TSelectionWindow* window = SelectionWindowOf(live);
    if (window == nullptr)
        return;
    // Free runs while the window is still whole; the destructor then skips it.
    window->Free();
    delete window;
}

void SelectionExtent(TliveLay& live, double& minX, double& minY, double& maxX, double& maxY) {
    TSelectionWindow* window = SelectionWindowOf(live);
    if (window == nullptr)
        return;
    // Starts with an inverted box that any real entry replaces. Entries spanning x 0 to 10 and 5
    // to 20 give 0 to 20. With no usable line the minimum stays above the maximum, and without a
    // window the arguments are left untouched.
    minX = minY = 9.9e32;
    maxX = maxY = -9.9e32;
    for (const TselectLine& line : window->Frame()->Lines()) {
        // The selection may have changed behind the list since its last refresh.
        if (line.record >= static_cast<int>(live.selection.size()))
            continue;
        const ThitRec& entry = live.selection[line.record];
        minX = std::min<double>(minX, entry.minX);
        minY = std::min<double>(minY, entry.minY);
        maxX = std::max<double>(maxX, entry.maxX);
        maxY = std::max<double>(maxY, entry.maxY);
    }
}

bool SelectionItemCentre(TliveLay& live, int index, double& x, double& y) {
    TSelectionWindow* window = SelectionWindowOf(live);
    if (window == nullptr || index < 0 || index >= static_cast<int>(window->Frame()->Lines().size()))
        return false;
    // The index counts lines of the list; the line's record is the position in the layer's
    // selection, which may have shrunk since the last refresh.
    const int record = window->Frame()->Lines()[index].record;
    if (record >= static_cast<int>(live.selection.size()))
        return false;
    const ThitRec& entry = live.selection[record];
    // The cast makes the sum a double one, so 10 and 15 give 12.5. On failure x and y keep their
    // values.
    x = (static_cast<double>(entry.minX) + entry.maxX) / 2;
    y = (static_cast<double>(entry.minY) + entry.maxY) / 2;
    return true;
}

void CopyGroupFileName(std::string& path) {
    // A folder of this user's alone, so that no other user can plant the file or a link under
    // its known name; made and checked again at every use, since the runtime folder may have
    // been cleared since the last.
    const std::string folder = platform::PrivateRuntimeFolder();
    // An empty path tells the caller that there is no private folder; CopySelection then writes
    // nothing.
    path = folder.empty() ? std::string() : folder + "copygroup.dra";
}

void CopySelection(TliveLay& live) {
    TSelectionWindow* window = SelectionWindowOf(live);
    std::string file;
    CopyGroupFileName(file);
    if (window != nullptr && !file.empty())
        SaveGroupToFile(live, window->Frame()->ListedPositions(), file);
}

void SaveSelectionAs(TliveLay& live, const std::string& file) {
    StartSelectionManager(live);
    if (TSelectionWindow* window = SelectionWindowOf(live))
        SaveGroupToFile(live, window->Frame()->ListedPositions(), file);
}

void CutSelection(TliveLay& live) {
    if (SelectionWindowOf(live) == nullptr)
        return;
    // The copy has to come first, because DeleteSelection clears the list it is taken from.
    CopySelection(live);
    DeleteSelection(live);
}

void PasteSelection(TliveLay& live, const std::string& file) {
    OpenSelectionManager(live, file, -1);
    PostCommand(kLiveRepaint, 2);
}

void SelectAllLiveObjects(TliveLay& live) {
    // The selection is changed first, since showing the manager refreshes its list from it.
    SelectAllObjects(live);
    ShowSelectionManager(live, -1);
    PostCommand(kLiveRepaint, 1);
}
