// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TreadNTF;

// The NTF import options: what an Ordnance Survey NTF file is (format, level, version) and which
// of its features to import, with the label and id texts of address and postcode points. The
// frame owns one NTF converter and opens a file only when its name changes. Products (the
// converter's numbers): 3 height data, 4 address points, 5 postcode points, 7 themed data,
// any other general feature data.
class TNTFdlg : public QFrame {
public:
    explicit TNTFdlg(QWidget* parent = nullptr);
    ~TNTFdlg() override;

    // Shows the file; nothing when it is the file shown already.
    void ShowFile(const std::string& fileName);
    // The selected entries joined by commas: their texts when the file names its entries (area
    // types), else their feature codes; for themed data the chosen theme's feature codes.
    std::string SelectedFeatures() const;
    // Writes the choices into the section of the ini file.
    void SaveOptions(const std::string& file, const std::string& section) const;
    // Puts "Invalid format for the target type" in place of the feature list.
    void ShowInvalid();
    // The product of the file shown (0 before any).
    int Product() const;
    // The button enabled only while features are selected (the wizard's next-step button).
    void SetOutsideButton(QPushButton* button) { m_outsideButton = button; }
    // The page's reader for an import: the old one closed and replaced by a new reader that
    // keeps its feature-naming settings and reads whole files, with the page's selection as its
    // feature filter. The page keeps it, so that it lives between runs.
    TreadNTF& RenewReader();
    // Closes the page's reader after an import.
    void CloseReader();
    // How many times a file was opened (a file shown again is not re-read).
    int FilesOpened() const { return m_filesOpened; }

    void Button1Click();
    void Button2Click();
    void FeatureListClick();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* InvalidLabel = nullptr;
    QListWidget* FeatureList = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;

private:
    void SetFeatureControlsVisible(bool visible);

    std::unique_ptr<TreadNTF> m_converter;
    std::string m_shownFile;
    bool m_namedEntries = false;
    int m_filesOpened = 0;
    QPushButton* m_outsideButton = nullptr;
};

// The feature codes of a theme of themed data, by its place in the theme list (empty beyond it).
std::string NtfThemeFeatures(int theme);

// Shows "NTF import" for the step's "source" and, on OK, writes the choices into the step
// section. A "data as" ("none" reads as "vector") that does not fit the file (vector from height
// data, "dem" from anything else) leaves only Cancel. True when OK was pressed.
bool EditNtfParameters(const std::string& scriptFile, const std::string& stepSection);
