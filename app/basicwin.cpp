// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/basicwin.h"

#include "actions/ActionCall.h"
#include "actions/ActionDispatch.h"
#include "actions/CommandEntry.h"
#include "actions/au_Fleet.h"
#include "actions/nLaunch.h"
#include "app/MapCommands.h"
#include "app/MapKeys.h"
#include "app/OutsideCommandGate.h"
#include "app/nBanner.h"
#include "app/nGrid.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "app/nMenuCommand.h"
#include "app/nMenuStrip.h"
#include "app/nScreenConfig.h"
#include "app/nTracker.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nUtils.h"
#include "live/nDlgSelect.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/Profile.h"
#include "platform/Screen.h"
#include "platform/WindowMessages.h"
#include "prefs/nInstance.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <optional>
#include <utility>
#include <vector>

intptr_t TKartolo::LastCommandResult = 0;

namespace {

constexpr size_t kMaxAtomRead = 255;
constexpr intptr_t kActionCallCommand = -2;
constexpr int kTimer2Interval = 50;
constexpr int kProjectPickerSlot = 4;
constexpr int kGrabPickerSlot = 10;
// The configuration whose map frame keeps its own size.
constexpr int kFixedScreenConfiguration = 1004;
constexpr intptr_t kRunCommandsFile = 1156;
constexpr intptr_t kAddOnCommandText = 1162;
constexpr intptr_t kApplyScreenTemplate = 1170;

// The atom's text, cut to the read buffer, and the atom deleted before the text is used.
std::string TakeAtomText(platform::MessageLong lParam) {
    const auto atom = static_cast<uint16_t>(lParam);
    std::string text = platform::GlobalGetAtomName(atom).value_or(std::string());
    platform::GlobalDeleteAtom(atom);
    if (text.size() > kMaxAtomRead)
        text.resize(kMaxAtomRead);
    return text;
}

std::string ScreenValue(const std::string& file, const char* key, const char* defaultValue) {
    return platform::GetPrivateProfileString("screen", key, defaultValue, file);
}

int ScreenInt(const std::string& file, const char* key, int defaultValue) {
    try {
        return std::stoi(ScreenValue(file, key, std::to_string(defaultValue).c_str()));
    } catch (...) {
        return defaultValue;
    }
}

} // namespace

TKartolo::TKartolo() {
    setWindowTitle("Kartolo");
    setAutoFillBackground(true);
    m_timer1.setInterval(100);
    m_timer2.setInterval(kTimer2Interval);
    // A coarse timer may fire a little early; a received text must wait its full interval.
    m_timer2.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer1, &QTimer::timeout, this, [this] { Timer1Fired(); });
    QObject::connect(&m_timer2, &QTimer::timeout, this, [this] { Timer2Fired(); });
    // Until its first firing sets the tracker's interval, the poll timer waits a second: time
    // for the live redraw that switching tracking on asks for to read the tracker file.
    m_trackTimer.setInterval(1000);
    QObject::connect(&m_trackTimer, &QTimer::timeout, this, [this] { TrackTimerFired(); });
    SetTrackWindowOwner(this);
    m_window = std::make_unique<platform::MessageWindow>(
        ClassName, [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
            return WindowProcedure(message, wParam, lParam);
        });
    SetMainFormWindow(m_window->Handle());
    m_ddeMapRequest = std::make_unique<platform::DdeServerConversation>(
        platform::DdeServiceName(), "ddeMapRequest",
        [this](const std::vector<std::string>& lines) { return ddeMapRequestExecuteMacro(lines); });
    m_fleetTopic = std::make_unique<platform::DdeServerConversation>(
        platform::DdeServiceName(), "fleet",
        [this](const std::vector<std::string>& lines) { return fleetExecuteMacro(lines); });
    BuildMenus();
}

TKartolo::~TKartolo() {
    // The strip hands the menu it shows back while this window can still take it.
    if (TMenuStrip* strip = MenuStrip())
        strip->SetMainMenu(nullptr);
    if (m_mapFrame && m_mapFrame->MapPanel())
        m_mapFrame->MapPanel()->afterPaint = nullptr;
    TraceMessage("close down 4");
    TraceMessage("close down 5");
    if (MainFormWindow() == m_window->Handle())
        SetMainFormWindow(0);
}

TMapFrame* TKartolo::MapFrame() const {
    return m_mapFrame;
}

