// SPDX-License-Identifier: GPL-3.0-or-later
// The import and export wizard: its pages, its steps and where its output goes.
#include "vectortools/nVecImport.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/npWait.h"
#include "formats/nGmlDlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Mounts.h"
#include "surface/nVecDecimal.h"
#include "surface/nVecImport1.h"
#include "surface/nVecImport2.h"
#include "vectortools/nNTFdlg.h"
#include "vectortools/nVecExport.h"
#include "vectortools/nVecMerge.h"
#include "vectortools/nVecPoints.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

// The default arrow text height of a DXF export, in metres.
constexpr double kDefaultArrowTextHeight = 10;

// Cuts at the last point, and only when that point lies in the file name: "a.v1.dxf" gives "a.v1",
// while "/data.old/roads" comes back whole because its point (index 5) stands before its last
// slash (index 9).
std::string WithoutLastExtension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t point = path.find_last_of('.');
    if (point == std::string::npos || (slash != std::string::npos && point < slash))
        return path;
    return path.substr(0, point);
}

// The name with its last three letters replaced by the extension ("roads.shp" -> "roads.dbf").
std::string WithLastThree(const std::string& path, const std::string& extension) {
    // Counts letters and does not look for a point, so it suits only three-letter extensions. A
    // path shorter than three letters gets the extension appended, and an empty path becomes just
    // the extension.
    return path.size() >= 3 ? path.substr(0, path.size() - 3) + extension : path + extension;
}

} // namespace

// A path for which no volume is found counts as local.
bool OnNetworkDrive(const std::string& path) {
    const auto volume = platform::VolumeHolding(path);
    return volume && volume->type == platform::DriveType::Remote;
}

// Tries a plain rename first and copies only when that fails. Equal names succeed without touching
// the disk.
bool MoveFileOver(const std::string& from, const std::string& to) {
    if (from == to)
        return true;
    if (platform::ReplaceByRename(from, to))
        return true;
    // Different file systems: a copy beside the target, renamed over it once it is whole.
    const std::filesystem::path target(to);
    // The staging copy lies in the target's own folder, so the last rename stays within one file
    // system: "/maps/roads.dra" is staged as "/maps/.roads.dra.moving".
    const std::string staging =
        (target.parent_path() / ("." + target.filename().string() + ".moving")).string();
    // The rename is tried only after the copy succeeded. If either fails, the staging file is
    // removed and the source stays where it was.
    if (!platform::CopyFileReplacing(from, staging) || !platform::ReplaceByRename(staging, to)) {
        platform::RemoveFile(staging);
        return false;
    }
    // The source goes last, once the target is complete. Failing to remove it does not make the
    // move fail.
    platform::RemoveFile(from);
    return true;
}

