// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QTextBrowser>

#include <string>

// Opening a web address in the user's own web browser: the program the desktop opens web pages
// ("htm") with, started with the address as its one argument (no shell, so nothing in the
// address can become a command). Only http and https addresses are opened: any other scheme,
// or none, could make the browser's program open a local file or run a handler, so such an
// address is refused with a message naming its scheme. The address is handed on whole, however
// long: it is never cut to fit a buffer.

// Empty when the address may be opened, else the message that refuses it.
std::string WebAddressRefusal(const std::string& address);

// Opens the address; shows "internet connection not found" when the desktop has no program for
// web pages, and the refusal for an address that is not http or https. True when the browser
// was started.
bool OpenInBrowser(const std::string& address);

// ---- the program's own page viewer


class QPushButton;

// The viewer of local pages: plain HTML shown with no scripts and nothing fetched from the
// network (a link to a web address goes to the user's browser instead). "Go back" and "Return
// to start" are offered once the user left the start page.
class TpageView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

class Tbrowser : public QDialog {
public:
    explicit Tbrowser(QWidget* owner = nullptr);
    // Shows the address (a file path or "file:" address, with or without a "#" part).
    void Navigate(const std::string& address);

    TpageView* web = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* Button1 = nullptr; // "Go back"
    QPushButton* Button2 = nullptr; // "Return to start"
    std::string startAddress;       // lower case, without the "#" part
    std::string fixedCaption;       // empty: the page's title

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void NavigationComplete();
    std::string m_start; // the start address as given, for returning to it
};

// Shows the address in the viewer, modally; a web address goes to the user's browser.
void ShowPage(const std::string& address);
// As `ShowPage` with a fixed caption, when the file part of the address (up to a "#") exists;
// otherwise tells the user the file was not found.
void ShowPageWithCaption(const std::string& address, const std::string& caption);
