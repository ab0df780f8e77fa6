// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nDlgAbout.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "prefs/nSystem.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#ifndef KTX_VERSION
#error "KTX_VERSION is set by the build"
#endif
#ifndef KTX_BUILD_DATE
#error "KTX_BUILD_DATE is set by the build"
#endif

namespace {

// Builds the about box: a tab row over one page at a time, hosted in a dialog shell. A click on a
// tab reaches ShowTab through currentChanged; ShowTab makes the page on first use, keeps it in
// m_pages, hides the others and resizes the frame to fit. A tab's position and its number differ,
// so the two parallel arrays and IndexOfTab translate between them. MakeAboutBox shows a tab
// before it places the frame, so the dialog receives a frame that already has its size.
constexpr int kTabNumbers[] = {0, 2, 3, 4};
constexpr const char* kTabNames[] = {"About", "System", "Acknowledgements", "Terms"};

// Rounds to the nearest pixel: at a factor of 1.25, 25 becomes 31.
int Scaled(int pixels) {
    return static_cast<int>(std::lround(pixels * ScreenScalingFactor));
}

// Number 2 sits at position 1 and number 4 at position 3; number 1 belongs to no tab and gives -1.
int IndexOfTab(int number) {
    for (int index = 0; index < 4; ++index)
        if (kTabNumbers[index] == number)
            return index;
    return -1;
}

// The "About" page: the program's name, version, build date and licence.
QWidget* AboutPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* name = new QLabel(QStringLiteral("Kartolo"), page);
    QFont font = name->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    name->setFont(font);
    name->setObjectName(QStringLiteral("nameLabel"));
    layout->addWidget(name);
    // The braced list lives as long as the loop, so the references stay valid. The empty string
    // makes a blank row.
    for (const std::string& line :
         {"Version " + ProgramVersionText(), "Built " + BuildDateText(), std::string(),
          std::string("This program is free software: you may share and change it under the terms"),
          std::string("of the GNU General Public License, version 3 or any later version."),
          std::string("It comes with no warranty. See the \"Terms\" page.")}) {
        auto* label = new QLabel(QString::fromStdString(line), page);
        layout->addWidget(label);
    }
    layout->addStretch();
    page->setFixedSize(Scaled(440), Scaled(200));
    return page;
}

} // namespace

std::string ProgramVersionText() {
    return KTX_VERSION;
}

std::string BuildDateText() {
    return KTX_BUILD_DATE;
}

TaboutBox::TaboutBox(const std::string& configFile, QWidget* owner) : QWidget(owner), m_configFile(configFile) {
    TabControl1 = new QTabBar(this);
    for (const char* name : kTabNames)
        TabControl1->addTab(QString::fromUtf8(name));
    TabControl1->setGeometry(0, 0, Scaled(440), Scaled(25));
    // Connected after the tabs are added: the first addTab makes its tab current and would
    // otherwise build a page inside the constructor.
    QObject::connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < 4)
            ShowTab(kTabNumbers[index]);
    });
}

QPlainTextEdit* TaboutBox::FilePage(const std::string& key, const std::string& defaultName) {
    auto* memo = new QPlainTextEdit;
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFixedSize(Scaled(360), Scaled(150));
    std::string name;
    IniTextOr(m_configFile, "application", key, name, defaultName);
    // A name from the configuration file stays inside the program folder.
    const bool plainName = !name.empty() && name.find('/') == std::string::npos &&
                           name.find('\\') == std::string::npos && name != "." && name != "..";
    // A name with a path part, such as "docs/credits.txt", is not read at all; it ends in the same
    // "File not found" text as a failed read.
    const std::optional<std::string> text =
        plainName ? platform::ReadWholeFile(BaseFolder + name) : std::optional<std::string>();
    memo->setPlainText(text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()))
                            : QStringLiteral("File not found"));
    return memo;
}

// The page comes back without a parent; ShowTab adopts it.
QWidget* TaboutBox::MakePage(int number) {
    switch (number) {
    case 2:
        return new Tsystem;
    case 3:
        return FilePage("credits", "credits.txt");
    case 4:
        return FilePage("terms", "ktxterms.txt");
    default:
        return AboutPage();
    }
}

QWidget* TaboutBox::Page(int number) const {
    const auto found = m_pages.find(number);
    return found == m_pages.end() ? nullptr : found->second;
}

void TaboutBox::ShowTab(int number) {
    if (IndexOfTab(number) < 0)
        number = 0;
    // m_current starts at -1, which is no tab's number, so the first call always goes on to build
    // a page.
    if (number == m_current)
        return;
    QWidget* page = Page(number);
    if (page == nullptr) {
        page = MakePage(number);
        // The frame owns the page from here on; m_pages merely finds it again.
        page->setParent(this);
        page->adjustSize();
        m_pages[number] = page;
    }
    for (const auto& [each, other] : m_pages)
        if (other != page)
            other->hide();
    m_current = number;
    {
        // Selecting the tab from code must not call ShowTab again through currentChanged.
        const QSignalBlocker quiet(TabControl1);
        TabControl1->setCurrentIndex(IndexOfTab(number));
    }
    const int top = Scaled(25);
    page->move(0, top);
    page->show();
    const QSize size = page->size();
    // The tab row may need more width than a page, so the wider of the two sets the frame's width.
    // At factor 1 the "About" page of 440 by 200 gives a frame 225 high.
    TabControl1->setGeometry(0, 0, std::max(size.width(), TabControl1->sizeHint().width()), top);
    setFixedSize(std::max(size.width(), TabControl1->width()), size.height() + top);
    // Before the frame is placed in a dialog, window() is the frame itself and the cast gives
    // null, so no refit is asked for.
    if (auto* dialog = dynamic_cast<TKTdlg*>(window()); dialog && dialog != static_cast<QWidget*>(this))
        dialog->RefitFrame();
}

std::unique_ptr<TKTdlg> MakeAboutBox(const std::string& configFile, int tab) {
    auto dialog = std::make_unique<TKTdlg>();
    dialog->setWindowTitle(QStringLiteral("About Kartolo"));
    auto* frame = new TaboutBox(configFile);
    frame->ShowTab(tab);
    dialog->PlaceFrame(frame);
    dialog->CancelBut->hide();
    dialog->captionBox->show();
    return dialog;
}

void ShowAboutBox(const std::string& configFile, int tab) {
    // The temporary pointer keeps the dialog alive until exec returns, then destroys it.
    MakeAboutBox(configFile, tab)->exec();
}
