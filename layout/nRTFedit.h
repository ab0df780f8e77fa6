// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MemoryStream.h"

#include <QWidget>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextDocument;
class QTextEdit;

// Rich text kept in an ini section, and the frame that edits it.
//
// A section holding rich text has "data size" (the bytes of the RTF stream) and the keys
// "block 0", "block 1", ... each holding 80 bytes of the stream between double quotes (the last
// one the rest); inside a block the bytes 0 and 13 are stored as 208 and 10 as 207, so that no
// block breaks its line. The stream's own bytes of 128 and above are written as RTF "\'hh"
// escapes before the blocks are cut, so 207 and 208 in a block always stand for a line end.
// Block bytes reach the ini layer as Windows-1252 characters (the file stays UTF-8).

// The stored stream; empty when "data size" is 0, negative or missing. The size is the stored
// one, cut to what the section's blocks can hold; a missing block reads as blanks.
void ReadRtfBlocks(const std::string& iniFile, const std::string& section, platform::MemoryStream& stream);
// Writes "data size" and the blocks of the stream into the section, after deleting every
// "block N" key the section held. False when the file could not be written.
bool WriteRtfBlocks(const std::string& iniFile, const std::string& section, const std::string& stream);
// The stored stream written unchanged to the target file (replaced whole); false when there is
// no stored text or the file cannot be written.
bool SaveRichTextFile(const std::string& iniFile, const std::string& section, const std::string& target);

// The RTF subset the program reads and writes for its rich-text control: paragraphs with their
// alignment ("\ql", "\qc", "\qr", ended by "\par"), bold, italic, underline, font ("\f" into
// "\fonttbl"), size in half-points ("\fs"), colour ("\cf" into "\colortbl"), characters by code
// ("\'hh", "\uN"), and groups that keep their attributes. Destinations the control cannot show
// (style sheets, information, pictures, "\*" groups) are skipped. Text before the first
// "\pard" of a stream written here is header; any stream's text counts from the first
// character outside the tables.
void LoadRtfIntoDocument(const std::string& rtf, QTextDocument& document);
// The document as RTF: plain ASCII, every other character escaped, one "\pard" paragraph per
// block. The renderer of the page furniture reads the same subset.
std::string DocumentToRtf(const QTextDocument& document);

class TRTFeditor : public QWidget {
public:
    explicit TRTFeditor(QWidget* owner = nullptr);

    // Loads the stored text when "data size" is above 0; otherwise the control stays as it is.
    void LoadFromSection(const std::string& iniFile, const std::string& section);
    // Writes "type" (the type word), then the text as blocks.
    bool SaveToSection(const std::string& iniFile, const std::string& section);

    // The control's text as RTF, trailing empty lines removed first.
    std::string SavedRtf();
    void LoadRtf(const std::string& rtf);
    void RemoveTrailingEmptyLines();

    void BoldClick();
    void ItalicClick();
    void UnderlineClick();
    void SizeChange();
    void FontChange();
    void ColourChange();
    void AlignmentClick(int alignment);
    void SymbolClick();
    void SelectionMoved();
    void ImportClick();
    void SaveClick();

    std::string typeWord = "17";
    // The length of the text `GetRtfText` handed out last.
    size_t textLength = 0;

    QTextEdit* RichEdit = nullptr;
    QComboBox* FontList = nullptr;
    QComboBox* SizeList = nullptr;
    QComboBox* ColourList = nullptr;
    QCheckBox* BoldCheck = nullptr;
    QCheckBox* ItalicCheck = nullptr;
    QCheckBox* UnderlineCheck = nullptr;
    QRadioButton* LeftRadio = nullptr;
    QRadioButton* CentreRadio = nullptr;
    QRadioButton* RightRadio = nullptr;
    QComboBox* SymbolList = nullptr;
    QPushButton* ImportBut = nullptr;
    QPushButton* SaveBut = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_showing = false; // the controls are being set from the selection
};

// Empties the control for an empty text; otherwise loads the text as RTF through "temp.rtf" in
// the temporary folder, which is deleted again.
void SetRtfText(TRTFeditor& frame, const std::string& text);
// The control's text as RTF through "temp.rtf" in the temporary folder (deleted again); the
// frame keeps the length of the text handed out.
std::string GetRtfText(TRTFeditor& frame);
// The rich-text editor in the dialog shell, captioned "Edit text", on the section's text; OK
// saves into the section with the type word. True on OK.
bool EditRichText(const std::string& iniFile, const std::string& section, const std::string& typeWord);
