// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/af_Att.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The object store of a project vector file layer: its objects (`TobList` of `TobRec`) and the
// shared chains polygons may be built from (`Tchains` of `TchainRec`).
//
// An entry keeps its settings in the attribute node "ob": the child "private" holds the keys
// "id", "caption", "style" (texts, empty when absent), "hjustify", "vjustify" (integers, default
// 0), "curved" (boolean, default false), "textheight" (double, default 5), "labelx", "labely",
// "labelrotation", "tipx", "tipy" (doubles, default 0); the child "public", made on first use,
// holds its free attributes, the column values below "objectdata". Kind, extent, ring chain
// numbers and rings are fields of the entry.

class TobRec {
public:
    TobRec();
    TobRec(const TobRec&) = delete;
    TobRec& operator=(const TobRec&) = delete;

    // Empties the chain numbers and the rings, clears the object node and remakes its "private"
    // child, forgets "public"; kind 0.
    void Reset();
    // The "public" node, found or made.
    Tatt& Public();
    // The "public" node when it exists.
    const Tatt* PublicNode() const;
    Tatt& Private() { return *m_private; }
    const Tatt& Private() const { return *m_private; }

    std::string Id() const { return m_private->ReadText("id", ""); }
    void SetId(const std::string& text) { m_private->WriteText("id", text); }
    std::string Caption() const { return m_private->ReadText("caption", ""); }
    void SetCaption(const std::string& text) { m_private->WriteText("caption", text); }
    std::string Style() const { return m_private->ReadText("style", ""); }
    void SetStyle(const std::string& text) { m_private->WriteText("style", text); }
    int32_t HJustify() const { return m_private->ReadInteger("hjustify", 0); }
    void SetHJustify(int32_t value) { m_private->WriteInteger("hjustify", value); }
    int32_t VJustify() const { return m_private->ReadInteger("vjustify", 0); }
    void SetVJustify(int32_t value) { m_private->WriteInteger("vjustify", value); }
    bool Curved() const { return m_private->ReadBoolean("curved", false); }
    void SetCurved(bool value) { m_private->WriteBoolean("curved", value); }
    double TextHeight() const { return m_private->ReadDouble("textheight", 5); }
    void SetTextHeight(double value) { m_private->WriteDouble("textheight", value); }
    double LabelX() const { return m_private->ReadDouble("labelx", 0); }
    void SetLabelX(double value) { m_private->WriteDouble("labelx", value); }
    double LabelY() const { return m_private->ReadDouble("labely", 0); }
    void SetLabelY(double value) { m_private->WriteDouble("labely", value); }
    double LabelRotation() const { return m_private->ReadDouble("labelrotation", 0); }
    void SetLabelRotation(double value) { m_private->WriteDouble("labelrotation", value); }
    double TipX() const { return m_private->ReadDouble("tipx", 0); }
    void SetTipX(double value) { m_private->WriteDouble("tipx", value); }
    double TipY() const { return m_private->ReadDouble("tipy", 0); }
    void SetTipY(double value) { m_private->WriteDouble("tipy", value); }

    Tatt objectNode;
    std::string dataId;
    std::string sourceId;
    int32_t kind = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    // Per ring, the numbers of the shared chains it is made of.
    TpolyIlist chainNumbers;
    TpolyXyValues rings;

private:
    Tatt* m_private = nullptr;
};

// The objects of a layer. The root node holds "private" and "public" (the list's own
// attributes) and "objects", to which each entry's object node is attached while the list owns
// it. A list that owns its entries frees them with itself.
class TobList {
public:
    TobList();
    ~TobList();
    TobList(const TobList&) = delete;
    TobList& operator=(const TobList&) = delete;

    // Frees the entries (when owned) and empties the three nodes.
    void Clear();
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Appends new empty entries or frees the surplus; only a list that owns its entries.
    void SetCount(int count);
    TobRec& Item(int index) { return *m_entries[static_cast<size_t>(index)]; }
    const TobRec& Item(int index) const { return *m_entries[static_cast<size_t>(index)]; }
    // Appends a new empty entry and answers it.
    TobRec& Add();
    Tatt& PrivateNode() { return *m_private; }
    Tatt& PublicNode() { return *m_public; }
    const Tatt& PrivateNode() const { return *m_private; }
    const Tatt& PublicNode() const { return *m_public; }

    Tatt root;
    bool ownsEntries = true;

private:
    void Reattach();

    Tatt* m_private = nullptr;
    Tatt* m_public = nullptr;
    Tatt* m_objects = nullptr;
    std::vector<std::unique_ptr<TobRec>> m_entries;
};

// A shared chain: its points and the objects (numbers from 0 in the layer's object list) on its
// left and right, -1 for none.
struct TchainRec {
    Txyvalues points;
    int32_t left = -1;
    int32_t right = -1;
    int32_t level = 0;
};

class Tchains {
public:
    void Clear() { m_records.clear(); }
    int Count() const { return static_cast<int>(m_records.size()); }
    TchainRec& Item(int index) { return m_records[static_cast<size_t>(index)]; }
    const TchainRec& Item(int index) const { return m_records[static_cast<size_t>(index)]; }
    TchainRec& Add() { return m_records.emplace_back(); }

private:
    std::vector<TchainRec> m_records;
};
