// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMapBut.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;

// The width of the custom tool box, kept program-wide: the map frame starts right of it and the
// folded menu strip sits at the map's corner beside it.
extern int CustomBoxWidth;

// One entry of a tool column: a tool mode, or a gap of 5 pixels (mode `kToolGap`). The
// visibility class says in which screen configurations its button shows: 0 always, 1 in the
// standard and the editing configuration, 2 in the standard configuration only.
struct TtoolColumnEntry {
    static constexpr int32_t kToolGap = -1;
    int32_t mode = kToolGap;
    int visibility = 0;
};

// The tool list of a section of the main configuration file: "tools" entries "tool 1" ... each a
// tool caption (an unknown one gives mode 13, no tool) or "-" for a gap.
std::vector<TtoolColumnEntry> ToolListOfSection(const std::string& mainIni, const std::string& section);
// The default list, written to [tools] when its "tools" is missing or 0.
void WriteDefaultToolList(const std::string& mainIni);
// The tool column of a screen configuration: a user configuration (1 to 99) with its own list
// ("custom tools" yes and "tools" above 0) takes it; otherwise [tools] of the main
// configuration (the default list written first when it has none) serves the standard
// configuration, the editing (1001) and viewing (1002) configurations have fixed sets, and every
// other configuration has no tool column.
std::vector<TtoolColumnEntry> ToolColumnOf(const std::string& mainIni, int configuration);

// A placed tool button: its mode, class and top edge in the box.
struct TtoolButtonPlace {
    int32_t mode = 0;
    int visibility = 0;
    int top = 0;
};
// The tops of the buttons of a column, from `firstTop` down: each button `buttonHeight` below the
// one before, each gap 5 pixels more.
std::vector<TtoolButtonPlace> PlaceToolColumn(const std::vector<TtoolColumnEntry>& column, int firstTop,
                                              int buttonHeight);

// The custom tool box: the side panel at the left of the map frame with a title, a scroll box of
// the project's own buttons and text panels ([custom box] of the working copy), a right-hand
// column of tool buttons, and below them the pointer position and scale written upwards. The map
// frame owns it (a child of the main window) and tells it the tool, the configuration and the
// texts. A press in its bottom-left corner opens the quit lock.
class TCustom : public QWidget {
public:
    explicit TCustom(QWidget* parent);

    // Builds the box from [custom box] of the ini file (the working copy) and the tool list.
    void Load(const std::string& iniFile);
    // Negative widths become 0; the box shows exactly when its width is above 0.
    void SetWidth(int width);
    void SetConfiguration(int code);
    // The button of the mode is pressed, every other raised.
    void HighlightTool(int32_t mode);
    // The position text ("x, y" is written as two lines "x East" and "y North") and an extra text.
    void ShowPosition(const std::string& text, const std::string& extra);
    void ShowText(const std::string& text);
    // Whether the main window is in clean-screen mode (window mode 1).
    void SetCleanScreen(bool on) { cleanScreen = on; }

    const std::vector<QPointer<TmapBut>>& ToolButtons() const { return m_toolButtons; }
    TmapBut* MinimiseButton() const { return m_minimise.data(); }
    TmapBut* ExitButton() const { return m_exit.data(); }
    // The vertical texts of the position strip, as last written (x offset and text).
    struct TstripText {
        int x = 0;
        std::string text;
    };
    const std::vector<TstripText>& StripTexts() const { return m_strip; }

    QLabel* TitlePanel = nullptr;
    QScrollArea* Scroll = nullptr;
    std::string iniFile;
    int buttonWidth = 38;
    int buttonHeight = 28;
    int boxWidth = 0;
    bool showIcons = false;
    bool cleanScreen = false;
    int configuration = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadItems();
    void BuildToolButtons();
    void ToolButtonFired(int32_t mode);
    void LayOut();
    // True when the press at the box point opened the quit lock.
    bool CornerPress(const QPoint& boxPoint);

    std::vector<QPointer<TmapBut>> m_toolButtons;
    std::vector<int> m_buttonClasses;
    std::vector<TstripText> m_strip;
    QPointer<QWidget> m_content;
    QPointer<TmapBut> m_minimise;
    QPointer<TmapBut> m_exit;
    QFont m_verticalFont;
};
