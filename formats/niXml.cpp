// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niXml.h"

#include "platform/FileSystem.h"

namespace niXml {

// Parses a whole file into a pugixml tree and walks it through node handles. A load first drops
// the former tree, so a failed one leaves no element behind and handles given out earlier go dead.
// Children are walked by emptying a cursor with StartChildren, then calling NextChild until it
// returns false.
bool Txml::Load(const std::string& fileName) {
    m_fileName = fileName;
    m_loadError.clear();
    m_document.reset();
    m_documentElement = TxmlNode();
    const std::optional<std::string> bytes = platform::ReadWholeFile(platform::NativePath(fileName));
    if (!bytes) {
        m_loadError = "the file cannot be read";
        return false;
    }
    const pugi::xml_parse_result result = m_document.load_buffer(bytes->data(), bytes->size());
    if (!result) {
        m_loadError = std::string(result.description()) + " at byte " + std::to_string(result.offset);
        return false;
    }
    m_documentElement = m_document.document_element();
    if (!m_documentElement) {
        m_loadError = "the document holds no element";
        return false;
    }
    return true;
}

std::string Txml::NodeName(const TxmlNode& node) {
    return node.name();
}

std::string Txml::NodeText(const TxmlNode& node) {
    // An element whose first child is another element gives an empty text, since elements carry no
    // value of their own.
    return node.first_child().value();
}

bool Txml::FindFirstElement(const TxmlNode& node, const std::string& tagName, TxmlNode& found) {
    found = node.find_node(
        [&](const TxmlNode& each) { return each.type() == pugi::node_element && tagName == each.name(); });
    return static_cast<bool>(found);
}

bool Txml::StartChildren(const TxmlNode& node, TchildCursor& cursor) {
    cursor.node = TxmlNode();
    return static_cast<bool>(node.first_child());
}

bool Txml::NextChild(const TxmlNode& node, TchildCursor& cursor) {
    // After the last child the cursor is empty again, so a further call would start over at the
    // first child.
    cursor.node = cursor.IsEmpty() ? node.first_child() : cursor.node.next_sibling();
    return !cursor.IsEmpty();
}

} // namespace niXml
