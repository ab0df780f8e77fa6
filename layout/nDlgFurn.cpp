// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgFurn.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "layout/nDlgButton.h"
#include "layout/nDlgFurn1.h"
#include "layout/nDlgFurn2.h"
#include "layout/nDlgGeo.h"
#include "layout/nFurniture.h"
#include "layout/nNorth.h"
#include "layout/nRTFedit.h"
#include "layout/nScale.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "styles/nDlgFont.h"

#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds and runs the dialog that edits one furniture section of an ini file. The constructor
// reads the section into the controls and then selects the stored kind. From there SelectKind is
// the hub: it shows the controls that fit the kind, creates the larger editors on first use,
// writes the type key and enables OK. Handlers write their keys straight to the section, and
// m_loading holds back the title, effect and sample handlers while code fills the controls. Accept
// runs on OK, because the rich text and button editors must save before the dialog closes.
constexpr int kChooseFileSlot = 5;
constexpr int kSampleCount = 4;
constexpr int kSampleWidth = 200;
constexpr int kSampleHeight = 48;
constexpr int kRichTextDelayMs = 100;

// One row of the kind list. pageOnly hides the row for a map view and viewOnly hides it for a
// page; a row with neither flag appears in both.
struct KindRow {
    int32_t code;
    const char* caption;
    bool pageOnly;
    bool viewOnly;
};

// The order here is the order shown to the user. With the flags as set, a page gets 11 of the 14
// rows and a view gets 13, so the same row number can mean different kinds: row 0 is the main map
// frame on a page but the title in a view.
constexpr KindRow kKindRows[] = {
    {FurnitureMap, "Main map frame", true, false},
    {FurnitureTitle, "Title", false, false},
    {FurnitureRtfPanel, "Rich text panel", false, false},
    {FurnitureScaleBar, "Scale bar", false, false},
    {FurnitureLegend, "Project legend", false, false},
    {FurnitureNorth, "North point", false, false},
    {FurnitureBitmap, "Bitmap file (*.bmp)", false, false},
    {FurnitureEmf, "Enhanced Metafile (*.emf)", false, false},
    {FurnitureRtf, "Rich Text file (*.rtf)", false, false},
    {FurnitureGeo, "Kartolo Project (*.geo)", false, false},
    {FurnitureLocationMap, "Location map (*.geo)", false, true},
    {FurnitureZoom, "Zoomed detail (*.geo)", false, true},
    {FurnitureButton, "Button control", false, true},
    {FurnitureDoc, "MS Word file (*.doc)", false, false},
};

// Decides whether the file field and its button are shown, and whether a user's click on the kind
// opens the file picker at once. FurnitureGeo is left out because its settings live in GeoFrame.
bool TakesFile(int32_t code) {
    return code == FurnitureBitmap || code == FurnitureLocationMap || code == FurnitureZoom ||
           code == FurnitureEmf || code == FurnitureRtf || code == FurnitureDoc;
}

std::string FilterOf(int32_t code) {
    switch (code) {
    case FurnitureBitmap:
        return "*.bmp";
    case FurnitureLocationMap:
    case FurnitureZoom:
    case FurnitureGeo:
        return "*.geo";
    case FurnitureEmf:
        return "*.emf";
    case FurnitureRtf:
        return "*.rtf";
    case FurnitureDoc:
        return "*.doc";
    default:
        return "*.*";
    }
}

// The type word a kind code stands for in the section ("unknown" for none).
std::string KindWord(int32_t code) {
    if (code < 0)
        return "unknown";
    if (code == FurnitureRtfPanel)
        return "rtf panel";
    return FurnitureTypeWord(code);
}

// Expects the word in lower case, as IniLower delivers it. Returns -1 for an empty or unknown
// word, which the constructor turns into "no row selected".
int32_t KindOfWord(const std::string& word) {
    for (const KindRow& row : kKindRows)
        if (word == FurnitureTypeWord(row.code))
            return row.code;
    if (word == "bulls eye")
        return FurnitureBullsEye;
    return -1;
}

} // namespace

