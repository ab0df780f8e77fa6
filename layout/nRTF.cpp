// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nRTF.h"

#include "base/bbase.h"
#include "links/nToken.h"
#include "platform/CanvasFont.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "styles/nMeta.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// Lays out RTF text in lines, replaces tokens such as "<name>" by their values and draws the
// result into a metafile. RenderRtf prepares the page and hands the file's bytes to RtfRenderer,
// which collects characters with their attributes until a paragraph ends, breaks them into words,
// gathers these in a line and draws it. RtfTokenFile is read when a token is laid out, so it must
// be set before rendering. RtfContinuationY is a second result, overwritten by the next rendering.
std::string RtfTokenFile;
// Top of the line that follows the last requested one, in pen units divided by 100; -99 when the
// text ended before it.
double RtfContinuationY = -99;

namespace {

constexpr int kDefaultHalfPoints = 24;
constexpr size_t kFontNameLimit = 40;
// Further colour entries are dropped, and a "\cf" number beyond the stored ones gives colour 0.
constexpr size_t kColourLimit = 21;

int UnitsOfHalfPoints(int halfPoints) {
    // A half point is 1/144 inch, or 17.64 hundredths of a millimetre, so the default 24 half
    // points (12 points) become 423 units.
    return static_cast<int>(std::lround(17.638888888 * halfPoints));
}

// One laid-out character and the attributes it is drawn with.
struct RtfChar {
    char character = ' ';
    int font = 0;
    int height = 0;
    platform::ColourRef colour = 0;
    int width = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Colour is left out on purpose: OutputLine sets it for each character and uses this test just to
// avoid selecting the same font again.
bool SameLook(const RtfChar& a, const RtfChar& b) {
    return a.font == b.font && a.height == b.height && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline;
}

// One object serves one rendering: fonts, colours, pen position and line number build up during
// Read and are not reset. The canvas is held by reference and must outlive the object. Line
// numbers start at 0, and a first line of -1 means that every line is drawn.
class RtfRenderer {
public:
    RtfRenderer(platform::DeviceContext& canvas, int width, int firstLine, int lastLine, bool wrap)
        : m_canvas(canvas), m_width(width), m_firstLine(firstLine), m_lastLine(lastLine), m_wrap(wrap) {
        m_current.height = UnitsOfHalfPoints(kDefaultHalfPoints);
    }

    void Read(const std::string& data) {
        m_data = &data;
        const size_t n = data.size();
        size_t i = 0;
        while (i < n) {
            const char c = data[i];
            // Raw line breaks in RTF source carry no meaning; paragraphs end with "\par".
            if (c == '\r' || c == '\n' || c == '\0') {
                ++i;
            } else if (c == '\\') {
                i = ControlWord(i + 1);
            } else if (c == '{') {
                // Until the first "\pard" the text counts as header: groups save nothing and
                // characters are dropped, which keeps font names and document information off the
                // page.
                if (!m_header)
                    m_saved.push_back(m_current);
                ++i;
            } else if (c == '}') {
                // A surplus closing brace finds the stack empty and is ignored.
                if (!m_header && !m_saved.empty()) {
                    m_current = m_saved.back();
                    m_saved.pop_back();
                }
                ++i;
            } else {
                if (!m_header)
                    Append(c);
                ++i;
            }
        }
        // A last paragraph without "\par" is laid out as well.
        if (!m_paragraph.empty())
            EndParagraph();
    }

    double PenY() const { return m_penY; }
    int HeightUsed() const {
        // Takes back the half line that each empty paragraph at the end added. With a line height
        // of 500, one line of text and two empty paragraphs put the pen at 500 + 250 + 500 = 1250,
        // and the height used is 750.
        return static_cast<int>(std::lround(m_penY - m_trailingEmpty * (m_lastHeight / 2.0)));
    }
    int WidestLine() const { return m_widest; }
    const std::vector<double>& LineTops() const { return m_lineTops; }

private:
    void Append(char c) {
        // The attributes are copied per character, so later control words do not alter text
        // already collected. The width stays 0 until Measure.
        RtfChar record = m_current;
        record.character = c;
        m_paragraph.push_back(record);
    }

