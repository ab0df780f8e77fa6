// SPDX-License-Identifier: GPL-3.0-or-later
// Opening notes: the kind of a note file, the program or window that opens it, and the note
// window with its picture, text and rich-text set-ups and its "Save to".
#include "render/nNoteShow.h"

#include "app/nEMFframe.h"
#include "base/bbase.h"
#include "layout/nRTFedit.h"
#include "live/nStyNote.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/LargeBitmap.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>

// Second place to look for notes whose stored path no longer holds; LocateNoteFile does no such
// search while this is empty.
std::string NoteFilesFolder;

namespace {

// The designed client area and the picture area above the button strip.
constexpr int kDesignWidth = 320;
// Strip takes the button strip's height from this and the next constant: 240 - 200 = 40 pixels.
// Changing either one moves the buttons and the lower edge of every note control.
constexpr int kDesignHeight = 240;
constexpr int kDesignImageHeight = 200;
constexpr int kNarrowestPicture = 160;
constexpr double kScreenShare = 0.7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// A metafile note opens this wide; its height follows the page.
constexpr int kMetafileNoteWidth = 450;

// Fixed name, so each conversion reuses the same file; CloseNote removes it when a note window
// closes.
const char* const kConvertedTiff = "temptiff.bmp";
const char* const kRichTextFile = "temp.rtf";

// The three characters after the last dot, in lower case ("" without a dot in the file name).
std::string ThreeCharacterExtension(const std::string& file) {
    // Cutting to three characters folds longer forms together: "tiff" becomes "tif", "html"
    // becomes "htm" and "docx" becomes "doc".
    const size_t slash = file.find_last_of("/\\");
    const size_t dot = file.rfind('.');
    // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return LowerText(file.substr(dot + 1, 3));
}

std::string ConvertedTiffPath() {
    return TempDataFolder + kConvertedTiff;
}

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Takes the whole extension in its own case, unlike ThreeCharacterExtension, so "page.html" looks
// up a program for "html". Both a missing program and a failed start are told to the user, as
// nothing is returned.
void StartAssociatedProgram(const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    const size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                      ? std::string()
                                      : file.substr(dot + 1);
    const std::string program = ProgramForExtension(extension);
    if (program.empty()) {
        InformUser("No program is set to open files of the type \"" + extension + "\":\n" + file);
        return;
    }
    // The file is one argument of the program: nothing in its name can reach a shell.
    if (!platform::StartDetached(program, {platform::NativePath(file)}))
        InformUser("The program " + program + " could not be started for\n" + file);
}

} // namespace

// Looks the shortened extension up in the table, so the entries must be in lower case and at most
// three characters long. Anything not listed, including a name without an extension, is treated as
// text.
int NoteKindOfFile(const std::string& file) {
    static const struct {
        const char* extension;
        int kind;
    } kKinds[] = {
        {"bmp", NoteKindPicture},  {"jpg", NoteKindPicture},  {"tif", NoteKindPicture},
        {"rtf", NoteKindDocument}, {"doc", NoteKindDocument}, {"pdf", NoteKindDocument},
        {"avi", NoteKindMedia},    {"mp3", NoteKindMedia},    {"qt", NoteKindMedia},
        {"exe", NoteKindProgram},  {"htm", NoteKindWebPage},  {"emf", NoteKindMetafile},
        {"xls", NoteKindWorkbook},
    };
    const std::string extension = ThreeCharacterExtension(file);
    for (const auto& each : kKinds)
        if (extension == each.extension)
            return each.kind;
    return NoteKindText;
}

// A path that exists is kept. Otherwise the bare file name is tried in NoteFilesFolder: with
// "/new" set there, a missing "/old/a.txt" becomes "/new/a.txt" if that exists. When neither does,
// the given name comes back, so later messages show the path the caller knows.
std::string LocateNoteFile(const std::string& file) {
    if (file.empty() || FileIsThere(file) || NoteFilesFolder.empty())
        return file;
    std::string folder = NoteFilesFolder;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    const std::string moved = folder + FileNamePart(file);
    return FileIsThere(moved) ? moved : file;
}

