// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nRTFedit.h"

#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "platform/CanvasFont.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "styles/nDlgFont.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <array>

namespace {

// A frame with a toolbar over a rich-text box, and the functions that fill it from and store it to
// an ini section, a file or a string. Toolbar clicks are merged into the text box as one-property
// formats, and caret or format changes flow back through SelectionMoved, which sets the toolbar to
// match. Incoming RTF passes through LoadRtf, and outgoing RTF through SavedRtf, which first trims
// trailing blank lines in the document itself. EditRichText runs the whole path in a dialog: load
// the section, edit, then store on OK.
constexpr int kDesignedWidth = 420;
constexpr int kDesignedHeight = 300;
constexpr int kBarHeight = 26;
constexpr int kButtonHeight = 25;
// Import and save pass the same slot to the file dialogs.
constexpr int kFileSlot = 5;
constexpr int kStartSize = 11;

// Suggestions only: the box is editable, and SizeChange accepts other whole sizes.
const std::array<const char*, 17> kSizes = {"5",  "6",  "7",  "8",  "9",  "10", "11", "12", "14",
                                            "16", "18", "20", "24", "30", "36", "48", "72"};
// The order matters: SelectionMoved uses a position here as the row of ColourList, and row 0
// doubles as the fallback for a colour not in the table.
const std::array<QRgb, 5> kColours = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                      qRgb(128, 128, 128)};
const std::array<const char*, 12> kSymbols = {"©", "®", "™", "°", "±", "÷", "×", "¼", "½", "¾", "²", "³"};

// The colour rows carry no text, so this filled icon is all that tells them apart.
QIcon Swatch(QRgb colour) {
    QPixmap pixmap(28, 12);
    pixmap.fill(QColor(colour));
    return QIcon(pixmap);
}

// Merging changes only the properties set in the format, so callers set a single one and the rest
// of a mixed selection survives. Focus goes back to the text so that typing can continue after a
// toolbar click.
void Merge(QTextEdit& edit, const QTextCharFormat& format) {
    // With a selection the format goes onto it; without one it becomes the caret's format, that
    // is the default attributes of what is typed next.
    edit.mergeCurrentCharFormat(format);
    edit.setFocus();
}

} // namespace

