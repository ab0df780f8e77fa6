// SPDX-License-Identifier: GPL-3.0-or-later
// The kill harness: for each kind of save it forks a child that saves, kills it with SIGKILL at a
// random moment of the save, and looks at the file: it must be the old one or the new one (an
// append: every record it counts readable, and the next append read back); once the files are
// read no temporary file of theirs may be left beside them. It prints kills, old, new, between (an
// append cut between two whole records), torn and left (temporary files stayed) per kind, and
// fails when any file is torn or left, or when a save run to its end changed nothing.
//   ktx_killtest [kind|all] [kills]     (default: all, KILLTEST_KILLS or 20 kills per kind)
// The files lie in a fresh folder in the system's temporary folder (TMPDIR, else /tmp).
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nZip.h"
#include "data/ColumnTypes.h"
#include "data/ad_filter.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "geodesy/ngReproject.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Workbook.h"
#include "prefs/ngProject.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_BMP.h"
#include "raster/ab_RST.h"
#include "raster/ab_Tiff2.h"
#include "raster/ab_jpeg.h"
#include "styles/nStyleWrite.h"
#include "vector/af_Att.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Outcome { Old, New, Between, Torn };

struct Kind {
    const char* name;
    // Writes the file as it is before the save.
    std::function<void(const std::string& file)> prepare;
    // The save the child runs.
    std::function<void(const std::string& file)> save;
    // For a file that is neither the old nor the new one: whether it is sound all the same.
    std::function<Outcome(const std::string& file, const std::string& old)> judge;
    // The file saved, and the files saved with it (empty: that file alone); names in the
    // harness's folder.
    std::string target = "target";
    std::vector<std::string> set = {};
};

std::string Bytes(const std::string& file) {
    return platform::ReadWholeFile(file).value_or(std::string());
}

// The files of a kind's set.
std::vector<std::string> SetFiles(const std::string& folder, const std::vector<std::string>& set,
                                  const std::string& target) {
    std::vector<std::string> files;
    for (const std::string& name : set)
        files.push_back(folder + name);
    if (files.empty())
        files.push_back(folder + target);
    return files;
}

// The bytes of every file of the set, each with its length (a missing file is empty), read the way
// a reader opens them.
std::string SetBytes(const std::vector<std::string>& files) {
    std::string bytes;
    for (const std::string& file : files) {
        const std::string content = Bytes(file);
        bytes += std::to_string(content.size()) + ":" + content;
    }
    return bytes;
}

void Put(const std::string& file, const std::string& bytes) {
    if (!platform::ReplaceFileContent(file, bytes)) {
        std::fprintf(stderr, "%s cannot be written\n", file.c_str());
        std::exit(2);
    }
}

Outcome NeverSound(const std::string&, const std::string&) {
    return Outcome::Torn;
}

// ---- ini files

std::string IniText(int variant) {
    std::string text;
    for (int s = 0; s < 20; ++s) {
        text += "[section " + std::to_string(s) + "]\n";
        for (int k = s; k < 2000; k += 20)
            text += "key" + std::to_string(k) + "=" + std::to_string(k * 3 + variant) + " // remark\n";
        text += "\n";
    }
    return text;
}

void IniSave(const std::string& file) {
    IniWriteInteger(file, "section 7", "key1507", 123456);
}

// ---- drawing files

gobRecPtr Line(int seed, const char* name, int vertices = 20) {
    auto obj = NewObjectRecord();
    obj->kind = 1;
    for (int v = 0; v < vertices; ++v)
        AddObjectNode(obj.get(), seed * 10.0 + v, seed * 5.0 + (v % 3));
    SetObjectString(obj->name, name);
    RecalcObjectExtents(obj.get());
    return obj;
}

void WriteDrawing(const std::string& file, int objects, int seed) {
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, file))
        std::exit(2);
    for (int i = 0; i < objects; ++i) {
        auto obj = Line(seed + i, "object");
        WriteDrawingObject(rec.get(), obj.get());
    }
    CloseDrawingFile(rec);
}

void AppendDrawing(const std::string& file, int objects, const char* name) {
    draFileRecPtr rec;
    if (!OpenDrawingForAppend(rec, file))
        std::exit(3);
    rec->position = rec->fileLength;
    // Records of some 50 KB: a kill can cut the write of one short.
    for (int i = 0; i < objects; ++i) {
        auto obj = Line(1000 + i, name, 4000);
        WriteDrawingObject(rec.get(), obj.get());
    }
    CloseDrawingFile(rec);
}