platform::WindowId TKartolo::MessageHandle() const {
    return m_window->Handle();
}

void TKartolo::CreateMapFrame(int mode) {
    SetWindowMode(mode);
    m_mapFrame = new TMapFrame(this);
    m_mapFrame->mainMenu = m_currentMenu;
    LoadToolCursors();
    m_mapFrame->SetWindowMode(mode);
}

void TKartolo::SetConfigFile(const std::string& path) {
    m_configFile = path;
    PostCommand(1135, 0);
}

void TKartolo::SetWindowMode(int mode) {
    m_windowMode = mode;
    TMenuStrip* strip = MenuStrip();
    if (strip)
        strip->SetMainMenu(nullptr);
    ShowFormMenu(false);
    if (m_mapFrame)
        m_mapFrame->SetWindowMode(mode);
    Qt::WindowFlags flags = windowFlags();
    switch (mode) {
    case 0:
        setWindowFlags(flags & ~Qt::FramelessWindowHint);
        ShowFormMenu(true);
        if (strip)
            strip->hide();
        if (MenuProgress())
            MenuProgress()->hide();
        if (m_mapFrame)
            RefreshCaption();
        break;
    case 1: {
        setWindowFlags(flags | Qt::FramelessWindowHint);
        // The borders lie beyond the screen on every side.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
        setGeometry(-3, -3, area.width() + 6, area.height() + 6);
        if (strip) {
            strip->SetMainMenu(m_currentMenu);
            strip->show();
            strip->update();
        }
        break;
    }
    case 3:
        setWindowFlags(flags & ~Qt::FramelessWindowHint);
        if (strip) {
            strip->show();
            strip->update();
        }
        break;
    default:
        break;
    }
}

std::string TKartolo::CaptionProjectText() const {
    if (!m_mapFrame || m_mapFrame->workingCopy.empty())
        return TextOfId(9314, "Unnamed");
    const char* key =
        ReadPreference("Screen:On caption bar show current project as") == "1" ? "filename" : "title";
    std::string value = platform::GetPrivateProfileString("project", key, "", m_mapFrame->workingCopy);
    if (value.empty() || value == "none")
        value = TextOfId(9314, "Unnamed");
    return value;
}

void TKartolo::RefreshCaption() {
    if (m_windowMode == 1)
        return;
    setWindowTitle(QString::fromStdString("Kartolo - " + CaptionProjectText()));
}

bool TKartolo::OutsideMessagePassesGate(uint32_t message, platform::MessageParam wParam,
                                        platform::MessageLong lParam) {
    ToutsideKind kind;
    int64_t parameter = 0;
    if (message == platform::kCopyDataMessage) {
        kind = ToutsideKind::CopyData;
    } else if (OutsideCommandMessage != 0 && message == OutsideCommandMessage) {
        kind = ToutsideKind::CommandMessage;
        parameter = static_cast<int64_t>(wParam);
    } else if (InternalCommandMessage != 0 && message == InternalCommandMessage) {
        kind = ToutsideKind::InternalCommand;
        parameter = static_cast<int64_t>(static_cast<intptr_t>(wParam));
    } else {
        // The window has nothing for any other message of another program.
        return false;
    }
    if (OutsideMessagePasses(kind, parameter, OutsideCommandsAccepted()))
        return true;
    // The atom was left for this window to delete; refused, its text is never read.
    const ToutsideRow* row = FindOutsideRow(kind, parameter);
    if (row && row->carriesAtom)
        platform::GlobalDeleteAtom(static_cast<uint16_t>(lParam));
    return false;
}

platform::MessageLong TKartolo::WindowProcedure(uint32_t message, platform::MessageParam wParam,
                                                platform::MessageLong lParam) {
    // Every message of another process passes the one gate first; a refused one is answered 0
    // and leaves everything, the last command result too, as it was.
    if (platform::MessageFromOtherProcess() && !OutsideMessagePassesGate(message, wParam, lParam))
        return 0;
    platform::MessageLong result = 0;
    if (message == platform::kCopyDataMessage) {
        if (lParam == 0 || !AcceptsOutsideCommands())
            return 0;
        // The text waits for Timer2; the sender learns that it was taken.
        QueueCommandText(reinterpret_cast<const platform::CopyDataBlock*>(lParam)->bytes);
        return 1;
    }
    if (OutsideCommandMessage != 0 && message == OutsideCommandMessage)
        result = OutsideCommand(wParam, lParam);
    if (InternalCommandMessage != 0 && message == InternalCommandMessage) {
        if (InternalCommand(static_cast<intptr_t>(wParam), lParam, result))
            return result;
    }
    LastCommandResult = result;
    return result;
}