// The result doubles as the map from list row to kind code: the constructor keeps it in m_rows, so
// the list must be filled from this same vector.
std::vector<int32_t> FurnitureKindRows(bool page) {
    std::vector<int32_t> rows;
    for (const KindRow& row : kKindRows)
        if ((page || !row.pageOnly) && (!page || !row.viewOnly))
            rows.push_back(row.code);
    return rows;
}

std::string FurnitureKindCaption(int32_t code) {
    for (const KindRow& row : kKindRows)
        if (row.code == code)
            return row.caption;
    return {};
}

// Display order differs from code order from position 8 on, where code 11 follows code 7 so that
// the two coloured reliefs sit together. A stored effect of 9 therefore shows at position 11.
// Convert between the two through this list or the combo's item data, never by using the index as
// a code.
const std::vector<int>& TitleEffectOrder() {
    static const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 11, 8, 10, 9};
    return order;
}

std::string TitleEffectName(int code) {
    // Indexed by effect code, not by list position, so a new name goes at the index of its code
    // and the bound below must grow with it.
    static const char* const names[] = {"None",
                                        "Outline text",
                                        "Text with white outline",
                                        "Text with black outline",
                                        "Translucent text",
                                        "Translucent text with solid outline",
                                        "Shadow text",
                                        "Coloured relief",
                                        "Relief",
                                        "Carved",
                                        "Recessed",
                                        "Translucent coloured relief"};
    return code >= 0 && code < 12 ? names[code] : std::string();
}

