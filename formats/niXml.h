// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pugixml.hpp>

#include <string>

// A loaded XML document and the few walking operations its readers need: the document element,
// the first element of a name below a node, child cursors, node names and the text of a node.
// Nodes are handles into the document the object owns: they stay valid while it lives and until
// the next `Load`. A file that is missing or not well formed loads nothing (false, with the
// reason in `LoadError`).
namespace niXml {

using TxmlNode = pugi::xml_node;

// Empty before the first child; afterwards the current child.
struct TchildCursor {
    TxmlNode node;
    bool IsEmpty() const { return !node; }
};

class Txml {
public:
    Txml() = default;
    virtual ~Txml() = default;
    Txml(const Txml&) = delete;
    Txml& operator=(const Txml&) = delete;

    bool Load(const std::string& fileName);
    const std::string& FileName() const { return m_fileName; }
    const std::string& LoadError() const { return m_loadError; }
    TxmlNode DocumentElement() const { return m_documentElement; }

    static std::string NodeName(const TxmlNode& node);
    // The data of the node's first child; empty when it has none.
    static std::string NodeText(const TxmlNode& node);
    // The first element of that name below the node, depth first.
    static bool FindFirstElement(const TxmlNode& node, const std::string& tagName, TxmlNode& found);
    // Empties the cursor; true when the node has children.
    static bool StartChildren(const TxmlNode& node, TchildCursor& cursor);
    // The first child when the cursor is empty, else the cursor's next sibling; false (cursor
    // emptied) after the last child.
    static bool NextChild(const TxmlNode& node, TchildCursor& cursor);

private:
    std::string m_fileName;
    std::string m_loadError;
    pugi::xml_document m_document;
    TxmlNode m_documentElement;
};

} // namespace niXml