    // The control word after a backslash at `i`; the index after it.
    size_t ControlWord(size_t i) {
        const std::string& data = *m_data;
        const size_t n = data.size();
        // A byte given in hexadecimal: "\'E9" appends the character 233. If the text ends before
        // both digits, reading stops.
        if (i < n && data[i] == '\'') {
            if (i + 2 >= n)
                return n;
            const std::string pair = data.substr(i + 1, 2);
            if (!m_header)
                Append(static_cast<char>(HexPairValue(pair)));
            return i + 3;
        }
        // A control word is its letters and a signed number; a backslash before another one, "{"
        // or "}" stands for that character, and a group that opens with "\*" holds nothing to draw.
        if (i < n && (data[i] == '\\' || data[i] == '{' || data[i] == '}')) {
            if (!m_header)
                Append(data[i]);
            return i + 1;
        }
        // The answer is the closing brace itself, not the index after it, so Read still sees it
        // and restores the attributes saved at the opening one.
        if (i < n && data[i] == '*')
            return EndOfGroup(i + 1);
        // Other control symbols, such as "\~" or "\-", are skipped and draw nothing.
        if (i < n && !std::isalpha(static_cast<unsigned char>(data[i])))
            return i + 1;
        std::string word;
        while (i < n && std::isalpha(static_cast<unsigned char>(data[i])) && word.size() < 32)
            word += data[i++];
        // A minus belongs to the word if a digit follows; otherwise it is text.
        if (i < n && data[i] == '-' && i + 1 < n && std::isdigit(static_cast<unsigned char>(data[i + 1])))
            word += data[i++];
        // Digits after the ninth are consumed but not kept, so an overlong number neither shows up
        // as text nor grows without bound.
        for (size_t digits = 0; i < n && std::isdigit(static_cast<unsigned char>(data[i])); ++i)
            if (++digits <= 9)
                word += data[i];
        // One blank ends the control word and belongs to it; a second one is text.
        if (i < n && data[i] == ' ')
            ++i;
        return Act(word, i);
    }

    // The index of the brace that closes the group the index lies in (or the end).
    size_t EndOfGroup(size_t i) const {
        const std::string& data = *m_data;
        int depth = 0;
        for (; i < data.size(); ++i) {
            // Skips the escaped character as well, so "\{" and "\}" do not change the depth.
            if (data[i] == '\\')
                ++i;
            else if (data[i] == '{')
                ++depth;
            else if (data[i] == '}' && depth-- == 0)
                return i;
        }
        return data.size();
    }

    // Reads the number that starts at `prefix`: "fs24" with prefix 2 gives 24. It answers false
    // and leaves `number` alone when no digit stands there, so longer words with the same
    // beginning do not match. Values are capped at 1000000.
    static bool NumberAfter(const std::string& word, size_t prefix, int& number) {
        if (word.size() <= prefix)
            return false;
        size_t k = prefix;
        const bool negative = word[k] == '-';
        if (negative)
            ++k;
        if (k >= word.size() || !std::isdigit(static_cast<unsigned char>(word[k])))
            return false;
        long long value = 0;
        for (; k < word.size() && std::isdigit(static_cast<unsigned char>(word[k])); ++k)
            value = std::min<long long>(value * 10 + (word[k] - '0'), 1000000);
        number = static_cast<int>(negative ? -value : value);
        return true;
    }