// The kind comes from the caller and is not worked out again from the file name. Four kinds open
// in a TnoteShow window, the others start a program, and an unknown kind does nothing.
void OpenNoteFile(const std::string& name, const std::string& caption, int kind) {
    const std::string file = LocateNoteFile(name);
    switch (kind) {
    case NoteKindText:
    case NoteKindPicture:
    case NoteKindMetafile:
    case NoteKindRichText: {
        TnoteShow window(QApplication::activeWindow());
        window.setWindowTitle(QString::fromStdString(caption));
        // SetKind has to come before LoadFile, which chooses the control and the way of reading by
        // the kind.
        window.SetKind(kind);
        window.LoadFile(file);
        window.exec();
        break;
    }
    case NoteKindDocument:
    case NoteKindMedia:
    case NoteKindWebPage:
    case NoteKindWorkbook:
        StartAssociatedProgram(file);
        break;
    case NoteKindProgram:
        // A note's program may come with a drawing from elsewhere: the user sees what would run.
        StartProgramNote(SplitProgramNote(file), caption);
        break;
    default:
        break;
    }
}

void ShowNoteText(const std::string& text, const std::string& caption, int kind) {
    if (kind != NoteKindText && kind != NoteKindRichText)
        return;
    TnoteShow window(QApplication::activeWindow());
    window.setWindowTitle(QString::fromStdString(caption));
    window.SetKind(kind);
    // The empty name marks the note as coming from text, so that "Save to" writes the text, and
    // lays out the matching control. SetText then fills it.
    window.LoadFile("");
    window.SetText(text);
    window.exec();
}

// Fits the window to the picture's shape within 0.7 of the screen, with the strip added below. On
// a 1920 by 1080 screen with a strip of 40, a 2000 by 1000 picture gets width 1344 and height 40 +
// 672 = 712.
QSize NotePictureClientSize(int pictureWidth, int pictureHeight, const QSize& screen, int strip) {
    // Returns an invalid size; the test also keeps the division below from a zero height.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    const double a = static_cast<double>(pictureWidth) / pictureHeight;
    int width = 0;
    int height = 0;
    if (a > 1) {
        width = std::max(kNarrowestPicture, std::min(pictureWidth, Rounded(kScreenShare * screen.width())));
        height = strip + Rounded(width / a);
    } else {
        // Tall and square pictures start from the height, and the strip is part of it: 600 by 1200
        // on that screen gives height 756 and width 0.5 * (756 - 40) = 358.
        height = std::min(pictureHeight, Rounded(kScreenShare * screen.height()));
        width = Rounded(a * (height - strip));
        // Too narrow a window is widened and its height worked out afresh to keep the shape: 100
        // by 200 first gives width 80, then 160 by 40 + 320 = 360.
        if (width < kNarrowestPicture) {
            width = kNarrowestPicture;
            height = strip + Rounded(kNarrowestPicture / a);
        }
    }
    return {width, height};
}

// Kinds that do not open in the note window get an empty extension, which SaveButClick takes as
// nothing to save.
TnoteSaveType NoteSaveType(int kind) {
    switch (kind) {
    case NoteKindText:
        return {"txt", "Text file (*.txt)"};
    case NoteKindPicture:
        return {"bmp", "Windows bitmap (*.bmp)"};
    case NoteKindMetafile:
        return {"emf", "Enhanced metafile (*.emf)"};
    case NoteKindRichText:
        return {"rtf", "Rich Text Format (*.rtf)"};
    default:
        return {};
    }
}

