// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_ob.h"

TobRec::TobRec() {
    objectNode.name = "ob";
    Reset();
}

void TobRec::Reset() {
    chainNumbers.clear();
    rings.clear();
    objectNode.Clear();
    m_private = &objectNode.Child(objectNode.AddNamed("private"));
    kind = 0;
}

Tatt& TobRec::Public() {
    return *objectNode.FindPath("public", true);
}

const Tatt* TobRec::PublicNode() const {
    return objectNode.Find("public");
}

TobList::TobList() {
    m_private = &root.Child(root.AddNamed("private"));
    m_public = &root.Child(root.AddNamed("public"));
    m_objects = &root.Child(root.AddNamed("objects"));
}

TobList::~TobList() {
    // The object nodes go with their entries; the root lets them go first.
    m_objects->Clear();
}

void TobList::Clear() {
    m_objects->Clear();
    m_private->Clear();
    m_public->Clear();
    if (ownsEntries)
        m_entries.clear();
}

void TobList::SetCount(int count) {
    if (!ownsEntries || count < 0)
        return;
    if (count < Count()) {
        // The nodes of the entries that go are let go before the entries are freed.
        m_objects->Clear();
        m_entries.resize(static_cast<size_t>(count));
        Reattach();
        return;
    }
    while (Count() < count)
        Add();
}

TobRec& TobList::Add() {
    TobRec& entry = *m_entries.emplace_back(std::make_unique<TobRec>());
    m_objects->AttachChild(entry.objectNode);
    return entry;
}

void TobList::Reattach() {
    m_objects->Clear();
    for (const std::unique_ptr<TobRec>& entry : m_entries)
        m_objects->AttachChild(entry->objectNode);
}