    // Applies one control word, its number included, to the current attributes; "b0" is therefore
    // a word of its own. The two tables are read here as a whole and return the index after them.
    size_t Act(const std::string& word, size_t i) {
        int number = 0;
        if (word == "b")
            m_current.bold = true;
        else if (word == "b0")
            m_current.bold = false;
        else if (word == "i")
            m_current.italic = true;
        else if (word == "i0")
            m_current.italic = false;
        else if (word == "ul")
            m_current.underline = true;
        else if (word == "ul0")
            m_current.underline = false;
        else if (word == "plain") {
            // The height is not reset: "\plain" keeps the size set by the last "\fs".
            m_current.bold = m_current.italic = m_current.underline = false;
            m_current.colour = 0;
            m_current.font = m_defaultFont;
        } else if (word == "pard") {
            m_alignment = 0;
            // The first "\pard" ends the header and starts the body with 12 points, font 0 and
            // black. The single saved entry stands for the group that encloses the whole document
            // and was opened while nothing was being saved.
            if (m_header) {
                m_header = false;
                m_current.bold = m_current.italic = false;
                m_current.height = UnitsOfHalfPoints(kDefaultHalfPoints);
                m_current.font = 0;
                m_current.colour = 0;
                m_saved.clear();
                m_saved.push_back(m_current);
            }
        } else if (word == "ql")
            m_alignment = 0;
        else if (word == "qc")
            m_alignment = 1;
        else if (word == "qr")
            m_alignment = 2;
        else if (word == "par")
            EndParagraph();
        else if (word.rfind("fs", 0) == 0 && NumberAfter(word, 2, number))
            m_current.height = UnitsOfHalfPoints(std::clamp(number, 1, 3276));
        else if (word.rfind("deff", 0) == 0 && NumberAfter(word, 4, number))
            m_defaultFont = number;
        else if (word.rfind("cf", 0) == 0 && NumberAfter(word, 2, number))
            m_current.colour = number > 0 && static_cast<size_t>(number) <= m_colours.size()
                                   ? m_colours[static_cast<size_t>(number) - 1]
                                   : 0;
        else if (word.size() > 1 && word[0] == 'f' && std::isdigit(static_cast<unsigned char>(word[1])) &&
                 NumberAfter(word, 1, number))
            m_current.font = number;
        else if (word == "colortbl")
            return ColourTable(i);
        else if (word == "fonttbl")
            return FontTable(i);
        // Words without a branch above change nothing, and since they are already consumed they
        // leave no text behind.
        return i;
    }

    // Colour entries up to the closing brace: each "\red", "\green", "\blue" number ends at ";"
    // or a backslash; an entry is stored when its blue is read.
    size_t ColourTable(size_t i) {
        const std::string& data = *m_data;
        // Red and green wait here for their blue: "\red255\green0\blue0;" stores one entry at the
        // blue. The lone ";" that usually opens the table stores nothing, which is why "\cf1"
        // means element 0.
        int red = 0, green = 0;
        while (i < data.size() && data[i] != '}') {
            if (data[i] == '\\') {
                size_t k = i + 1;
                std::string name;
                while (k < data.size() && std::isalpha(static_cast<unsigned char>(data[k])))
                    name += data[k++];
                int value = 0;
                // Capped at 255 after each digit, so a long number cannot overflow.
                while (k < data.size() && std::isdigit(static_cast<unsigned char>(data[k])))
                    value = std::min(value * 10 + (data[k++] - '0'), 255);
                if (name == "red")
                    red = value;
                else if (name == "green")
                    green = value;
                else if (name == "blue" && m_colours.size() < kColourLimit)
                    m_colours.push_back(platform::RgbColour(red, green, value));
                i = k;
            } else {
                ++i;
            }
        }
        return i < data.size() ? i + 1 : i;
    }

    // Font entries up to the closing brace: each group's name follows its first blank, without
    // the ";" and "}" at its end.
    size_t FontTable(size_t i) {
        const std::string& data = *m_data;
        while (i < data.size() && data[i] != '}') {
            if (data[i] != '{') {
                ++i;
                continue;
            }
            const size_t start = i;
            // Braces are counted because an entry may hold inner groups, whose closing brace must
            // not end it.
            int depth = 0;
            for (; i < data.size(); ++i) {
                if (data[i] == '{')
                    ++depth;
                else if (data[i] == '}' && --depth == 0)
                    break;
            }
            // An entry without its closing brace is dropped, and the index is then at the end of
            // the data.
            if (i >= data.size())
                break;
            // "{\f0\fswiss Arial;}" has 19 characters with the blank at 11; taking 19 - 11 - 3 = 5
            // characters after it gives "Arial".
            const std::string entry = data.substr(start, i - start + 1);
            const size_t blank = entry.find(' ');
            std::string name;
            if (blank != std::string::npos && entry.size() - blank - 1 >= 2)
                name = entry.substr(blank + 1, entry.size() - blank - 3);
            name.erase(std::remove_if(name.begin(), name.end(),
                                      [](char c) { return c == '\r' || c == '\n' || c == '\0'; }),
                       name.end());
            // The name is stored by its place in the table; the number in its "\f" word is not
            // read, so "\f2" means the third entry. Entries without a name are stored too, to keep
            // the places. The cut falls on Windows-1252 bytes, before conversion, and so cannot
            // split a UTF-8 character.
            m_fonts.push_back(name.substr(0, kFontNameLimit));
            ++i;
        }
        return i < data.size() ? i + 1 : i;
    }

