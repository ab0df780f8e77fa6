// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayDir.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_recent.h"
#include "base/nFileUtils.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "formats/breadNTF.h"
#include "project/nFeatures.h"
#include "raster/ImageFacts.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <vector>

namespace {

constexpr int kMapKind = 0;
constexpr int kDesignedWidth = 300;
constexpr int kDesignedHeight = 200;
// Only the row height goes through ScaledPixels; the geometry set in the constructor is used as it
// stands.
constexpr int kRowHeight = 18;
constexpr double kPixelsPerMm = 3.5;
constexpr const char* kLayer = "Map-layer 1";

// The name is joined on without a separator, so BaseFolder has to end with one.
std::string StyleSetFile() {
    return BaseFolder + "UK_OS.STL";
}

// The "file type" key of the layer for the files' type code.
std::string LayerFileType(int32_t code, bool convert) {
    // Both NTF codes give "DRA" after conversion, because AddDirectoryFile then lists the .dra
    // files. DXF ignores the flag, as it is never converted.
    switch (code) {
    case FileTypeBitmap:
        return "BMP";
    case FileTypeTiff:
        return "TIF";
    case FileTypeShape:
        return "SHP";
    case FileTypeDxf:
        return "DXF";
    case FileTypeNtf:
    case FileTypeNtfLandLine:
        return convert ? "DRA" : "NTF";
    default:
        return "DRA";
    }
}

bool IsNtfCode(int32_t code) {
    return code == FileTypeNtf || code == FileTypeNtfLandLine;
}

// Feeds both corners of the box to GrowExtents, so the running extent comes to cover the whole of
// it.
void GrowBy(TdirectoryExtent& extent, double minX, double minY, double maxX, double maxY) {
    GrowExtents(minX, minY, extent.minX, extent.minY, extent.maxX, extent.maxY);
    GrowExtents(maxX, maxY, extent.minX, extent.minY, extent.maxX, extent.maxY);
}

bool GrowByVectorFile(TdirectoryExtent& extent, const std::string& file) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The comparisons are negated so that a NaN bound is refused as well as an inverted box such
    // as 5 to 3. A refused file leaves the extent as it was.
    if (!VectorFileExtents(file, minX, minY, maxX, maxY) || !(minX <= maxX) || !(minY <= maxY))
        return false;
    GrowBy(extent, minX, minY, maxX, maxY);
    return true;
}

} // namespace

TdirectoryExtent::TdirectoryExtent() {
    // The zeros of the member initialisers would pass Valid() as a point at the origin (0 <= 0),
    // so they are replaced before any file is added.
    Reset();
}

void TdirectoryExtent::Reset() {
    ResetExtents(minX, minY, maxX, maxY);
}

bool ConvertToDrawingFile(int32_t code, const std::string& source, const std::string& target,
                          const std::string& features) {
    Tvector reader;
    // Set before Open so that the objects are read with their raw codes, which the filter in the
    // loop compares with the chosen features.
    reader.ntfFeatureCodes = IsNtfCode(code);
    if (!reader.Open(source))
        return false;
    // The styling of each feature follows the product the recognition finds.
    if (IsNtfCode(code))
        NtfRecognise(source);
    Tvector writer;
    if (!writer.CreateFile(target)) {
        reader.Close();
        return false;
    }
    // One record serves every object: each read refills it and each write takes from it. The loop
    // ends at the end of the source or at the first failed write.
    gobRecPtr object = NewObjectRecord();
    bool written = true;
    while (written && reader.ReadObject(object.get())) {
        // The choice is tested before FixNtfObject, so it sees the code as it was read and not
        // what the styling makes of it.
        if (!FeatureSelected(object->styleNumber, features))
            continue;
        if (IsNtfCode(code))
            FixNtfObject(object.get());
        written = writer.WriteObject(object.get());
    }
    reader.Close();
    // The writer must be closed before the target is checked and perhaps deleted; Windows normally
    // refuses to delete a file that is still open.
    writer.Close();
    if (IsNtfCode(code))
        NtfClose();
    if (!written || !FileIsThere(target)) {
        // Removes a partly written drawing, so a failed conversion does not leave one beside the
        // source. A source with none of the chosen features is no failure as long as the target
        // exists.
        DeleteFileIfThere(target);
        return false;
    }
    return true;
}

