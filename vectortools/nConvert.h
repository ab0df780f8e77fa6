// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The vector file conversion dialogue. The user picks a source and a target format and one file
// or a whole folder; the frame asks for the files and the format options, writes the action
// script "convert.txt" in the temporary folder (steps of the import and export actions) and
// hands it to the script runner through a callback. It converts nothing itself.
//
// The formats and their actions come from a catalogue section (section "Action 3199" of
// "codes.ini"): "import filter" and "export filter" list the extensions; "import <ext>" and
// "export <ext>" give the action code, "yes" when the format carries an attribute table, and
// for exports "yes" when the export takes decimal places.

// The script runner as the dialogue calls it: it runs the script named by
// `PendingWizardScript` and leaves its result in `WizardScriptResult` (1 success).
using TscriptCallback = std::function<void()>;

// Names the script in the shared variable, calls the callback when there is one and answers the
// result the runner left; 0 (nothing ran) without a callback.
int RunScriptThroughCallback(const std::string& scriptPath, const TscriptCallback& callback);

// The file and folder choices the dialogue makes, by default the program's file picker.
struct TconvertPickers {
    std::function<bool(int slot, std::string& name, const std::string& types)> chooseFile;
    std::function<bool(int slot, std::string& name, const std::string& types)> chooseOrNameFile;
    std::function<bool(int slot, std::string& folder)> chooseFolder;
    std::function<bool(int slot, std::string& folder)> chooseSaveFolder;
};
TconvertPickers ProgramFilePickers();

// The target of one file of a folder conversion: the target folder, the file's name without
// its last extension, and the target extension ("roads.v2.dxf" to SHP gives "roads.v2.shp", so
// two sources never share a target).
std::string FolderTargetName(const std::string& targetFolder, const std::string& sourceName,
                             const std::string& extension);

class TConvert : public QWidget {
public:
    TConvert(const std::string& catalogueFile, const std::string& section, TscriptCallback callback,
             QWidget* owner = nullptr);

    void sourcelistClick();
    void targetlistClick();
    void Button3Click();
    // Enables "Convert attribute data" when exactly one of the two formats carries a table.
    void UpdateDataBox();
    // 0 converts one file, 1 every file of the source type in a folder.
    void Run(int mode);

    // What the run asks its choices of (the program's file picker unless a caller sets others).
    TconvertPickers Pickers;

    int32_t SourceCode() const { return m_sourceCode; }
    int32_t TargetCode() const { return m_targetCode; }
    int32_t ImportCode() const { return m_importCode; }
    int32_t ExportCode() const { return m_exportCode; }
    // The target carries a table the source lacks; the source carries one the target lacks.
    bool TargetNeedsTable() const { return m_targetTable && !m_sourceTable; }
    bool SourceHasExtraTable() const { return m_sourceTable && !m_targetTable; }
    static std::string ScriptPath();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* sourcelist = nullptr;
    QListWidget* targetlist = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* Databox = nullptr;
    QPushButton* Button3 = nullptr;
    QComboBox* decplaceBox = nullptr;

private:
    bool AskImportOptions(const std::string& sourceFile, const std::string& script);
    bool AskDxfLayers(const std::string& script, const std::string& sourceFile);
    void RunSingle();
    void RunFolder();
    std::string SourceExtension() const;
    std::string TargetExtension() const;

    std::string m_catalogue;
    std::string m_section;
    TscriptCallback m_callback;
    int32_t m_sourceCode = 0;
    int32_t m_targetCode = 0;
    int32_t m_importCode = 0;
    int32_t m_exportCode = 0;
    bool m_sourceTable = false;
    bool m_targetTable = false;
};

// The dialogue "Vector file conversion" on the catalogue section: its OK button reads "Quit" and
// there is no Cancel; it stays open for further conversions until the user quits.
void ShowVectorConversion(const std::string& catalogueFile, const std::string& section,
                          TscriptCallback callback);