// All controls are made here as children of the dialog, which deletes them. Only the picture label
// starts visible; LoadFile swaps in another control when the kind needs it.
TnoteShow::TnoteShow(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Dialog"));
    resize(kDesignWidth, kDesignHeight);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(1, 1, kDesignWidth - 2, kDesignImageHeight - 1);
    Image->setScaledContents(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();
    Rich = new QTextEdit(this);
    Rich->setObjectName(QStringLiteral("Rich"));
    Rich->hide();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    SaveBut = new QPushButton(QStringLiteral("Save to"), this);
    SaveBut->setObjectName(QStringLiteral("SaveBut"));
    connect(OKBtn, &QPushButton::clicked, this, [this] { accept(); });
    connect(SaveBut, &QPushButton::clicked, this, [this] { SaveButClick(); });
    PlaceButtons();
}

// Covers a window destroyed without passing through done; after done the call returns at once
// because of m_closed.
TnoteShow::~TnoteShow() {
    CloseNote();
}

int TnoteShow::Strip() const {
    return kDesignHeight - kDesignImageHeight;
}

void TnoteShow::FillAboveStrip(QWidget* control) {
    Image->hide();
    // Leaves one pixel free at the left, top and right for the frame drawn in paintEvent. At the
    // designed size the control is 318 by 199.
    control->setGeometry(1, 1, width() - 2, height() - Strip() - 1);
    control->show();
}

// Works from the current size, so it must run again after each resize. At 320 by 240 the top is
// 200 + 7 = 207, with OK at x 154 and "Save to" at 237, which leaves 8 pixels between them.
void TnoteShow::PlaceButtons() {
    const int top = height() - Strip() + (Strip() - kButtonHeight) / 2;
    OKBtn->setGeometry(width() - 2 * kButtonWidth - 16, top, kButtonWidth, kButtonHeight);
    SaveBut->setGeometry(width() - kButtonWidth - 8, top, kButtonWidth, kButtonHeight);
}

void TnoteShow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The controls above the strip are anchored on all sides, the buttons to the bottom.
    const QRect above(1, 1, width() - 2, height() - Strip() - 1);
    // Hidden controls are resized as well, so whichever one is shown later already has the right
    // place.
    for (QWidget* control :
         {static_cast<QWidget*>(Image), static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Rich)})
        control->setGeometry(above);
    // The metafile frame keeps a pixel free on every side.
    if (Metafile)
        Metafile->setGeometry(1, 1, width() - 2, height() - Strip() - 2);
    PlaceButtons();
    // The pixmap was scaled for the old label size, so it is made again from the full picture.
    ShowPicture();
}

// Sets where "Save to" takes its content from, then shows the file by kind. Text and rich text go
// on without a file, because SetText may fill the control afterwards; for other kinds a missing
// file leaves the window as built.
void TnoteShow::LoadFile(const std::string& file) {
    m_file = file;
    m_fromText = file.empty();
    if (m_kind != NoteKindText && m_kind != NoteKindRichText && !FileIsThere(file))
        return;
    switch (m_kind) {
    case NoteKindText: {
        FillAboveStrip(Memo1);
        if (FileIsThere(file)) {
            if (const auto content = platform::ReadWholeFile(file))
                Memo1->setPlainText(QString::fromUtf8(content->data(), static_cast<int>(content->size())));
        }
        break;
    }
    case NoteKindPicture:
        LoadPicture(file);
        break;
    case NoteKindMetafile: {
        // The other kinds get no size grip from this class; a metafile window is meant to be
        // resized by hand.
        setSizeGripEnabled(true);
        Image->hide();
        Metafile = new TemfFrame(this);
        Metafile->OpenMetafile(file, kMetafileNoteWidth, false);
        Metafile->move(1, 1);
        Metafile->show();
        // The added 2 pixels and the strip are exactly what resizeEvent takes off again, so the
        // frame keeps the size OpenMetafile gave it.
        resize(Metafile->width() + 2, Metafile->height() + 2 + Strip());
        break;
    }
    case NoteKindRichText:
        FillAboveStrip(Rich);
        if (FileIsThere(file)) {
            if (const auto content = platform::ReadWholeFile(file))
                ShowRichText(*content);
        }
        break;
    default:
        break;
    }
}

void TnoteShow::LoadPicture(const std::string& file) {
    const std::string extension = ThreeCharacterExtension(file);
    // Clears any earlier picture, so a failed load ends at the null test below and does not show
    // the old one.
    m_picture = QImage();
    if (extension == "bmp") {
        m_picture.load(QString::fromStdString(platform::NativePath(file)), "BMP");
    } else if (extension == "tif") {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // TIFF goes through a temporary bitmap. The wait cursor is restored whether or not the
        // conversion works, since override cursors stack in Qt and each one set needs its own
        // restore.
        if (ConvertImageToBmp(file, ConvertedTiffPath()))
            m_picture.load(QString::fromStdString(ConvertedTiffPath()), "BMP");
        QApplication::restoreOverrideCursor();
    } else if (extension == "jpg") {
        m_picture.load(QString::fromStdString(platform::NativePath(file)), "JPG");
    }
    // Any other type shows an empty picture.
    if (m_picture.isNull())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Assumed screen size for the case that Qt reports no primary screen.
    const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
    resize(NotePictureClientSize(m_picture.width(), m_picture.height(), screenSize, Strip()));
    // Qt holds back the resize event of a hidden widget until it is shown, so the picture is set
    // here without waiting for resizeEvent.
    ShowPicture();
}

