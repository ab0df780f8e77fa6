// SPDX-License-Identifier: GPL-3.0-or-later
// The "Open project" dialog: new projects from templates, recent and picked projects, packages.
//
// What `TOpenProj.Finish` writes into the target T:
//   page 0, a map template:   the template, [project] "filename" empty, "title" and "author" from
//                             the edits, [printer] "scale" from the main configuration file;
//   page 0, another kind:     nothing; the template is the other file;
//   page 1, a package:        the viewing project of the unpacked package, [project] "pmf" the
//                             package and "filename" the unpacked viewing project;
//   page 1, another kind:     nothing; the project is the other file;
//   page 1, a map project:    the project, [project] "filename" its path, no "pmf";
//   page -1:                  a blank map project.
#include "project/nOpen.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "project/nPackage.h"

#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

namespace {

// The first two values equal the positions of the pages in the stack. The third has no widget:
// Button2Click sets it to tell Finish to make a blank project.
constexpr int kNewPage = 0;
constexpr int kOpenPage = 1;
constexpr int kBlankPage = -1;
constexpr int kMapKind = 0;
constexpr int kLayerFileSlot = 5;
constexpr int kProjectSlot = 4;
constexpr int kRowHeight = 16;

std::string Text(int32_t id, const char* defaultText) {
    return TextOfId(id, defaultText);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    // Turns a stored "none" into an empty string, so callers need only one test for a missing
    // value.
    return value == "none" ? std::string() : value;
}

QLabel* AddLabel(QWidget* parent, const std::string& text, int x, int y, int width) {
    auto* label = new QLabel(Q(text), parent);
    label->setGeometry(x, y, width, 17);
    return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, const std::string& text, QRect place) {
    auto* button = new QPushButton(Q(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

void DrawRowBackground(TDC& dc, const TRect& rectangle, int state) {
    SelectNewBrush(dc, (state & kItemSelected) != 0 ? BaseHighlight : BaseWhite);
    FillWholeRect(dc, rectangle);
    RestoreWhiteBrush(dc);
    // With a transparent text background the highlight shows through behind the letters.
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextColour(BaseBlack);
}

} // namespace

// Takes days and picks the unit by size: 0.025 days is 0.6 hours and gives 36 minutes, 1.5 days
// gives 36 hours, 3 days stays in days, and 45 days gives 1.5 months of 30 days each.
std::string AgeText(double days) {
    const double hours = days * 24;
    if (hours < 1)
        return FormatReal(0, hours * 60) + " " + Text(8480, "minutes");
    if (hours < 48)
        return FormatReal(0, hours) + " " + Text(8481, "hours");
    // Keeps its fraction despite the name, and is at least 2 here because shorter times have
    // already returned.
    const double wholeDays = hours / 24;
    if (wholeDays < 4)
        return FormatReal(1, wholeDays) + " " + Text(8482, "days");
    return FormatReal(1, wholeDays / 30) + " " + Text(8483, "months");
}

// Builds both pages without reading any list; ShowPage fills each one when it is first shown. The
// row handlers tie a row to the entry with the same index in m_templates or m_recent, so list and
// vector must stay in step.
TOpenProj::TOpenProj(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("OpenProj"));
    resize(265, 330);
    // The frame and its pages all track the mouse, so that moving off the recent list onto bare
    // background clears the info box.
    setMouseTracking(true);
    Pages = new QStackedWidget(this);
    Pages->setGeometry(0, 0, 265, 330);
    Pages->setMouseTracking(true);

    auto* newPage = new QWidget(Pages);
    newPage->setMouseTracking(true);
    TitleLabel = AddLabel(newPage, Text(9344, "Title"), 8, 11, 50);
    TitleEdit = new QLineEdit(newPage);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setGeometry(60, 8, 197, 21);
    AuthorLabel = AddLabel(newPage, Text(9345, "Author"), 8, 37, 50);
    AuthorEdit = new QLineEdit(newPage);
    AuthorEdit->setObjectName(QStringLiteral("AuthorEdit"));
    AuthorEdit->setGeometry(60, 34, 197, 21);
    DateLabel = AddLabel(newPage, Text(9346, "Date"), 8, 63, 50);
    DatePicker = new QDateEdit(QDate::currentDate(), newPage);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setGeometry(60, 60, 120, 21);
    ProjLabel = AddLabel(newPage, Text(9508, "Choose project template"), 8, 88, 249);
    ProjList = new QListWidget(newPage);
    ProjList->setObjectName(QStringLiteral("ProjList"));
    ProjList->setGeometry(8, 106, 249, 158);
    Button1 = AddButton(newPage, "Button1", Text(8477, "Start project with file..."), {8, 270, 249, 25});
    Button2 = AddButton(newPage, "Button2", Text(8488, "Create blank project"), {8, 300, 249, 25});
    Pages->addWidget(newPage);

    auto* openPage = new QWidget(Pages);
    openPage->setMouseTracking(true);
    RecentLabel = AddLabel(openPage, Text(9502, "Choose recent project"), 8, 20, 249);
    recentList = new QListWidget(openPage);
    recentList->setObjectName(QStringLiteral("recentList"));
    recentList->setGeometry(8, 39, 249, 210);
    recentList->setMouseTracking(true);
    recentList->viewport()->setMouseTracking(true);
    // A list's mouse events go to its viewport and not to the list itself, so the filter has to be
    // installed there.
    recentList->viewport()->installEventFilter(this);
    InfoBox = new QPlainTextEdit(openPage);
    InfoBox->setObjectName(QStringLiteral("InfoBox"));
    InfoBox->setGeometry(8, 260, 249, 38);
    InfoBox->setReadOnly(true);
    InfoBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InfoBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BrowseBut = AddButton(openPage, "BrowseBut", Text(10053, "&Browse"), {8, 300, 80, 25});
    removeBut = AddButton(openPage, "removeBut", "Remove", {177, 300, 80, 25});
    removeBut->setEnabled(false);
    Pages->addWidget(openPage);

    for (QListWidget* list : {ProjList, recentList})
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetOwnerDrawnRows(ProjList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        ProjListDrawItem(dc, index, rectangle, state);
    });
    SetOwnerDrawnRows(recentList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        recentListDrawItem(dc, index, rectangle, state);
    });
    // itemClicked reports mouse clicks, not changes of the current row made by the program.
    // FillTemplates therefore sets the chosen file itself.
    connect(ProjList, &QListWidget::itemClicked, this, [this] { ProjListClick(); });
    connect(recentList, &QListWidget::itemClicked, this, [this] { recentListClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(BrowseBut, &QPushButton::clicked, this, [this] { BrowseButClick(); });
    connect(removeBut, &QPushButton::clicked, this, [this] { removeButClick(); });

    // The author saved as a preference is only a starting value. ProjListClick replaces it when
    // the chosen template names an author.
    const std::string author = ReadPreference("Blank project:Author");
    AuthorEdit->setText(Q(author == "none" ? std::string() : author));
}

// A package is not read as an ini file here; its title comes from PackageTitle.
std::string TOpenProj::gettitle(const std::string& file) {
    if (FileTypeOf(file) == FileTypePortableMap)
        return PackageTitle(file);
    std::string title;
    IniText(file, "project", "title", title);
    return title;
}

void TOpenProj::FillTemplates() {
    m_templatesFilled = true;
    std::vector<std::string> files;
    ListProjectTemplates(kMapKind, files);
    for (const std::string& file : files) {
        m_templates.push_back({file, gettitle(file), 0});
        // The item holds the path, but the row shows the title, because ProjListDrawItem paints
        // from m_templates and not from the item's text.
        ProjList->addItem(Q(file));
    }
    // The first template is chosen in advance, so OK works without a click. With no templates
    // m_chosenFile is left alone.
    if (!m_templates.empty()) {
        ProjList->setCurrentRow(0);
        m_chosenFile = m_templates.front().path;
    }
}

// Each line holds an age in days and a path, as in "3.5,/maps/town.geo". It is split at the first
// comma, so a path may itself contain commas.
void TOpenProj::FillRecent() {
    m_recentFilled = true;
    std::vector<std::string> lines;
    ReadRecentProjects(kMapKind, lines, true);
    for (const std::string& line : lines) {
        const size_t comma = line.find(',');
        // A line without a comma goes into neither the vector nor the list, which keeps their
        // indexes equal.
        if (comma == std::string::npos)
            continue;
        Entry entry;
        entry.path = line.substr(comma + 1);
        entry.age = ParseReal(TrimOrEmpty(line.substr(0, comma)));
        entry.title = gettitle(entry.path);
        m_recent.push_back(entry);
        recentList->addItem(Q(line));
    }
}

// Filling is put off until a page is first shown because it opens each listed file for its title.
// The filled flags, and not empty lists, mark it as done, so a page with no entries is not read
// again.
void TOpenProj::ShowPage(int page) {
    if (page == m_page)
        return;
    m_page = page;
    if (page == kNewPage) {
        Pages->setCurrentIndex(0);
        if (!m_templatesFilled)
            FillTemplates();
    } else if (page == kOpenPage) {
        Pages->setCurrentIndex(1);
        if (!m_recentFilled)
            FillRecent();
    }
}

// Takes over the template's title and author, but an empty or missing value leaves what the user
// has typed.
void TOpenProj::ProjListClick() {
    const int index = ProjList->currentRow();
    if (index < 0 || index >= static_cast<int>(m_templates.size()))
        return;
    const std::string& file = m_templates[static_cast<size_t>(index)].path;
    const std::string title = Stored(file, "project", "title");
    if (!title.empty())
        TitleEdit->setText(Q(title));
    const std::string author = Stored(file, "project", "author");
    if (!author.empty())
        AuthorEdit->setText(Q(author));
    m_chosenFile = file;
}

void TOpenProj::ProjListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= static_cast<int>(m_templates.size()))
        return;
    DrawRowBackground(dc, rectangle, state);
    dc.TextOut(rectangle.left + 2, rectangle.top + 1, m_templates[static_cast<size_t>(index)].title);
}