// What a cut append must allow: the records it counts read back, the old ones kept, and the next
// append read back too.
Outcome JudgeAppend(const std::string& file, const std::string& old) {
    const auto countOf = [&]() {
        const std::string bytes = Bytes(file);
        return bytes.size() >= 24 ? uint8_t(bytes[22]) | uint8_t(bytes[23]) << 8 : -1;
    };
    const int counted = countOf();
    const int oldCount = uint8_t(old[22]) | uint8_t(old[23]) << 8;
    AppendDrawing(file, 1, "next");
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, file))
        return Outcome::Torn;
    int read = 0;
    bool nextRead = false;
    auto obj = NewObjectRecord();
    while (ReadDrawingObject(rec.get(), obj.get())) {
        ++read;
        nextRead = GetObjectString(obj->name) == "next";
    }
    CloseDrawingFile(rec);
    const bool sound = nextRead && read >= oldCount + 1 && read >= counted + 1 && countOf() <= read;
    return sound ? Outcome::Between : Outcome::Torn;
}

// ---- tables

void WriteTable(const std::string& file, int records) {
    ndDBF::TdbfMake make;
    make.AddField("NAME", 'C', 20, 0);
    make.AddField("N", 'N', 8, 0);
    if (!make.MakeTable(file))
        std::exit(2);
    ndDBF::Tdbf table;
    if (!table.OpenTable(file))
        std::exit(2);
    for (int r = 0; r < records; ++r) {
        const int32_t record = table.AppendBlankRecord();
        table.WriteText(0, record, "record " + std::to_string(r));
        table.WriteInteger(1, record, r);
    }
    table.CloseFile();
}

// Every record the header counts lies whole in the file, and the table opens with them (the
// reader also takes a whole record that the kill left uncounted).
Outcome JudgeTableAppend(const std::string& file, const std::string&) {
    const std::string bytes = Bytes(file);
    if (bytes.size() < 32)
        return Outcome::Torn;
    const auto u16 = [&](size_t at) { return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8; };
    const uint64_t count = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 |
                           uint64_t(uint8_t(bytes[7])) << 24;
    ndDBF::Tdbf table;
    const bool whole = u16(8) + count * u16(10) <= bytes.size();
    return whole && table.OpenTable(file) && table.RecordCount() >= static_cast<int32_t>(count)
               ? Outcome::Between
               : Outcome::Torn;
}

// ---- image calibration

// Image data of two megabytes, with a calibration trailer or without one.
void WriteImage(const std::string& file, bool calibrated) {
    Put(file, std::string(size_t{1} << 21, 'x'));
    if (calibrated && !SaveImageCalibration(file, false, 1000, 0, 0, 2000, 1))
        std::exit(2);
}

void Calibrate(const std::string& file) {
    SaveImageCalibration(file, false, 5000, 0, 0, 6000, 2.5);
}

// ---- exports through the vector front

gobRecPtr Square(int seed) {
    auto obj = NewObjectRecord();
    obj->kind = ObjectPolygon;
    const double x = seed * 20.0, y = seed * 7.0;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}})
        AddObjectNode(obj.get(), x + dx, y + dy);
    obj->last->flag |= NodePenUp;
    for (const auto& [dx, dy] : {std::pair{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}})
        AddObjectNode(obj.get(), x + dx, y + dy);
    SetObjectString(obj->id, "square " + std::to_string(seed));
    SetObjectString(obj->name, "name " + std::to_string(seed));
    RecalcObjectExtents(obj.get());
    return obj;
}

void Export(const std::string& file, int objects, int seed) {
    Tvector front;
    front.SetOutputKind(ObjectPolygon);
    if (!front.CreateFile(file))
        std::exit(2);
    for (int i = 0; i < objects; ++i) {
        auto obj = Square(seed + i);
        front.WriteObject(obj.get());
    }
    front.Close();
}

// A reprojection to a shapefile: the converted set is written beside the target and put in
// place as one set. A datum section without a datum moves nothing, so the new set is the source's.
std::string ReprojectionSource(const std::string& file) {
    return FolderPart(file) + "reprojection-source.dra";
}

void PrepareReprojection(const std::string& file) {
    Export(file, 100, 0);
    Export(ReprojectionSource(file), 300, 7);
    Put(FolderPart(file) + "reprojection.ini", "[no shift]\n");
}