TDlgFurn::TDlgFurn(QWidget* owner, TKTdlg* dialog, const std::string& iniFile, const std::string& section,
                   const std::string& projectFile, bool page)
    : QWidget(owner), m_dialog(dialog), m_file(iniFile), m_section(section), m_project(projectFile),
      m_page(page) {
    m_loading = true;
    resize(460, 400);
    auto* outer = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    outer->addWidget(Tabs);

    auto* kindPage = new QWidget;
    auto* kindLayout = new QHBoxLayout(kindPage);
    KindList = new QListWidget(kindPage);
    KindList->setObjectName("KindList");
    m_rows = FurnitureKindRows(page);
    for (int32_t code : m_rows)
        KindList->addItem(QString::fromStdString(FurnitureKindCaption(code)));
    kindLayout->addWidget(KindList, 1);
    auto* settings = new QWidget(kindPage);
    auto* settingsLayout = new QVBoxLayout(settings);
    kindLayout->addWidget(settings, 2);

    FileEdit = new QLineEdit(settings);
    ChooseFileBut = new QPushButton("Choose file", settings);
    CurrentProjectBut = new QPushButton("Use current project", settings);
    TitleEdit = new QLineEdit(settings);
    EffectList = new QComboBox(settings);
    // The code travels as item data, so the change handler can write it without knowing the
    // display order.
    for (int code : TitleEffectOrder())
        EffectList->addItem(QString::fromStdString(TitleEffectName(code)), code);
    SampleLabel = new QLabel("Choose north point", settings);
    SampleList = new QListWidget(settings);
    SampleList->setIconSize(QSize(kSampleWidth, kSampleHeight));
    FontFrame = new TDlgFont(settings);
    FontFrame->HideHeight();
    // The frame places its controls itself: the layout keeps the size it was made with.
    FontFrame->setMinimumSize(FontFrame->size());
    for (QWidget* control : std::initializer_list<QWidget*>{FileEdit, ChooseFileBut, CurrentProjectBut, TitleEdit,
                                                             FontFrame, EffectList, SampleLabel, SampleList})
        settingsLayout->addWidget(control);
    settingsLayout->addStretch();
    Tabs->addTab(kindPage, "Furniture type");

    // Made without an owner because addTab gives the page to the tab widget, which then deletes
    // it.
    StylePage = new TDlgFurn1(nullptr, iniFile, section);
    Tabs->addTab(StylePage, "Panel style");
    LocationPage = new TDlgFurn2(nullptr, iniFile, section);
    Tabs->addTab(LocationPage, "Location");

    // Opening: the kind, the file, the title and the sample chosen.
    std::string type;
    IniLower(iniFile, section, "type", type);
    const int32_t kind = KindOfWord(type);
    std::string stored;
    IniText(iniFile, section, "filename", stored);
    // The section stores "self" for the current project, while the field shows "current project".
    // UseCurrentProjectClick writes the same pair, and ChooseFileClick drops the display text
    // before opening the picker.
    if (LowerText(stored) == "self")
        FileEdit->setText("current project");
    else if (!stored.empty() && stored != "none")
        FileEdit->setText(QString::fromStdString(ReadProjectPath(iniFile, section, "filename")));
    std::string title;
    IniText(iniFile, section, "title", title);
    if (title != "none")
        TitleEdit->setText(QString::fromStdString(title));
    // m_kind is still -1 here, so this pass draws north points. The list needs its rows now for
    // the stored choice to be selectable; SelectKind redraws them for a scale bar and keeps the
    // row.
    FillSamples();
    const char* choiceKey = kind == FurnitureScaleBar ? "scale choice" : "north choice";
    const int choice = IniColour(iniFile, section, choiceKey);
    // Clamping turns a negative result into the first design and anything above 3 into the last.
    SampleList->setCurrentRow(std::clamp(choice, 0, kSampleCount - 1));

    // The list has focus when the user clicks or uses the keys in it, but not while the
    // constructor sets the row. That difference keeps the file picker from popping up as the
    // dialog opens.
    QObject::connect(KindList, &QListWidget::currentRowChanged, this,
                     [this](int row) { SelectKind(row, KindList->hasFocus()); });
    QObject::connect(ChooseFileBut, &QPushButton::clicked, this, [this] { ChooseFileClick(); });
    QObject::connect(CurrentProjectBut, &QPushButton::clicked, this, [this] { UseCurrentProjectClick(); });
    // textEdited fires for typing only, so the setText calls in this class do not come back
    // through FileEdited. The title uses textChanged, which fires for both, hence its m_loading
    // test.
    QObject::connect(FileEdit, &QLineEdit::textEdited, this, [this] { FileEdited(); });
    QObject::connect(TitleEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_loading)
            Write("title", text.toStdString());
    });
    QObject::connect(EffectList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && index >= 0)
            IniWriteInteger(m_file, m_section, "text effect", EffectList->itemData(index).toInt());
    });
    QObject::connect(SampleList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_loading || row < 0)
            return;
        if (m_kind == FurnitureScaleBar)
            IniWriteInteger(m_file, m_section, "Scale choice", row);
        else if (m_kind == FurnitureNorth)
            IniWriteInteger(m_file, m_section, "North choice", row);
    });

    const auto at = std::find(m_rows.begin(), m_rows.end(), kind);
    const int row = at == m_rows.end() ? -1 : static_cast<int>(at - m_rows.begin());
    // Loading must end before the first selection, since SelectKind and BindTitleFont set
    // m_loading to false when they finish rather than restoring its earlier value.
    m_loading = false;
    KindList->setCurrentRow(row);
    // The list already stands at row -1, so setting -1 again emits no signal. The direct call is
    // what hides the controls and disables OK in that case.
    if (row < 0)
        SelectKind(-1, false);
}

void TDlgFurn::Write(const std::string& key, const std::string& value) {
    IniWriteText(m_file, m_section, key, value);
}

// Redraws the four designs for the current kind. Clearing the list also loses its current row, so
// a caller that needs the row must read it first and set it again afterwards.
void TDlgFurn::FillSamples() {
    SampleList->clear();
    for (int design = 0; design < kSampleCount; ++design) {
        QImage sample(kSampleWidth, kSampleHeight, QImage::Format_RGB32);
        sample.fill(Qt::white);
        {
            // The braces end the canvas's life before the image is turned into a pixmap below.
            platform::PainterCanvas canvas(&sample);
            if (m_kind == FurnitureScaleBar) {
                TScaleBarParams params;
                params.fontName = "Arial";
                params.fontHeight = 10;
                params.width = kSampleWidth;
                params.height = kSampleHeight;
                params.unitsPerMM = PixelsPerMM();
                // A page sample uses a fixed 1:10000. A view sample works out the screen scale: at
                // 4 pixels per mm and 2 metres per pixel, 4 * 1000 * 2 gives 8000, since one mm of
                // screen covers 8 m of ground.
                params.scale = m_page ? 10000 : PixelsPerMM() * 1000 * FurnitureState.viewMetresPerPixel;
                DrawScaleBar(canvas, design, 0, params);
            } else {
                DrawNorthPoint(canvas, design, false, kSampleWidth / 2.0, kSampleHeight / 2.0,
                               0.45 * kSampleHeight, 0, false, "Arial", "North", "NESW");
            }
        }
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(sample)), QString());
        SampleList->addItem(item);
    }
}

