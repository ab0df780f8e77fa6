// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The import and export routines behind the numbered conversion actions: each reads a source
// file object by object through the vector front and writes every object it keeps to a target
// file of the type the target's name gives, under the progress window. Paths are full file
// names; "none" and empty mean no file.
//
// A copy that the user stops from the progress window ends at the next object: what was written
// until then is closed properly (the writer's trailer and index are written, so the target is a
// whole file of fewer objects) and the routine answers `Aborted`, never `Done`. A source that
// does not open, or a target that cannot be made, answers `Failed`; `ImportFaultText` then
// names the file and the fault.
namespace niImport {

enum class TimportEnd { Done, Aborted, Failed };

// Why the last routine answered `Failed` or `Aborted`; empty after one that answered `Done`.
const std::string& ImportFaultText();

// DXF: keeps only the objects whose layer (the object's name) is one of the comma-separated
// names of the filter, matched exactly; "none" or an empty filter keeps every object.
TimportEnd ImportDxf(const std::string& source, const std::string& target, const std::string& filter);
// Rewrites the text file with the layer names of the DXF file, one a line. False when the DXF
// file does not open or the list cannot be written.
bool ListDxfLayers(const std::string& source, const std::string& textFile);
// Shapefile: the objects, then (when a table is given) the shapefile's own ".dbf" copied to the
// table path unless it is that very file (names compared in lower case).
TimportEnd ImportShape(const std::string& source, const std::string& target, const std::string& table);
// MIF/MID: the objects, with the MID rows converted into the dBase table when one is given.
TimportEnd ImportMif(const std::string& source, const std::string& target, const std::string& table);
// The program's export file: with an attribute table when the table names an existing file.
TimportEnd ImportKte(const std::string& source, const std::string& target, const std::string& table);
// A point for every record of a dBase table, at its "x" (else "long") and "y" (else "lat")
// columns; the points' name and id from the id column (the given name, else a column "id",
// else the record number from 0). A table without both coordinate columns shows the box
// "X and/or Y column not found", one that cannot be read "DBF Import failed", and nothing is
// written (`Failed`).
TimportEnd ImportDbfPoints(const std::string& source, const std::string& target, const std::string& idColumn);
// NTF: the features whose codes the comma-separated list names ("none" or empty: every one);
// the label text of address points by `labelMode` ("all", "postcode", "street", "attribute
// codes"; any other text the converter's own, postcodes) and postcodes as their ids when
// `idMode` is "postcode". Polygons built round seed points (`asPolygons`) are not available
// here: such a request is `Failed` before anything is written.
TimportEnd ImportNtf(const std::string& source, const std::string& target, const std::string& features,
                     const std::string& labelMode, const std::string& idMode, bool asPolygons);
// ArcInfo export file (plain or compressed): its polygons, else its label points, else its arcs
// as lines; then, unless stopped and when a table is given, its PAT table as that dBase table
// (a coverage without one leaves the table unwritten, which is no failure of the import).
TimportEnd ImportE00(const std::string& source, const std::string& target, const std::string& table);
// Digital Line Graph: the points (nodes), lines and polygons (areas) of the kinds asked for.
TimportEnd ImportDlg(const std::string& source, const std::string& target, bool points, bool lines,
                     bool polygons);
// Land use and land cover: the polygons; then the area report (hectares, or acres when imperial)
// and the style set of the class names, each when its path is given ("none" or empty: not).
TimportEnd ImportLulc(const std::string& source, const std::string& target, const std::string& report,
                      const std::string& styleFile, bool imperial);
// TIGER/Line: the lines of the data type ("county", "tract", or the class letters to keep).
TimportEnd ImportTiger(const std::string& source, const std::string& target, const std::string& dataType);
// The step after a TIGER import, on the target in place: "no" joins the lines through the nodes
// where exactly two meet, anything else builds polygons from them (islands subtracted, unused
// lines dropped, left/right naming). `Failed` when nothing could be built; the target then keeps
// the lines.
TimportEnd TigerPolygonStep(const std::string& target, const std::string& asPolygons);
// Plain copies through the converter of the source's format.
TimportEnd ImportIdrisiVector(const std::string& source, const std::string& target);
TimportEnd ImportSurveyXY(const std::string& source, const std::string& target);
TimportEnd ImportUngen(const std::string& source, const std::string& target);
// A location list into a drawing file: `CopyVectorFile` with 0 decimals.
TimportEnd ImportLocations(const std::string& source, const std::string& target);
// Every object into a new file of the target's type, written with the decimals (below 0: the
// writer's own).
TimportEnd CopyVectorFile(const std::string& source, const std::string& target, int decimals);

// The object kinds that the export type words select (1 line, 2 polygon, 3 point), the words
// compared in lower case. Shapefiles: "line" 1, "point" 3, anything else 2. Idrisi vector files:
// "polygon" 2, "line" 1, "point" 3, "none" 0 (the kind of the first object), anything else 3.
// Line lists: "polygon" 2, "line" 1, "point" 3, anything else 0 (the kind of the first object
// that is a line, polygon or point).
int ShapeExportKind(const std::string& type);
int IdrisiExportKind(const std::string& type);
int UngenExportKind(const std::string& type);

// DXF from a drawing file, through the DXF converter's export of a whole drawing.
TimportEnd ExportDxf(const std::string& source, const std::string& target);
// The objects of the type word's kind as a shapefile. A target this user may not write is "in
// use": the message box "Shape file export failed", a line break, the target and " is being
// used" is shown and nothing is written (`Failed`).
TimportEnd ExportShape(const std::string& source, const std::string& target, const std::string& type);
// The objects of the type word's kind as an Idrisi vector file, its header counting them.
TimportEnd ExportIdrisiVector(const std::string& source, const std::string& target, const std::string& type);
// The objects of the type word's kind as a line list, with the decimals (below 0: 6).
TimportEnd ExportUngen(const std::string& source, const std::string& target, const std::string& type,
                       int decimals);

// MIF/MID with the MID columns from the database's table, rows found by the link column (the
// database's first column without one); an Access or Excel database is first staged as the
// dBase table "mif.dbf" of the temporary folder (its table or sheet `table`), which is removed
// again. "none" or an empty coordinate system writes the converter's own; decimals below 0 keep
// the writer's.
TimportEnd ExportMif(const std::string& source, const std::string& target, const std::string& database,
                     const std::string& table, const std::string& link, const std::string& coordSys,
                     int decimals);
// The program's export file, with the attributes of the table when it names an existing file.
TimportEnd ExportKte(const std::string& source, const std::string& target, const std::string& table,
                     int decimals);

// A dBase table of one record per point object of the source: ID (text), X and Y (numbers of
// `decimals` places, below 0: 6), then every column of the database but its link column, filled
// from the first database record whose link value equals the point's id (compared in lower
// case; blank when none does). A database without the link column is not used. The table is
// built in the temporary folder and put in place whole.
TimportEnd ExportDbfPoints(const std::string& source, const std::string& target, const std::string& database,
                           const std::string& linkColumn, int decimals);

// Converts the section's "source" into its "target" (keys read as written) through the work
// files "vec.dra" and "vec.dbf" of the temporary folder, in two stages of the progress window:
// the source is imported by its file type (drawing, location list, shapefile with its table, DXF
// with "filter", MIF/MID with its table, NTF with "features", "address point label", "address
// point id" and "as polygons", dBase points with "id column", Idrisi vector, export
// file with its table, ArcInfo export file with its PAT table, Digital Line Graph with
// "points", "lines" and "polygons" (each kept unless "no"), land use without report or style
// set, TIGER/Line with "data type" ("none": "tract") and the polygon step by "as polygons"), a "source data"
// table is carried when the import brought none, then "vec.dra" is exported by the target's type (drawing,
// location list and export file with "decimal places" (below 0: 6), shapefile of the "type" word, DXF,
// MIF/MID and the table by "ID", dBase points with the table by "link column", Idrisi vector file of the
// "type" word). A table still carried becomes the target's ".dbf". A source or target type this build cannot
// convert is `Failed`, with the type named; nothing is written then.
TimportEnd ConvertVectorBySection(const std::string& scriptFile, const std::string& section);

} // namespace niImport
