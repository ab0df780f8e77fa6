// SPDX-License-Identifier: GPL-3.0-or-later
// Reading ".xlsx" packages: the workbook part names the sheets and, through its relations, the
// part of each; cells refer to the shared strings and, by their style index, to the number
// formats of the styles part.
#include "platform/Workbook.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

// Turns a zip package, from disk or from memory, into a Workbook, or into a null pointer and an
// error text that starts with the file's name. ReadArchive takes the opened archive and lets one
// XlsxReader walk it: the workbook part first, then the shared strings and the formats, and last
// the sheets, whose cells point into those two lists by index. Each step leaves its reason in the
// reader's one fault text, and Read adds the name to it. Sizes and cell counts are checked before
// the costly step they guard, so that order must stay.
std::unique_ptr<Workbook> LoadXlsxFile(const std::string& path, std::string& error);

namespace {

constexpr int kMaxRows = 1'048'576;
constexpr int kMaxColumns = 16'384;

// zip_discard closes the archive without writing anything back, which suits one that is only read.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A sheet of values packs to a tenth or so of its text; the markup of empty cells repeated
// packs up to a thousandth. Parts below kPartBytesAlwaysRead are read whatever their ratio.
constexpr zip_uint64_t kMaxPartPackRatio = 200;
// This is 16 MiB. A part of 20 MiB packed into 64 KiB has a ratio of 320 and is refused; packed
// into 256 KiB its ratio is 80 and it passes this test.
constexpr zip_uint64_t kPartBytesAlwaysRead = 16u << 20;

// The elements of the local name in the text, counted without parsing it, so that a sheet of
// too many cells is refused before its document is built (which takes about ten times its
// text in memory).
size_t CountElements(const std::string& text, const std::string& localName) {
    size_t count = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && text[end] != ' ' && text[end] != '>' && text[end] != '/' &&
               text[end] != '\t' && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view name(text.data() + at + 1, end - at - 1);
        const size_t colon = name.rfind(':');
        if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == localName)
            ++count;
    }
    return count;
}

// The whole part, or nothing when it is missing; a part bigger than the limit is an error.
std::optional<std::string> ReadPart(zip_t* archive, const std::string& part, std::string& fault) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, part.c_str(), ZIP_FL_ENC_GUESS, &stat) != 0)
        return std::nullopt;
    // The size is used only if the archive states it, and is held to the limit here because the
    // buffer below is allocated from it in one go.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxWorkbookPartBytes) {
        fault = part + " is too large";
        return std::nullopt;
    }
    // Text that packs far tighter than any sheet of values is a bomb of repeated markup: it is
    // refused before it is unpacked, when unpacking and parsing it would take long.
    if (stat.size > kPartBytesAlwaysRead && (stat.valid & ZIP_STAT_COMP_SIZE) != 0 &&
        stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > kMaxPartPackRatio) {
        fault = part + " would unpack to " + std::to_string(stat.size) + " bytes from " +
                std::to_string(stat.comp_size) + ", more than " + std::to_string(kMaxPartPackRatio) +
                " times its size in the file: it holds no sheet that can be read";
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(archive, part.c_str(), 0));
    if (!file) {
        fault = part + " cannot be read";
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(stat.size), '\0');
    zip_int64_t done = 0;
    // zip_fread may give fewer bytes than asked for, so it is called until the buffer is full.
    // Zero (the data ended early) or a negative result (an error) stops the loop, and the short
    // count is then reported as damage.
    while (done < static_cast<zip_int64_t>(bytes.size())) {
        const zip_int64_t got =
            zip_fread(file.get(), bytes.data() + done, bytes.size() - static_cast<size_t>(done));
        if (got <= 0)
            break;
        done += got;
    }
    if (done != static_cast<zip_int64_t>(bytes.size())) {
        fault = part + " is damaged";
        return std::nullopt;
    }
    return bytes;
}

// The single-blank option keeps blanks only where they are the sole content of an element, so the
// indentation between elements still makes no nodes. The document holds its own copy of the text.
bool ParseXml(const std::string& bytes, pugi::xml_document& document) {
    // A text of blanks alone is a value ("<t xml:space=\"preserve\"> </t>") and must not be dropped.
    return document.load_buffer(bytes.data(), bytes.size(),
                                pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
}

// Element names may carry a namespace prefix ("x:row"); only the local name counts.
const char* LocalName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Looks at direct children only. A null parent has none, so a chain of lookups through a missing
// element just visits nothing. The visitor cannot end the walk, which is why callers keep a flag
// and return at once when it is down.
template <typename Visit> void EachChild(const pugi::xml_node& parent, const char* local, Visit visit) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(LocalName(child), local) == 0)
            visit(child);
}

pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(LocalName(child), local) == 0)
            return child;
    return {};
}

// The text of every <t> below the node, joined (rich text runs; phonetic runs left out).
std::string RunText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* local = LocalName(child);
        if (std::strcmp(local, "t") == 0)
            text += child.text().get();
        else if (std::strcmp(local, "r") == 0)
            text += RunText(child);
    }
    return text;
}

// The built-in number formats the styles part refers to by number only.
const char* BuiltInFormat(int id) {
    switch (id) {
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 11:
        return "0.00E+00";
    case 12:
        return "# ?/?";
    case 13:
        return "# ?\?/?\?"; // written so that no trigraph is read
    case 14:
        return "mm-dd-yy";
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 18:
        return "h:mm AM/PM";
    case 19:
        return "h:mm:ss AM/PM";
    case 20:
        return "h:mm";
    case 21:
        return "h:mm:ss";
    case 22:
        return "m/d/yy h:mm";
    case 37:
        return "#,##0 ;(#,##0)";
    case 38:
        return "#,##0 ;[Red](#,##0)";
    case 39:
        return "#,##0.00;(#,##0.00)";
    case 40:
        return "#,##0.00;[Red](#,##0.00)";
    case 45:
        return "mm:ss";
    case 46:
        return "[h]:mm:ss";
    case 47:
        return "mmss.0";
    case 48:
        return "##0.0E+0";
    case 49:
        return "@";
    default:
        return "";
    }
}

// Reads the leading digits and ignores what follows: "12x" is 12. Empty text, a leading blank or
// plus sign, and a value too big for an int give the fallback, so a missing attribute does too.
int ToInt(const char* text, int otherwise) {
    int value = otherwise;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() ? value : otherwise;
}