void TKartolo::QueueCommandText(std::string text) {
    m_pendingTexts.push_back({std::move(text), std::chrono::steady_clock::now()});
    m_timer2Tag = CommandTextTag;
    if (!m_timer2.isActive())
        m_timer2.start();
}

platform::MessageLong TKartolo::OutsideCommand(platform::MessageParam wParam, platform::MessageLong lParam) {
    const bool fromOtherProgram = platform::MessageFromOtherProcess();
    switch (wParam) {
    case 0: {
        std::string text = TakeAtomText(lParam);
        if (!AcceptsOutsideCommands())
            return 0;
        QueueCommandText(std::move(text));
        return 1;
    }
    case 1:
        SendCommand(1001, lParam);
        return 1;
    case 2:
        if (m_mapFrame)
            m_mapFrame->Redraw();
        return 1;
    case 3:
        SendCommand(8637, 3);
        return 1;
    case 4:
        SendCommand(static_cast<int32_t>(lParam), 0);
        return 1;
    case 5:
        SendCommand(1020, 0);
        return 1;
    case 8: {
        const std::string file = TakeAtomText(lParam);
        OpenProject(file, false);
        return 1;
    }
    case 9: {
        const std::string file = TakeAtomText(lParam);
        if (fromOtherProgram && m_mapFrame) {
            const TotherProgramCommands outside(*m_mapFrame);
            OpenMediaFile(file);
        } else {
            OpenMediaFile(file);
        }
        return 1;
    }
    case 10:
        TrackerCommand(TakeAtomText(lParam));
        return 1;
    case 11:
        // Another program may save the project into its own folder or the temporary folders
        // only; 0 saves it to its own file.
        if (fromOtherProgram && lParam != 0 && !OutsideSaveTargetAllowed(lParam))
            return 0;
        SendCommand(1004, lParam);
        return 1;
    default:
        return 0;
    }
}

bool TKartolo::OutsideSaveTargetAllowed(platform::MessageLong lParam) {
    const auto atom = static_cast<uint16_t>(lParam);
    const std::optional<std::string> target = platform::GlobalGetAtomName(atom);
    if (!target || !m_mapFrame)
        return !target.has_value();
    const TotherProgramCommands outside(*m_mapFrame);
    if (ActionPathAllowed(*target))
        return true;
    platform::GlobalDeleteAtom(atom);
    ShowError(*target + " lies outside the folders this request may use");
    return false;
}

bool TKartolo::InternalCommand(intptr_t command, platform::MessageLong lParam,
                               platform::MessageLong& result) {
    switch (command) {
    case -1:
        raise();
        activateWindow();
        repaint();
        if (MenuStrip())
            MenuStrip()->repaint();
        if (m_mapFrame)
            m_mapFrame->update();
        QCoreApplication::processEvents();
        return false;
    case kActionCallCommand: {
        // The atom holds the action code, a comma and the action's parameters; the action's
        // result is the message's. Any process of the user may post this, so its actions may
        // only name files of the project and the temporary folders.
        std::string parameters = TakeAtomText(lParam);
        const int32_t code = ParseInteger(SplitFirstComma(parameters));
        std::vector<std::string> folders{TempFolder(), TempDataFolder};
        if (m_mapFrame && !m_mapFrame->projectFile.empty() && m_mapFrame->projectFile != "none")
            folders.push_back(FolderPart(m_mapFrame->projectFile));
        const TconfinedActionPaths confined(std::move(folders));
        result = RunActionCode(code, parameters);
        return false;
    }
    case 1001:
    case 10050:
        if (lParam == 1)
            ActivateOrRun("", BaseFolder + "RIdedaro.exe",
                          std::to_string(QCoreApplication::applicationPid()));
        close();
        return true;
    case 1040:
        SaveGrab();
        return false;
    case kRunCommandsFile:
        if (m_mapFrame) {
            // The file another program wrote runs confined as its command texts do; the
            // program's own menus write it too, and theirs is the user's own.
            std::optional<TotherProgramCommands> outside;
            if (platform::MessageFromOtherProcess())
                outside.emplace(*m_mapFrame);
            std::string error;
            if (!RunCommandsFile(*m_mapFrame, DdeCommandsFile(), &error))
                ShowError(error);
        }
        return false;
    case kAddOnCommandText: {
        const std::string text = TakeAtomText(lParam);
        if (AcceptsOutsideCommands())
            RunOtherProgramText(text);
        return false;
    }
    case 1140:
        for (QMenuBar* bar : {static_cast<QMenuBar*>(m_mainMenu), static_cast<QMenuBar*>(m_babyMenu)})
            if (bar)
                CheckToolByNumber(FindToolMenu(bar), static_cast<int32_t>(lParam));
        return false;
    case 1142:
        ShowFilePopup(
            QPoint(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)));
        return false;
    case 1143:
        RefreshCaption();
        return false;
    case 1145:
        FormKeyDown(static_cast<int>(lParam & 0xFFFF), ((lParam >> 16) & 1) != 0, false);
        return false;
    case 1149:
        showNormal();
        return false;
    case kApplyScreenTemplate:
        ApplyScreenTemplate();
        return false;
    case 8598:
        HandleCommand(1109, 8598, lParam, {});
        return false;
    default:
        HandleCommand(static_cast<int32_t>(command), lParam, 1,
                      m_mapFrame ? m_mapFrame->workingCopy : std::string());
        result = 0;
        return false;
    }
}

