// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nConvert.h"

#include "actions/ActionScripts.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "vectortools/nActParam.h"
#include "vectortools/nDlgTiger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

// Turns the choices made in a small form into an action script and has the callback run it. The
// constructor fills two format lists from the catalogue, and a click on either list loads that
// format's action code and table flag into the members that the run methods read later. A run asks
// its questions in turn, stores the answers in the step sections of one script file and starts the
// conversion last, so a cancelled question ends the run before it. The option dialogues write into
// the same sections as the run methods, so the order of the writes matters.
constexpr int32_t kConvertBySection = 3198;
constexpr int32_t kListDxfLayers = 3102;
constexpr int32_t kNtfOptions = 3109;
constexpr int32_t kDeleteFile = 1301;
// The pickers get one slot for everything that is read, the attribute table included, and another
// for targets.
constexpr int kSourcePickSlot = 5;
constexpr int kTargetPickSlot = 12;

// The script section that holds the type and the number of steps; each step has its own section,
// "step 1", "step 2" and so on.
const char* const kScript = "script";

// Splits at commas and trims the blanks around each field. Even empty text gives one (empty)
// field, so the click handlers can read fields[0] without a check. Empty fields keep their place:
// "12,,yes" gives "12", "" and "yes".
std::vector<std::string> CommaFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma the field runs to the end of the text and start becomes size +
        // 1, which ends the loop. After a trailing comma start equals size, so one last empty
        // field is still added.
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string field = text.substr(start, comma - start);
        // When a field is all blanks, npos as the count erases it whole; the next line then gets
        // npos + 1, which is 0, and has nothing left to erase.
        field.erase(0, field.find_first_not_of(' '));
        field.erase(field.find_last_not_of(' ') + 1);
        fields.push_back(field);
        start = comma + 1;
    }
    return fields;
}

// Each entry keeps its type code under Qt::UserRole, where the click handlers find it. The text
// "none" leaves the list empty, and blank or unknown extensions are skipped.
void FillFormatList(QListWidget* list, const std::string& extensions) {
    if (extensions == "none")
        return;
    for (const std::string& extension : CommaFields(extensions)) {
        if (extension.empty())
            continue;
        // The lookup works on file names, so the extension is put on a dummy one; 0 is taken as an
        // unknown type.
        const int32_t code = FileTypeOf("x." + extension);
        if (code == 0)
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(FileTypeFilter(code)), list);
        item->setData(Qt::UserRole, code);
    }
}

// The file name after the last separator of a path.
std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only; a name without a dot comes back whole.
std::string StemOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The files of the type in the folder, full paths in name order.
std::vector<std::string> FilesOfType(const std::string& folder, int32_t code) {
    std::vector<std::string> files;
    const std::string base = platform::WithTrailingSlash(folder);
    for (const std::string& name : platform::FolderEntries(folder)) {
        // A folder may be named like a data file, such as "old.dxf", so the name alone does not
        // decide.
        const platform::FileStatus status = platform::StatPath(base + name);
        if (status.exists && !status.isFolder && FileTypeOf(name) == code)
            files.push_back(base + name);
    }
    // RunFolder uses the first file as the sample for its option questions, so this order decides
    // which file that is.
    std::sort(files.begin(), files.end());
    return files;
}

// Joins the non-empty lines with commas, dropping a carriage return at a line's end. A file that
// cannot be opened gives an empty string.
std::string JoinedLines(const std::string& path) {
    std::ifstream in(path);
    std::string joined, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!joined.empty())
            joined += ",";
        joined += line;
    }
    return joined;
}

} // namespace

int RunScriptThroughCallback(const std::string& scriptPath, const TscriptCallback& callback) {
    PendingWizardScript = scriptPath;
    // Cleared first, so a result left by an earlier script cannot pass for this one's.
    WizardScriptResult = 0;
    if (callback)
        callback();
    return WizardScriptResult;
}

TconvertPickers ProgramFilePickers() {
    TconvertPickers pickers;
    pickers.chooseFile = ChooseFile;
    pickers.chooseOrNameFile = ChooseOrNameFile;
    pickers.chooseFolder = ChooseFolder;
    pickers.chooseSaveFolder = ChooseSaveFolder;
    return pickers;
}