// Runs its body once, the first time the title kind is selected. Later visits keep what the frame
// and members hold, so edits survive switching to another kind and back.
void TDlgFurn::BindTitleFont() {
    if (m_fontBound)
        return;
    m_fontBound = true;
    std::string font;
    IniText(m_file, m_section, "font", font);
    if (font == "none" || font.empty())
        font = "Arial";
    m_bold = IniYesNo(m_file, m_section, "bold", false) ? 1 : 0;
    m_italic = IniYesNo(m_file, m_section, "italic", false) ? 1 : 0;
    m_fontColour = std::max(0, IniColour(m_file, m_section, "font colour"));
    // The frame gets pointers to the members and edits them in place, which is why OnChange can
    // write m_bold, m_italic and m_fontColour directly. OnChange is set only afterwards, so
    // binding cannot trigger these writes.
    FontFrame->Bind(font, &m_bold, 0, &m_fontColour, &m_italic);
    FontFrame->OnChange = [this](TDlgFont& frame) {
        Write("font", frame.FontName);
        IniWriteYesNo(m_file, m_section, "bold", m_bold != 0);
        IniWriteYesNo(m_file, m_section, "italic", m_italic != 0);
        IniWriteInteger(m_file, m_section, "font colour", m_fontColour);
    };
    const int effect = std::max(0, IniColour(m_file, m_section, "text effect"));
    const auto& order = TitleEffectOrder();
    const auto at = std::find(order.begin(), order.end(), effect);
    // Without the flag, merely showing the stored effect would write it back, and an unknown code
    // would be replaced by 0 in the section.
    m_loading = true;
    EffectList->setCurrentIndex(at == order.end() ? 0 : static_cast<int>(at - order.begin()));
    m_loading = false;
}

void TDlgFurn::ShowControlsOfKind() {
    const bool file = TakesFile(m_kind);
    FileEdit->setVisible(file);
    ChooseFileBut->setVisible(file);
    CurrentProjectBut->setVisible(m_kind == FurnitureLocationMap || m_kind == FurnitureZoom ||
                                  m_kind == FurnitureGeo);
    const bool title = m_kind == FurnitureTitle;
    TitleEdit->setVisible(title);
    FontFrame->setVisible(title);
    EffectList->setVisible(title);
    SampleList->setVisible(m_kind == FurnitureScaleBar || m_kind == FurnitureNorth);
    SampleLabel->setVisible(m_kind == FurnitureNorth);
    // These three editors stay null until their kind is first selected, so each needs a test
    // before use.
    if (RichText)
        RichText->setVisible(m_kind == FurnitureRtfPanel);
    if (ButtonFrame)
        ButtonFrame->setVisible(m_kind == FurnitureButton);
    if (GeoFrame)
        GeoFrame->setVisible(m_kind == FurnitureGeo || m_kind == FurnitureMap);
}