void TKartolo::HandleCommand(int32_t command, intptr_t argument, intptr_t flag, const std::string& text) {
    switch (command) {
    case 8506:
        // The web-link items of "url.txt" join with the web-site items' builder.
        if (argument == 0)
            RefillLibraryMenu();
        else if (argument == 1)
            FillWebSites(
                BaseFolder + "url.txt", [this](QAction* item) { menuWWWClick(item); }, this);
        return;
    case 8625: {
        std::string file;
        if (ChooseFile(kProjectPickerSlot, file, "geo"))
            OpenProject(file, true);
        return;
    }
    case 9500:
    case 9505:
        OpenProject(text, true);
        return;
    default:
        DoMenuCommand(this, m_mapFrame, m_configFile, command, static_cast<int32_t>(argument), flag, text);
        return;
    }
}

void TKartolo::Timer1Fired() {
    m_timer1.stop();
    if (m_timer1Tag == 1)
        RestoreWindowPosition();
    else if (m_timer1Tag == 2 && m_mapFrame)
        m_mapFrame->show();
    else
        GrabToTempFile(this, false);
    m_timer1Tag = 0;
    m_timer1.setInterval(100);
}

void TKartolo::TrackTimerFired() {
    // The interval comes from the tracker file as last read, so a changed setting takes effect
    // at the next firing.
    const int period = TrackTimerPeriod();
    if (period <= 0) {
        m_trackTimer.stop();
        return;
    }
    m_trackTimer.setInterval(period);
    PollTracker(true);
}

void TKartolo::UseTrackerClick() {
    SetTracking(!Tracker().tracking);
    if (Tracker().tracking)
        m_trackTimer.start();
    else
        m_trackTimer.stop();
    PostCommand(kLiveRepaint, 0);
}

void TKartolo::Timer2Fired() {
    if (m_timer2Tag == CommandTextTag) {
        if (m_pendingTexts.empty()) {
            m_timer2.stop();
            m_timer2Tag = 0;
            return;
        }
        // A text that came while the timer was already running waits for a later firing.
        if (std::chrono::steady_clock::now() - m_pendingTexts.front().arrived <
            std::chrono::milliseconds(kTimer2Interval))
            return;
        const TpendingCommand taken = std::move(m_pendingTexts.front());
        m_pendingTexts.pop_front();
        if (m_pendingTexts.empty()) {
            // A redraw after an open that came meanwhile still follows.
            m_timer2Tag = 0;
            if (!m_redrawPending)
                m_timer2.stop();
        }
        if (onCommandTextTaken)
            onCommandTextTaken(taken);
        // Queued texts came as atoms or copied data from other programs.
        RunOtherProgramText(taken.text);
        return;
    }
    if (platform::IsKeyDown(platform::KeyControl))
        return;
    m_timer2.stop();
    m_redrawPending = false;
    PostCommand(1108, 0);
    // A file waiting to become the first layer of a new map joins it now that the map is open.
    const std::string layer = std::exchange(m_pendingLayerFile, std::string());
    if (!layer.empty() && m_mapFrame) {
        QCoreApplication::processEvents();
        if (m_mapFrame)
            m_mapFrame->AddLayer(layer, true, true);
    }
}

