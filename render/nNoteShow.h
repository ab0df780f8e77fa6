// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class TemfFrame;
struct gobRec;
namespace platform {
class DeviceContext;
}

// Note objects (object kind 12): a point with a caption that links to a text, a picture, a
// document, a sound or video, a web page, a metafile or a rich text. On the map a note is a small
// marker with its caption in a box of the note's colour and an icon of its type; opened, it is
// shown in the note window `TnoteShow` or handed to the program the desktop opens its kind with.

// How a note is opened, by the kind `NoteKindOfFile` gives (the kinds 0 and 11 are also the note
// types of notes that hold their text).
enum TnoteKind : int {
    NoteKindText = 0,
    NoteKindPicture = 2,
    NoteKindDocument = 4,
    NoteKindMedia = 6,
    NoteKindProgram = 8,
    NoteKindWebPage = 9,
    NoteKindMetafile = 10,
    NoteKindRichText = 11,
    NoteKindWorkbook = 12,
};

// The kind of a file by the three characters after the last "." of its name, in lower case
// (so ".html" is a web page and ".mpeg" an unlisted text); 0 for any other or no extension.
int NoteKindOfFile(const std::string& file);

// The folder a note file that is not where its name says is looked for in (its file name alone):
// the folder of the current project, which the caller records before each opening.
extern std::string NoteFilesFolder;
// The note's file as it is to be opened: the name itself when it exists, else the same file name
// in `NoteFilesFolder` when it is there, else the name as given.
std::string LocateNoteFile(const std::string& file);

// Opens a note file by its kind: kinds 0, 2, 10 and 11 in the note window (modal); 4, 6, 9 and
// 12 with the program the desktop associates with the file's extension, given the file as its one
// argument (no shell); 8 (a program note, "<program>" "<command line>") only after the user saw
// the program and its arguments and said Yes. Other kinds do nothing.
void OpenNoteFile(const std::string& file, const std::string& caption, int kind);
// Shows a note's own text (kinds 0 and 11 only) in the note window (modal).
void ShowNoteText(const std::string& text, const std::string& caption, int kind);

// Draws the note's marker: a circle about the point with a stem, the caption in a box of the
// note's colour and, on a canvas whose y grows upwards (`canvasHeight` 0, as the layer painter
// draws), the icon of the note type. With a canvas height above 0 the point is turned over that
// height and the marker drawn towards smaller y. Ground units are metres.
void DrawNoteMarker(platform::DeviceContext& canvas, const gobRec& note, int canvasHeight,
                    double metresPerPixel, double originX, double originY);
// The icon of a note type (its value mod 1000): a null image for types that have none.
QImage NoteTypeIcon(int noteType);
// The icon's resource name ("NOTE_I", "PHOTO_I" ...), empty for none.
std::string NoteTypeIconName(int noteType);

// The client size of the note window for a picture: `strip` is the room below the picture that
// keeps the buttons; the picture takes at most 0.7 of the screen and at least 160 pixels across.
QSize NotePictureClientSize(int pictureWidth, int pictureHeight, const QSize& screen, int strip);

// The "Save to" dialog's default extension and filter by kind ("" for kinds that offer none).
struct TnoteSaveType {
    std::string extension;
    std::string filter;
};
TnoteSaveType NoteSaveType(int kind);

// The note window: a picture, a text, or a rich text, with "OK" and "Save to". It lives for one
// modal showing; closing it deletes the converted "temptiff.bmp" of the temporary-data folder.
class TnoteShow : public QDialog {
public:
    explicit TnoteShow(QWidget* owner = nullptr);
    ~TnoteShow() override;

    void SetKind(int kind) { m_kind = kind; }
    int Kind() const { return m_kind; }
    // Sets the window up for the note file (done for kinds 0 and 11, and for others when the file
    // exists); the file is the one "Save to" copies.
    void LoadFile(const std::string& file);
    // Kind 0: the text in the memo; kind 11: the text through "temp.rtf" of the temporary folder
    // into the rich-text box (RTF with its formatting, other text as it stands), the file
    // deleted at once.
    void SetText(const std::string& text);
    // Copies the note's file (or, for a note shown from its text, writes that text) to the file
    // chosen in the save dialog, through a temporary file renamed over it: a failed save leaves
    // an existing file as it was and says so.
    void SaveButClick();
    // The save itself, for the chosen name; false (after telling the user) when it failed.
    bool SaveTo(const std::string& target);

    // The room below the picture area that keeps the buttons.
    int Strip() const;
    const QImage& Picture() const { return m_picture; }
    const std::string& File() const { return m_file; }

    QLabel* Image = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBut = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTextEdit* Rich = nullptr;
    // The metafile display frame of a metafile note; null for the other kinds.
    TemfFrame* Metafile = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void ShowRichText(const std::string& content);
    void LoadPicture(const std::string& file);
    void FillAboveStrip(QWidget* control);
    void PlaceButtons();
    void ShowPicture();
    void CloseNote();

    int m_kind = 0;
    std::string m_file;
    std::string m_text;
    bool m_fromText = false;
    QImage m_picture;
    bool m_closed = false;
};