// One end of the conversion is a DRA drawing and the code names the other. The steps are the
// source page, the pages this format needs, then the target page. Later methods test the page
// members to see which options apply, so a new format page must be stored in its member as well as
// added.
TvecImport::TvecImport(int32_t code, bool exportMode, QWidget* owner)
    : Tstep(owner, std::string(exportMode ? "EXPORT" : "IMPORT") + FileTypeExtension(code)) {
    ExportMode = exportMode;
    SourceCode = exportMode ? FileTypeDrawing : code;
    TargetCode = exportMode ? code : FileTypeDrawing;

    SourcePage = new TVecImport1;
    SourcePage->SetType(SourceCode);
    SourcePage->LatLongRequired = exportMode && TargetCode == FileTypeKml;
    // The handler looks up the step when it runs, so it enables Next on whichever step is showing
    // at that moment.
    SourcePage->OnChange = [this] { SetNextEnabled(CurrentStep(), true); };

    TargetPage = new TVecImport2;
    TargetPage->SourceType = SourceCode;
    TargetPage->TargetExtension = exportMode ? FileTypeExtension(TargetCode) : "dra";
    TargetPage->Preview = IniYesNo(PathOfConfigFile(), "defaults", "preview import", true);
    // The setting only gives the box its first state; ConvertToTarget reads the box again before
    // it converts.
    TargetPage->PreviewBox->setChecked(TargetPage->Preview);
    TargetPage->SetMultiple(false);
    ShowFactorBox(false);
    TargetPage->OnChange = [this] { SetNextEnabled(CurrentStep(), true); };

    const std::string filter = FileTypeFilter(code);
    setWindowTitle(QString::fromStdString(exportMode ? "Export from DRA to " + filter
                                                     : "Import " + filter + " as DRA file"));
    if (exportMode) {
        // Replaces the first two letters of the caption, so one that starts with "Import" then
        // starts with "Export".
        for (QRadioButton* radio : {SourcePage->FileRadio, SourcePage->FolderRadio})
            radio->setText("Ex" + radio->text().mid(2));
    }

    AddPage(SourcePage, false, "Choose file or directory of files");
    // Made before the format is known, because a format without a decimals step still has this
    // page and its six decimals.
    DecimalPage = new TvecDecimal;
    DecimalPage->SetDecimals(6);
    DecimalPage->ExportCaptions->hide();
    if (!exportMode) {
        switch (code) {
        case FileTypeShape:
            AddFormatPage(ShapeInPage = new TVecShapeIn, "Options");
            break;
        case FileTypeDxf:
            AddFormatPage(FeatureInPage = new TVecFeatureI, "Choose feature types");
            FeatureInPage->SetOutsideButton(NextButton);
            break;
        case FileTypeMif:
            AddFormatPage(MifInPage = new TvecMifIn, "Options");
            break;
        case FileTypeNtf:
            AddFormatPage(NtfPage = new TNTFdlg, "Choose feature types");
            NtfPage->SetOutsideButton(NextButton);
            break;
        case FileTypeDbase:
        case FileTypeAccess:
        case FileTypeExcel:
        case FileTypeCsv:
            AddFormatPage(PointsPage = new TVecPoints, "Choose columns");
            break;
        case FileTypeArcInfoExport:
            AddFormatPage(E00Page = new Te00Dlg, "Choose polygons or lines");
            E00Page->SetReadingMode(2);
            break;
        case FileTypeTigerLine:
            AddFormatPage(TigerPage = new TVecTiger, "Choose data type");
            TigerPage->SetOutsideButton(NextButton);
            break;
        case FileTypeGml:
            AddFormatPage(GmlPage = new TGmlDlg, "Choose themes");
            break;
        default:
            break;
        }
    } else {
        const std::string decimals = "Enter number of decimal places";
        switch (code) {
        case FileTypeLocation:
            AddFormatPage(DecimalPage, decimals);
            DecimalPage->ExportCaptions->setChecked(true);
            DecimalPage->ExportCaptions->show();
            break;
        case FileTypeShape:
            AddFormatPage(ShapePage = new TVecShape, "Choose object type");
            AddFormatPage(DataPage = new TVecData, "Choose attribute data to export");
            break;
        case FileTypeDxf:
            AddFormatPage(FeaturePage = new TVecFeature, "Define feature names");
            AddFormatPage(DecimalPage, decimals);
            DecimalPage->SetTextHeight(kDefaultArrowTextHeight);
            break;
        case FileTypeMif:
            AddFormatPage(DataPage = new TVecData, "Choose attribute data to export");
            AddFormatPage(DecimalPage, decimals);
            AddFormatPage(MifPage = new TVecMIF, "Enter projection");
            break;
        case FileTypeDbase:
        case FileTypeAtlas:
            AddFormatPage(DecimalPage, decimals);
            break;
        case FileTypeSurvey:
            AddFormatPage(XYPage = new TVecXY, "Enter type of XY Survey file");
            break;
        case FileTypeIdrisiVector:
        case FileTypeUngenerate:
            AddFormatPage(ShapePage = new TVecShape, "Choose object type");
            AddFormatPage(DecimalPage, decimals);
            AddFormatPage(UngenPage = new TVecUngen(code == FileTypeIdrisiVector), "Choose ID option");
            break;
        case FileTypeExport:
            AddFormatPage(DataPage = new TVecData, "Choose attribute data to export");
            AddFormatPage(DecimalPage, decimals);
            break;
        default:
            break;
        }
    }
    // The decimal page belongs to the wizard even where no step shows it.
    if (!DecimalPage->parent())
        DecimalPage->setParent(this);
    DecimalPage->hide();
    // Added last, so its number depends on the format: 2 with no format page, 3 for a DXF import,
    // 5 for a MIF export with its three pages. Compare with TargetStep and not with a fixed
    // number.
    TargetStep = AddPage(TargetPage, false, "Name target");
}

// Deletes only the wizard's own work file. After a confirmed save MoveOutputToTarget has set
// OutputName to TargetName, so the saved file does not match and is kept.
TvecImport::~TvecImport() {
    // The work output of a preview that was never confirmed.
    if (!OutputName.empty() && OutputName != TargetName && OutputName == WorkOutputName())
        DeleteFileIfThere(OutputName);
}

// The label is found by its text, so the string here must stay the same as the caption on the
// target page.
void TvecImport::ShowFactorBox(bool show) {
    TargetPage->ScaleEdit->setVisible(show);
    for (QLabel* label : TargetPage->findChildren<QLabel*>())
        if (label->text() == "Multiply coordinates by")
            label->setVisible(show);
}

