// SPDX-License-Identifier: GPL-3.0-or-later
// One conversion of the import and export wizard: the reader of the source code, the common
// step every object passes, the writer of the target code, and the placing of the output.
#include "vectortools/nVecImport.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "formats/nGmlDlg.h"
#include "formats/niKml.h"
#include "formats/niReadBNA.h"
#include "formats/niReadDLG.h"
#include "formats/niReadDXF.h"
#include "formats/niReadE00.h"
#include "formats/niReadGML.h"
#include "formats/niReadLULC.h"
#include "formats/niReadNTF.h"
#include "formats/niReadTGR.h"
#include "formats/niReadXY.h"
#include "formats/niVectorMap.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "surface/nVecDecimal.h"
#include "surface/nVecImport1.h"
#include "surface/nVecImport2.h"
#include "vector/nVector.h"
#include "vectortools/LinePolygonRoutines.h"
#include "vectortools/nNTFdlg.h"
#include "vectortools/nVecExport.h"
#include "vectortools/nVecPoints.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

// The largest coordinate a drawing file takes, in metres.
constexpr double kTerrestrialLimit = 9999999;

// The cut is by length, not at the dot, so the path must end in a three-letter extension:
// "roads.shp" with "dbf" gives "roads.dbf". A path shorter than three characters gets the
// extension appended.
std::string WithLastThree(const std::string& path, const std::string& extension) {
    return path.size() >= 3 ? path.substr(0, path.size() - 3) + extension : path + extension;
}

// The factor 1/n with as many decimals as it needs ("0.001").
std::string FactorText(double divisor) {
    // The divisor is a power of ten, so its logarithm is the number of decimals: 1000 gives 3,
    // hence two zeros and the 1, "0.001". Rounding guards against a logarithm that lands just
    // below the whole number.
    int decimals = static_cast<int>(std::lround(std::log10(divisor)));
    std::string text = "0.";
    text += std::string(static_cast<size_t>(std::max(0, decimals - 1)), '0');
    text += "1";
    return text;
}

// Scales the vertices in place and rebuilds the extents in the same pass, so that the box stays in
// step with the coordinates. An object without vertices would be left with an inverted box;
// `PassObject` turns such objects away before it calls this.
void MultiplyObject(gobRec* obj, double factor) {
    double xmin = 9.9e35, ymin = 9.9e35, xmax = -9.9e35, ymax = -9.9e35;
    for (gobNodeRec* node = obj->first.get(); node != nullptr; node = node->next.get()) {
        const double x = node->x.ToDouble() * factor;
        const double y = node->y.ToDouble() * factor;
        node->x = x;
        node->y = y;
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
        xmax = std::max(xmax, x);
        ymax = std::max(ymax, y);
    }
    obj->xmin = xmin;
    obj->ymin = ymin;
    obj->xmax = xmax;
    obj->ymax = ymax;
    // A text's height is the real in its first six parameter bytes.
    if (obj->kind == ObjectText)
        Real48(Real48::FromBytes(obj->params.data()).ToDouble() * factor).ToBytes(obj->params.data());
}

// The kind of the first object of the drawing file that has vertices enough for its kind; 0 when
// there is none.
int FirstObjectKind(const std::string& drawing) {
    // Opens the drawing through a reader of its own, so the position of the run's own reader does
    // not move. A drawing that cannot be opened answers 0 like one without a usable object.
    Tvector file;
    if (!file.Open(drawing))
        return 0;
    for (gobRecPtr obj = NewObjectRecord(); file.ReadObject(obj.get());) {
        // The same minimum counts as in `PassObject`, so an object that would be dropped there
        // cannot decide the kind here. A polygon needs 4 because a triangle repeats its first
        // vertex to close.
        const int needed = obj->kind == ObjectLine ? 2 : obj->kind == ObjectPolygon ? 4 : 1;
        if (obj->count >= needed)
            return obj->kind;
    }
    return 0;
}