void TKartolo::RestoreWindowPosition() {
    const std::string file = PathOfConfigFile();
    setGeometry(ScreenInt(file, "left", 80), ScreenInt(file, "top", 80), ScreenInt(file, "width", 400),
                ScreenInt(file, "height", 300));
    raise();
    showNormal();
}

void TKartolo::FormCreate() {
    // A cross hatch of light grey lines eight pixels apart over the white of an opaque
    // background: Qt's own hatch patterns leave their gaps unpainted, which shows as black.
    QPixmap hatch(8, 8);
    hatch.fill(Qt::white);
    {
        QPainter lines(&hatch);
        lines.setPen(QColor(240, 240, 240));
        lines.drawLine(0, 0, 7, 0);
        lines.drawLine(0, 0, 0, 7);
    }
    QPalette colours = palette();
    colours.setBrush(QPalette::Window, QBrush(hatch));
    setPalette(colours);
    if (m_windowMode != 0)
        return;
    const std::string maximized = ScreenValue(PathOfConfigFile(), "maximized", "yes");
    if (maximized == "yes") {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(Qt::WindowNoState);
        RestoreWindowPosition();
    }
}

bool TKartolo::FormKeyDown(int key, bool shift, bool control) {
    // Space opens the project manager on the standard screen, and is then offered on as any key.
    if (key == kKeySpace && ScreenConfiguration() == kFullMenuConfiguration)
        ProjectManagerClick();
    if (key == kKeyBackspace && !m_backList.empty()) {
        const std::string previous = m_backList.back();
        m_backList.pop_back();
        OpenProject(previous, true);
        return true;
    }
    if (m_mapFrame && m_mapFrame->KeyPress(key, true, control, shift))
        return true;
    return OfferKeyToMenu(key, shift, control);
}

void TKartolo::keyPressEvent(QKeyEvent* event) {
    const int key = VirtualKeyOf(event->key(), event->modifiers());
    if (!FormKeyDown(key, event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier))
        QWidget::keyPressEvent(event);
}

void TKartolo::keyReleaseEvent(QKeyEvent* event) {
    if (m_mapFrame)
        m_mapFrame->KeyPress(VirtualKeyOf(event->key(), event->modifiers()), false,
                             event->modifiers() & Qt::ControlModifier,
                             event->modifiers() & Qt::ShiftModifier);
    QWidget::keyReleaseEvent(event);
}

void TKartolo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceFormMenu();
    if (m_mapFrame && m_windowMode == 0 && m_mapFrame->configurationCode != kFixedScreenConfiguration)
        m_mapFrame->FitToOwner();
}

void TKartolo::WritePositionAtClose() {
    if (m_windowMode != 0)
        return;
    const std::string file = PathOfConfigFile();
    const QRect place = isMaximized() ? normalGeometry() : geometry();
    platform::WritePrivateProfileString("screen", "left", std::to_string(place.left()), file);
    platform::WritePrivateProfileString("screen", "top", std::to_string(place.top()), file);
    platform::WritePrivateProfileString("screen", "width", std::to_string(place.width()), file);
    platform::WritePrivateProfileString("screen", "height", std::to_string(place.height()), file);
    platform::WritePrivateProfileString("screen", "maximized", isMaximized() ? "yes" : "no", file);
}

void TKartolo::FormClose() {
    TraceMessage("closing down 1");
    SetTracking(false);
    m_trackTimer.stop();
    if (TBanner* banner = CurrentBanner())
        banner->deleteLater();
    WritePositionAtClose();
    // The grid's settings were read by the start window and changed by the menus since.
    if (m_started)
        WriteGridSettings(PathOfConfigFile());
    TraceMessage("closing down 2");
    TraceMessage("closing down 2.01");
    m_backList.clear();
    TraceMessage("closing down 2.02");
    TraceMessage("closing down 2.03");
    TraceMessage("closing down 2.04");
    ResetConfigurationAtClose();
    TraceMessage("closing down 2.05");
    // A close can arrive among the events a redraw or a dialog pumps, with the frame's own code
    // still on the stack, and a deferred delete would be carried out by that same nested event
    // processing. The closed frame is only hidden and let go here; it is freed with the window,
    // once the message loop has ended and every caller has returned.
    if (m_mapFrame) {
        m_mapFrame->hide();
        m_mapFrame = nullptr;
    }
    // Only a running program has an instance folder of its own to remove.
    if (InstanceNumber() >= 0) {
        try {
            RemoveInstanceFolder();
        } catch (...) {
            // A folder that cannot be removed is left for the next start's "restore".
        }
    }
    std::string copyGroup;
    CopyGroupFileName(copyGroup);
    if (!copyGroup.empty())
        DeleteFileIfThere(copyGroup);
    TraceMessage("closing down 3");
    m_closed = true;
}

