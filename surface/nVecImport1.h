// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;

// The source page of the import wizards: one file, or all files of a folder, of the wizard's
// type. A file is taken only when `CheckSource` accepts it; each refusal is told to the user and
// clears the source.
class TVecImport1 : public QWidget {
public:
    explicit TVecImport1(QWidget* owner = nullptr);

    // The page's type is the code's absolute value, 0 meaning 62 (USGS DEM); -11 asks for a
    // terrain model (surface mode).
    void SetType(int32_t code);
    bool CheckSource();

    // "Choose source file", "Choose source directory", "Import file", "Import all files in a
    // directory".
    void Button1Click();
    void Button3Click();
    void RadioButton1Click();
    void RadioButton2Click();
    // The folder part of "Choose source directory", once a folder is chosen.
    void UseSourceFolder(const std::string& folder);
    // The file part of "Choose source file", once a file (and table) is chosen.
    void UseSourceFile(const std::string& file, const std::string& table = {});

    int32_t SourceType = 1;
    bool SurfaceMode = false;
    bool LatLongRequired = false;
    std::string SourceFile;
    std::string TableName;
    int DirectoryMode = 0; // 0 one file, 1 all files of a folder
    std::vector<std::string> Files;
    std::function<void()> OnChange;

    QPushButton* FileButton = nullptr;
    QLabel* FileLabel = nullptr;
    QPushButton* FolderButton = nullptr;
    QLabel* FolderLabel = nullptr;
    QLabel* CountLabel = nullptr;
    QLabel* TableLabel = nullptr;
    QRadioButton* FileRadio = nullptr;
    QRadioButton* FolderRadio = nullptr;

private:
    std::string SourceExtensions() const;
    // The file button and label enabled and the folder's disabled, or the other way round.
    void EnableFileChoice(bool file);
    void Notify();
};