void TOpenProj::recentListClick() {
    const int index = recentList->currentRow();
    if (index < 0 || index >= static_cast<int>(m_recent.size()))
        return;
    m_chosenFile = m_recent[static_cast<size_t>(index)].path;
    // Enabled only now because removeButClick needs a selected row.
    removeBut->setEnabled(true);
}

void TOpenProj::recentListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= static_cast<int>(m_recent.size()))
        return;
    const Entry& entry = m_recent[static_cast<size_t>(index)];
    DrawRowBackground(dc, rectangle, state);
    const std::string name = FileNameOf(entry.path);
    dc.TextOut(rectangle.left + 2, rectangle.top + 1, name);
    // The titles line up in a column unless a name is too long for it. Unscaled, a name 80 wide
    // puts the title at 114, and one 130 wide pushes it to 139.
    const int titleLeft = rectangle.left + 2 + std::max(TextWidthOn(dc, name), ScaledPixels(105)) + 7;
    dc.TextOut(titleLeft, rectangle.top + 1, entry.title);
}

// An index outside the list, such as -1 for no row, gives an empty path; RecentAge gives 0 in the
// same way.
std::string TOpenProj::RecentPath(int index) const {
    return index >= 0 && index < static_cast<int>(m_recent.size()) ? m_recent[static_cast<size_t>(index)].path
                                                                   : std::string();
}

