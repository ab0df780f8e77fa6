// SPDX-License-Identifier: GPL-3.0-or-later
// The stored blocks of a rich text and the RTF subset read into and written from the control.
#include "layout/nRTFedit.h"

#include "base/bPolyIni.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Keeps a rich text as numbered blocks in a profile section and converts between RTF and a
// QTextDocument. WriteRtfBlocks cuts the bytes into blocks and ReadRtfBlocks joins them again, so
// both must agree on block length, key names and the two marks for line ends. LoadRtfIntoDocument
// parses the whole RTF into paragraphs before it rebuilds the document. DocumentToRtf goes the
// other way and writes control words that the reader understands.
constexpr int64_t kBlockBytes = 80;
// In Windows-1252, 207 and 208 are printable letters, so line ends stored as these two leave a
// block on a single profile line.
constexpr char kStoredLineFeed = static_cast<char>(207);
constexpr char kStoredReturn = static_cast<char>(208);
constexpr int kDefaultHalfPoints = 24;

// Seven characters are the least that fit: the six of "block " and one digit. "Block 12" matches
// in either case, while "block x" fails the digit test and stays in the section when
// WriteRtfBlocks rewrites it.
bool IsBlockKey(const std::string& key) {
    if (key.size() < 7 || !platform::SameAsciiNoCase(key.substr(0, 6), "block "))
        return false;
    return std::all_of(key.begin() + 6, key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string TrimmedKey(const std::string& key) {
    const size_t first = key.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return key.substr(first, key.find_last_not_of(" \t") - first + 1);
}

bool SameKey(const std::string& line, const std::string& key) {
    const size_t equals = line.find('=');
    return equals != std::string::npos && platform::SameAsciiNoCase(TrimmedKey(line.substr(0, equals)), key);
}

// The high half of the byte picks the first digit, the low half the second: 233 is 14 * 16 + 9 and
// gives \'e9, which Parse turns back into 233.
std::string HexEscape(unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    return std::string("\\'") + digits[byte >> 4] + digits[byte & 15];
}

} // namespace

void ReadRtfBlocks(const std::string& iniFile, const std::string& section, platform::MemoryStream& stream) {
    stream.Clear();
    const double stored = IniReal(iniFile, section, "data size");
    // The negated comparison refuses NaN along with zero and negative sizes.
    if (!(stored > 0))
        return;
    // The cap comes before the cast, because converting a double beyond the range of int64_t is
    // undefined. The block count is rounded up: 200 bytes give 199 / 80 + 1 = 3 blocks.
    int64_t size = stored > 1e12 ? static_cast<int64_t>(1e12) : static_cast<int64_t>(stored);
    // A damaged size never drives more blocks than the section holds keys.
    const int64_t wanted = (size - 1) / kBlockBytes + 1;
    const int64_t blocks = IniCountWithin(iniFile, section, wanted);
    // With fewer blocks than the size calls for, the size shrinks to what they can hold: 200 bytes
    // but 2 blocks leave 160.
    size = std::min(size, blocks * kBlockBytes);
    stream.SetSize(size);
    for (int64_t i = 0; i < blocks; ++i) {
        const std::optional<std::string> value =
            platform::ReadProfileValue(iniFile, section, "block " + std::to_string(i));
        // A missing or empty block keeps its place, so later blocks still land at their own
        // offsets.
        if (!value || value->empty())
            continue;
        // Only the last block can be short: of 200 bytes, block 2 starts at 160 and holds 40.
        const int64_t length = std::min(kBlockBytes, size - i * kBlockBytes);
        std::string bytes = platform::Utf8ToWindows1252(*value);
        // Resized after the conversion because the size counts Windows-1252 bytes, not UTF-8 ones.
        // A value that comes back short is filled with blanks, and one too long is cut so that it
        // cannot run into the next block.
        bytes.resize(static_cast<size_t>(length), ' ');
        for (char& c : bytes) {
            if (c == kStoredLineFeed)
                c = '\n';
            else if (c == kStoredReturn)
                c = '\r';
        }
        stream.Seek(i * kBlockBytes);
        stream.Write(bytes.data(), length);
    }
    stream.Seek(0);
}

bool WriteRtfBlocks(const std::string& iniFile, const std::string& section, const std::string& stream) {
    // Raw bytes of 128 and above become escapes, so that 207 and 208 in a block only ever stand
    // for the line ends and zeros stored in their place.
    std::string data;
    // Escaping runs before the data is measured and cut, so the size and the block borders count
    // the longer text: byte 233 takes four places as \'e9. An escape may be split over two blocks,
    // since ReadRtfBlocks joins them before anything is parsed.
    data.reserve(stream.size());
    for (const char c : stream) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 128)
            data += HexEscape(byte);
        else
            data += c;
    }
    // One rewrite of the section: its other keys stay where they are, every old block goes.
    std::vector<std::string> lines;
    bool sizeWritten = false;
    const std::string sizeLine = "data size=" + std::to_string(data.size());
    for (const std::string& line : platform::GetPrivateProfileSection(section, iniFile)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos && IsBlockKey(TrimmedKey(line.substr(0, equals))))
            continue;
        // The first size line is replaced where it stands and duplicates are dropped. A section
        // without one gets it after the kept lines, ahead of the blocks.
        if (SameKey(line, "data size")) {
            if (!sizeWritten)
                lines.push_back(sizeLine);
            sizeWritten = true;
            continue;
        }
        lines.push_back(line);
    }
    if (!sizeWritten)
        lines.push_back(sizeLine);
    for (size_t start = 0, i = 0; start < data.size(); start += kBlockBytes, ++i) {
        std::string block = data.substr(start, kBlockBytes);
        for (char& c : block) {
            // A zero shares the mark of the carriage return and is read back as one. Parse passes
            // over both in plain text.
            if (c == '\0' || c == '\r')
                c = kStoredReturn;
            else if (c == '\n')
                c = kStoredLineFeed;
        }
        lines.push_back("block " + std::to_string(i) + "=\"" + platform::Windows1252ToUtf8(block) + "\"");
    }
    return platform::WritePrivateProfileSection(section, lines, iniFile);
}