void Reproject(const std::string& file) {
    if (!ReprojectVectorFile(ReprojectionSource(file), file, "no shift", kDatumToWgs84,
                             FolderPart(file) + "reprojection.ini"))
        std::exit(2);
}

// ---- projects, documents and archives

std::string ProjectText(int layers, int variant) {
    std::string text = "[Project]\ntitle=Project " + std::to_string(variant) + "\ntype=map\n[Map]\nlayers=" +
                       std::to_string(layers) + "\n";
    for (int n = 1; n <= layers; ++n)
        text += "[Map-layer " + std::to_string(n) + "]\nname=layer " + std::to_string(n * 7 + variant) +
                "\nfiles=1\nfile 1=roads" + std::to_string(n) + ".dra\nfile type=DRA\n";
    return text;
}

void SaveDocument(const std::string& file, int nodes, bool text) {
    TattFile document;
    for (int i = 0; i < nodes; ++i) {
        Tatt& node = document.document.Child(document.document.AddNamed("object " + std::to_string(i)));
        node.type = AttType::Branch;
        node.WriteText("caption", "a caption & more " + std::to_string(i));
        node.WriteInteger("style", i % 17);
        Txyvalues points;
        for (int v = 0; v < 12; ++v)
            points.push_back({i + v * 0.5, i - v * 0.25});
        node.Child(node.AddNamed("points")).SetXyList(points);
    }
    if (!(text ? document.SaveXml(file) : document.SaveBinary(file)))
        std::exit(2);
}

void ZipSources(const std::string& file, const std::string& work, int files) {
    std::vector<std::string> sources;
    for (int i = 0; i < files; ++i)
        sources.push_back(work + "source" + std::to_string(i) + ".txt");
    if (!ZipFiles(sources, file))
        std::exit(2);
}

// ---- workbooks

// A workbook of one sheet of `rows` rows of three cells.
platform::Workbook MakeBook(int rows, const std::string& word) {
    platform::Workbook book;
    book.sheets.resize(1);
    book.sheets[0].name = "Rows";
    for (int r = 1; r <= rows; ++r) {
        platform::WorkbookCell& text = book.sheets[0].CellAt(r, 1);
        text.type = platform::WorkbookCell::Type::Text;
        text.text = word + " " + std::to_string(r);
        platform::WorkbookCell& number = book.sheets[0].CellAt(r, 2);
        number.type = platform::WorkbookCell::Type::Number;
        number.number = r * 0.5;
        number.format = "0.00";
        book.sheets[0].CellAt(r, 3) = number;
    }
    return book;
}

void SaveBook(const std::string& file, int rows, const std::string& word) {
    std::string error;
    if (!platform::SaveWorkbookAs(MakeBook(rows, word), file, error))
        std::exit(2);
}

// The writer stamps each package with the time it was made, so a whole new workbook may differ
// from the one of the first run: it is new when it reads back whole.
Outcome JudgeWorkbook(const std::string& file, const std::string&) {
    std::string error;
    const auto book = platform::LoadWorkbook(file, error);
    return book && book->sheets.size() == 1 && book->sheets[0].CellCount() == 3 * 4000 ? Outcome::New
                                                                                       : Outcome::Torn;
}

// ---- data filter scripts

void SaveDataFilter(const std::string& file, int ranges) {
    Tfilter filter;
    filter.title = "ranges " + std::to_string(ranges);
    for (int r = 0; r < ranges; ++r)
        filter.AddRange(true, false, r, r + 1, r * 2, r * 2 + 2);
    if (!filter.SaveToFile(file))
        std::exit(2);
}

// A file of numbers beside the target, and old results in the target.
void PrepareFilterOutput(const std::string& file) {
    std::string numbers;
    for (int n = 0; n < 200000; ++n)
        numbers += std::to_string(n % 97) + ".5\n";
    Put(file + ".numbers", numbers);
    Put(file, "old results\r\n");
}

void ApplyDataFilter(const std::string& file) {
    Tfilter filter;
    filter.AddRange(true, true, 0, 100, 0, 1000);
    filter.ApplyToFile(file + ".numbers", file, false);
}

// ---- images

QImage Picture(int seed) {
    // In the layout the writers take as it is: converting would start the toolkit's worker threads,
    // which a forked child does not have.
    QImage picture(1200, 800, QImage::Format_BGR888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * seed + y) & 255, (x ^ y) & 255, (x + y * seed) & 255));
    return picture;
}