    std::string FontName(int index) const {
        // A number outside the table or an entry without a name falls back to Arial.
        if (index >= 0 && static_cast<size_t>(index) < m_fonts.size() && !m_fonts[static_cast<size_t>(index)].empty())
            return platform::Windows1252ToUtf8(m_fonts[static_cast<size_t>(index)]);
        return "Arial";
    }

    platform::FontSpec FontOf(const RtfChar& c) const {
        return CreateRtfFont(c.height, c.bold, c.italic, FontName(c.font), c.underline);
    }

    static std::string Glyph(char c) { return platform::Windows1252ToUtf8(std::string(1, c)); }

    // Stores the character's width and also keeps its height in m_lastHeight, by which OutputLine
    // and EndParagraph move the pen.
    void Measure(RtfChar& c) {
        const platform::CanvasSize size = platform::MeasureText(FontOf(c), Glyph(c.character));
        c.width = size.width;
        m_lastHeight = size.height;
    }

    static int WidthOf(const std::vector<RtfChar>& chars) {
        int width = 0;
        for (const RtfChar& c : chars)
            width += c.width;
        return width;
    }

    // Takes a copy, since measuring fills in the widths. A word that would reach the page width
    // starts a new line: 9000 + 1000 on a width of 10000 already breaks. On an empty line a word
    // is placed whole, however wide it is.
    void LayOutWord(std::vector<RtfChar> word) {
        if (word.empty())
            return;
        for (RtfChar& c : word)
            Measure(c);
        if (m_wrap && !m_line.empty() && WidthOf(m_line) + WidthOf(word) >= m_width)
            OutputLine();
        m_line.insert(m_line.end(), word.begin(), word.end());
    }

    void LayOutBlank(const RtfChar& blank) {
        // Blanks at the start of a line are dropped, so a line begun by wrapping is not indented.
        if (m_line.empty())
            return;
        RtfChar c = blank;
        c.character = ' ';
        // The blank is measured in the font of the character laid out last.
        RtfChar last = m_line.back();
        last.character = ' ';
        c.width = platform::MeasureText(FontOf(last), " ").width;
        m_line.push_back(c);
    }

    void LayOutToken(const std::vector<RtfChar>& word) {
        std::string name;
        // Leaves out the first and last character, the angle brackets.
        for (size_t k = 1; k + 1 < word.size(); ++k)
            name += word[k].character;
        const std::string utf8Name = platform::Windows1252ToUtf8(name);
        // A user's token comes first; the general expansion is asked when that gives an empty
        // value.
        std::string value = UserTokenValue(RtfTokenFile, "tokens", utf8Name);
        if (value.empty())
            value = ExpandToken(RtfTokenFile, "", "<" + utf8Name + ">");
        const std::string bytes = platform::Utf8ToWindows1252(value);
        // The whole value takes the look of the first character inside the brackets, which exists
        // because IsToken asks for more than two characters.
        const RtfChar look = word[1];
        std::vector<RtfChar> part;
        for (const char c : bytes) {
            // The value is split like ordinary text so that it can wrap, and "|" forces a new
            // line: "A|B" comes out on two lines.
            if (c == ' ' || c == '|') {
                LayOutWord(part);
                part.clear();
                if (c == '|')
                    OutputLine();
                else {
                    RtfChar blank = look;
                    LayOutBlank(blank);
                }
                continue;
            }
            RtfChar record = look;
            record.character = c;
            part.push_back(record);
        }
        LayOutWord(part);
    }

    static bool IsToken(const std::vector<RtfChar>& word) {
        // "<>" is too short to be a token and is drawn as it stands.
        return word.size() > 2 && word.front().character == '<' && word.back().character == '>';
    }

    void FinishWord(std::vector<RtfChar>& word) {
        if (IsToken(word))
            LayOutToken(word);
        else
            LayOutWord(word);
        word.clear();
    }

