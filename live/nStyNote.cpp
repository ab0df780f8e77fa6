// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nStyNote.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "live/nNoteVew.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "render/nNoteShow.h"
#include "vector/btypes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Shows and edits the content of a note on a small page, and splits, joins and starts program
// notes. The constructor maps the object's style number to a layout, builds the whole set of
// controls, hides what the layout leaves out and fills the rest from the object's name. A file or
// program that the user changes goes into the object at once through StoreName, while memo and
// rich text wait until Save is called. Preview reads the name back from the object, so it depends
// on those immediate writes.
constexpr int kNoteFileSlot = 5;
constexpr int kPageWidth = 300;

// Blanks and control characters off both ends.
std::string TrimmedEnds(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    // The cast matters: where char is signed, the bytes of a UTF-8 letter beyond ASCII are
    // negative and would be trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

// An unknown type falls through to the default and gets the bare layout: no control shown, no file
// types, height 49.
TnoteLayout NoteLayout(int noteType) {
    TnoteLayout layout;
    switch (noteType) {
    case NoteSimple:
        layout.memo = true;
        layout.height = 240;
        break;
    case NoteBitmap:
    case NoteMetafile:
        layout.file = layout.preview = layout.viewer = true;
        layout.fileTypes = noteType == NoteBitmap ? "bmp,jpg,tif" : "Emf";
        layout.height = 240;
        break;
    case NoteDataTable:
        layout.file = true;
        layout.fileTypes = "dbf,mdb,xls,xlsx";
        break;
    case NoteDocument:
    case NoteAudioVideo:
    case NoteWebSite:
        layout.file = layout.preview = true;
        // The last branch serves NoteAudioVideo; a type added to these cases would get its file
        // types too unless it has a test of its own.
        layout.fileTypes = noteType == NoteDocument  ? "doc,pdf"
                           : noteType == NoteWebSite ? "htm"
                                                     : "avi,mp3,qt,*.*";
        break;
    case NoteExternalProgram:
        layout.file = layout.preview = layout.commandLine = true;
        layout.fileTypes = "exe";
        // The command-line box ends at 50 + 22 = 72, so the default height of 49 would cut it off.
        layout.height = 99;
        break;
    case NoteRichText:
        layout.richText = true;
        layout.height = 240;
        break;
    default:
        break;
    }
    return layout;
}

// For the name "/opt/a b" "-x 1", quotes included, the program is /opt/a b and the command line -x
// 1. The name /opt/a b without quotes is all program, blank included.
TprogramNote SplitProgramNote(const std::string& name) {
    TprogramNote note;
    if (name.empty() || name[0] != '"') {
        note.program = TrimmedEnds(name);
        return note;
    }
    const size_t second = name.find('"', 1);
    // Without a closing quote all that follows the opening one is the program, untrimmed, and the
    // command line stays empty.
    if (second == std::string::npos) {
        note.program = name.substr(1);
        return note;
    }
    note.program = name.substr(1, second - 1);
    std::string rest = TrimmedEnds(name.substr(second + 1));
    // The command line is stored in quotes of its own; without taking them off here, each
    // rewrite of the name would wrap it in one more pair.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    note.commandLine = rest;
    return note;
}

// Both pairs of quotes are written even for an empty command line: program p gives "p" "", which
// SplitProgramNote reads back as p and an empty text.
std::string JoinProgramNote(const TprogramNote& note) {
    return "\"" + note.program + "\" \"" + note.commandLine + "\"";
}

std::vector<std::string> ProgramNoteArguments(const TprogramNote& note) {
    // The program goes in whole and past the splitter, so blanks in its path do not break it up.
    std::vector<std::string> arguments{note.program};
    for (std::string& word : platform::SplitCommandLine(note.commandLine))
        arguments.push_back(std::move(word));
    return arguments;
}

bool StartProgramNote(const TprogramNote& note, const std::string& caption) {
    if (note.program.empty())
        return false;
    // One vector feeds both the question and the start, so what the user reads and what runs
    // cannot differ. Element 0 is the program, which is why the arguments are counted from 1.
    const std::vector<std::string> arguments = ProgramNoteArguments(note);
    std::string text = "This note starts a program. Start it?\n\nProgram: " + arguments[0];
    for (size_t k = 1; k < arguments.size(); ++k)
        text += "\nArgument " + std::to_string(k) + ": " + arguments[k];
    platform::MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = platform::MessageIcon::Warning;
    request.buttons = platform::MessageButtons::YesNo;
    request.defaultButton = platform::AnswerNo;
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return false;
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    return platform::StartDetached(arguments[0], rest);
}

TstyNote::TstyNote(QWidget* owner, gobRec& object) : QWidget(owner), m_object(object) {
    m_type = object.styleNumber;
    m_layout = NoteLayout(m_type);
    resize(kPageWidth, m_layout.height);
    const std::string name = GetObjectLongString(object.name);

    // The controls are created for any note type and only hidden later, so the other methods use
    // the pointers without null tests. As children of the page they are deleted with it by Qt.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 0, kPageWidth, m_layout.height);
    fname = new QLineEdit(this);
    fname->setObjectName(QStringLiteral("fname"));
    fname->setGeometry(0, 4, 180, 22);
    ChooseBut = new QPushButton("Choose file", this);
    ChooseBut->setGeometry(184, 2, 56, 24);
    PreviewBut = new QPushButton("Preview", this);
    PreviewBut->setGeometry(244, 2, 56, 24);
    Label1 = new QLabel("Command line", this);
    Label1->setGeometry(0, 30, 120, 18);
    Cline = new QLineEdit(this);
    Cline->setObjectName(QStringLiteral("Cline"));
    Cline->setGeometry(0, 50, kPageWidth, 22);
    Viewer = new TNoteVew(this);
    // Rich text fills the page from the top; a picture starts at 30, below the file row, and gets
    // 240 - 30 = 210 of the height.
    Viewer->setGeometry(0, m_layout.richText ? 0 : 30, kPageWidth,
                        m_layout.height - (m_layout.richText ? 0 : 30));

    Memo1->setVisible(m_layout.memo);
    fname->setVisible(m_layout.file);
    ChooseBut->setVisible(m_layout.file);
    PreviewBut->setVisible(m_layout.preview);
    Label1->setVisible(m_layout.commandLine);
    Cline->setVisible(m_layout.commandLine);
    Viewer->setVisible(m_layout.viewer || m_layout.richText);

    if (m_layout.memo) {
        Memo1->setPlainText(QString::fromStdString(name));
    } else if (m_layout.richText) {
        Viewer->ShowRichText(name);
    } else if (m_type == NoteExternalProgram) {
        const TprogramNote note = SplitProgramNote(name);
        fname->setText(QString::fromStdString(note.program));
        Cline->setText(QString::fromStdString(note.commandLine));
    } else if (m_layout.file) {
        // A file that is not there leaves the box empty, but the object keeps its name until
        // another file is chosen.
        fname->setText(FileIsThere(name) ? QString::fromStdString(name) : QString());
        if (m_layout.viewer)
            Viewer->LoadPicture(name, m_type);
    }
    // Programs here carry no ".exe", so the picker's filter may hide them: a program's path can
    // also be typed.
    fname->setReadOnly(m_type != NoteExternalProgram);
    // textEdited comes from typing only, not from setText, so filling the boxes by code stores
    // nothing by itself.
    if (m_type == NoteExternalProgram)
        QObject::connect(fname, &QLineEdit::textEdited, this, [this] { ClineChange(); });
    QObject::connect(ChooseBut, &QPushButton::clicked, this, [this] { ChooseButClick(); });
    QObject::connect(PreviewBut, &QPushButton::clicked, this, [this] { PreviewButClick(); });
    QObject::connect(Cline, &QLineEdit::textEdited, this, [this] { ClineChange(); });
}

void TstyNote::StoreName(const std::string& text) {
    // The limit counts bytes, not letters: a text of 254 bytes still goes the short way, one of
    // 255 the long way.
    if (text.size() > kShortNameLimit)
        SetLongObjectString(m_object.name, text.c_str());
    else
        SetObjectString(m_object.name, text);
}

// Notes with a file or a program need nothing here, as their name was stored when it changed.
void TstyNote::Save() {
    if (m_layout.memo)
        StoreName(Memo1->toPlainText().toStdString());
    else if (m_layout.richText)
        StoreName(Viewer->RichText());
}

void TstyNote::ChooseButClick() {
    std::string file = fname->text().toStdString();
    // The box's text goes in and the choice comes back in the same variable; a false answer leaves
    // box and object as they were.
    if (!ChooseFile(kNoteFileSlot, file, m_layout.fileTypes))
        return;
    fname->setText(QString::fromStdString(file));
    // A program's name also holds the command line, so ClineChange joins the two; storing the bare
    // path would lose the arguments.
    if (m_type == NoteExternalProgram)
        ClineChange();
    else
        StoreName(file);
    if (m_layout.viewer)
        Viewer->LoadPicture(file, m_type);
}

void TstyNote::ClineChange() {
    // Both boxes are read on each call, since the name holds both parts and is rewritten whole.
    StoreName(JoinProgramNote({fname->text().toStdString(), Cline->text().toStdString()}));
}

void TstyNote::PreviewButClick() {
    // Only notes that name a file have the button: the note opens as a hit on the map opens it.
    OpenNoteFile(GetObjectLongString(m_object.name), GetObjectString(m_object.id), m_type);
}