// The work table of a DXF import: "ID" and every attribute name, text columns of width 30; a
// name met again (or the same once cut to a dBase column name) is one column. `columns` gives
// each attribute's column; false when the table could not be made.
bool MakeDxfWorkTable(const std::string& workTable, const std::vector<std::string>& names,
                      nDataRead::TdataRead& table, std::vector<int>& columns) {
    std::string fieldList = "ID,30,C,0\r\n";
    // "ID" is entered beforehand, so an attribute of that name adds no second column. Its index
    // then comes out as 0, which `PassObject` skips, and the object's ID is not overwritten.
    std::set<std::string> made{"ID"};
    std::vector<std::string> columnNames;
    for (const std::string& name : names) {
        // Names are compared after the cut to 10 characters and in capitals: "Elevation_Top" and
        // "ELEVATION_LOW" both become "ELEVATION_" and share one column.
        std::string column = UpperText(name.substr(0, std::min<size_t>(name.size(), 10)));
        columnNames.push_back(column);
        if (column.empty() || !made.insert(column).second)
            continue;
        fieldList += column + ",30,C,0\r\n";
    }
    const std::string definition = TempFolder() + "def.txt";
    const bool created =
        platform::ReplaceFileContent(definition, fieldList) && CreateDataTable(workTable, "", definition);
    // The definition file is needed just for creating the table, so it goes whether that worked or
    // not.
    platform::RemoveFile(definition);
    if (!created || !table.Open(workTable))
        return false;
    // The result runs parallel to `names`, with -1 for an empty name, so that the values of an
    // entity can be matched to their columns by index alone.
    columns.clear();
    for (const std::string& column : columnNames)
        columns.push_back(column.empty() ? -1 : table.ColumnIndex(column));
    return true;
}

} // namespace

// The state of one conversion, living on the stack of `RunConversion` and reached by the helper
// methods through `m_run`, which is null between runs. The source is one of `points`, `reader`,
// `vectorMap` or `vector`. `output` exists for each target because it also carries settings, but
// it writes the objects just when none of `xy`, `bna`, `kml` and `dxf` is set.
struct TvecImport::Trun {
    // The extents of the source, multiplied by `factor` before anything is checked or drawn with
    // them.
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    double factor = 1;
    // The filter box: the factored extents with a margin. It means something only while `boxTest`
    // is true.
    double boxXmin = 0, boxYmin = 0, boxXmax = 0, boxYmax = 0;
    bool boxTest = false;
    bool preview = false;
    std::string workTable;
    // The path really read, which is the local copy when the source lies on a network drive.
    std::string source;

    std::unique_ptr<Tvector> vector;
    std::unique_ptr<niRead::Tread> ownReader;
    // Borrowed: it points into `ownReader`, or to a reader held by the GML or NTF page, so it must
    // not be deleted through this pointer.
    niRead::Tread* reader = nullptr;
    std::unique_ptr<niVectorMap::TvectorMap> vectorMap;
    bool points = false;

    std::unique_ptr<Tvector> output;
    std::unique_ptr<Treadxy> xy;
    std::unique_ptr<TreadBNA> bna;
    std::unique_ptr<niKml::TkmlWrite> kml;
    // The DXF writer of a DXF target, with the page's layers and arrow text height.
    std::unique_ptr<TreadDXF> dxf;
    bool writeFailed = false;
    std::vector<std::pair<std::string, int>> features;
    // The NTF page's reader, and whether its product takes only polygons.
    TreadNTF* ntf = nullptr;
    bool ntfPolygonsOnly = false;
    // A DXF import's work table, open for appending, and the column of each attribute.
    std::unique_ptr<nDataRead::TdataRead> dxfTable;
    std::vector<int> dxfColumns;
    // Stays true after the first failed record, and the whole table is then dropped at the end of
    // the run.
    bool tableFailed = false;
};

// Decides whether an object of a DXF source is wanted, and gives it the style number of its entry
// on the feature page. Objects from other sources pass untouched.
bool TvecImport::DxfFeatureFilter(gobRec* obj) {
    if (SourceCode != FileTypeDxf)
        return true;
    const auto& features = m_run->features;
    // Texts are matched by their ID and other kinds by their name, so an entry of the list can
    // stand for either.
    const std::string key = obj->kind == ObjectText ? GetObjectString(obj->id) : GetObjectString(obj->name);
    for (const auto& [name, style] : features) {
        if (name == key) {
            obj->styleNumber = style;
            return true;
        }
    }
    // With "G8040201" among the selected entries, a key that holds a point and reads as a nonzero
    // number passes too: "12.50" does, while "0.00" and "1250" do not.
    bool numberRule = false;
    for (const auto& feature : features)
        numberRule = numberRule || feature.first == "G8040201";
    // Passing without an entry of its own, the object keeps its style: no entry's tag is there.
    if (features.empty() ||
        (numberRule && key.find('.') != std::string::npos && std::strtod(key.c_str(), nullptr) != 0))
        return true;
    return false;
}