void SaveTiff(const std::string& file, int seed) {
    ab_Tiff2::TwriteTiff writer;
    if (!writer.SaveGeoBitmap(file, Picture(seed), 0.5, 1000, 2000))
        std::exit(2);
}

// A position added in place: the old image with bytes after it that nothing refers to yet, or
// the image with its position.
Outcome JudgeGeoTiff(const std::string& file, const std::string& old) {
    const std::string now = Bytes(file);
    if (now.size() < old.size() || now.compare(8, old.size() - 8, old, 8) != 0)
        return Outcome::Torn;
    ab_Tiff2::TreadTiff reader;
    reader.Open(file);
    if (!reader.IsOpen() || reader.ReadLine(reader.Height() - 1).empty())
        return Outcome::Torn;
    return !reader.IsGeoTiff() || (reader.PixelSize() == 3 && reader.LeftX() == 10) ? Outcome::Between
                                                                                    : Outcome::Torn;
}

std::vector<Kind> Kinds() {
    return {
        {"ini write", [](const std::string& file) { Put(file, IniText(0)); }, IniSave, NeverSound},
        {"drawing create", [](const std::string& file) { WriteDrawing(file, 100, 0); },
         [](const std::string& file) { WriteDrawing(file, 300, 7); }, NeverSound},
        {"drawing append", [](const std::string& file) { WriteDrawing(file, 100, 0); },
         [](const std::string& file) { AppendDrawing(file, 30, "appended"); }, JudgeAppend},
        {"table rebuild", [](const std::string& file) { WriteTable(file, 3000); },
         [](const std::string& file) {
             ndDBF::Tdbf table;
             if (table.OpenTable(file))
                 table.InsertColumn(1, ColumnTypeInteger, 6, 0, "ADDED");
         },
         NeverSound},
        {"column add", [](const std::string& file) { WriteTable(file, 3000); },
         [](const std::string& file) { AddColumnsToDbf(file, "EXTRA,6,N,0\r\nMORE,4,C,0"); }, NeverSound},
        {"record append", [](const std::string& file) { WriteTable(file, 100); },
         [](const std::string& file) {
             ndDBF::Tdbf table;
             if (!table.OpenTable(file))
                 return;
             for (int r = 0; r < 500; ++r) {
                 const int32_t record = table.AppendBlankRecord();
                 table.WriteText(0, record, "appended " + std::to_string(r));
             }
             table.CloseFile();
         },
         JudgeTableAppend},
        {"table extract",
         [](const std::string& file) {
             WriteTable(file, 100);
             WriteTable(file + "-source.dbf", 3000);
         },
         [](const std::string& file) {
             nDataRead::TdataRead reader;
             if (!reader.Open(file + "-source.dbf"))
                 return;
             std::vector<int32_t> records;
             for (int32_t r = reader.RecordCount() - 1; r >= 0; --r)
                 records.push_back(r);
             reader.ExtractRecords(file, records);
         },
         NeverSound},
        {"table key extract",
         [](const std::string& file) {
             WriteTable(file, 100);
             WriteTable(file + "-source.dbf", 300);
             std::string keys;
             for (int r = 0; r < 300; r += 2)
                 keys += "record " + std::to_string(r) + "\r\n";
             Put(file + "-keys.txt", keys);
         },
         [](const std::string& file) {
             nDataRead::TdataRead reader;
             if (reader.Open(file + "-source.dbf"))
                 reader.ExtractByKeyList(file, file + "-keys.txt", "N,NAME", 0);
         },
         NeverSound},
        {"workbook save", [](const std::string& file) { SaveBook(file, 500, "old"); },
         [](const std::string& file) { SaveBook(file, 4000, "new"); }, JudgeWorkbook},
        {"tiff write", [](const std::string& file) { SaveTiff(file, 3); },
         [](const std::string& file) { SaveTiff(file, 5); }, NeverSound},
        {"geotiff tags",
         [](const std::string& file) {
             ab_Tiff2::TwriteTiff writer;
             if (!writer.SaveBitmap(file, Picture(3)))
                 std::exit(2);
         },
         [](const std::string& file) { ab_Tiff2::TgeoTiff().AppendTags(file, 20, 10, 3); }, JudgeGeoTiff},
        {"jpeg write",
         [](const std::string& file) {
             if (!ab_jpeg::Tjpeg().SaveBitmap(file, Picture(3)))
                 std::exit(2);
         },
         [](const std::string& file) { ab_jpeg::Tjpeg().SaveBitmap(file, Picture(5)); }, NeverSound},
        {"bmp write",
         [](const std::string& file) {
             if (!ab_BMP::Tbmp().SaveBitmap(file, Picture(3)))
                 std::exit(2);
         },
         [](const std::string& file) { ab_BMP::Tbmp().SaveBitmap(file, Picture(5)); }, NeverSound},
        {"idrisi write",
         [](const std::string& file) {
             if (!ab_RST::WriteImage(file, Picture(3), {}, file, nullptr))
                 std::exit(2);
         },
         [](const std::string& file) { ab_RST::WriteImage(file, Picture(5), {}, file, nullptr); },
         NeverSound},
        {"trailer append", [](const std::string& file) { WriteImage(file, false); }, Calibrate, NeverSound},
        {"trailer replace", [](const std::string& file) { WriteImage(file, true); }, Calibrate, NeverSound},
        {"shapefile", [](const std::string& file) { Export(file, 100, 0); },
         [](const std::string& file) { Export(file, 300, 7); }, NeverSound, "target.shp",
         {"target.shp", "target.shx", "target.dbf"}},
        {"MIF/MID", [](const std::string& file) { Export(file, 100, 0); },
         [](const std::string& file) { Export(file, 300, 7); }, NeverSound, "target.mif",
         {"target.mif", "target.mid"}},
        {"reprojection", PrepareReprojection, Reproject, NeverSound, "target.shp",
         {"target.shp", "target.shx", "target.dbf"}},
        {"DXF", [](const std::string& file) { Export(file, 100, 0); },
         [](const std::string& file) { Export(file, 300, 7); }, NeverSound, "target.dxf"},
        {"project", [](const std::string& file) { Put(file, ProjectText(200, 0)); },
         [](const std::string& file) {
             if (!SaveProjectSorted(FolderPart(file) + "working.geo", file, "project"))
                 std::exit(2);
         },
         NeverSound, "target.geo"},
        {"style set", [](const std::string& file) { WriteDefaultStyleSet(file, 40); },
         [](const std::string& file) { WriteDefaultStyleSet(file, 255); }, NeverSound, "target.stl"},
        {"document", [](const std::string& file) { SaveDocument(file, 100, false); },
         [](const std::string& file) { SaveDocument(file, 2000, false); }, NeverSound, "target.vector"},
        {"document text", [](const std::string& file) { SaveDocument(file, 100, true); },
         [](const std::string& file) { SaveDocument(file, 2000, true); }, NeverSound, "target.ktxml"},
        {"zip", [](const std::string& file) { ZipSources(file, FolderPart(file) + "work/", 1); },
         [](const std::string& file) { ZipSources(file, FolderPart(file) + "work/", 8); }, NeverSound,
         "target.zip"},
        {"data filter save", [](const std::string& file) { SaveDataFilter(file, 500); },
         [](const std::string& file) { SaveDataFilter(file, 3000); }, NeverSound},
        {"data filter apply", PrepareFilterOutput, ApplyDataFilter, NeverSound},
    };
}