bool SaveRichTextFile(const std::string& iniFile, const std::string& section, const std::string& target) {
    platform::MemoryStream stream;
    ReadRtfBlocks(iniFile, section, stream);
    // An empty stream returns before the target is touched, so an existing file is not replaced by
    // an empty one.
    if (stream.Size() == 0)
        return false;
    return platform::ReplaceFileContent(target, stream.Bytes());
}

// ---- reading RTF into the control

namespace {

// The state of one brace group. Parse copies the whole struct at an opening brace and puts it back
// at the closing one, so a change made inside a group ends with it, skip and table included.
struct RtfAttributes {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // -1 means no font chosen; Format then looks up the \deff number.
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    int colour = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool skip = false;   // a destination whose text is not shown
    int table = 0;       // 1 font table, 2 colour table
    int unicodeSkip = 1; // characters after "\u" that stand in for it
};

struct RtfRun {
    QString text;
    RtfAttributes attributes;
};

struct RtfParagraph {
    Qt::Alignment alignment = Qt::AlignLeft;
    std::vector<RtfRun> runs;
};

// Serves for one Read: tables, state and paragraphs are not reset, so a second call would add to
// the first. The RTF is held by reference and must outlive the reader.
class RtfDocumentReader {
public:
    explicit RtfDocumentReader(const std::string& rtf) : m_rtf(rtf) {}