// The common step between reader and writer. The order matters: the factor comes before the box
// test because the box is in factored coordinates, and the kind is settled before preview and
// write so that a refused object is neither drawn nor counted. False means the object did not
// reach the output.
bool TvecImport::PassObject(gobRec* obj) {
    Trun& run = *m_run;
    const int needed = obj->kind == ObjectLine ? 2 : obj->kind == ObjectPolygon ? 4 : 1;
    if (obj->count < needed)
        return false;
    if (run.factor != 1)
        MultiplyObject(obj, run.factor);
    // The first vertex alone is tested: a line that starts inside the box and runs out of it
    // passes whole. GML sources are exempt.
    if (SourceCode != FileTypeGml && run.boxTest && obj->first) {
        const double x = obj->first->x.ToDouble();
        const double y = obj->first->y.ToDouble();
        if (x < run.boxXmin || x > run.boxXmax || y < run.boxYmin || y > run.boxYmax)
            return false;
    }
    // These targets hold a single kind of object. When none was chosen (0), the first object to
    // get this far fixes it, and later objects of another kind are dropped.
    if (TargetCode == FileTypeShape || TargetCode == FileTypeIdrisiVector) {
        if (run.output->outputKind == 0)
            run.output->SetOutputKind(obj->kind);
        if (obj->kind != run.output->outputKind)
            return false; // the writer takes only objects of its type
    }
    // One line, point or text is enough to clear this for the run, and `RunConversion` then leaves
    // out the junction pass.
    if (obj->kind != ObjectPolygon)
        OnlyPolygons = false;
    if (run.preview)
        DrawPreviewObject(*obj);
    bool written = true;
    if (run.ntfPolygonsOnly)
        written = obj->kind == ObjectPolygon && run.output->WriteObject(obj);
    else if (run.dxf) {
        // Without a feature page the entities go to layer "0".
        run.dxf->WriteEntity(obj, FeaturePage ? FeaturePage->LayerNameOf(*obj) : std::string("0"));
        written = !run.dxf->WriteFailed();
    } else if (run.xy)
        run.xy->WriteObject(obj);
    else if (run.bna)
        run.bna->WriteObject(obj);
    else if (run.kml)
        written = run.kml->AddObject(*obj);
    else
        written = run.output->WriteObject(obj);
    if (written)
        ++ObjectsWritten;
    if (written && run.dxfTable) {
        // One record per object written: its ID, and the values of the entity's attributes.
        nDataRead::TdataRead& table = *run.dxfTable;
        // The record is appended after the object was written, so record n belongs to the n-th
        // object of the output; a dropped object leaves no gap.
        const int32_t record = table.AppendRecord();
        bool stored = record >= 0 && table.SetText(0, record, GetObjectString(obj->id));
        const std::vector<std::string>& values = static_cast<TreadDXF*>(run.reader)->attributeValues;
        // Values and columns share their index. The test for a column above 0 passes over both
        // unnamed attributes (-1) and the ID column (0).
        for (size_t i = 0; stored && i < values.size() && i < run.dxfColumns.size(); ++i) {
            if (run.dxfColumns[i] > 0 && !values[i].empty())
                stored = table.SetText(run.dxfColumns[i], record, values[i]);
        }
        run.tableFailed = run.tableFailed || !stored;
    }
    return written;
}

// Puts the work table beside the output, and does nothing when there is none. `preview` is also
// passed as true when the output is a work file waiting to be moved; the table then takes the
// matching name "vecImport.dbf". Otherwise it is moved next to the target, "roads.dra" getting
// "roads.dbf".
void TvecImport::PlaceTable(bool preview, const std::string& target) {
    const std::string work = m_run->workTable;
    if (!FileIsThere(work))
        return;
    if (preview) {
        platform::CopyFileReplacing(work, TempFolder() + "vecImport.dbf");
        return;
    }
    MoveFileOver(work, WithLastThree(target, "dbf"));
}

