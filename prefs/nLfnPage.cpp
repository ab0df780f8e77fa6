// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nLfnPage.h"

#include "base/bbase.h"
#include "links/nBrowser.h"
#include "platform/Profile.h"
#include "prefs/nEMFbook.h"

#include <QApplication>

// Opens help books in windows of their own, hands web addresses to the browser and answers help
// topics with messages. ShowHelpDocument settles the path first and then builds a THelpDoc, whose
// constructor loads the book into a child viewer. A constructor has no result, so a failed load
// just leaves the viewer empty, and ShowHelpDocument finds that out by asking the viewer. The
// window deletes itself when closed, so a pointer to it must not be used after that.
THelpDoc::THelpDoc(const std::string& bookPath) : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Help");
    resize(544, 375);
    Viewer = new TEMFbook(this);
    Viewer->setGeometry(0, 0, width(), height());
    Viewer->SetFitWidth(true);
    if (!Viewer->AddFile(bookPath))
        return;
    Viewer->Open();
    const std::string title = platform::GetPrivateProfileString("leafnote settings", "title", "",
                                                                Viewer->Collection.SettingsFile());
    if (!title.empty())
        setWindowTitle(QString::fromStdString("Help:  " + title));
}

THelpDoc* ShowHelpDocument(const std::string& bookPath) {
    std::string path = bookPath;
    if (!path.empty() && path[0] != '/' && path[0] != '\\' && path.find(':') == std::string::npos) {
        // A name taken from the program folder stays inside it.
        std::string part;
        // The added slash ends the last part too, so a path that is just ".." is caught. "a/../b"
        // is refused as well, although it would lead back inside.
        for (const char c : path + "/") {
            if (c == '/' || c == '\\') {
                if (part == "..") {
                    TellUser(bookPath + " is not inside the program folder");
                    return nullptr;
                }
                part.clear();
            } else {
                part += c;
            }
        }
        path = BaseFolder + path;
    }
    if (!FileIsThere(path)) {
        TellUser("file not found");
        return nullptr;
    }
    auto* window = new THelpDoc(path);
    // The window has not been shown yet, so nothing will close it and it must be deleted here.
    if (window->Viewer->Collection.PageCount() == 0 && window->Viewer->Collection.Files.empty()) {
        delete window;
        return nullptr;
    }
    window->show();
    return window;
}

bool OpenWebSite(const std::string& address) {
    // The browser service refuses every scheme but http and https, with a message.
    return OpenInBrowser(address);
}

void tHelp::Show(int topic) {
    switch (topic) {
    case 1:
        TellUser("glossary");
        break;
    case 2:
        TellUser("index");
        break;
    case 3:
        TellUser("add-ons");
        break;
    default:
        break;
    }
}