    // Splits the paragraph into words, outputs what remains of the line and adds half a line of
    // space. An empty paragraph outputs no line, so it adds just that half line and no line
    // number.
    void EndParagraph() {
        std::vector<RtfChar> word;
        bool anyText = false;
        for (const RtfChar& c : m_paragraph) {
            anyText = true;
            // A blank inside a word that opens with "<" belongs to it: a token may hold blanks.
            if (c.character == ' ' && (word.empty() || word.front().character != '<')) {
                FinishWord(word);
                LayOutBlank(c);
            } else {
                // The test after each character lets a token end at its ">", so text that follows
                // without a blank starts a new word.
                word.push_back(c);
                if (IsToken(word))
                    FinishWord(word);
            }
        }
        // A "<" that is never closed ends up here and is laid out as one plain word, blanks
        // included.
        FinishWord(word);
        if (!m_line.empty())
            OutputLine();
        m_paragraph.clear();
        if (anyText)
            m_trailingEmpty = 0;
        else
            ++m_trailingEmpty;
        m_penY += m_lastHeight / 2.0;
    }

    bool Drawn() const { return m_firstLine == -1 || (m_lineNumber >= m_firstLine && m_lineNumber <= m_lastLine); }

    // Places the collected line, draws it if it lies in the requested range and empties it. Lines
    // outside the range still move the pen, count and have their tops recorded, so a line has the
    // same number and position whichever range is asked for.
    void OutputLine() {
        const double top = m_penY;
        m_lineTops.push_back(top / 100.0);
        // The line after the last requested one shows where the text goes on.
        if (m_lineNumber == m_lastLine + 1)
            RtfContinuationY = top / 100.0;
        // The pen moves before drawing because the text is aligned on its baseline, which is put
        // at the bottom of the line.
        m_penY += m_lastHeight;
        const int baseline = static_cast<int>(std::lround(m_penY));
        const int lineWidth = WidthOf(m_line);
        m_widest = std::max(m_widest, lineWidth);
        // With a width of 10000 and a line of 4000, centring starts at 3000 and right alignment at
        // 6000.
        int x = m_alignment == 1 ? (m_width - lineWidth) / 2 : m_alignment == 2 ? m_width - lineWidth : 0;
        if (Drawn()) {
            // A line that consists of a single "-" becomes a rule across the full width, half a
            // line height below the baseline.
            if (m_line.size() == 1 && m_line[0].character == '-') {
                const int y = baseline + m_lastHeight / 2;
                m_canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 0, m_line[0].colour});
                m_canvas.MoveTo(0, y);
                m_canvas.LineTo(m_width, y);
            } else {
                const RtfChar* previous = nullptr;
                for (const RtfChar& c : m_line) {
                    if (!previous || !SameLook(*previous, c))
                        m_canvas.SelectFont(FontOf(c));
                    m_canvas.SetTextColour(c.colour);
                    if (c.character != ' ')
                        m_canvas.TextOut(x, baseline, Glyph(c.character));
                    // Advances by the measured width, so the drawn positions agree with those used
                    // for wrapping and alignment.
                    x += c.width;
                    previous = &c;
                }
            }
        }
        ++m_lineNumber;
        m_line.clear();
    }

    platform::DeviceContext& m_canvas;
    const std::string* m_data = nullptr;
    int m_width;
    int m_firstLine;
    int m_lastLine;
    bool m_wrap;
    RtfChar m_current;
    std::vector<RtfChar> m_saved; // one entry per open group
    std::vector<std::string> m_fonts;
    std::vector<platform::ColourRef> m_colours;
    int m_defaultFont = 0;
    int m_alignment = 0; // 0 left, 1 centre, 2 right
    bool m_header = true;
    double m_penY = 0;
    int m_lineNumber = 0;
    std::vector<RtfChar> m_paragraph;
    std::vector<RtfChar> m_line;
    int m_lastHeight = 0;
    int m_widest = 0;
    int m_trailingEmpty = 0;
    std::vector<double> m_lineTops;
};

// Writes each top as the eight bytes of a double, lowest byte first whatever the machine's byte
// order; 1.0 ends in the bytes F0 3F.
std::string LineFileBytes(const std::vector<double>& tops) {
    std::string bytes;
    bytes.reserve(tops.size() * 8);
    for (const double top : tops) {
        uint64_t bits = 0;
        std::memcpy(&bits, &top, sizeof bits);
        for (int k = 0; k < 8; ++k)
            bytes += static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
    return bytes;
}

} // namespace