TRTFeditor::TRTFeditor(QWidget* owner) : QWidget(owner) {
    resize(kDesignedWidth, kDesignedHeight);
    FontList = new QComboBox(this);
    FontList->setObjectName(QStringLiteral("FontList"));
    const std::vector<std::string>& installed = platform::InstalledFontFamilies();
    bool common = true;
    for (const TfontEntry& entry : FontListEntries(ReadPreference("Fonts:Commonly used fonts"), installed)) {
        // A separator goes in where tagged entries give way to untagged ones. Tags 1, 1, 0, 0 put
        // it at row 2, with the fonts at rows 0, 1, 3 and 4. The count test avoids a separator at
        // the top when the first entry is untagged.
        if (common && entry.tag == 0 && FontList->count() > 0)
            FontList->insertSeparator(FontList->count());
        common = entry.tag != 0;
        const QString name = QString::fromStdString(entry.name);
        // The name is stored as item data too, because findData and currentData look there when
        // fonts are matched and applied.
        FontList->addItem(name, name);
        FontList->setItemData(FontList->count() - 1, QFont(name), Qt::FontRole);
    }
    // findData gives -1 when the font is not in the list; the first row is taken then.
    const int arial = FontList->findData(QStringLiteral("Arial"));
    FontList->setCurrentIndex(arial >= 0 ? arial : 0);

    SizeList = new QComboBox(this);
    SizeList->setObjectName(QStringLiteral("SizeList"));
    SizeList->setEditable(true);
    for (const char* size : kSizes)
        SizeList->addItem(QString::fromLatin1(size));
    SizeList->setCurrentText(QString::number(kStartSize));

    ColourList = new QComboBox(this);
    ColourList->setObjectName(QStringLiteral("ColourList"));
    for (const QRgb colour : kColours)
        ColourList->addItem(Swatch(colour), QString(), static_cast<uint>(colour));

    BoldCheck = new QCheckBox("Bold", this);
    ItalicCheck = new QCheckBox("Italic", this);
    UnderlineCheck = new QCheckBox("Underline", this);
    LeftRadio = new QRadioButton("Left", this);
    CentreRadio = new QRadioButton("Centre", this);
    RightRadio = new QRadioButton("Right", this);
    // The ids 0, 1 and 2 are what AlignmentClick receives, so the two must change together.
    auto* alignment = new QButtonGroup(this);
    alignment->addButton(LeftRadio, 0);
    alignment->addButton(CentreRadio, 1);
    alignment->addButton(RightRadio, 2);
    LeftRadio->setChecked(true);

    SymbolList = new QComboBox(this);
    SymbolList->setObjectName(QStringLiteral("SymbolList"));
    // Decoded as UTF-8 because these characters lie outside ASCII; the sizes above are plain
    // digits, for which Latin-1 is enough.
    for (const char* symbol : kSymbols)
        SymbolList->addItem(QString::fromUtf8(symbol));

    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setAcceptRichText(true);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Text without a font or size of its own uses this default, and SelectionMoved falls back to
    // it when the caret's format names neither.
    RichEdit->document()->setDefaultFont(QFont(FontList->currentData().toString(), kStartSize));

    ImportBut = new QPushButton("Import from file", this);
    SaveBut = new QPushButton("Save to file", this);

    const int row2 = kBarHeight + 2;
    FontList->setGeometry(0, 0, 130, 24);
    SizeList->setGeometry(134, 0, 46, 24);
    ColourList->setGeometry(184, 0, 56, 24);
    SymbolList->setGeometry(244, 0, 50, 24);
    BoldCheck->setGeometry(0, row2, 60, 22);
    ItalicCheck->setGeometry(62, row2, 60, 22);
    UnderlineCheck->setGeometry(124, row2, 84, 22);

    // The clicked, activated and idClicked signals come from user action, not from setChecked or
    // setCurrentIndex, so SelectionMoved can set the controls without reformatting the text.
    connect(BoldCheck, &QCheckBox::clicked, this, [this] { BoldClick(); });
    connect(ItalicCheck, &QCheckBox::clicked, this, [this] { ItalicClick(); });
    connect(UnderlineCheck, &QCheckBox::clicked, this, [this] { UnderlineClick(); });
    connect(SizeList, &QComboBox::textActivated, this, [this] { SizeChange(); });
    connect(FontList, &QComboBox::activated, this, [this] { FontChange(); });
    connect(ColourList, &QComboBox::activated, this, [this] { ColourChange(); });
    connect(SymbolList, &QComboBox::activated, this, [this] { SymbolClick(); });
    connect(alignment, &QButtonGroup::idClicked, this, [this](int id) { AlignmentClick(id); });
    // Both signals are needed: moving to a paragraph with another alignment may leave the
    // character format the same, and a format can change while the caret stays put.
    connect(RichEdit, &QTextEdit::cursorPositionChanged, this, [this] { SelectionMoved(); });
    connect(RichEdit, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionMoved(); });
    connect(ImportBut, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(SaveBut, &QPushButton::clicked, this, [this] { SaveClick(); });
    SelectionMoved();
}

void TRTFeditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The alignment buttons follow the styles on a wide frame, else take a row of their own.
    const bool wide = width() >= 400;
    // The three buttons end at 212 + 126 + 60 = 398, which just fits a width of 400. Narrower
    // frames put them at the left of a third row, at 54 instead of 28, and the text box starts 28
    // lower still.
    const int alignTop = wide ? kBarHeight + 2 : 2 * kBarHeight + 2;
    const int alignLeft = wide ? 212 : 0;
    LeftRadio->setGeometry(alignLeft, alignTop, 56, 22);
    CentreRadio->setGeometry(alignLeft + 58, alignTop, 66, 22);
    RightRadio->setGeometry(alignLeft + 126, alignTop, 60, 22);
    const int top = alignTop + kBarHeight + 2;
    const int bottom = height() - kButtonHeight - 2;
    // At the designed 420 by 300, bottom is 273 and top is 56, so the box is 215 high. The minimum
    // of 20 keeps the height positive in a very low frame.
    RichEdit->setGeometry(0, top, width(), std::max(20, bottom - top - 2));
    const int half = width() / 2 - 4;
    ImportBut->setGeometry(0, bottom, half, kButtonHeight);
    // right() is the last pixel inside the box, hence the + 1; the button then ends flush with the
    // text box.
    SaveBut->setGeometry(RichEdit->geometry().right() + 1 - half, bottom, half, kButtonHeight);
}

