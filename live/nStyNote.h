// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

struct gobRec;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TNoteVew;

// Note types: the style number of a note (kind 12) says what its name holds.
enum TnoteType : int {
    NoteSimple = 0,
    NoteBitmap = 2,
    NoteDataTable = 3,
    NoteDocument = 4,
    NoteAudioVideo = 6,
    NoteExternalProgram = 8,
    NoteWebSite = 9,
    NoteMetafile = 10,
    NoteRichText = 11,
};

// What the content page shows for a note type.
struct TnoteLayout {
    bool memo = false;        // a simple note's text
    bool file = false;        // the file box with "Choose file"
    bool preview = false;     // "Preview"
    bool viewer = false;      // the picture viewer below the file box
    bool commandLine = false; // the command-line box
    bool richText = false;    // the viewer as rich-text editor
    std::string fileTypes;    // offered by "Choose file"
    int height = 49;
};
TnoteLayout NoteLayout(int noteType);

// An external-program note keeps `"<program>" "<command line>"` as its name. The split reads
// the program up to the second double quote and the rest, trimmed of blanks and control
// characters and of one pair of double quotes round it, as the command line; a name that does
// not start with a double quote is a program without a command line.
struct TprogramNote {
    std::string program;
    std::string commandLine;
};
TprogramNote SplitProgramNote(const std::string& name);
std::string JoinProgramNote(const TprogramNote& note);
// The argument vector the preview would start: the program, then the command line split into
// arguments as a shell would split them, without any shell running.
std::vector<std::string> ProgramNoteArguments(const TprogramNote& note);
// Starts an external-program note only after the user has seen the exact program and arguments
// and answered Yes (the default answer is No); never through a shell. True when started.
bool StartProgramNote(const TprogramNote& note, const std::string& caption);

// The content page of a note: its text, its file or its program with a command line, and a
// picture viewer or rich-text editor by type. The note's text or file is its name; the object
// must outlive the page.
class TstyNote : public QWidget {
public:
    static constexpr size_t kShortNameLimit = 254;

    TstyNote(QWidget* owner, gobRec& object);

    // Stores what the page holds as the note's name.
    void Save();
    void ChooseButClick();
    void PreviewButClick();
    void ClineChange();

    int NoteType() const { return m_type; }

    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* fname = nullptr;
    QPushButton* ChooseBut = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Cline = nullptr;
    QPushButton* PreviewBut = nullptr;
    TNoteVew* Viewer = nullptr;

private:
    void StoreName(const std::string& text);

    gobRec& m_object;
    int m_type = 0;
    TnoteLayout m_layout;
};