struct Tally {
    // left: kills after which a temporary file of the set stayed although its files were read.
    int kills = 0, old = 0, fresh = 0, between = 0, torn = 0, left = 0;
    // The save run to its end wrote what the folder held before: it did not save.
    bool unchanged = false;
};

// The temporary files ".<name>.XXXXXX.part" that writers of the set's files left in the folder.
// An empty one is not counted: an open leaves it for a few seconds, as it may belong to a writer
// that has only just made it and not yet locked it.
int TemporariesLeft(const std::string& folder, const std::vector<std::string>& files) {
    int left = 0;
    for (const std::string& entry : platform::FolderEntries(folder)) {
        for (const std::string& file : files) {
            const std::string prefix = "." + file.substr(folder.size()) + ".";
            if (entry.starts_with(prefix) && entry.ends_with(".part") &&
                platform::StatPath(folder + entry).size > 0)
                ++left;
        }
    }
    return left;
}

// Runs the save in a child; kills it after the delay unless it is done first. True when it was
// killed.
bool RunChild(const Kind& kind, const std::string& file, std::chrono::nanoseconds delay) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        kind.save(file);
        ::_exit(0);
    }
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

Tally RunKind(const Kind& kind, const std::string& folder, int kills, std::mt19937& random) {
    const std::string file = folder + kind.target;
    const std::vector<std::string> files = SetFiles(folder, kind.set, kind.target);
    for (const std::string& member : files)
        platform::RemoveFile(member);
    kind.prepare(file);
    std::vector<std::string> oldFiles;
    for (const std::string& member : files)
        oldFiles.push_back(Bytes(member));
    const std::string old = SetBytes(files);
    const auto restoreOld = [&] {
        for (size_t i = 0; i < files.size(); ++i)
            Put(files[i], oldFiles[i]);
    };
    const auto start = std::chrono::steady_clock::now();
    RunChild(kind, file, std::chrono::nanoseconds(-1));
    const auto duration = std::chrono::steady_clock::now() - start;
    const std::string fresh = SetBytes(files);
    Tally tally;
    tally.unchanged = fresh == old;
    // Kills spread over the whole save and a little past it.
    std::uniform_int_distribution<int64_t> delays(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count() * 5 / 4);
    for (int attempt = 0; tally.kills < kills && attempt < kills * 20; ++attempt) {
        restoreOld();
        if (!RunChild(kind, file, std::chrono::nanoseconds(delays(random))))
            continue;
        ++tally.kills;
        const std::string now = SetBytes(files);
        // Reading the set opened each of its files, and an open removes what killed writers left
        // of the file it opens.
        if (TemporariesLeft(folder, files) > 0)
            ++tally.left;
        const Outcome outcome = now == old     ? Outcome::Old
                                : now == fresh ? Outcome::New
                                               : kind.judge(file, oldFiles.front());
        switch (outcome) {
        case Outcome::Old:
            ++tally.old;
            break;
        case Outcome::New:
            ++tally.fresh;
            break;
        case Outcome::Between:
            ++tally.between;
            break;
        case Outcome::Torn:
            ++tally.torn;
            // KILLTEST_KEEP names a folder that keeps each torn file, with the old and the new.
            if (const char* keep = std::getenv("KILLTEST_KEEP")) {
                std::string name = kind.name;
                for (char& c : name)
                    if (c == ' ' || c == '/')
                        c = '_';
                const std::string stem = std::string(keep) + "/" + name + "-";
                Put(stem + std::to_string(tally.torn) + ".torn", now);
                Put(stem + "old", old);
                Put(stem + "new", fresh);
            }
            break;
        }
    }
    return tally;
}

} // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "all";
    const char* fromEnvironment = std::getenv("KILLTEST_KILLS");
    const int kills = std::max(1, std::atoi(argc > 2                     ? argv[2]
                                            : fromEnvironment != nullptr ? fromEnvironment
                                                                         : "20"));
    std::string folder = platform::SystemTempFolder() + "ktx-killtest-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return 2;
    folder += "/";
    // Work files of the saves (a rebuilt table, its field list) go to a folder of this run, as
    // the program keeps them in a folder of its instance: another run beside it must not share
    // them.
    const std::string work = folder + "work/";
    ::mkdir(work.c_str(), 0700);
    SetTempFolder(work);
    // What the saves copy from: a project's working copy and the files an archive packs.
    Put(folder + "working.geo", ProjectText(400, 1));
    for (int i = 0; i < 8; ++i)
        Put(work + "source" + std::to_string(i) + ".txt", IniText(i));
    std::mt19937 random(20);
    bool anyTorn = false;
    bool anyRun = false;
    std::printf("%-16s %7s %7s %7s %8s %7s %7s\n", "kind", "kills", "old", "new", "between", "torn",
                "left");
    for (const Kind& kind : Kinds()) {
        if (only != "all" && only != kind.name)
            continue;
        anyRun = true;
        const Tally tally = RunKind(kind, folder, kills, random);
        std::printf("%-16s %7d %7d %7d %8d %7d %7d%s\n", kind.name, tally.kills, tally.old, tally.fresh,
                    tally.between, tally.torn, tally.left,
                    tally.unchanged ? "  (the save changed nothing)" : "");
        anyTorn = anyTorn || tally.torn > 0 || tally.left > 0 || tally.kills == 0 || tally.unchanged;
    }
    for (const std::string& name : platform::FolderEntries(work))
        platform::RemoveFile(work + name);
    ::rmdir(work.c_str());
    for (const std::string& name : platform::FolderEntries(folder))
        platform::RemoveFile(folder + name);
    ::rmdir(folder.c_str());
    if (!anyRun) {
        std::fprintf(stderr, "no kind \"%s\"\n", only.c_str());
        return 2;
    }
    return anyTorn ? 1 : 0;
}