bool AddDirectoryFile(const std::string& file, int32_t code, bool convert, const std::string& features,
                      TdirectoryExtent& extent, std::string& name) {
    std::string used = file;
    switch (code) {
    case FileTypeDrawing:
    case FileTypeShape:
        // The result is not looked at: a file without usable extents is still listed, it just does
        // not widen the limits.
        GrowByVectorFile(extent, file);
        break;
    case FileTypeBitmap:
    case FileTypeTiff: {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        if (ImageExtent(file, minX, minY, maxX, maxY) > 0)
            GrowBy(extent, minX, minY, maxX, maxY);
        break;
    }
    case FileTypeDxf:
    case FileTypeNtf:
    case FileTypeNtfLandLine:
        if (convert && code != FileTypeDxf) {
            // Swaps the last three characters, "tile.ntf" becoming "tile.dra", which counts on a
            // three-letter extension. A name shorter than three characters becomes just "dra".
            used = file.substr(0, file.size() < 3 ? 0 : file.size() - 3) + "dra";
            if (!ConvertToDrawingFile(code, file, used, features))
                return false;
        }
        // Measures the file the layer will use. After a conversion that is the drawing, so
        // features left out do not widen the extent.
        GrowByVectorFile(extent, used);
        break;
    default:
        break;
    }
    name = FileNameOf(used);
    return true;
}

bool ProjectFromDirectory(const std::string& folder, const std::string& extension,
                          const std::string& projectFile, bool convert) {
    std::vector<std::string> files;
    if (!ListFilePaths(folder, extension, files) || files.empty())
        return false;
    // Only the extension is known here, so the code comes from a made-up file name. Both NTF codes
    // are treated alike from here on.
    const int32_t code = FileTypeOf("file." + extension);
    ProgressStart(nullptr, "Converting", static_cast<int>(files.size()));
    std::string features;
    if (convert)
        SelectedFeatures(features);
    TdirectoryExtent extent;
    // Comes before the other writes, since they add their keys to this new project.
    CreateBlankProject(projectFile, kMapKind);
    IniWriteText(projectFile, "Project", "title", "Base map");
    IniWriteText(projectFile, "Map", "layers", "1");
    IniWriteText(projectFile, kLayer, "name", "base map");
    IniWriteText(projectFile, kLayer, "file type", LayerFileType(code, convert));
    IniWriteText(projectFile, kLayer, "directory", folder);
    std::vector<std::string> failed;
    int listed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string name;
        if (AddDirectoryFile(files[i], code, convert, features, extent, name)) {
            // Numbers run without gaps over the files taken: if the second of three fails, the
            // others become "file 1" and "file 2" and "files" is 2.
            ++listed;
            IniWriteText(projectFile, kLayer, "file " + std::to_string(listed), name);
        } else {
            failed.push_back(FileNameOf(files[i]));
        }
        ProgressFraction(static_cast<double>(i + 1), static_cast<double>(files.size()));
    }
    IniWriteInteger(projectFile, kLayer, "files", listed);
    switch (code) {
    case FileTypeDrawing:
    case FileTypeShape:
        IniWriteText(projectFile, kLayer, "style choice", "internal");
        IniWriteText(projectFile, kLayer, "styles", "default");
        IniWriteText(projectFile, "Map", "style set", StyleSetFile());
        break;
    case FileTypeDxf:
    case FileTypeNtf:
    case FileTypeNtfLandLine:
        IniWriteText(projectFile, kLayer, "style choice", "internal");
        if (convert) {
            IniWriteText(projectFile, kLayer, "styles", StyleSetFile());
            IniWriteText(projectFile, "Map", "style set", StyleSetFile());
        }
        break;
    default:
        break;
    }
    // Files that gave no extent leave the limits to the map's own.
    if (extent.Valid()) {
        IniWriteReal6(projectFile, "Map", "x min limit", extent.minX);
        IniWriteReal6(projectFile, "Map", "y min limit", extent.minY);
        IniWriteReal6(projectFile, "Map", "x max limit", extent.maxX);
        IniWriteReal6(projectFile, "Map", "y max limit", extent.maxY);
        IniWriteReal6(projectFile, "Map", "centre x", (extent.minX + extent.maxX) / 2);
        IniWriteReal6(projectFile, "Map", "centre y", (extent.minY + extent.maxY) / 2);
        // Spreads the width over 1000 pixels: an extent 10000 m wide gives 10 metres per pixel.
        // The height plays no part.
        IniWriteReal6(projectFile, "Map", "metres per pixel", (extent.maxX - extent.minX) / 1000);
        IniWriteReal6(projectFile, "Map", "pixels per mm", kPixelsPerMm);
    }
    ProgressClose();
    // Failed conversions are reported once, after the progress display has closed, and do not turn
    // the result into false.
    if (!failed.empty()) {
        std::string text = "These files could not be converted and are not in the layer:";
        for (const std::string& name : failed)
            text += "\n" + name;
        ShowError(text);
    }
    return true;
}