platform::FontSpec CreateRtfFont(int height, bool bold, bool italic, const std::string& fontName, bool underline) {
    platform::FontSpec font;
    // Negative whichever sign comes in; in the Windows font convention that asks for a character
    // height rather than a cell height.
    font.height = -std::abs(height);
    font.weight = bold ? 700 : 400;
    font.italic = italic;
    font.underline = underline;
    font.face = fontName;
    return font;
}

// `height` and `width` go in as the page size in hundredths of a millimetre and come out as the
// height used and the widest line. They are changed after both files are saved, so a false answer
// leaves them as they were.
bool RenderRtf(const std::string& rtfFile, const std::string& metafileFile, const std::string& lineFile,
               int lastLine, int firstLine, int32_t background, int wrap, int& height, int& width) {
    const std::optional<std::string> data = platform::ReadWholeFile(rtfFile);
    if (!data || width <= 0 || height <= 0)
        return false;
    RtfContinuationY = -99;
    const std::unique_ptr<Tmeta> page = Tmeta::CreateForScreen();
    page->Scale = 10;
    page->MappingKind = 1;
    page->Width = width / 10.0;
    page->Height = height / 10.0;
    platform::DeviceContext& canvas = page->PageCanvas();
    canvas.SetTextColour(0);
    canvas.SelectPen(platform::DeviceContext::BlackPen());
    canvas.SelectBrush(platform::DeviceContext::WhiteBrush());
    // Clipping limits what is drawn, not the layout, so the height returned may exceed the page.
    canvas.IntersectClipRect(0, 0, width, height);
    canvas.SetTextAlign(platform::AlignBaseline);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    // -1 means no background. The rectangle is one unit larger each way because its right and
    // bottom edges are not part of the fill, and the default pen and brush are put back
    // afterwards.
    if (background != -1) {
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, static_cast<platform::ColourRef>(background)});
        canvas.Rectangle(0, 0, width + 1, height + 1);
        canvas.SelectPen(platform::DeviceContext::BlackPen());
        canvas.SelectBrush(platform::DeviceContext::WhiteBrush());
    }
    canvas.SelectFont(CreateRtfFont(UnitsOfHalfPoints(kDefaultHalfPoints), false, false, "Arial", false));

    RtfRenderer renderer(canvas, width, firstLine, lastLine, wrap == 1);
    renderer.Read(*data);
    if (!page->SavePage(metafileFile))
        return false;
    // The metafile is already in place at this point and stays there if the line file fails.
    if (!lineFile.empty() && !platform::ReplaceFileContent(lineFile, LineFileBytes(renderer.LineTops())))
        return false;
    height = renderer.HeightUsed();
    width = renderer.WidestLine();
    return true;
}

int RenderRtfToFile(const std::string& rtfFile, const std::string& metafileFile, const std::string& lineFile,
                    int height, int width) {
    // The parameters are copies that RenderRtf overwrites, so `height` now holds the height used;
    // 0 means failure.
    if (!RenderRtf(rtfFile, metafileFile, lineFile, 0, -1, -1, 1, height, width))
        return 0;
    return height;
}

int RenderRtfLines(const std::string& rtfFile, const std::string& metafileFile, int width, int lastLine,
                   int firstLine, int height) {
    if (!RenderRtf(rtfFile, metafileFile, "", lastLine, firstLine, -1, 1, height, width))
        return 0;
    return height;
}

int MeasureRtfHeight(const std::string& rtfFile, int width) {
    const std::string scratch = TempDataFolder + "temp.zzz";
    // The page height of 10000 does not limit the result, as the layout runs on below the page.
    // The drawing itself is not wanted, so its file is deleted again, also after a failure.
    const int height = RenderRtfToFile(rtfFile, scratch, "", 10000, width);
    DeleteFileIfThere(scratch);
    return height;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any other character counts as 0, so a damaged "\'G1" gives byte 1 instead of stopping the
    // rendering.
    return 0;
}

uint8_t HexPairValue(const std::string& text) {
    if (text.size() < 2)
        return 0;
    // "E9" gives 14 * 16 + 9 = 233; characters after the second are ignored.
    return static_cast<uint8_t>(HexDigitValue(text[0]) * 16 + HexDigitValue(text[1]));
}

std::string ByteToHex(uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    // The high half comes first, so 233 gives "E9", which HexPairValue turns back into the same
    // byte.
    return std::string{digits[byte >> 4], digits[byte & 15]};
}
