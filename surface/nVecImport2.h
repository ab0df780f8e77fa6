// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The target page of the import wizards: a target file (or, for a folder of sources, a target
// folder or one merged file), its options and a warning for every file that will be replaced.
class TVecImport2 : public QWidget {
public:
    explicit TVecImport2(QWidget* owner = nullptr);

    void SetMultiple(bool flag);
    // The source name with the target extension, in single mode (an SDTS module name also loses
    // the 4 characters of its module before the extension).
    void SuggestTarget(const std::string& source);
    // The file or folder the conversion writes; refreshes the target label and warnings.
    std::string TargetName();

    // "Choose target filename" / "Choose target directory", the two mode radios, the three
    // boxes and "Multiply coordinates by".
    void Button1Click();
    void RadioButton1Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Edit1Change();

    bool Multiple = false;
    std::string TargetExtension = "dra";
    std::string TargetFile;
    std::string TargetFolder;
    bool WritesDbase = false;
    std::string DbaseName;
    bool Preview = false;
    bool Renumber = false;
    bool CreateIdColumn = true;
    double ScaleFactor = 1.0;
    bool Merge = false;
    bool SingleTarget = true;
    // The file type of the source, set by the wizard (SDTS sources name their targets apart).
    int32_t SourceType = 0;
    std::function<void()> OnChange;

    QLabel* TargetLabel = nullptr;
    QLabel* TargetWarning = nullptr;
    QLabel* DbaseWarning = nullptr;
    QPushButton* TargetButton = nullptr;
    QRadioButton* DirectoryRadio = nullptr;
    QRadioButton* MergeRadio = nullptr;
    QCheckBox* PreviewBox = nullptr;
    QCheckBox* IdColumnBox = nullptr;
    QCheckBox* RenumberBox = nullptr;
    QLineEdit* ScaleEdit = nullptr;

private:
    void Notify();
};