// Next is enabled at once, whereas the source and target pages enable it through their OnChange
// handlers.
int TvecImport::AddFormatPage(QWidget* page, const std::string& caption) {
    const int step = AddPage(page, false, caption);
    SetNextEnabled(step, true);
    return step;
}

// The name is the same for each call with one target format, which lets the destructor recognise
// the work file by comparing names.
std::string TvecImport::WorkOutputName() const {
    return TempFolder() + "vecImport." + FileTypeExtension(TargetCode);
}

// Runs just before the target step, when the options are final. A shape import follows its check
// box, a MIF import counts as writing a table, and a DXF import needs its box both enabled and
// checked.
void TvecImport::TellTargetAboutTable() {
    bool table = false;
    if (ShapeInPage)
        table = ShapeInPage->ImportDatabase->isChecked();
    else if (MifInPage)
        table = true;
    if (FeatureInPage) {
        DxfTable = FeatureInPage->SaveAttributes->isEnabled() && FeatureInPage->SaveAttributes->isChecked();
        table = DxfTable;
        // Only ever raised here; ConvertDirectory lowers it before each file.
        TableMade = TableMade || DxfTable;
    }
    TargetPage->WritesDbase = table;
    TargetPage->TargetName();
}

// Needs SourceName and TableName, so NextStep sets both first. A shape source "roads.shp" has its
// table looked for as "roads.dbf".
void TvecImport::GiveSourceToPages() {
    if (ShapeInPage) {
        ShapeInPage->SetFolderMode(SourcePage->DirectoryMode == 1);
        ShapeInPage->SetTable(WithLastThree(SourceName, "dbf"));
    }
    if (FeatureInPage)
        FeatureInPage->LoadFeatureTypes(SourceName);
    if (NtfPage)
        NtfPage->ShowFile(SourceName);
    if (PointsPage)
        PointsPage->OpenTable(SourceName, TableName);
    if (GmlPage)
        GmlPage->SetSource(SourceName);
}

// Handles the Next button for every step. Source and target steps have their own branches, the
// format pages simply lead on, and a number beyond PageCount() means the preview is showing.
void TvecImport::NextStep() {
    const int step = CurrentStep();
    // Stands before the branches so that it also runs when the source step leads straight to the
    // target, as it does for a format without pages.
    if (step + 1 == TargetStep)
        TellTargetAboutTable();
    if (step > PageCount()) {
        // "Confirm save" on the preview.
        if (!Batch && OutputName != TargetName)
            MoveOutputToTarget();
        CloseWith(mrOk);
        return;
    }
    // Leaving the source step hands the choice on. Going back and choosing another file passes
    // through here again, so the later pages are given the new source.
    if (step == 1) {
        SetNextEnabled(TargetStep, true);
        TargetPage->SetMultiple(SourcePage->DirectoryMode == 1);
        SourceName = SourcePage->SourceFile;
        TableName = SourcePage->TableName;
        TargetPage->SuggestTarget(SourceName);
        GiveSourceToPages();
        ShowStep(2);
        return;
    }
    if (step == TargetStep) {
        TargetName = TargetPage->TargetName();
        ConvertToTarget();
        return;
    }
    ShowStep(step + 1);
    if (step + 1 == TargetStep)
        TargetPage->SuggestTarget(SourceName);
}

// Takes one of three ways: a whole directory, one file with a preview, or one file directly. A
// directory has no preview, whatever the box says.
void TvecImport::ConvertToTarget() {
    TargetPage->Preview = TargetPage->PreviewBox->isChecked() && !TargetPage->Multiple;
    if (TargetPage->Multiple) {
        // A merge needs one named file to write to. Returning here leaves the wizard on the target
        // step so that a name can be entered.
        if (TargetPage->Merge && TargetName.empty()) {
            platform::MessageBoxRequest request;
            request.caption = "Kartolo";
            request.text = "no target file has been named";
            platform::ShowMessageBox(request);
            return;
        }
        // This stores the result but leaves the dialog open; done() closes it after the files have
        // been converted.
        setResult(mrOk);
        ConvertDirectory();
        done(mrOk);
        return;
    }
    if (TargetPage->Preview) {
        // Shows the step after the last page before converting. No result is set on this path,
        // because NextStep closes the wizard with mrOk only when the preview is confirmed.
        ShowStep(PageCount() + 1);
        BeginBusy();
        ConvertSingle();
        EndBusy();
        return;
    }
    setResult(mrOk);
    ConvertSingle();
    done(mrOk);
}