// A row outside m_rows gives kind -1, which hides the kind's controls and disables OK. The type
// key is written on each call, including the one made while the dialog opens.
void TDlgFurn::SelectKind(int row, bool byUser) {
    m_kind = row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : -1;
    ShowControlsOfKind();
    if (m_kind == FurnitureTitle) {
        BindTitleFont();
    } else if (m_kind == FurnitureScaleBar || m_kind == FurnitureNorth) {
        // Read before FillSamples clears the list. The flag then keeps the refill and the
        // reselection from writing a choice the user did not make.
        const int chosen = SampleList->currentRow();
        m_loading = true;
        FillSamples();
        SampleList->setCurrentRow(std::max(0, chosen));
        m_loading = false;
    } else if (m_kind == FurnitureRtfPanel && !RichText) {
        RichText = new TRTFeditor(FileEdit->parentWidget());
        FileEdit->parentWidget()->layout()->addWidget(RichText);
        // Loading waits 100 ms. Passing RichText as the context cancels the call if the editor is
        // destroyed first.
        QTimer::singleShot(kRichTextDelayMs, RichText, [this] { RichText->LoadFromSection(m_file, m_section); });
    } else if (m_kind == FurnitureButton && !ButtonFrame) {
        ButtonFrame = new TDlgButton(FileEdit->parentWidget(), m_file, m_section);
        FileEdit->parentWidget()->layout()->addWidget(ButtonFrame);
    } else if (m_kind == FurnitureGeo || m_kind == FurnitureMap) {
        if (!GeoFrame) {
            GeoFrame = new TDlgGeo(FileEdit->parentWidget());
            FileEdit->parentWidget()->layout()->addWidget(GeoFrame);
            // The section name is set before Setup reads the file. The frame is built once and
            // shared by the project and main map kinds, with SetMode telling it which one applies.
            GeoFrame->boxSection = m_section;
            GeoFrame->Setup(m_file);
        }
        GeoFrame->SetMode(m_kind == FurnitureGeo);
        // ShowControlsOfKind has already run by now, and on the first visit it found no frame to
        // show.
        GeoFrame->show();
    }
    Write("type", KindWord(m_kind));
    if (m_dialog && m_dialog->OKBut)
        m_dialog->OKBut->setEnabled(m_kind >= 0);
    // Comes last, so the type is already stored even if the user cancels the picker.
    if (byUser && TakesFile(m_kind))
        ChooseFileClick();
}

void TDlgFurn::ChooseFileClick() {
    std::string name = FileEdit->text().toStdString();
    if (name == "current project")
        name.clear();
    // On cancel both the field and the stored name stay as they were.
    if (!ChooseFile(kChooseFileSlot, name, FilterOf(m_kind)))
        return;
    FileEdit->setText(QString::fromStdString(name));
    Write("filename", name);
}

void TDlgFurn::UseCurrentProjectClick() {
    FileEdit->setText("current project");
    Write("filename", "self");
}

void TDlgFurn::FileEdited() {
    const std::string name = FileEdit->text().toStdString();
    // Writes only names of files that exist, so a half-typed path never reaches the section and
    // the last stored name remains.
    if (FileIsThere(name))
        Write("filename", name);
}

void TDlgFurn::Accept() {
    if (m_kind == FurnitureRtfPanel && RichText) {
        // Gives the delayed load from SelectKind time to run. Without this wait, pressing OK right
        // after choosing the panel could save an editor that has not yet read its text.
        QEventLoop wait;
        QTimer::singleShot(kRichTextDelayMs, &wait, &QEventLoop::quit);
        wait.exec();
        RichText->SaveToSection(m_file, m_section);
        Write("type", "rtf panel");
    } else if (m_kind == FurnitureButton && ButtonFrame) {
        ButtonFrame->Save();
    }
    // Set after the saves, because the result ends the dialog and the caller may then read the
    // section.
    if (m_dialog)
        m_dialog->SetModalResult(mrOk);
}

int EditFurnitureBox(const std::string& iniFile, const std::string& section, const std::string& projectFile,
                     bool page) {
    TKTdlg dialog;
    dialog.setWindowTitle("Map furniture");
    auto* frame = new TDlgFurn(nullptr, &dialog, iniFile, section, projectFile, page);
    dialog.PlaceFrame(frame);
    dialog.rightBut->setText("Delete");
    dialog.rightBut->show();
    TKTdlg::SetButtonModalResult(dialog.rightBut, mrAbort);
    dialog.OKBut->setEnabled(frame->Kind() >= 0);
    // Accept sets the modal result itself, so OK closes the dialog only through the frame's own
    // saves.
    dialog.OnOK = [frame](QObject*) { frame->Accept(); };
    return dialog.exec();
}