// The box has already toggled when clicked arrives, so its state is the wanted one.
void TRTFeditor::BoldClick() {
    QTextCharFormat format;
    format.setFontWeight(BoldCheck->isChecked() ? QFont::Bold : QFont::Normal);
    Merge(*RichEdit, format);
}

void TRTFeditor::ItalicClick() {
    QTextCharFormat format;
    format.setFontItalic(ItalicCheck->isChecked());
    Merge(*RichEdit, format);
}

void TRTFeditor::UnderlineClick() {
    QTextCharFormat format;
    format.setFontUnderline(UnderlineCheck->isChecked());
    Merge(*RichEdit, format);
}

void TRTFeditor::SizeChange() {
    if (m_showing)
        return;
    bool ok = false;
    const int size = SizeList->currentText().trimmed().toInt(&ok);
    // Empty text, fractions such as "10.5", and numbers outside 1 to 1638 leave the text
    // unchanged.
    if (!ok || size <= 0 || size > 1638)
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    Merge(*RichEdit, format);
}

void TRTFeditor::FontChange() {
    if (m_showing)
        return;
    const QString family = FontList->currentData().toString();
    // Empty when no row is current or the row has no family, as with a separator.
    if (family.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies({family});
    Merge(*RichEdit, format);
}

void TRTFeditor::ColourChange() {
    if (m_showing)
        return;
    QTextCharFormat format;
    format.setForeground(QColor(static_cast<QRgb>(ColourList->currentData().toUInt())));
    Merge(*RichEdit, format);
}

// Alignment belongs to paragraphs, so it reaches every paragraph the selection touches, or the
// caret's own when nothing is selected. Ids other than 1 and 2 mean left.
void TRTFeditor::AlignmentClick(int alignment) {
    QTextBlockFormat format;
    format.setAlignment(alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
    QTextCursor cursor = RichEdit->textCursor();
    cursor.mergeBlockFormat(format);
    RichEdit->setTextCursor(cursor);
    RichEdit->setFocus();
}

void TRTFeditor::SymbolClick() {
    // Inserting replaces any selected text.
    RichEdit->textCursor().insertText(SymbolList->currentText());
    RichEdit->setFocus();
}

// Copies the caret's format into the toolbar. While m_showing is set, the size, font and colour
// handlers return at once, so showing a format can never apply it.
void TRTFeditor::SelectionMoved() {
    m_showing = true;
    const QTextCharFormat format = RichEdit->currentCharFormat();
    const QStringList families = format.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? RichEdit->document()->defaultFont().family() : families.first();
    const int font = FontList->findData(family);
    // A family missing from the list leaves the box on its previous row.
    if (font >= 0)
        FontList->setCurrentIndex(font);
    // fontPointSize is 0 when the format sets no size. The result is rounded to a whole number, so
    // 10.5 shows as 11.
    const double points = format.fontPointSize() > 0 ? format.fontPointSize()
                                                     : RichEdit->document()->defaultFont().pointSizeF();
    SizeList->setCurrentText(QString::number(static_cast<int>(std::lround(points))));
    // Weights from DemiBold up show as bold, though BoldClick itself sets only Bold or Normal.
    BoldCheck->setChecked(format.fontWeight() >= QFont::DemiBold);
    ItalicCheck->setChecked(format.fontItalic());
    UnderlineCheck->setChecked(format.fontUnderline());
    // The mask drops vertical flags so that the comparisons work; justified text shows as Left.
    const Qt::Alignment alignment = RichEdit->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    (alignment == Qt::AlignHCenter ? CentreRadio : alignment == Qt::AlignRight ? RightRadio : LeftRadio)
        ->setChecked(true);
    // A format without a foreground brush has no colour of its own and is shown as black.
    const QRgb colour = format.foreground().style() == Qt::NoBrush ? qRgb(0, 0, 0) : format.foreground().color().rgb();
    // Rows from the last: grey, blue, green, red; any other colour shows the first row.
    int row = 0;
    for (int k = static_cast<int>(kColours.size()) - 1; k > 0; --k)
        if (kColours[static_cast<size_t>(k)] == colour)
            row = k;
    ColourList->setCurrentIndex(row);
    m_showing = false;
}

void TRTFeditor::RemoveTrailingEmptyLines() {
    QTextDocument& document = *RichEdit->document();
    // Lines holding only white space count as empty, and the first block always stays, so a blank
    // document keeps one block.
    while (document.blockCount() > 1 && document.lastBlock().text().trimmed().isEmpty()) {
        QTextCursor cursor(document.lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        // The selection runs from the end of the last block back to the end of the one before,
        // taking in the paragraph break as well as any blanks. Removing the blanks alone would
        // leave the block in place and the loop would not advance.
        cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        // Ends the loop when there is nothing to remove; otherwise it would repeat forever.
        if (!cursor.hasSelection())
            break;
        cursor.removeSelectedText();
    }
}

std::string TRTFeditor::SavedRtf() {
    RemoveTrailingEmptyLines();
    return DocumentToRtf(*RichEdit->document());
}

void TRTFeditor::LoadRtf(const std::string& rtf) {
    LoadRtfIntoDocument(rtf, *RichEdit->document());
    // Called directly so the toolbar matches the new text even if loading raises no caret or
    // format signal.
    SelectionMoved();
}

void TRTFeditor::LoadFromSection(const std::string& iniFile, const std::string& section) {
    // The negated test also turns away a NaN, which a plain "<= 0" would let through.
    if (!(IniReal(iniFile, section, "data size") > 0))
        return;
    platform::MemoryStream stream;
    ReadRtfBlocks(iniFile, section, stream);
    LoadRtf(stream.Bytes());
}

bool TRTFeditor::SaveToSection(const std::string& iniFile, const std::string& section) {
    // The count is taken before the first write, so a failure while storing "type", whose result
    // is not checked here, still makes the method return false.
    const uint64_t failures = platform::ProfileWriteFailures(iniFile);
    IniWriteText(iniFile, section, "type", typeWord);
    const bool written = WriteRtfBlocks(iniFile, section, SavedRtf());
    return written && platform::ProfileWriteFailures(iniFile) == failures;
}

void TRTFeditor::ImportClick() {
    std::string file;
    if (!ChooseFile(kFileSlot, file, "rtf"))
        return;
    const std::optional<std::string> bytes = platform::ReadWholeFile(file);
    // Cancelling or failing to read returns before LoadRtf, so the current text survives.
    if (!bytes) {
        ShowError(file + ": the file cannot be read");
        return;
    }
    LoadRtf(*bytes);
}

void TRTFeditor::SaveClick() {
    // Runs before the dialog, so the trailing lines are gone even if the user cancels.
    RemoveTrailingEmptyLines();
    std::string file;
    if (!ChooseSaveFile(kFileSlot, file, "rtf"))
        return;
    if (!platform::ReplaceFileContent(file, SavedRtf()))
        ShowError(file + ": the file cannot be written");
}

// The text passes in memory: no other reader needs it on disk, and a fixed file name in the
// temporary folder could meet another caller's.
void SetRtfText(TRTFeditor& frame, const std::string& text) {
    if (text.empty()) {
        frame.RichEdit->clear();
        return;
    }
    frame.LoadRtf(text);
}

std::string GetRtfText(TRTFeditor& frame) {
    std::string text = frame.SavedRtf();
    // Counts bytes of RTF, control words and escapes included, not visible characters.
    frame.textLength = text.size();
    return text;
}

bool EditRichText(const std::string& iniFile, const std::string& section, const std::string& typeWord) {
    TKTdlg dialog;
    dialog.setWindowTitle("Edit text");
    auto* frame = new TRTFeditor;
    // Must be set before SaveToSection, which writes it as "type"; it replaces the frame's
    // default.
    frame->typeWord = typeWord;
    frame->LoadFromSection(iniFile, section);
    dialog.PlaceFrame(frame);
    dialog.SetSizeable(true);
    // Cancelling leaves the section untouched. False therefore means either cancelled or not
    // stored, and only the second shows an error.
    if (dialog.exec() != mrOk)
        return false;
    if (!frame->SaveToSection(iniFile, section)) {
        ShowError(iniFile + ": the text could not be stored");
        return false;
    }
    return true;
}