void TnoteShow::ShowPicture() {
    if (m_picture.isNull())
        return;
    // Always scales from the full m_picture, so repeated resizing does not add up losses. The
    // aspect ratio can be ignored because the window was sized to the picture's shape; stretching
    // the window by hand stretches the picture too.
    Image->setPixmap(
        QPixmap::fromImage(m_picture.scaled(Image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TnoteShow::ShowRichText(const std::string& content) {
    // RTF shows with its formatting; any other text as it stands.
    if (content.rfind("{\\rtf", 0) == 0)
        LoadRtfIntoDocument(content, *Rich->document());
    else
        Rich->setPlainText(QString::fromUtf8(content.data(), static_cast<int>(content.size())));
}

// Needs the kind set and LoadFile("") called before it. m_text keeps the text exactly as given,
// and SaveTo writes that copy, not what the control holds.
void TnoteShow::SetText(const std::string& text) {
    m_text = text;
    if (m_kind == NoteKindText) {
        Memo1->setPlainText(QString::fromStdString(text));
    } else if (m_kind == NoteKindRichText) {
        // The rich-text box reads the text as a file; the file goes at once.
        const std::string path = TempFolder() + kRichTextFile;
        if (platform::ReplaceFileContent(path, text)) {
            if (const auto content = platform::ReadWholeFile(path))
                ShowRichText(*content);
        }
        // Runs whether the write or the read worked, so the note's text does not stay behind in
        // the temporary folder.
        platform::RemoveFileAsWritten(path);
    }
}

void TnoteShow::SaveButClick() {
    const TnoteSaveType type = NoteSaveType(m_kind);
    if (type.extension.empty())
        return;
    QFileDialog dialog(this, QStringLiteral("Save to"));
    dialog.setObjectName(QStringLiteral("SaveDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The save below replaces a file of that name whole; the dialog need not ask.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString::fromStdString(type.extension));
    dialog.setNameFilter(QString::fromStdString(type.filter));
    // Cancelling the dialog leaves the note window open and writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveTo(dialog.selectedFiles().front().toStdString());
}

// Copies content unchanged: either the text given to SetText or the bytes of the loaded file, read
// again at this moment. Returns false after telling the user what failed.
bool TnoteShow::SaveTo(const std::string& target) {
    std::optional<std::string> content;
    // An empty text still fills the optional, so the test below is true only when the file could
    // not be read.
    if (m_fromText)
        content = m_text;
    else
        content = platform::ReadWholeFile(m_file); // a converted picture is saved as loaded
    if (!content) {
        InformUser("The note's file cannot be read:\n" + m_file);
        return false;
    }
    if (!platform::ReplaceFileContent(target, *content)) {
        InformUser("The note could not be saved to\n" + target + "\nAn existing file of that name is kept.");
        return false;
    }
    return true;
}

void TnoteShow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(QColor(0, 0, 255));
    // A one-pixel outline is drawn one pixel past the rectangle's width and height, so without the
    // adjustment its right and bottom edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// accept and reject both end here in QDialog, so this one override cleans up for OK and for Escape
// alike.
void TnoteShow::done(int result) {
    CloseNote();
    QDialog::done(result);
}

// Called from done and again from the destructor; the flag makes the second call do nothing.
void TnoteShow::CloseNote() {
    if (m_closed)
        return;
    m_closed = true;
    delete Metafile;
    // resizeEvent tests this pointer, so it must not keep pointing at the deleted frame.
    Metafile = nullptr;
    Rich->clear();
    // Done for every kind of note, whether or not this window converted a TIFF.
    platform::RemoveFileAsWritten(ConvertedTiffPath());
}