std::string FolderTargetName(const std::string& targetFolder, const std::string& sourceName,
                             const std::string& extension) {
    // The folder part goes first, because a dot in a folder name would otherwise be taken for the
    // extension: "maps.v2/roads" would shrink to "maps".
    return platform::WithTrailingSlash(targetFolder) + StemOf(NameOf(sourceName)) + "." + extension;
}

std::string TConvert::ScriptPath() {
    return TempFolder() + "convert.txt";
}

TConvert::TConvert(const std::string& catalogueFile, const std::string& section, TscriptCallback callback,
                   QWidget* owner)
    : QWidget(owner), Pickers(ProgramFilePickers()), m_catalogue(catalogueFile), m_section(section),
      m_callback(std::move(callback)) {
    resize(460, 300);
    Label1 = new QLabel("Source format", this);
    Label1->setGeometry(8, 8, 216, 18);
    Label2 = new QLabel("Target format", this);
    Label2->setGeometry(236, 8, 216, 18);
    sourcelist = new QListWidget(this);
    sourcelist->setObjectName("sourcelist");
    sourcelist->setGeometry(8, 28, 216, 180);
    targetlist = new QListWidget(this);
    targetlist->setObjectName("targetlist");
    targetlist->setGeometry(236, 28, 216, 180);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    // The index of an entry is the mode that Run receives, so the order of these two is fixed.
    ComboBox1->addItems({"Single file conversion", "Convert all the files in a directory"});
    ComboBox1->setGeometry(8, 218, 216, 24);
    Databox = new QCheckBox("Convert attribute data", this);
    Databox->setObjectName("Databox");
    Databox->setGeometry(8, 250, 216, 22);
    Label3 = new QLabel("Decimal places", this);
    Label3->setGeometry(236, 221, 110, 18);
    decplaceBox = new QComboBox(this);
    decplaceBox->setObjectName("decplaceBox");
    // Entry n stands for n decimal places, so the index itself goes into the script, and the index
    // 6 preselected below means six places.
    for (int places = 0; places <= 10; ++places)
        decplaceBox->addItem(QString::number(places));
    decplaceBox->setGeometry(352, 218, 100, 24);
    Button3 = new QPushButton("Next >>", this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(352, 262, 100, 28);

    std::string extensions;
    IniText(m_catalogue, m_section, "import filter", extensions);
    FillFormatList(sourcelist, extensions);
    IniText(m_catalogue, m_section, "export filter", extensions);
    FillFormatList(targetlist, extensions);
    if (sourcelist->count() > 0)
        sourcelist->setCurrentRow(0);
    if (targetlist->count() > 0)
        targetlist->setCurrentRow(0);
    ComboBox1->setCurrentIndex(0);
    decplaceBox->setCurrentIndex(6);
    // Selecting a row from code does not emit itemClicked, so both handlers are called by hand.
    // The first call still sees the target's table flag as false; the second sets the check box
    // with both flags known.
    sourcelistClick();
    targetlistClick();
    connect(sourcelist, &QListWidget::itemClicked, this, [this] { sourcelistClick(); });
    connect(targetlist, &QListWidget::itemClicked, this, [this] { targetlistClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

// Loads the source format from its "import" entry: "41,yes" gives the import code 41 and a table.
// A missing second field means no table, and a first field that is no number gives code 0.
void TConvert::sourcelistClick() {
    const QListWidgetItem* item = sourcelist->currentItem();
    m_sourceCode = item ? item->data(Qt::UserRole).toInt() : 0;
    std::string entry;
    IniText(m_catalogue, m_section, "import " + SourceExtension(), entry);
    const std::vector<std::string> fields = CommaFields(entry);
    m_importCode = std::atoi(fields[0].c_str());
    m_sourceTable = fields.size() > 1 && LowerText(fields[1]) == "yes";
    UpdateDataBox();
}

// Works like sourcelistClick on the "export" entry, with a third field that switches the decimal
// places on: "7,no,yes" gives code 7, no table and an enabled list.
void TConvert::targetlistClick() {
    const QListWidgetItem* item = targetlist->currentItem();
    m_targetCode = item ? item->data(Qt::UserRole).toInt() : 0;
    std::string entry;
    IniText(m_catalogue, m_section, "export " + TargetExtension(), entry);
    const std::vector<std::string> fields = CommaFields(entry);
    m_exportCode = std::atoi(fields[0].c_str());
    m_targetTable = fields.size() > 1 && LowerText(fields[1]) == "yes";
    const bool takesDecimals = fields.size() > 2 && LowerText(fields[2]) == "yes";
    Label3->setEnabled(takesDecimals);
    decplaceBox->setEnabled(takesDecimals);
    UpdateDataBox();
}

void TConvert::UpdateDataBox() {
    // Disabling the box does not untick it, so the run methods test isEnabled as well as
    // isChecked.
    Databox->setEnabled(m_sourceTable != m_targetTable);
}

void TConvert::Button3Click() {
    Run(ComboBox1->currentIndex());
}

void TConvert::Run(int mode) {
    if (mode == 0)
        RunSingle();
    else
        RunFolder();
}

// Lower case, because the result becomes part of the catalogue key "import <ext>".
std::string TConvert::SourceExtension() const {
    return LowerText(FileTypeExtension(m_sourceCode));
}

std::string TConvert::TargetExtension() const {
    return LowerText(FileTypeExtension(m_targetCode));
}

// Collects the source format's options in "step 1" of the script; a false result makes the caller
// abandon the run.
bool TConvert::AskImportOptions(const std::string& sourceFile, const std::string& script) {
    if (m_sourceCode == FileTypeNtf) {
        // The NTF options are an action of their own, which stores what the user chose in the step.
        IniWriteText(script, kScript, "type", "action");
        IniWriteInteger(script, kScript, "steps", 1);
        IniWriteInteger(script, "step 1", "code", kNtfOptions);
        IniWriteText(script, "step 1", "source", sourceFile);
        return RunScriptThroughCallback(script, m_callback) == 1;
    }
    if (m_sourceCode == FileTypeTigerLine)
        return EditTigerOptions(script, "step 1");
    return EditActionParameters(m_importCode, "import " + SourceExtension(), m_catalogue, script, "step 1");
}

// Runs a script of its own to let the user pick layers, then stores the picked names, joined by
// commas, as the filter of "step 1". Other formats pass with true and get no filter.
bool TConvert::AskDxfLayers(const std::string& script, const std::string& sourceFile) {
    if (m_sourceCode != FileTypeDxf)
        return true;
    // A separate script file, because "step 1" of the main one already holds the import options.
    const std::string layerScript = TempFolder() + "convert1.txt";
    const std::string layerList = TempFolder() + "list.txt";
    DeleteFileIfThere(layerScript);
    // A list from an earlier run would be read as this run's choice. When the run leaves no list,
    // the filter becomes empty.
    DeleteFileIfThere(layerList);
    IniWriteText(layerScript, kScript, "type", "action");
    IniWriteInteger(layerScript, kScript, "steps", 1);
    IniWriteInteger(layerScript, "step 1", "code", kListDxfLayers);
    IniWriteText(layerScript, "step 1", "source", sourceFile);
    IniWriteText(layerScript, "step 1", "target", layerList);
    IniWriteText(layerScript, "step 1", "pick", "yes");
    const int result = RunScriptThroughCallback(layerScript, m_callback);
    IniDeleteKey(layerScript, "step 1", "");
    DeleteFileIfThere(layerScript);
    IniWriteText(script, "step 1", "filter", JoinedLines(layerList));
    return result == 1;
}

void TConvert::RunSingle() {
    const std::string script = ScriptPath();
    IniWriteText(script, kScript, "type", "action");
    IniWriteInteger(script, kScript, "steps", 1);
    IniDeleteKey(script, "step 1", "");
    std::string source;
    if (!Pickers.chooseFile(kSourcePickSlot, source, SourceExtension()))
        return;
    // The box is also enabled when only the source has a table, so the direction is tested too.
    if (TargetNeedsTable() && Databox->isEnabled() && Databox->isChecked()) {
        std::string table;
        if (!Pickers.chooseFile(kSourcePickSlot, table, "dbf"))
            return;
        IniWriteText(script, "step 1", "source data", table);
    }
    std::string target;
    if (!Pickers.chooseOrNameFile(kTargetPickSlot, target, TargetExtension()))
        return;
    if (!AskImportOptions(source, script) || !AskDxfLayers(script, source))
        return;
    // Must follow AskImportOptions, which puts a different code into the same section.
    IniWriteInteger(script, "step 1", "code", kConvertBySection);
    IniWriteText(script, "step 1", "source", source);
    IniWriteText(script, "step 1", "target", target);
    IniWriteInteger(script, "step 1", "decimal places", decplaceBox->currentIndex());
    RunScriptThroughCallback(script, m_callback);
}

// Steps 1 to 3 import a file into a work drawing, export that drawing and delete it. They also
// serve as the pattern for the other files, so the options are asked once, with the first file as
// the sample.
void TConvert::RunFolder() {
    const std::string script = ScriptPath();
    for (const char* step : {"step 1", "step 2", "step 3"})
        IniDeleteKey(script, step, "");
    std::string sourceFolder;
    if (!Pickers.chooseFolder(kSourcePickSlot, sourceFolder))
        return;
    const std::vector<std::string> files = FilesOfType(sourceFolder, m_sourceCode);
    if (files.empty()) {
        InformUser("No files found");
        return;
    }
    std::string targetFolder;
    if (!Pickers.chooseSaveFolder(kTargetPickSlot, targetFolder))
        return;
    const std::string& first = files.front();
    if (!AskImportOptions(first, script) || !AskDxfLayers(script, first))
        return;
    if (!EditActionParameters(m_exportCode, "export " + TargetExtension(), m_catalogue, script, "step 2"))
        return;
    // One work drawing serves all files, as each file's three steps come before the next file's.
    const std::string work = TempFolder() + "temp1.dra";
    IniWriteText(script, "step 1", "target", work);
    IniWriteText(script, "step 1", "always", "yes");
    IniWriteText(script, "step 2", "source", work);
    IniWriteInteger(script, "step 3", "code", kDeleteFile);
    IniWriteText(script, "step 3", "source", work);

    IniWriteText(script, kScript, "type", "action");
    // Written after the questions, because the NTF branch of AskImportOptions sets the count to 1
    // for its own run. Two files give 6 steps.
    IniWriteInteger(script, kScript, "steps", 3 * static_cast<int64_t>(files.size()));
    for (size_t i = 1; i <= files.size(); ++i) {
        // The first file takes steps 1, 2 and 3, the second 4, 5 and 6.
        const std::string importStep = "step " + std::to_string(3 * i - 2);
        const std::string exportStep = "step " + std::to_string(3 * i - 1);
        if (i > 1) {
            // The pattern already holds the first file's paths by now, so the writes below must
            // come after the copy to replace them.
            IniCopySection(script, "step 1", script, importStep);
            IniCopySection(script, "step 2", script, exportStep);
            IniCopySection(script, "step 3", script, "step " + std::to_string(3 * i));
        }
        const std::string& file = files[i - 1];
        IniWriteText(script, importStep, "source", file);
        IniWriteText(script, exportStep, "target", FolderTargetName(targetFolder, file, TargetExtension()));
        // The answer is the same for each file, so no copied step keeps the first file's table
        // name.
        if (Databox->isEnabled() && Databox->isChecked())
            IniWriteText(script, importStep, "database", FolderTargetName(targetFolder, file, "dbf"));
    }
    RunScriptThroughCallback(script, m_callback);
}

void ShowVectorConversion(const std::string& catalogueFile, const std::string& section,
                          TscriptCallback callback) {
    TKTdlg dialog;
    dialog.setWindowTitle("Vector file conversion");
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Quit");
    dialog.PlaceFrame(new TConvert(catalogueFile, section, std::move(callback)));
    // Blocks until the user quits; conversions run from the frame's own button in the meantime.
    dialog.exec();
}
