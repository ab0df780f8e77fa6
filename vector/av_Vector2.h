// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/ac_LL.h"
#include "platform/MemoryStream.h"
#include "vector/af_Att.h"
#include "vector/av_base.h"
#include "vector/av_ob.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tcolumns;

// The project vector file: one attribute document (af_Att) holding a list of layers, each with
// its projection, attribute columns, objects (geometry, label and text settings, attributes),
// optionally shared chains from which polygons are built, and optionally an image. Stored in the
// binary form of the document (".vector") or in its text form (".ktxml").
//
// The document holds "extent" (when not all zero), "attributes" (when the file has any) and one
// node "layer n" (n from 1) per layer. A layer node holds, each only when there is something to
// say: "attributes.objectdata" (the column definitions), "percent" (when not 100), the
// projection ("type", "ellipsoid", "scaling" and the origin keys of its code), and either the
// objects ("extent", "private", "public", "chains", "vector") or an image ("minx", "miny",
// "maxx", "maxy", "format", "bitmap"). Objects are named "point n", "line n", "polygon n",
// "text n", "arrow n" and "note n", n counted from 1 per kind; see av_Vector2.cpp for their keys.
//
// A file that cannot be read, or that is damaged (a record that does not fit the binary form, an
// element of the text form that does not read), loads as empty; the damage, naming the file and
// the node, goes to `LogLines`.

// Projection codes of a layer's projection record and the names the file stores.
namespace KtProjection {
inline constexpr int32_t Osgb = 0;
inline constexpr int32_t TransverseMercator = 61;
inline constexpr int32_t LambertConic = 62;
inline constexpr int32_t Mercator = 64;
inline constexpr int32_t Orthographic = 65;
inline constexpr int32_t IrishGrid = 66;
inline constexpr int32_t None = 67;
inline constexpr int32_t LatLong = 100;
inline constexpr int32_t LatLongWgs84 = 101;
inline constexpr int32_t UtmSouthBase = 200;
inline constexpr int32_t StatePlaneBase = 2000;
} // namespace KtProjection

class TktProj {
public:
    static std::string ProjectionName(int32_t code);
    static int32_t ProjectionCode(const std::string& name);
    static void WriteProjection(Tatt& layerNode, const TprojRec& projection);
    // False when there is no layer node.
    static bool ReadProjection(const Tatt* layerNode, TprojRec& projection);
};

class TktLayer {
public:
    TktLayer();
    ~TktLayer();
    TktLayer(const TktLayer&) = delete;
    TktLayer& operator=(const TktLayer&) = delete;

    TprojRec projection;
    // The file-type code of an image stored in its own format; -1 for none.
    int32_t imageFormat = -1;
    // The bytes of an image stored in its own format; the layer keeps them as they came and
    // saves them back so.
    std::string imageBytes;
    std::unique_ptr<Tcolumns> columns;
    bool writeRingsWithChains = false;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    double metresPerPixel = 0;
    int32_t percent = 100;
    std::unique_ptr<QImage> picture;
    std::unique_ptr<Tchains> chains;
    std::unique_ptr<TobList> objects;
};

class TktFile {
public:
    TktFile();
    // A file made for writing (`fileName` set) is saved first, when it has a layer.
    virtual ~TktFile();
    TktFile(const TktFile&) = delete;
    TktFile& operator=(const TktFile&) = delete;

    // Frees the layers and clears the file attributes.
    void Clear();
    int LayerCount() const { return static_cast<int>(layers.size()); }
    // True when at least one layer holds objects.
    bool Load(const std::string& name, bool text);
    bool LoadFromStream(platform::MemoryStream& stream);
    // False, the old file left whole, when the file could not be written.
    bool Save(const std::string& name, bool text);
    bool SaveToStream(platform::MemoryStream& stream);
    // Damage found by the loads, one line each ("roads.vector: node ... is damaged").
    const std::vector<std::string>& LogLines() const { return m_log; }

    Tatt attributes;
    std::string fileName;
    bool textForm = false;
    std::vector<std::unique_ptr<TktLayer>> layers;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    // Appends a new empty layer.
    TktLayer& AddLayer();

private:
    bool TakeDocument(const TattFile& document, const std::string& where);
    void FillDocument(TattFile& document) const;

    std::vector<std::string> m_log;
};

// The objects of the first layer one at a time, for the vector file front: read from a loaded
// file, or appended to a new one that is saved when the object goes.
class TktVector : public TktFile {
public:
    TktVector();
    ~TktVector() override;

    // Entries of the first layer; 0 without a layer or an object list.
    int32_t ObjectCount() const;
    // The first layer's column model; nil without a layer.
    Tcolumns* Columns();
    // One new layer with an owning object list and an empty column model; the file is saved in
    // the binary (text) form when the object goes.
    void CreateBinary(const std::string& name);
    void CreateText(const std::string& name);
    bool ReadObject(TvecObject& object);
    // Entries whose extent (all rings) does not overlap the box (edges included) are passed.
    bool ReadObjectInBox(TvecObject& object, double x1, double y1, double x2, double y2);
    void WriteObject(TvecObject& object);

    // The public node of the entry read last; nil before the first read.
    const Tatt* currentAttributes = nullptr;
    int32_t objectCounter = 0;

private:
    void Start(const std::string& name, bool text);

    // The first layer's columns as loaded; each read rebuilds the layer's model from them.
    std::unique_ptr<Tcolumns> m_definitions;
};
