// SPDX-License-Identifier: GPL-3.0-or-later
// The program's page viewer: local HTML only, no scripts, no network.
#include "links/nBrowser.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace {

// Shows local HTML pages in a modal dialog and hands web addresses to the user's browser. An
// address comes in through ShowPage or ShowPageWithCaption, is sorted by RunViewer and reaches
// Navigate, which remembers the start page and sets the source. Links and the two buttons change
// the source later, and each such move is followed by NavigationComplete, because the caption and
// the button states are derived from the page shown at that moment.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsWebAddress(const std::string& address) {
    const std::string lower = Lower(address);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// The address as a URL: "file:" addresses as they are, anything else as a local path with its
// "#" part kept as the fragment.
QUrl UrlOf(const std::string& address) {
    const QString text = QString::fromStdString(address);
    if (Lower(address).starts_with("file:"))
        return QUrl(text);
    // The split comes before fromLocalFile, which would take "#" as part of the file name:
    // "a.htm#top" becomes the path "a.htm" with the fragment "top".
    const qsizetype hash = text.indexOf('#');
    QUrl url = QUrl::fromLocalFile(hash < 0 ? text : text.left(hash));
    if (hash >= 0)
        url.setFragment(text.mid(hash + 1));
    return url;
}

// The file part of an address: up to its "#", without a "file://" in front.
std::string FilePartOf(const std::string& address) {
    // Without a "#", find gives npos and substr keeps the whole address.
    std::string file = address.substr(0, address.find('#'));
    if (Lower(file).starts_with("file://"))
        file = QUrl(QString::fromStdString(file)).toLocalFile().toStdString();
    return file;
}

constexpr int kMargin = 5;
constexpr int kBottomMargin = 33;

void RunViewer(const std::string& address, const std::string& caption) {
    if (IsWebAddress(address)) {
        OpenInBrowser(address);
        return;
    }
    Tbrowser dialog;
    // Set before Navigate, whose NavigationComplete already picks the window title from it.
    dialog.fixedCaption = caption;
    dialog.Navigate(address);
    dialog.exec();
}

} // namespace

QVariant TpageView::loadResource(int type, const QUrl& name) {
    // Only files of this machine are read: a page can make the viewer fetch nothing.
    if (!name.isLocalFile() && !name.isRelative())
        return {};
    return QTextBrowser::loadResource(type, name);
}

Tbrowser::Tbrowser(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Dialog");
    resize(555, 334);
    web = new TpageView(this);
    // Stops QTextBrowser from following links by itself, so that the anchorClicked handler below
    // decides where each one goes.
    web->setOpenLinks(false);
    OKBtn = new QPushButton("Close", this);
    OKBtn->setDefault(true);
    Button1 = new QPushButton("Go back", this);
    Button2 = new QPushButton("Return to start", this);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, [this] {
        web->backward();
        NavigationComplete();
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        // m_start holds no "#" part, so this returns to the top of the start page.
        web->setSource(UrlOf(m_start));
        NavigationComplete();
        Button1->setEnabled(false);
        Button2->setEnabled(false);
    });
    connect(web, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == "http" || url.scheme() == "https") {
            OpenInBrowser(url.toString().toStdString());
            return;
        }
        // A relative link is resolved against the page being shown. Links of any other scheme
        // match neither test and do nothing.
        if (url.isLocalFile() || url.isRelative()) {
            web->setSource(url.isRelative() ? web->source().resolved(url) : url);
            NavigationComplete();
        }
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tbrowser::Navigate(const std::string& address) {
    std::string start = address.substr(0, address.find('#'));
    std::replace(start.begin(), start.end(), '\\', '/');
    m_start = start;
    startAddress = Lower(start);
    web->setSource(UrlOf(address));
    NavigationComplete();
}

// Local pages load at once: the caption and the buttons follow each step.
void Tbrowser::NavigationComplete() {
    const QString title = web->documentTitle();
    // A fixed caption wins over the page's title; with neither, the caption of the previous page
    // stays.
    if (!fixedCaption.empty())
        setWindowTitle(QString::fromStdString(fixedCaption));
    else if (!title.isEmpty())
        setWindowTitle(title);
    const QUrl source = web->source();
    const QString shown = source.isLocalFile() ? QDir::cleanPath(source.toLocalFile()) : source.toString();
    const QString start = QDir::cleanPath(QString::fromStdString(FilePartOf(m_start)));
    // The fragment is not part of the local file path, so a jump within the start page does not
    // count as leaving it. With the start "help/Index.htm", "help/index.htm" is still the start,
    // while "help/topic.htm" enables both buttons.
    const bool away = !shown.contains(start, Qt::CaseInsensitive);
    Button1->setEnabled(away);
    Button2->setEnabled(away);
}

void Tbrowser::resizeEvent(QResizeEvent* event) {
    // The child widgets must exist by now. The constructor resizes before creating them, but the
    // dialog is still hidden then, and Qt holds the event back until it is shown.
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    // The lower limit of 0 avoids negative sizes in a tiny dialog. At 555 by 334 the page gets 545
    // by 296, and the buttons start at 305 with a height of 25.
    web->setGeometry(kMargin, kMargin, std::max(0, w - 2 * kMargin), std::max(0, h - kMargin - kBottomMargin));
    const int buttonTop = h - kBottomMargin + 4;
    const int buttonHeight = kBottomMargin - 8;
    OKBtn->setGeometry(w - kMargin - 90, buttonTop, 90, buttonHeight);
    Button1->setGeometry(kMargin, buttonTop, 90, buttonHeight);
    Button2->setGeometry(kMargin + 95, buttonTop, 120, buttonHeight);
}

void ShowPage(const std::string& address) {
    RunViewer(address, "");
}

void ShowPageWithCaption(const std::string& address, const std::string& caption) {
    const std::string file = FilePartOf(address);
    // Only local addresses are looked up on disk; a web address passes on to RunViewer, which
    // sends it to the browser.
    if (!IsWebAddress(address) && !platform::StatPath(file).exists) {
        TellUser("\"" + file + "\" not found.");
        return;
    }
    RunViewer(address, caption);
}
