// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Dividing a drawing file by style: every object goes to a file of its own style in a target
// folder, named after the style's number or, with a style set, after the style's name there,
// written in the format of the chosen extension ("dra", "loc", "shp" or "mif").
//
// A key becomes a file name inside the folder only: separators, control characters and ".."
// are replaced, long names are cut, and two keys that come out alike are kept apart by a
// suffix ("roads", "roads_2"). Files are written in the order of the keys sorted as text.

// The file name (without extension) of each key, in the keys' order.
std::vector<std::string> StyleFileNames(const std::vector<std::string>& keys);

// The frame of the dialogue "Divide DRA file"; also used without a screen by the action.
class TSplit : public QWidget {
public:
    explicit TSplit(QWidget* owner = nullptr);

    // The source drawing (shown in `Label1`), the target folder, the style set ("" uses numbers)
    // and the extension of the target format.
    void SetSource(const std::string& path);
    void SetFolder(const std::string& path);
    void SetStyleSet(const std::string& path);
    void SetExtension(const std::string& extension);
    const std::string& Folder() const { return m_folder; }

    // Writes the files; false when the folder cannot be made ("illegal directory" shown) or a
    // file could not be written. A missing source or folder does nothing and answers false.
    bool Split();
    // The files the last split wrote, in order.
    const std::vector<std::string>& Written() const { return m_written; }

    // Enables OK of the shell once the source exists and a folder is chosen.
    void UpdateOk();
    QPushButton* okButton = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button3 = nullptr;
    QComboBox* ComboBox1 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void CheckBox1Click();
    void ComboBox1Change();

private:
    std::string m_source;
    std::string m_folder;
    std::string m_styleSet;
    std::string m_extension = "dra";
    std::vector<std::string> m_written;
};

// The dialogue "Divide DRA file" on the source (may be empty); true when a split ran after OK.
bool ShowDivideDrawing(const std::string& source);

// The action's routine: with a source and a target folder splits at once; otherwise (a target
// that names a ".dra" file is no folder) opens the dialogue. `format` "" means "dra".
bool SeparateStyles(const std::string& source, const std::string& folder, const std::string& styleSet,
                    const std::string& format);