// Unlike ToInt this wants the whole text to be a number, apart from leading blanks. The point is
// the decimal sign whatever the locale. The value may have been written even when the result is
// false, so use it only after true.
bool ToDouble(const char* text, double& value) {
    const char* end = text + std::strlen(text);
    while (*text == ' ')
        ++text;
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "BC12" as row 12, column 55; false for anything else or outside the sheet's limits.
bool ParseAddress(const char* address, int& row, int& column) {
    column = 0;
    row = 0;
    const char* c = address;
    for (; *c >= 'A' && *c <= 'Z'; ++c) {
        column = column * 26 + (*c - 'A' + 1);
        if (column > kMaxColumns)
            return false;
    }
    if (column == 0)
        return false;
    for (; *c >= '0' && *c <= '9'; ++c) {
        row = row * 10 + (*c - '0');
        if (row > kMaxRows)
            return false;
    }
    return *c == '\0' && row > 0;
}

// The part a relation target names, as a path inside the package.
std::string PartPath(const std::string& target) {
    if (!target.empty() && target.front() == '/')
        return target.substr(1);
    return "xl/" + target;
}

// Borrows the archive, which must stay open until Read returns. Use one reader for one Read: the
// string and format lists are appended to and not cleared, so a second run would add its entries
// behind the old ones.
class XlsxReader {
public:
    XlsxReader(zip_t* archive, std::string name) : m_archive(archive), m_name(std::move(name)) {}

    std::unique_ptr<Workbook> Read(std::string& error) {
        auto workbook = std::make_unique<Workbook>();
        workbook->kind = Workbook::FileKind::Xlsx;
        pugi::xml_document book;
        // The strings and formats must be loaded before any sheet, as ReadCell copies from them.
        // The chain stops at the first failure, so the fault names that one.
        if (!Document("xl/workbook.xml", book, true) || !ReadStrings() || !ReadStyles()) {
            error = m_name + ": " + m_fault;
            return nullptr;
        }
        std::map<std::string, std::string> targets;
        pugi::xml_document relations;
        if (Document("xl/_rels/workbook.xml.rels", relations, false))
            EachChild(Child(relations, "Relationships"), "Relationship", [&](const pugi::xml_node& relation) {
                targets[relation.attribute("Id").value()] = relation.attribute("Target").value();
            });
        bool good = true;
        EachChild(Child(Child(book, "workbook"), "sheets"), "sheet", [&](const pugi::xml_node& sheet) {
            if (!good)
                return;
            std::string id;
            // The relation id is found by its local name, as the prefix ("r:id") is the file's
            // choice. Only a prefixed attribute is taken, so "sheetId" is not mistaken for it.
            for (pugi::xml_attribute attribute = sheet.first_attribute(); attribute;
                 attribute = attribute.next_attribute()) {
                const char* colon = std::strrchr(attribute.name(), ':');
                if (colon && std::strcmp(colon + 1, "id") == 0)
                    id = attribute.value();
            }
            workbook->sheets.emplace_back();
            workbook->sheets.back().name = sheet.attribute("name").value();
            const auto target = targets.find(id);
            // A sheet whose id has no relation stays in the workbook with its name and no cells;
            // one whose relation names a missing part fails the whole read.
            good = target == targets.end() || ReadSheet(PartPath(target->second), workbook->sheets.back());
        });
        // The fault is tested as well as the flag because a relations part that is damaged only
        // skips its block above and does not lower the flag.
        if (!good || !m_fault.empty()) {
            error = m_name + ": " + m_fault;
            return nullptr;
        }
        if (workbook->sheets.empty()) {
            error = m_name + ": the workbook names no sheet";
            return nullptr;
        }
        return workbook;
    }

private:
    // False has two meanings for an optional part: with an empty fault it is merely absent,
    // otherwise it could not be read. ReadStrings and ReadStyles return m_fault.empty() on false
    // for that reason.
    bool Document(const std::string& part, pugi::xml_document& document, bool required) {
        std::string fault;
        const auto bytes = ReadPart(m_archive, part, fault);
        if (!bytes) {
            if (!fault.empty() || required)
                m_fault = fault.empty() ? part + " is missing" : fault;
            return false;
        }
        if (!ParseXml(*bytes, document)) {
            m_fault = part + " is no well-formed XML";
            return false;
        }
        return true;
    }

    bool ReadStrings() {
        pugi::xml_document strings;
        if (!Document("xl/sharedStrings.xml", strings, false))
            return m_fault.empty();
        // Each "si" adds one entry even if its text is empty, since cells refer to strings by
        // position.
        EachChild(Child(strings, "sst"), "si",
                  [&](const pugi::xml_node& item) { m_strings.push_back(RunText(item)); });
        return true;
    }

    bool ReadStyles() {
        pugi::xml_document styles;
        if (!Document("xl/styles.xml", styles, false))
            return m_fault.empty();
        const pugi::xml_node sheet = Child(styles, "styleSheet");
        // The custom formats must be collected before the "xf" elements are resolved. A custom
        // format wins over a built-in one of the same id.
        std::map<int, std::string> custom;
        EachChild(Child(sheet, "numFmts"), "numFmt", [&](const pugi::xml_node& format) {
            custom[ToInt(format.attribute("numFmtId").value(), -1)] = format.attribute("formatCode").value();
        });
        EachChild(Child(sheet, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
            const int id = ToInt(xf.attribute("numFmtId").value(), 0);
            const auto found = custom.find(id);
            // One entry is added for each "xf", in file order, because a cell's "s" attribute is
            // the position in this list.
            m_formats.push_back(found != custom.end() ? found->second : BuiltInFormat(id));
        });
        return true;
    }

    bool ReadSheet(const std::string& part, WorkbookSheet& sheet) {
        pugi::xml_document document;
        std::string fault;
        // Document is not used here because the cells have to be counted between reading the bytes
        // and parsing them.
        const auto bytes = ReadPart(m_archive, part, fault);
        if (!bytes) {
            m_fault = fault.empty() ? part + " is missing" : fault;
            return false;
        }
        if (const size_t cells = CountElements(*bytes, "c"); cells > kMaxWorkbookCells) {
            m_fault = part + " holds " + std::to_string(cells) + " cells, more than the " +
                      std::to_string(kMaxWorkbookCells) + " that can be read";
            return false;
        }
        if (!ParseXml(*bytes, document)) {
            m_fault = part + " is no well-formed XML";
            return false;
        }
        const pugi::xml_node root = Child(document, "worksheet");
        EachChild(Child(root, "cols"), "col", [&](const pugi::xml_node& col) {
            const int first = ToInt(col.attribute("min").value(), 0);
            const int last = std::min(ToInt(col.attribute("max").value(), first), kMaxColumns);
            double width = 0;
            if (first < 1 || !ToDouble(col.attribute("width").value(), width))
                return;
            // One "col" element sets at most 256 columns: min 1 and max 16384 sets 1 to 256.
            // Without a max it sets its first column only.
            for (int column = first; column <= last && column - first < 256; ++column)
                sheet.SetColumnWidth(column, width);
        });
        int rowNumber = 0;
        bool good = true;
        EachChild(Child(root, "sheetData"), "row", [&](const pugi::xml_node& row) {
            if (!good)
                return;
            // A row without a number follows the one before it, and the first such row is 1.
            rowNumber = ToInt(row.attribute("r").value(), rowNumber + 1);
            int columnNumber = 0;
            EachChild(row, "c", [&](const pugi::xml_node& c) {
                // The column goes in by reference, and ReadCell overwrites it with the one in the
                // cell's address. So after a cell "C5" a cell without an address lands in column
                // 4.
                if (good)
                    good = ReadCell(c, rowNumber, ++columnNumber, sheet);
            });
        });
        return good;
    }

    bool ReadCell(const pugi::xml_node& c, int defaultRow, int& column, WorkbookSheet& sheet) {
        int row = defaultRow;
        // An absent address reads as empty text and leaves the counted row and column in force. An
        // address that is present decides both, even if its row differs from that of the enclosing
        // element.
        if (const char* address = c.attribute("r").value(); *address && !ParseAddress(address, row, column)) {
            m_fault = "cell address \"" + std::string(address).substr(0, 20) + "\" is not valid";
            return false;
        }
        // ParseAddress has already checked its own result; this covers counted positions, such as
        // a row numbered 0 or a cell past the last column.
        if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
            m_fault = "a cell lies outside the sheet";
            return false;
        }
        const int style = ToInt(c.attribute("s").value(), 0);
        // A styled cell without a value still belongs to the used range, as in the spreadsheet.
        const std::string format = style >= 0 && static_cast<size_t>(style) < m_formats.size()
                                       ? m_formats[static_cast<size_t>(style)]
                                       : "";
        const std::string type = c.attribute("t").value();
        const pugi::xml_node value = Child(c, "v");
        const pugi::xml_node formula = Child(c, "f");
        // Only a cell with nothing to keep is dropped: no value, no formula, no inline text and
        // the default style. Inline text sits in "is" and not in "v", so it needs its own test.
        if (!value && !formula && type != "inlineStr" && style == 0)
            return true;
        if (sheet.CellCount() >= kMaxWorkbookCells) {
            m_fault = "the workbook holds more cells than can be read";
            return false;
        }
        WorkbookCell& cell = sheet.CellAt(row, column);
        cell.format = format;
        if (formula)
            cell.formula = formula.text().get();
        // With no "v" element this is an empty text, not null, so the branches below can use it
        // unchecked.
        const char* text = value.text().get();
        if (type == "s") {
            // The value is a position in the shared strings: "3" takes the fourth. One that is
            // missing or out of range leaves a text cell with empty text.
            const int index = ToInt(text, -1);
            cell.type = WorkbookCell::Type::Text;
            if (index >= 0 && static_cast<size_t>(index) < m_strings.size())
                cell.text = m_strings[static_cast<size_t>(index)];
        } else if (type == "inlineStr") {
            cell.type = WorkbookCell::Type::Text;
            cell.text = RunText(Child(c, "is"));
        } else if (type == "str") {
            cell.type = WorkbookCell::Type::Text;
            cell.text = text;
        } else if (type == "b") {
            cell.type = WorkbookCell::Type::Boolean;
            cell.number = std::strcmp(text, "1") == 0 ? 1 : 0;
        } else if (type == "e") {
            cell.type = WorkbookCell::Type::Error;
            cell.text = text;
        } else if (value) {
            // Reached when the type is absent or none of those above. If the value is not wholly a
            // number, the cell keeps its initial type and number, along with the format and
            // formula already set.
            double number = 0;
            if (ToDouble(text, number)) {
                cell.type = WorkbookCell::Type::Number;
                cell.number = number;
            }
        }
        return true;
    }

    zip_t* m_archive;
    std::string m_name;
    // Empty as long as nothing has failed; several methods take that as their test of success, so
    // set it only for a real failure.
    std::string m_fault;
    std::vector<std::string> m_strings;
    std::vector<std::string> m_formats;
};

// Takes over the archive, null meaning that it could not be opened. The owner outlives the reader,
// and the archive is closed on success and failure alike.
std::unique_ptr<Workbook> ReadArchive(zip_t* archive, const std::string& name, std::string& error) {
    if (!archive) {
        error = name + ": the file is no zip package";
        return nullptr;
    }
    ZipArchive owned(archive);
    return XlsxReader(archive, name).Read(error);
}

} // namespace

std::unique_ptr<Workbook> LoadXlsxFile(const std::string& path, std::string& error) {
    int code = 0;
    return ReadArchive(zip_open(path.c_str(), ZIP_RDONLY, &code), NameOf(path), error);
}

std::unique_ptr<Workbook> LoadXlsxBytes(const std::string& bytes, const std::string& name,
                                        std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells the library not to free the bytes, and it does not copy them either. They must
    // therefore stay unchanged until the archive is closed, which ReadArchive does before it
    // returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &zipError) : nullptr;
    // An archive that opened owns the source and releases it when closed. After a failed open the
    // source still belongs to this function, so it is freed here and only then.
    if (!archive && source)
        zip_source_free(source);
    zip_error_fini(&zipError);
    return ReadArchive(archive, name, error);
}

} // namespace platform