void TKartolo::SaveGrab() {
    std::string target;
    if (!ChooseSaveFile(kGrabPickerSlot, target, "bmp"))
        return;
    const std::string grab = GrabFolder() + "grab.bmp";
    if (CopyFileChecked(grab, target))
        DeleteFileIfThere(grab);
}

void TKartolo::closeEvent(QCloseEvent* event) {
    // A live layer with content is not left unasked: the close starts again once the question
    // agreed and the layer is cleared.
    if (m_mapFrame && m_mapFrame->LiveLayer() && m_mapFrame->LiveLayer()->HasContent()) {
        event->ignore();
        if (m_mapFrame->ConfirmClear())
            PostCommand(kCloseProgram, 0);
        return;
    }
    FormClose();
    event->accept();
    // The program ends with its main window: the other windows of their own (a progress window
    // left open, a report) are hidden too, so that none keeps the message loop running.
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != this && other->parentWidget() == nullptr && other->isVisible())
            other->hide();
}

bool TKartolo::AcceptsOutsideCommands() {
    return OutsideCommandsAccepted();
}

bool TKartolo::OutsideTopicPasses(const char* topic) {
    if (platform::MessageFromOtherProcess())
        return OutsideMessagePasses(ToutsideKind::DdeTopic, 0, OutsideCommandsAccepted(), topic);
    return OutsideCommandsAccepted();
}

void TKartolo::RunText(const std::string& text) {
    if (!m_mapFrame)
        return;
    std::string error;
    if (!RunCommandText(*m_mapFrame, text, &error))
        ShowError(error);
}

void TKartolo::RunOtherProgramText(const std::string& text) {
    if (!m_mapFrame)
        return;
    const TotherProgramCommands outside(*m_mapFrame);
    RunText(text);
}

bool TKartolo::fleetExecuteMacro(const std::vector<std::string>& lines) {
    if (!OutsideTopicPasses("fleet"))
        return false;
    if (!m_fleet) {
        m_fleet = std::make_unique<Tfleet>();
        m_fleet->refresh = [this] {
            if (m_mapFrame && m_mapFrame->MapPanel())
                m_mapFrame->MapPanel()->update();
        };
        m_fleet->redraw = [this] {
            if (m_mapFrame)
                m_mapFrame->Redraw();
        };
    }
    if (m_mapFrame && m_mapFrame->MapPanel())
        m_mapFrame->MapPanel()->afterPaint = [this](TDC& dc) { DrawFleet(dc); };
    SetFleetView();
    for (const std::string& line : lines)
        m_fleet->Command(line);
    return true;
}

void TKartolo::SetFleetView() {
    if (!m_fleet || !m_mapFrame || !m_mapFrame->MapPanel())
        return;
    m_fleet->metresPerPixel = m_mapFrame->MetresPerPixel();
    m_fleet->leftX = m_mapFrame->viewLeft;
    m_fleet->topY = m_mapFrame->viewTop;
    m_fleet->width = m_mapFrame->MapPanel()->width();
    m_fleet->height = m_mapFrame->MapPanel()->height();
}

void TKartolo::DrawFleet(TDC& dc) {
    if (!m_fleet)
        return;
    SetFleetView();
    // The canvas is the panel's only while it paints.
    m_fleet->canvas = &dc;
    m_fleet->DrawPins();
    m_fleet->canvas = nullptr;
}

bool TKartolo::ddeMapRequestExecuteMacro(const std::vector<std::string>& lines) {
    if (!OutsideTopicPasses("ddeMapRequest") || !m_mapFrame)
        return false;
    const TotherProgramCommands outside(*m_mapFrame);
    bool carriedOut = true;
    for (const std::string& line : lines) {
        if (!m_mapFrame)
            return false;
        std::string error;
        if (!RunCommandsFile(*m_mapFrame, line, &error)) {
            ShowError(error);
            carriedOut = false;
        }
    }
    return carriedOut;
}
