// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class TMapFrame;

// "Go to Object ID": asks for an object id and looks for the first object with that id, first in
// the live layer's drawing, then in the drawing files of the project's layers (the last layer
// first, each layer's files in list order; only layers of file type "dra"). A "*" at the start of
// the typed text finds ids ending with the rest, one at the end ids beginning with it, both ids
// containing it; case does not matter. Objects without vertices are never found. A file that
// cannot be opened is passed over.
class TGoToID : public QWidget {
public:
    explicit TGoToID(QWidget* parent = nullptr);

    // Splits the typed text (lower case) into the pattern and its two flags.
    void SetPattern(const std::string& typed);
    bool Matches(const std::string& lowerId) const;
    // True when an object was found; its position is then `foundX`, `foundY` (the middle of a
    // line's or polygon's extents, else its first vertex).
    bool Search();
    bool SearchFile(const std::string& fileName);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;

    std::string pattern;
    bool endsWith = false;
    bool startsWith = false;
    double foundX = 0, foundY = 0;
    double scale = 0; // metres per pixel when the dialog opened
    std::string projectFile;
    std::string liveFile;
};

// The menu command: asks in a dialog, centres the map on the object found at the scale the map
// had, or says that nothing was found. True when an object was found.
bool GoToObjectId(TMapFrame& frame);