double TOpenProj::RecentAge(int index) const {
    return index >= 0 && index < static_cast<int>(m_recent.size()) ? m_recent[static_cast<size_t>(index)].age
                                                                   : 0;
}

// Shows the path and age of the entry under the pointer. m_hotEntry remembers that entry, so moves
// within one row do not rewrite the box.
void TOpenProj::recentListMouseMove(const QPoint& at) {
    const QListWidgetItem* item = recentList->itemAt(at);
    // The area below the last row has no item and counts as -1, which clears the box.
    const int index = item ? recentList->row(item) : -1;
    if (index == m_hotEntry)
        return;
    m_hotEntry = index;
    if (index < 0) {
        InfoBox->clear();
        return;
    }
    InfoBox->setPlainText(Q(ShortenedPath(RecentPath(index), 45) + "\n" + Text(8479, "Last opened") + ": " +
                            AgeText(RecentAge(index))));
}

void TOpenProj::FrameMouseMove() {
    // Resetting the entry makes the text appear again when the pointer returns to the same row.
    m_hotEntry = -1;
    InfoBox->clear();
}

void TOpenProj::mouseMoveEvent(QMouseEvent* event) {
    FrameMouseMove();
    QWidget::mouseMoveEvent(event);
}

bool TOpenProj::eventFilter(QObject* watched, QEvent* event) {
    if (watched == recentList->viewport()) {
        if (event->type() == QEvent::MouseMove)
            recentListMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            FrameMouseMove();
    }
    // The event is only observed. Passing it on lets the list go on handling its own mouse input.
    return QWidget::eventFilter(watched, event);
}

void TOpenProj::CloseWithOk() {
    // The dialog is looked up at the click, so the frame needs no pointer to it. In any other
    // window this does nothing.
    if (auto* shell = dynamic_cast<TKTdlg*>(window()))
        shell->SetModalResult(mrOk);
}

void TOpenProj::BrowseButClick() {
    std::string file;
    if (!ChooseFile(kProjectSlot, file, "geo,pmf"))
        return;
    // The picked file takes the place of any chosen recent one, and FinishOpenProject then treats
    // both alike.
    m_chosenFile = file;
    CloseWithOk();
}

void TOpenProj::Button1Click() {
    std::string file;
    if (!ChooseLayerFile(kLayerFileSlot, file))
        return;
    // The page stays the new one, so Finish still copies the chosen template, and the caller
    // receives this file besides.
    m_otherFile = file;
    CloseWithOk();
}

