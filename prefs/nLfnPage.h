// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class TEMFbook;

// The help window: a "Help" form holding one book viewer in fit-width mode, freed when closed.
class THelpDoc : public QWidget {
public:
    explicit THelpDoc(const std::string& bookPath);
    TEMFbook* Viewer = nullptr;
};

// Opens the book in a new help window, shown without waiting; a relative path is taken from the
// program folder, and one that climbs out of it with ".." is refused. Answers the window (null
// when the book is missing or refused).
THelpDoc* ShowHelpDocument(const std::string& bookPath);

// Opens an http or https address in the web browser; any other address is refused with a
// message. True when the browser was started.
bool OpenWebSite(const std::string& address);

// The main window's help topics: 1 "glossary", 2 "index", 3 "add-ons" shown as messages; other
// topics nothing.
class tHelp {
public:
    void Show(int topic);
};