    void Read(QTextDocument& document) {
        Parse();
        // Text after the last \par still makes a paragraph, but a final \par adds no empty one:
        // with or without it, two lines give two blocks.
        if (!m_paragraph.runs.empty())
            EndParagraph();
        document.clear();
        QTextCursor cursor(&document);
        for (size_t p = 0; p < m_paragraphs.size(); ++p) {
            // The cleared document already has one block, which the first paragraph takes over.
            if (p > 0)
                cursor.insertBlock();
            QTextBlockFormat block = cursor.blockFormat();
            block.setAlignment(m_paragraphs[p].alignment);
            cursor.setBlockFormat(block);
            for (const RtfRun& run : m_paragraphs[p].runs)
                cursor.insertText(run.text, Format(run.attributes));
            if (m_paragraphs[p].runs.empty())
                cursor.setCharFormat(Format(m_state));
        }
    }

private:
    // A font number missing from the table leaves the family unset. Colour index 0, an index
    // beyond the table and an automatic entry give black. 21 half points become 10.5 points.
    QTextCharFormat Format(const RtfAttributes& a) const {
        QTextCharFormat format;
        format.setFontWeight(a.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(a.italic);
        format.setFontUnderline(a.underline);
        format.setFontPointSize(a.halfPoints / 2.0);
        const auto font = m_fonts.find(a.font >= 0 ? a.font : m_defaultFont);
        if (font != m_fonts.end() && !font->second.isEmpty())
            format.setFontFamilies({font->second});
        QColor colour(Qt::black);
        if (a.colour > 0 && a.colour < static_cast<int>(m_colours.size()) && m_colours[a.colour].isValid())
            colour = m_colours[a.colour];
        format.setForeground(colour);
        return format;
    }

    void EndParagraph() {
        // The alignment in force at the end of the paragraph applies to the whole of it, even if
        // \qc came after some of its text.
        m_paragraph.alignment = m_state.alignment;
        m_paragraphs.push_back(std::move(m_paragraph));
        m_paragraph = RtfParagraph();
    }

    void AddText(const QString& text) {
        // This test comes before the font table, so that a skipped group nested in a font entry
        // adds nothing to the font's name.
        if (m_state.skip)
            return;
        if (m_state.table == 1) {
            m_fontName += text;
            return;
        }
        if (m_state.table == 2)
            return;
        std::vector<RtfRun>& runs = m_paragraph.runs;
        const RtfAttributes& a = m_state;
        if (!runs.empty()) {
            const RtfAttributes& last = runs.back().attributes;
            // The fields left out of this comparison do not affect what Format returns, so they
            // need not split a run.
            if (last.bold == a.bold && last.italic == a.italic && last.underline == a.underline &&
                last.font == a.font && last.halfPoints == a.halfPoints && last.colour == a.colour) {
                runs.back().text += text;
                return;
            }
        }
        runs.push_back({text, a});
    }

    void AddByte(unsigned char byte) {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (m_state.table == 1 && byte == ';') {
            m_fonts[m_fontNumber] = m_fontName.trimmed();
            m_fontName.clear();
            return;
        }
        if (m_state.table == 2 && byte == ';') {
            // An entry without components becomes an invalid colour, which holds its place in the
            // table so that later \cf numbers still fit.
            m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colourSet = false;
            return;
        }
        if (byte < 32 && byte != '\t')
            return; // control characters are no text the control shows
        AddText(QString::fromStdString(platform::Windows1252ToUtf8(std::string(1, static_cast<char>(byte)))));
    }

    void ControlWord(const std::string& word, bool hasNumber, int number) {
        RtfAttributes& a = m_state;
        if (word == "fonttbl")
            a.table = 1;
        else if (word == "colortbl")
            a.table = 2;
        else if (word == "stylesheet" || word == "info" || word == "pict" || word == "header" ||
                 word == "footer" || word == "footnote" || word == "object" || word == "headerl" ||
                 word == "headerr" || word == "footerl" || word == "footerr" || word == "listtable" ||
                 word == "listoverridetable" || word == "rsidtbl" || word == "themedata" ||
                 word == "colorschememapping" || word == "latentstyles" || word == "datastore" ||
                 word == "xmlnstbl" || word == "generator" || word == "fldinst" || word == "bkmkstart" ||
                 word == "bkmkend")
            a.skip = true;
        else if (word == "red" && a.table == 2)
            m_red = std::clamp(number, 0, 255), m_colourSet = true;
        else if (word == "green" && a.table == 2)
            m_green = std::clamp(number, 0, 255), m_colourSet = true;
        else if (word == "blue" && a.table == 2)
            m_blue = std::clamp(number, 0, 255), m_colourSet = true;
        else if (word == "f" && hasNumber) {
            // In the font table \f names the entry about to be defined; elsewhere it selects the
            // font of the text that follows.
            if (a.table == 1)
                m_fontNumber = number, m_fontName.clear();
            else
                a.font = number;
        } else if (word == "deff" && hasNumber)
            m_defaultFont = number;
        else if (word == "fs" && hasNumber && number > 0)
            a.halfPoints = std::min(number, 3276);
        else if (word == "cf")
            a.colour = hasNumber ? number : 0;
        else if (word == "b")
            a.bold = !hasNumber || number != 0;
        else if (word == "i")
            a.italic = !hasNumber || number != 0;
        else if (word == "ul")
            a.underline = !hasNumber || number != 0;
        else if (word == "ulnone")
            a.underline = false;
        else if (word == "plain") {
            // Character attributes are reset but not the alignment, which \pard handles.
            // DocumentToRtf relies on this: it starts a run with \plain and adds only what is
            // switched on.
            a.bold = a.italic = a.underline = false;
            a.font = -1;
            a.halfPoints = kDefaultHalfPoints;
            a.colour = 0;
        } else if (word == "pard")
            a.alignment = Qt::AlignLeft;
        else if (word == "ql")
            a.alignment = Qt::AlignLeft;
        else if (word == "qc")
            a.alignment = Qt::AlignHCenter;
        else if (word == "qr")
            a.alignment = Qt::AlignRight;
        else if (word == "qj")
            a.alignment = Qt::AlignJustify;
        else if (word == "par" && !a.skip && a.table == 0)
            EndParagraph();
        else if (word == "line")
            AddText(QString(QChar::LineSeparator));
        else if (word == "tab")
            AddText(QStringLiteral("\t"));
        else if (word == "uc" && hasNumber)
            a.unicodeSkip = std::clamp(number, 0, 8);
        else if (word == "u" && hasNumber) {
            // Numbers are signed 16-bit, so codes from 32768 up arrive negative: -3913 + 65536 =
            // 61623.
            const auto unit = static_cast<char16_t>(number < 0 ? number + 65536 : number);
            if (unit >= 32 || unit == '\t')
                AddText(QString(QChar(unit)));
            m_pendingSkip = a.unicodeSkip;
        }
    }

    void Parse() {
        const size_t n = m_rtf.size();
        size_t i = 0;
        while (i < n) {
            const unsigned char c = static_cast<unsigned char>(m_rtf[i]);
            if (c == '{') {
                m_stack.push_back(m_state);
                m_pendingSkip = 0;
                ++i;
            } else if (c == '}') {
                // Catches a font name closed by a brace instead of a semicolon. After a semicolon
                // the name is already empty, and emplace leaves an entry stored under that number
                // alone.
                if (m_state.table == 1 && !m_fontName.trimmed().isEmpty())
                    m_fonts.emplace(m_fontNumber, m_fontName.trimmed());
                if (!m_stack.empty()) {
                    m_state = m_stack.back();
                    m_stack.pop_back();
                }
                m_pendingSkip = 0;
                ++i;
            } else if (c == '\\') {
                ++i;
                if (i >= n)
                    break;
                const char next = m_rtf[i];
                if (next == '\'') {
                    int value = 0;
                    size_t digits = 0;
                    for (++i; digits < 2 && i < n && std::isxdigit(static_cast<unsigned char>(m_rtf[i])); ++i, ++digits)
                        value = value * 16 + (std::isdigit(static_cast<unsigned char>(m_rtf[i]))
                                                  ? m_rtf[i] - '0'
                                                  : std::tolower(static_cast<unsigned char>(m_rtf[i])) - 'a' + 10);
                    if (digits == 2)
                        AddByte(static_cast<unsigned char>(value));
                } else if (next == '\\' || next == '{' || next == '}') {
                    AddByte(static_cast<unsigned char>(next));
                    ++i;
                } else if (next == '*') {
                    // The whole group is skipped whatever word follows, until its closing brace
                    // restores the state.
                    m_state.skip = true;
                    ++i;
                } else if (next == '~') {
                    AddText(QString(QChar(0xA0)));
                    ++i;
                } else if (next == '\n' || next == '\r') {
                    // A backslash before a line end counts as \par. Of a CR LF pair, the line feed
                    // is left to the branch for bare line ends, so one paragraph ends and not two.
                    if (!m_state.skip && m_state.table == 0)
                        EndParagraph();
                    ++i;
                } else if (std::isalpha(static_cast<unsigned char>(next))) {
                    std::string word;
                    while (i < n && std::isalpha(static_cast<unsigned char>(m_rtf[i])) && word.size() < 32)
                        word += m_rtf[i++];
                    bool negative = false;
                    if (i < n && m_rtf[i] == '-')
                        negative = true, ++i;
                    bool hasNumber = false;
                    long long number = 0;
                    while (i < n && std::isdigit(static_cast<unsigned char>(m_rtf[i]))) {
                        hasNumber = true;
                        if (number < 1000000000)
                            number = number * 10 + (m_rtf[i] - '0');
                        ++i;
                    }
                    // One blank after a control word only separates it from the text and is eaten;
                    // a second blank is text.
                    if (i < n && m_rtf[i] == ' ')
                        ++i;
                    ControlWord(word, hasNumber, static_cast<int>(negative ? -number : number));
                } else {
                    ++i; // another control symbol: nothing the control shows
                }
            } else if (c == '\r' || c == '\n' || c == 0) {
                ++i;
            } else {
                AddByte(c);
                ++i;
            }
        }
    }

    const std::string& m_rtf;
    RtfAttributes m_state;
    std::vector<RtfAttributes> m_stack;
    RtfParagraph m_paragraph;
    std::vector<RtfParagraph> m_paragraphs;
    std::map<int, QString> m_fonts;
    int m_defaultFont = 0;
    int m_fontNumber = 0;
    QString m_fontName;
    std::vector<QColor> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;
    // Kept outside RtfAttributes because a brace ends the skip instead of saving it.
    int m_pendingSkip = 0;
};

// The family a format shows: its own, else the document's default.
QString FamilyOf(const QTextCharFormat& format, const QTextDocument& document) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document.defaultFont().family();
}

int HalfPointsOf(const QTextCharFormat& format, const QTextDocument& document) {
    // Qt gives 0 for a format without a size and -1 for a font set in pixels, hence the two
    // fallbacks. 10.5 points give 21, and the minimum of 1 matters because ControlWord ignores
    // \fs0.
    double points = format.fontPointSize();
    if (!(points > 0))
        points = document.defaultFont().pointSizeF();
    if (!(points > 0))
        points = kDefaultHalfPoints / 2.0;
    return std::max(1, static_cast<int>(std::lround(points * 2)));
}

QColor ColourOf(const QTextCharFormat& format) {
    if (format.foreground().style() == Qt::NoBrush)
        return QColor(Qt::black);
    return format.foreground().color();
}

void AppendEscaped(std::string& out, const QString& text) {
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        if (code == '\\' || code == '{' || code == '}')
            out += HexEscape(static_cast<unsigned char>(code));
        else if (code == '\t')
            out += "\\tab ";
        else if (code == QChar::LineSeparator)
            out += "\\line ";
        else if (code >= 32 && code < 127)
            out += static_cast<char>(code);
        else if (code < 32 || code == 127)
            continue;
        else {
            const std::string single = platform::Utf8ToWindows1252(QString(unit).toStdString());
            if (single.size() == 1 && single != "?")
                out += HexEscape(static_cast<unsigned char>(single[0]));
            else
                out += "\\u" + std::to_string(static_cast<int16_t>(code)) + "?";
        }
    }
}

} // namespace