TLayDir::TLayDir(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("LayDir"));
    resize(kDesignedWidth, kDesignedHeight);
    Label1 = new QLabel(QStringLiteral("File types in the directory"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 4, 284, 17);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(8, 24, 284, 110);
    SetOwnerDrawnRows(List, ScaledPixels(kRowHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          ListDrawItem(dc, index, rectangle, state);
                      });
    CheckBox1 = new QCheckBox(QStringLiteral("Convert to DRA format (recommended)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 140, 284, 21);
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("Edit Features"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 166, 120, 25);
    // Keeps Qt from making this the dialog's default button when it has the focus, so Enter does
    // not open the feature editor.
    Button1->setAutoDefault(false);
    QObject::connect(List, &QListWidget::currentRowChanged, this, [this] { ListClick(); });
    // The clicked signal comes from the user's clicks and not from setChecked, so setting the box
    // in code does not run the handler.
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

bool TLayDir::Load(const std::string& folder) {
    Folder = folder;
    TTaggedList kinds;
    ListFileTypesInFolder(folder, kinds);
    List->clear();
    // Each row carries its type code as a tag; ListClick reads it back to learn which kind was
    // picked.
    for (const TTaggedText& kind : kinds)
        AddTagged(List, FileTypeFilter(kind.tag), kind.tag);
    if (List->count() == 0)
        return false;
    // Converted drawings are written beside their sources, so a read-only folder disables both
    // controls.
    const bool writable = !FolderIsReadOnly(folder);
    CheckBox1->setEnabled(writable);
    Button1->setEnabled(writable);
    List->setCurrentRow(0);
    // Called directly because setCurrentRow emits no signal when row 0 is already current. A
    // second run only sets the same values again.
    ListClick();
    return true;
}

void TLayDir::ListClick() {
    const int index = List->currentRow();
    // The row is -1 when nothing is current, for instance after the list is cleared; Code then
    // keeps its last value.
    if (index < 0 || index >= List->count())
        return;
    Code = TagAt(List, index);
    // Hiding the box does not clear its tick, which is why OnOK tests Code as well.
    CheckBox1->setVisible(Code == FileTypeNtfLandLine);
    Button1->setVisible(Code == FileTypeNtfLandLine);
}

void TLayDir::CheckBox1Click() {
    Button1->setEnabled(CheckBox1->isChecked() && CheckBox1->isEnabled());
}

void TLayDir::Button1Click() {
    // The choice is kept in "features.txt", where the conversion reads it.
    std::string codes;
    EditFeatures(codes);
}

void TLayDir::OnOK(QObject*) {
    // A disabled box (a read-only folder) converts nothing, whatever it shows.
    const bool convert = Code == FileTypeNtfLandLine && CheckBox1->isEnabled() && CheckBox1->isChecked();
    if (!ProjectFromDirectory(Folder, FileTypeExtension(Code), ProjectFile, convert)) {
        ShowError("There are no files of this kind in " + Folder);
        // The dialog stays open, so another kind can be picked.
        return;
    }
    // The frame finds its dialog through window(); inside any other kind of window the project is
    // written but nothing is closed.
    if (auto* dialog = dynamic_cast<TKTdlg*>(window()))
        dialog->SetModalResult(mrOk);
}

void TLayDir::ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= List->count())
        return;
    const TListItemInfo item{List->item(index)->text().toStdString(), index, TagAt(List, index),
                             List->isEnabled(), false};
    DrawListEntry(dc, "TListBox", item, rectangle, state);
}

bool NewLayerFromDirectory(const std::string& folder, const std::string& projectFile) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("New layer from directory"));
    auto* frame = new TLayDir;
    frame->ProjectFile = projectFile;
    dialog.PlaceFrame(frame);
    // Fills the list before the dialog is shown, so a folder with no known kind of file ends here.
    if (!frame->Load(folder))
        return false;
    // The captured frame pointer is used while exec runs. The frame sets mrOk only after the
    // project has been written, so that result stands for success.
    dialog.OnOK = [frame](QObject* sender) { frame->OnOK(sender); };
    return dialog.exec() == mrOk;
}