void TOpenProj::Button2Click() {
    // Only the page number changes, not the visible page, since the dialog closes at once.
    m_page = kBlankPage;
    CloseWithOk();
}

// Removes the entry from the stored list, the vector and the widget. The stored list and the
// chosen file are dealt with first, because both need the path that the erase destroys.
void TOpenProj::removeButClick() {
    const int index = recentList->currentRow();
    if (index < 0 || index >= static_cast<int>(m_recent.size()))
        return;
    RemoveRecentProject(kMapKind, m_recent[static_cast<size_t>(index)].path);
    if (m_chosenFile == m_recent[static_cast<size_t>(index)].path)
        m_chosenFile.clear();
    m_recent.erase(m_recent.begin() + index);
    delete recentList->takeItem(index);
    // Later rows have moved up by one, so the remembered index may now mean another entry.
    m_hotEntry = -1;
    removeBut->setEnabled(false);
}

// Makes the target from the chosen template, or passes a template of another kind to the caller
// through m_otherFile and leaves the target untouched.
bool TOpenProj::FinishNewProject(const std::string& target) {
    if (m_chosenFile.empty())
        return false;
    if (ProjectKind(m_chosenFile) != kMapKind) {
        m_otherFile = m_chosenFile;
        return true;
    }
    if (!platform::CopyFileReplacing(platform::NativePath(m_chosenFile), target)) {
        ShowError("The template " + m_chosenFile + " cannot be copied to " + target);
        return false;
    }
    // The copy must not carry a file name, or the new project would be tied to an existing file.
    // These writes come after the copy, which would otherwise overwrite them.
    IniWriteText(target, "project", "filename", "");
    IniWriteText(target, "project", "title", TitleEdit->text().toStdString());
    IniWriteText(target, "project", "author", AuthorEdit->text().toStdString());
    IniWriteText(target, "printer", "scale", PrinterScaleText(PathOfConfigFile()));
    return true;
}

// Tries the package first, then another kind of project, then a plain map project. The target's
// keys and the recent list are changed only once the copy has succeeded.
bool TOpenProj::FinishOpenProject(const std::string& target) {
    if (m_chosenFile.empty())
        return false;
    if (FileTypeOf(m_chosenFile) == FileTypePortableMap) {
        const std::string viewer = PackageTargetFile();
        // Unpacking has to come first, since it produces the viewing project that is copied to the
        // target next.
        if (!UnpackPackage(m_chosenFile, viewer)) {
            ShowError(PackageErrorText());
            return false;
        }
        if (!platform::CopyFileReplacing(viewer, target)) {
            ShowError(viewer + " cannot be copied to " + target);
            return false;
        }
        IniWriteText(target, "project", "pmf", m_chosenFile);
        IniWriteText(target, "project", "filename", viewer);
        // The recent list gets the unpacked viewing project, not the package.
        AddRecentProject(kMapKind, viewer);
        return true;
    }
    if (ProjectKind(m_chosenFile) != kMapKind) {
        m_otherFile = m_chosenFile;
        return true;
    }
    if (!platform::CopyFileReplacing(platform::NativePath(m_chosenFile), target)) {
        ShowError("The project " + m_chosenFile + " cannot be copied to " + target);
        return false;
    }
    IniWriteText(target, "project", "filename", m_chosenFile);
    // The copied project may bring a package key with it, which would mark a plain project as
    // opened from a package.
    IniDeleteKey(target, "project", "pmf");
    AddRecentProject(kMapKind, m_chosenFile);
    return true;
}

// Must run after the dialog has been accepted, since it works from the page and file chosen there.
// An unknown page number writes nothing and returns false.
bool TOpenProj::Finish(const std::string& target) {
    switch (m_page) {
    case kNewPage:
        return FinishNewProject(target);
    case kOpenPage:
        return FinishOpenProject(target);
    case kBlankPage:
        CreateBlankProject(target, kMapKind);
        return true;
    default:
        return false;
    }
}

// Returns true only if the dialog was accepted and Finish succeeded. After a cancel otherFile
// keeps the caller's value.
bool OpenProjectDialog(const std::string& target, int page, std::string& otherFile) {
    TKTdlg dialog;
    dialog.setWindowTitle(Q(Text(9505, "Open project")));
    auto* frame = new TOpenProj;
    dialog.PlaceFrame(frame);
    frame->ShowPage(page);
    if (dialog.exec() != mrOk)
        return false;
    const bool done = frame->Finish(target);
    // Copied out even when Finish fails, and while the dialog that holds the frame still exists.
    otherFile = frame->OtherFile();
    return done;
}