void LoadRtfIntoDocument(const std::string& rtf, QTextDocument& document) {
    RtfDocumentReader(rtf).Read(document);
}

// The body is built first because the font and colour tables fill up while the blocks are walked,
// yet they have to stand ahead of the text that uses their numbers.
std::string DocumentToRtf(const QTextDocument& document) {
    std::vector<QString> fonts;
    std::vector<QColor> colours; // after the automatic entry 0
    auto fontIndex = [&](const QString& family) {
        const auto found = std::find(fonts.begin(), fonts.end(), family);
        if (found != fonts.end())
            return static_cast<int>(found - fonts.begin());
        fonts.push_back(family);
        return static_cast<int>(fonts.size() - 1);
    };
    auto colourIndex = [&](const QColor& colour) {
        // Black maps to the automatic entry, so other colours are numbered from 1. rgb() leaves
        // out alpha, and colours that differ only there share an entry.
        if (colour.rgb() == QColor(Qt::black).rgb())
            return 0;
        for (size_t k = 0; k < colours.size(); ++k)
            if (colours[k].rgb() == colour.rgb())
                return static_cast<int>(k + 1);
        colours.push_back(colour);
        return static_cast<int>(colours.size());
    };
    // Registered first so that the default family gets number 0, the one \deff0 names.
    fontIndex(document.defaultFont().family());

    std::string body;
    auto attributes = [&](const QTextCharFormat& format) {
        std::string out = "\\plain\\f" + std::to_string(fontIndex(FamilyOf(format, document))) + "\\fs" +
                          std::to_string(HalfPointsOf(format, document));
        const int colour = colourIndex(ColourOf(format));
        if (colour > 0)
            out += "\\cf" + std::to_string(colour);
        if (format.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (format.fontItalic())
            out += "\\i";
        if (format.fontUnderline())
            out += "\\ul";
        // The blank ends the last control word; without it \fs24 followed by the text "5" would
        // read as \fs245.
        return out + " ";
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        body += "\\pard";
        body += alignment == Qt::AlignHCenter ? "\\qc " : alignment == Qt::AlignRight ? "\\qr " : "\\ql ";
        bool anyText = false;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.isValid() || part.text().isEmpty())
                continue;
            body += attributes(part.charFormat());
            AppendEscaped(body, part.text());
            anyText = true;
        }
        if (!anyText)
            body += attributes(block.charFormat());
        // The last block gets its \par too. Read adds no paragraph after it, so the number of
        // blocks survives a round trip.
        body += "\\par ";
    }

    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (size_t k = 0; k < fonts.size(); ++k) {
        std::string name;
        AppendEscaped(name, fonts[k]);
        rtf += "{\\f" + std::to_string(k) + "\\fnil " + name + ";}";
    }
    rtf += "}";
    if (!colours.empty()) {
        // The bare semicolon is the automatic entry 0. With red as the only colour the table reads
        // ;\red255\green0\blue0; and the text uses \cf1.
        rtf += "{\\colortbl ;";
        for (const QColor& colour : colours)
            rtf += "\\red" + std::to_string(colour.red()) + "\\green" + std::to_string(colour.green()) + "\\blue" +
                   std::to_string(colour.blue()) + ";";
        rtf += "}";
    }
    rtf += body + "}";
    return rtf;
}