// Runs in fixed stages: open the source, check its extents, set up and create the output, pass the
// objects, close the output, collect the attribute table, and put everything in place. The target
// and decimal pages must exist, while the format pages are tested for null before use.
bool TvecImport::RunConversion(const std::string& sourceName, const std::string& target) {
    Trun run;
    m_run = &run;
    // Resets `m_run` on each way out of the function, since `run` is a local and the pointer would
    // otherwise outlive it.
    struct Tclear {
        Trun*& run;
        ~Tclear() { run = nullptr; }
    } clear{m_run};
    ObjectsWritten = 0;
    OnlyPolygons = true;
    ReadError = false;
    ExtentsRefused = false;
    // Folder mode runs through its files without a preview.
    run.preview = TargetPage->Preview && !Batch;
    run.workTable = TempFolder() + "vecTemp.dbf";
    // A table left from an earlier run must go first, because further down the mere presence of
    // this file is taken as the sign that the reader made one.
    DeleteFileIfThere(run.workTable);

    // A source on a network drive is read from a local copy, with its companions.
    std::string source = sourceName;
    std::vector<std::string> copies;
    if (OnNetworkDrive(sourceName)) {
        source = TempFolder() + FileNameOf(sourceName);
        std::vector<std::pair<std::string, std::string>> files{{sourceName, source}};
        // The companions are found by their last letters: ".shp" leads to ".shx" and ".dbf",
        // ".mif" to ".mid".
        if (SourceCode == FileTypeShape) {
            files.push_back({sourceName.substr(0, sourceName.size() - 1) + "x",
                             source.substr(0, source.size() - 1) + "x"});
            files.push_back({WithLastThree(sourceName, "dbf"), WithLastThree(source, "dbf")});
        } else if (SourceCode == FileTypeMif) {
            files.push_back({sourceName.substr(0, sourceName.size() - 1) + "d",
                             source.substr(0, source.size() - 1) + "d"});
        }
        for (const auto& [from, to] : files) {
            // A companion that does not exist is skipped, and only files really copied are listed
            // for removal.
            if (FileIsThere(from) && platform::CopyFileReplacing(from, to))
                copies.push_back(to);
        }
    }
    run.source = source;
    // Each return after this point has to call it, or the local copies stay in the temporary
    // folder.
    const auto dropCopies = [&] {
        for (const std::string& copy : copies)
            platform::RemoveFile(copy);
    };

    // The source reader.
    bool opened = false;
    switch (SourceCode) {
    case FileTypeDbase:
    case FileTypeAccess:
    case FileTypeExcel:
    case FileTypeCsv:
        // Table sources are read through the page, which knows the chosen columns. Without a page
        // `opened` stays false and the run ends as a read error.
        if (PointsPage) {
            opened = PointsPage->Reopen(source, TableName);
            if (opened)
                PointsPage->ScanExtents(run.xmin, run.ymin, run.xmax, run.ymax);
        }
        run.points = true;
        break;
    case FileTypeDxf: {
        auto dxf = std::make_unique<TreadDXF>();
        if (FeatureInPage) {
            run.features = FeatureInPage->SelectedFeatureTypes();
            dxf->ignoreHeaderExtents = FeatureInPage->IgnoreBoundingBox->isChecked();
        }
        run.ownReader = std::move(dxf);
        run.reader = run.ownReader.get();
        opened = run.reader->OpenFile(source);
        if (!opened)
            break;
        run.reader->GetExtents(run.xmin, run.ymin, run.xmax, run.ymax);
        // The table is made after the file is open, because its columns come from the reader's
        // `attributeTags`. If it cannot be made, the import goes on without attributes.
        if (DxfTable) {
            run.dxfTable = std::make_unique<nDataRead::TdataRead>();
            if (MakeDxfWorkTable(run.workTable, static_cast<TreadDXF*>(run.reader)->attributeTags,
                                 *run.dxfTable, run.dxfColumns))
                TableMade = true;
            else
                run.dxfTable.reset();
        }
        break;
    }
    case FileTypeArcInfoExport:
    case FileTypeDigitalLineGraph:
    case FileTypeLandUse:
    case FileTypeTigerLine:
    case FileTypeAtlas: {
        if (SourceCode == FileTypeArcInfoExport)
            run.ownReader = std::make_unique<TreadE00>();
        else if (SourceCode == FileTypeDigitalLineGraph)
            run.ownReader = std::make_unique<TReadDLG>();
        else if (SourceCode == FileTypeLandUse)
            run.ownReader = std::make_unique<TreadLULC>();
        else if (SourceCode == FileTypeTigerLine) {
            auto tiger = std::make_unique<Ttiger>();
            if (TigerPage)
                tiger->SetDataType(TigerPage->DataTypeText());
            run.ownReader = std::move(tiger);
        } else
            run.ownReader = std::make_unique<TreadBNA>();
        run.reader = run.ownReader.get();
        opened = run.reader->OpenFile(source);
        if (opened && SourceCode == FileTypeArcInfoExport && E00Page) {
            auto* e00 = static_cast<TreadE00*>(run.reader);
            // A reader that stands at mode 3 after opening keeps it, and the page's choice applies
            // to the other modes.
            if (e00->mode != 3)
                e00->mode = E00Page->ReadingMode();
        }
        if (opened)
            run.reader->GetExtents(run.xmin, run.ymin, run.xmax, run.ymax);
        break;
    }
    case FileTypeGml:
        if (GmlPage) {
            opened = GmlPage->SetSource(source);
            // The reader belongs to the page and is lent to the run, so `ownReader` stays empty.
            run.reader = &GmlPage->Reader();
            if (opened)
                run.reader->GetExtents(run.xmin, run.ymin, run.xmax, run.ymax);
        }
        break;
    case FileTypeNtf:
        if (NtfPage) {
            run.ntf = &NtfPage->RenewReader();
            run.reader = run.ntf;
            opened = run.reader->OpenFile(source);
            if (opened) {
                run.reader->GetExtents(run.xmin, run.ymin, run.xmax, run.ymax);
                run.ntfPolygonsOnly = run.ntf->product == 10;
            } else {
                platform::MessageBoxRequest request;
                request.caption = "Kartolo";
                request.text = "error encountered";
                platform::ShowMessageBox(request);
            }
        }
        break;
    case FileTypeVectorMapLocal:
        run.vectorMap = std::make_unique<niVectorMap::TvectorMap>();
        opened = run.vectorMap->Create(source);
        run.xmin = run.vectorMap->xmin;
        run.ymin = run.vectorMap->ymin;
        run.xmax = run.vectorMap->xmax;
        run.ymax = run.vectorMap->ymax;
        break;
    default:
        run.vector = std::make_unique<Tvector>();
        // The table path and the ID setting are handed over before `Open`, so that they are in
        // force when the file is first read.
        if (SourceCode == FileTypeMif) {
            run.vector->midTable = run.workTable;
            run.vector->counterIds = MifInPage && MifInPage->NewUniqueId();
        }
        if (SourceCode == FileTypeExport)
            run.vector->SetAttributeTable(run.workTable);
        opened = run.vector->Open(source);
        if (opened)
            run.vector->GetExtents(run.xmin, run.ymin, run.xmax, run.ymax);
        break;
    }
    if (!opened) {
        ReadError = true;
        dropCopies();
        return false;
    }

    // The extents check: nothing is written when the factored extents leave the earth.
    run.factor = TargetPage->ScaleFactor > 0 ? TargetPage->ScaleFactor : 1;
    // From here on the extents are in target coordinates, so the check, the filter box and the
    // preview agree with the objects that `MultiplyObject` scales.
    run.xmin *= run.factor;
    run.ymin *= run.factor;
    run.xmax *= run.factor;
    run.ymax *= run.factor;
    const double largest =
        std::max({std::fabs(run.xmin), std::fabs(run.ymin), std::fabs(run.xmax), std::fabs(run.ymax)});
    if (largest > kTerrestrialLimit) {
        // The suggestion starts at a thousandth and shrinks tenfold until the extents fit:
        // 500000000000 gives 500000000, then 50000000, then 5000000 at a divisor of 100000, so
        // "0.00001" is offered.
        double divisor = 1000;
        while (largest / divisor > kTerrestrialLimit)
            divisor *= 10;
        const std::string factor = FactorText(divisor);
        // The suggested factor is also entered on the target page, ready for another run.
        TargetPage->ScaleEdit->setText(QString::fromStdString(factor));
        platform::MessageBoxRequest request;
        request.caption = "Kartolo";
        request.text =
            "Bounding box in metres exceeds terrestial limits.\rSuggested multiplication factor = " + factor;
        platform::ShowMessageBox(request);
        ExtentsRefused = true;
        if (run.reader)
            run.reader->CloseFile();
        dropCopies();
        ShowFactorBox(true);
        // The preview step is already showing, so the wizard goes back to the target page, where
        // the factor can be changed.
        if (run.preview) {
            EndBusy();
            ShowStep(TargetStep);
        }
        return false;
    }
    // The margin is a hundredth of the extents and at least 0.1: x from 1000 to 6000 gives a box
    // from 950 to 6050, while a width of 5 would give 0.05 and gets 0.1. Objects right on the edge
    // thus survive rounding.
    double dx = (run.xmax - run.xmin) / 100;
    double dy = (run.ymax - run.ymin) / 100;
    // Extents without width or height, as from a single point, are no basis for a filter, so the
    // test is switched off.
    run.boxTest = run.xmax > run.xmin && run.ymax > run.ymin;
    dx = std::max(dx, 0.1);
    dy = std::max(dy, 0.1);
    run.boxXmin = run.xmin - dx;
    run.boxXmax = run.xmax + dx;
    run.boxYmin = run.ymin - dy;
    run.boxYmax = run.ymax + dy;

    // The target's settings and the output.
    run.output = std::make_unique<Tvector>();
    Tvector& output = *run.output;
    const int decimals = DecimalPage->Decimals;
    switch (TargetCode) {
    case FileTypeLocation:
        output.SetDecimals(decimals);
        output.locationCaptions = DecimalPage->ExportCaptions->isChecked();
        break;
    case FileTypeShape:
        output.SetOutputKind(ShapePage ? ShapePage->ObjectType() : 0);
        // In folder mode each drawing's records come from its own table.
        if (DataPage && DataPage->ExportSelected() && Batch)
            DataPage->RebindToFile(WithLastThree(sourceName, "dbf"));
        // The table holds the records of the kind the shapefile takes, so that record n belongs to
        // shape n also when that kind is the first object's.
        if (DataPage && DataPage->ExportSelected() &&
            DataPage->WriteExportTable(source, run.workTable,
                                       output.outputKind != 0 ? output.outputKind : FirstObjectKind(source)))
            output.SetAttributeTable(run.workTable);
        break;
    case FileTypeDxf:
        run.dxf = std::make_unique<TreadDXF>();
        if (FeaturePage) {
            FeaturePage->CollectLayerNames(source);
            run.dxf->layers.assign(FeaturePage->LayerNames().begin(), FeaturePage->LayerNames().end());
        }
        // A height of 0 or less leaves the writer's own value in place.
        if (DecimalPage->TextHeight > 0)
            run.dxf->arrowTextHeight = DecimalPage->TextHeight;
        run.dxf->SetDecimals(decimals);
        break;
    case FileTypeMif:
        if (MifPage) {
            MifPage->Decimals = decimals;
            output.coordSys = MifPage->CoordSysText(run.xmin, run.ymin, run.xmax, run.ymax);
        }
        output.SetDecimals(decimals);
        if (DataPage && DataPage->ExportSelected() && DataPage->WriteExportTable(source, run.workTable, 0))
            output.SetAttributeTable(run.workTable);
        break;
    case FileTypeIdrisiVector:
    case FileTypeUngenerate:
        output.SetDecimals(decimals);
        output.SetOutputKind(ShapePage ? ShapePage->ObjectType() : 0);
        if (TargetCode == FileTypeIdrisiVector) {
            // "First object's type": the header counts the objects of the kind the source starts with.
            int kind = output.outputKind;
            if (kind == 0) {
                // A separate reader looks at the first object, so that `run.vector` still starts
                // at the beginning in the reading loop.
                Tvector first;
                gobRecPtr object = NewObjectRecord();
                if (first.Open(source) && first.ReadObject(object.get()))
                    kind = object->kind;
            }
            output.featureCount = kind != 0 ? run.vector->CountKind(kind) : 0;
            // The header names the layer's kind, so the writer takes it before it is created.
            output.SetOutputKind(kind);
            output.idMode = UngenPage ? UngenPage->UngenIdMode() : 0;
        } else {
            output.lineParameter = UngenPage ? UngenPage->UngenIdMode() : 0;
        }
        break;
    case FileTypeExport:
        output.SetDecimals(decimals);
        if (DataPage && DataPage->ExportSelected() && DataPage->WriteExportTable(source, run.workTable, 0))
            output.SetAttributeTable(run.workTable);
        break;
    default:
        break;
    }

    // A preview or a network target is written to the work file first, which keeps an existing
    // target whole until the finished output is renamed over it.
    OutputName = run.preview || OnNetworkDrive(target) ? WorkOutputName() : target;
    // Folder mode writes straight to the target, which overrides the choice above; `OutputName`
    // then equals `target` and no move follows.
    if (Batch)
        OutputName = target;
    bool created = false;
    if (TargetCode == FileTypeSurvey) {
        run.xy = std::make_unique<Treadxy>();
        if (XYPage) {
            run.xy->units = XYPage->Units();
            run.xy->minutes = XYPage->DegreesMinutesSeconds();
        }
        created = run.xy->CreateOutput(OutputName);
        if (created) {
            run.xy->WriteHeader();
            if (XYPage)
                run.xy->WriteFormatHeader(XYPage->FileType(), XYPage->Reference(0), XYPage->Reference(1),
                                          XYPage->Reference(2), XYPage->Reference(3));
            else
                run.xy->WriteFormatHeader(XyCoordinates, 0, 0, 0, 0);
        }
    } else if (TargetCode == FileTypeAtlas) {
        run.bna = std::make_unique<TreadBNA>();
        run.bna->decimals = decimals;
        created = run.bna->CreateOutput(OutputName);
        if (created)
            run.bna->WriteHeader();
    } else if (run.dxf) {
        created = run.dxf->CreateOutput(OutputName);
        if (created)
            run.dxf->WriteHeader();
    } else if (TargetCode == FileTypeKml) {
        // The document is named after the target, not after the work file: "roads.kml" gives
        // "roads". The constructor returns no result, so success is learnt from `SaveAndClose`.
        run.kml = std::make_unique<niKml::TkmlWrite>(OutputName, std::string(),
                                                     std::filesystem::path(target).stem().string());
        created = true;
    } else {
        created = output.CreateFile(OutputName);
    }
    // `ReadError` stays false here, which lets a caller tell a failed output from a source that
    // did not open.
    if (!created) {
        if (run.reader)
            run.reader->CloseFile();
        dropCopies();
        return false;
    }
    if (run.preview)
        StartPreview(run.xmin, run.ymin, run.xmax, run.ymax);

    // Reading: every object through the common step.
    gobRecPtr obj = NewObjectRecord();
    // Counts the objects read, also those filtered out later, because the shapefile's object n
    // belongs to record n of its ".dbf".
    int32_t serial = 0;
    bool aborted = false;
    // Only a run without preview can be aborted here, through the progress window; the preview
    // just shows how far it is.
    const auto report = [&](double percent) {
        if (run.preview)
            SetProgress(percent);
        else if (!ProgressPercent(percent) || !ProgressPoll())
            aborted = true;
    };
    while (true) {
        bool read = false;
        double percent = 0;
        if (run.points) {
            read = PointsPage->ReadPoint(obj.get());
            percent = PointsPage->PercentRead();
        } else if (run.reader) {
            read = run.reader->ReadObject(obj.get());
            percent = run.reader->PercentRead();
            // A drawing's DXF watches Escape as the drawing-file family does.
            if (SourceCode == FileTypeDxf && VectorEscapeHeld())
                read = false;
        } else if (run.vectorMap) {
            read = run.vectorMap->ReadObject(obj.get());
        } else {
            read = run.vector->ReadObject(obj.get());
            percent = run.vector->PercentDone();
        }
        if (!read)
            break;
        if (aborted)
            continue; // read on, pass nothing more
        // The ID is set before the filter and the writer see the object, and `serial` is raised
        // afterwards, so the first object asks for record 0.
        if (SourceCode == FileTypeShape && ShapeInPage)
            SetObjectString(obj->id, ShapeInPage->ObjectId(serial));
        ++serial;
        if (DxfFeatureFilter(obj.get()))
            PassObject(obj.get());
        report(percent);
    }
    if (run.vectorMap)
        run.vectorMap->Rewind();

    // The output closed.
    bool closed = true;
    if (run.xy) {
        // The trailer has to be written while the file is open, hence before `CloseFile`; the
        // other writers below keep the same order.
        run.xy->WriteTrailer();
        closed = run.xy->CloseFile();
    } else if (run.bna) {
        run.bna->WriteTrailer();
        closed = run.bna->CloseFile();
    } else if (run.dxf) {
        run.dxf->WriteTrailer();
        closed = run.dxf->CloseFile();
    } else if (run.kml) {
        closed = run.kml->SaveAndClose();
    } else {
        closed = output.Close();
    }
    // Frees the drawing writer before `OutputName` is opened again below. The reference `output`
    // is dangling from here on and must not be used.
    run.output.reset();

    // The source closed, and what its reader leaves beside the output.
    if (run.vector) {
        // The reader is closed before its table is looked for. The file can only come from this
        // run, as an older one was deleted at the start.
        run.vector->Close();
        if ((SourceCode == FileTypeMif || SourceCode == FileTypeExport) && FileIsThere(run.workTable))
            TableMade = true;
    }
    if (run.dxfTable) {
        // Closed first, since the table file is deleted, copied or moved further down.
        run.dxfTable->Close();
        run.dxfTable.reset();
        // A table that missed a record would give objects the wrong rows: none is placed.
        if (run.tableFailed) {
            TableMade = false;
            DeleteFileIfThere(run.workTable);
        }
    }
    if (SourceCode == FileTypeShape && ShapeInPage && ShapeInPage->ReadAttributeTable(run.workTable))
        TableMade = true;
    // Asked while the E00 reader is still open, as the table comes out of that reader.
    if (SourceCode == FileTypeArcInfoExport && run.reader &&
        static_cast<TreadE00*>(run.reader)->WriteAttributeTable(run.workTable))
        TableMade = true;
    if (run.reader)
        run.reader->CloseFile();
    if (SourceCode == FileTypeTigerLine && run.ownReader &&
        static_cast<Ttiger*>(run.ownReader.get())->DataType() != 0 && closed) {
        // The lines read are built into polygons, with the output file serving as both input and
        // result, so it must be closed by now.
        LinesToPolygons(OutputName, OutputName, ImportPolygonSettings());
        OnlyPolygons = false; // the junction pass is offered on what was read, lines
        if (run.preview) {
            Tvector polygons;
            if (polygons.Open(OutputName)) {
                // The preview drew the lines as they were read; it is started anew to show the
                // polygons that replaced them.
                StartPreview(run.xmin, run.ymin, run.xmax, run.ymax);
                while (polygons.ReadObject(obj.get()))
                    DrawPreviewObject(*obj);
                polygons.Close();
            }
        }
    }

    // The target's own clean-up.
    if (TargetCode == FileTypeDrawing && closed) {
        // Junctions are flagged in the output before it is moved, so the target receives the
        // finished file. A run that wrote nothing, or met anything but polygons, is left out.
        if (!ReadError && OnlyPolygons && ObjectsWritten > 0 && SourceCode != FileTypeGml)
            FlagPolygonJunctions(OutputName, run.preview);
        if (TableMade)
            PlaceTable(run.preview || OutputName != target, target);
    } else if (TargetCode == FileTypeShape && DataPage && DataPage->ExportSelected()) {
        PlaceTable(run.preview || OutputName != target, target);
    }
    // `PlaceTable` may have copied the table instead of moving it, so the work file can still be
    // here.
    DeleteFileIfThere(run.workTable);
    dropCopies();
    // Reached for a network target without preview. After a preview the work file stays where it
    // is until the user confirms.
    if (!run.preview && closed && OutputName != target) {
        // `MoveOutputToTarget` works on the member `TargetName`, so the member takes this run's
        // target for the call and gets its old value back afterwards.
        const std::string saved = TargetName;
        TargetName = target;
        closed = MoveOutputToTarget();
        TargetName = saved;
    }
    return closed;
}