void TvecImport::ConvertSingle() {
    Batch = false;
    const bool preview = TargetPage->Preview;
    if (!preview)
        ProgressStart(this, "Converting", 1);
    RunConversion(SourceName, TargetName);
    if (!preview)
        ProgressClose();
}

void TvecImport::ConvertDirectory() {
    // Keeps FlagPolygonJunctions from asking its question for each file.
    Batch = true;
    const std::vector<std::string> files = SourcePage->Files;
    ProgressStart(this, "Converting", static_cast<int>(files.size()) + 1);
    // Merging exists only for drawings. Each file becomes a work drawing in the temporary folder,
    // and these are then joined into the one target.
    if (TargetCode == FileTypeDrawing && TargetPage->Merge) {
        std::filesystem::path target(TargetName);
        if (target.has_parent_path())
            CreateFolderPath(target.parent_path().string());
        std::vector<std::string> converted;
        bool tables = false;
        for (const std::string& file : files) {
            // Stopping ends the loop, but the files converted so far are still merged below.
            if (!ProgressPoll())
                break;
            ProgressTitle(FileNameOf(file));
            // The name less its last extension: "a.v1.dxf" and "a.v2.dxf" stay apart.
            const std::string work = TempFolder() + WithoutLastExtension(FileNameOf(file)) + ".dra";
            converted.push_back(work);
            // Lowered for each file and gathered in tables, so one file with a table is enough to
            // have a merged table written.
            TableMade = false;
            RunConversion(file, work);
            tables = tables || TableMade;
        }
        // For "town.dra" the table is "town.dbf"; an empty table name leaves the table merge out.
        MergeConvertedFiles(converted, TargetName, tables ? WithLastThree(TargetName, "dbf") : "");
        for (const std::string& work : converted) {
            DeleteFileIfThere(work);
            DeleteFileIfThere(WithLastThree(work, "dbf"));
        }
    } else {
        std::string folder = TargetName;
        // Strips trailing slashes, "out//" to "out", but keeps a lone "/" so that the root does
        // not become an empty name.
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
            folder.pop_back();
        CreateFolderPath(folder);
        for (const std::string& file : files) {
            if (!ProgressPoll())
                break;
            ProgressTitle(FileNameOf(file));
            TableMade = false;
            RunConversion(file, platform::WithTrailingSlash(folder) + WithoutLastExtension(FileNameOf(file)) +
                                    "." + TargetPage->TargetExtension);
        }
    }
    ProgressClose();
}

// Moves the main file together with the files that belong to it. Without an output or a target
// name nothing is moved and the result is false.
bool TvecImport::MoveOutputToTarget() {
    if (OutputName.empty() || TargetName.empty())
        return false;
    // Compares paths without their last four characters and without regard to case:
    // "/tmp/vecImport.dra" becomes "/tmp/vecimport". A file name of four characters or fewer is
    // compared whole.
    const auto stem = [](const std::string& path) {
        const std::string name = FileNameOf(path);
        return LowerText(name.size() > 4 ? path.substr(0, path.size() - 4) : path);
    };
    if (stem(OutputName) == stem(TargetName))
        return true;
    bool moved = MoveFileOver(OutputName, TargetName);
    const auto companion = [&](const std::string& extension) {
        const std::string from = WithLastThree(OutputName, extension);
        // The move stands before "&& moved" so that a companion is still moved after an earlier
        // failure. A companion that does not exist is passed over and does not count as one.
        if (FileIsThere(from))
            moved = MoveFileOver(from, WithLastThree(TargetName, extension)) && moved;
    };
    if (TargetCode == FileTypeShape) {
        companion("shx");
        companion("dbf");
    } else if (TargetCode == FileTypeMif) {
        companion("mid");
    } else if (TableMade) {
        companion("dbf");
    }
    // Changed only when every part has moved, since the destructor and NextStep read equal names
    // as output already in place.
    if (moved)
        OutputName = TargetName;
    return moved;
}

// Any answer other than Yes, including closing the box, leaves the file as it is.
void TvecImport::FlagPolygonJunctions(const std::string& file, bool showProgress) {
    if (Batch)
        return;
    platform::MessageBoxRequest request;
    request.caption = "Kartolo";
    request.text = "do you want to check polygon topology? (Can be very slow for large files)";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return;
    if (showProgress)
        ProgressStart(this, "Forming polygon topology", 1);
    FlagJunctionsInFile(file);
    if (showProgress)
        ProgressClose();
}

// The wizard lives until Run() has returned, and its destructor then clears away a preview that
// was not confirmed.
int RunImportWizard(int32_t code) {
    TvecImport wizard(code, false);
    return wizard.Run();
}

int RunExportWizard(int32_t code) {
    TvecImport wizard(code, true);
    return wizard.Run();
}
