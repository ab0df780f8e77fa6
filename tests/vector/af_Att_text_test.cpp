// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of attribute trees and the attribute document file.
#include "vector/af_Att.h"

#include "data/ad_base.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/AttributeSample.h"
#include "tests/vector/AttributeTrees.h"
#include "vector/af_Att_textNumbers.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using attsample::ExpectSameTree;

namespace {

// Calls the writer on the node alone, so the lines carry neither line ends nor the enclosing
// Kartolo element. Document() adds both before the lines can be read back as a file.
std::vector<std::string> LinesOf(const Tatt& node) {
    std::vector<std::string> lines;
    TattXML().WriteNode(node, lines);
    return lines;
}

// Reads the text (written to a file as it stands) below a fresh root.
bool ReadText(const std::string& text, Tatt& root) {
    // The folder has to outlive the read, so the temporary file is there for the whole ReadFile
    // call. ReadFile adds to the root it is given, which lets a caller pass a tree that already
    // has children.
    testsupport::TempFolder folder;
    return TattXML().ReadFile(root, folder.write("doc.ktxml", text));
}

// Builds the file form of the lines: CR LF after each one and a Kartolo element around them. That
// element leaves no node of its own, so a document of one written node gives a root with one
// child.
std::string Document(const std::vector<std::string>& lines) {
    std::string text = "<Kartolo>\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + "</Kartolo>\r\n";
}

// Both the whole number and the number plus a half are handed to the format, so "%d %g" gives
// pairs: from 1 to 2 the line is "1 1.5 2 2.5". A format that uses fewer arguments is fine too, as
// printf ignores the surplus ones.
std::string NumberLine(int from, int to, const char* format) {
    std::string line;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            line += ' ';
        // 32 bytes hold the longest pair: 11 characters for an int, a blank and at most 13 for
        // "%g".
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, i, i + 0.5);
        line += buffer;
    }
    return line;
}

// The points are (1, 1.5), (2, 2.5) and so on, the same numbers NumberLine prints, so an expected
// line can be made without typing it out.
Txyvalues Pairs(int count) {
    Txyvalues list;
    for (int i = 1; i <= count; ++i)
        list.push_back({static_cast<double>(i), i + 0.5});
    return list;
}

// One case of the text form: how to fill a fresh node, the lines it has to give, and what the node
// read from those lines has to hold. Empty lines mean the node is not written at all; checkBack is
// then left null and must not be called.
struct TextFormRow {
    const char* label;
    std::function<void(Tatt&)> build;
    std::vector<std::string> lines;
    std::function<void(const Tatt&)> checkBack;
};

// Rows print as their label, so the test names stay the same from build to build.
void PrintTo(const TextFormRow& row, std::ostream* out) {
    *out << row.label;
}

// The fixture has no state of its own; each row gets its nodes from the test body, so rows can run
// in any order or alone.
class TattTextForm : public testing::TestWithParam<TextFormRow> {};

// The two directions are checked apart. Reading starts from the expected lines of the row and not
// from what the writer gave, so a mistake made alike in writer and reader cannot cancel out.
TEST_P(TattTextForm, WritesTheLinesAndReadsBack) {
    const TextFormRow& row = GetParam();
    Tatt node;
    row.build(node);
    EXPECT_EQ(LinesOf(node), row.lines);
    Tatt root;
    ASSERT_TRUE(ReadText(Document(row.lines), root));
    // Has to return before checkBack is reached: a row without lines holds a null function there,
    // and calling an empty std::function throws.
    if (row.lines.empty()) {
        EXPECT_EQ(root.Count(), 0);
        return;
    }
    // An assertion rather than an expectation, because Child(0) below needs a child to exist.
    ASSERT_EQ(root.Count(), 1);
    row.checkBack(root.Child(0));
}

// Compares type as well as name and text: an element that names no type has to come back as Text,
// not as a branch or a number.
void TextBack(const Tatt& node, const std::string& name, const std::string& text) {
    EXPECT_EQ(node.name, name);
    EXPECT_EQ(node.type, AttType::Text);
    EXPECT_EQ(node.AsText(), text);
}

// A TDateTime counts days, with the time as a fraction of a day, so a date and a time of day are
// joined by adding them.
TDateTime Moment() {
    return EncodeDate(2021, 3, 14) + EncodeTime(15, 9, 26);
}

// The rows go from names to text, lists, single values and branches. A label becomes part of the
// test name, so it has to be unique and made of letters and digits.
const TextFormRow kTextFormRows[] = {
    {"NameWithBlanks",
     [](Tatt& n) {
         // A blank is written as a single "_", since an XML name can hold no blank.
         n.name = "label x";
         n.SetText("a");
     },
     {"<label_x>a</label_x>"},
     [](const Tatt& n) { TextBack(n, "label x", "a"); }},
    {"NameWithUnderscore",
     [](Tatt& n) {
         // As "_" already stands for a blank, a real underscore has to be written as its code,
         // 005F; left as it is, "road_name" would come back as "road name".
         n.name = "road_name";
         n.SetText("a");
     },
     {"<road_x005F_name>a</road_x005F_name>"},
     [](const Tatt& n) { TextBack(n, "road_name", "a"); }},
    {"NameWithMarkupAndSlash",
     [](Tatt& n) {
         // Each character that may not stand in a name becomes "_x", four hexadecimal digits and
         // "_". Before the "e" two underscores meet: the first is the blank after "d", the second
         // opens _x003C_ for "<".
         n.name = "a/b=c&d <e>";
         n.SetText("a");
     },
     {"<a_x002F_b_x003D_c_x0026_d__x003C_e_x003E_>a</a_x002F_b_x003D_c_x0026_d__x003C_e_x003E_>"},
     [](const Tatt& n) { TextBack(n, "a/b=c&d <e>", "a"); }},
    {"NameWithLeadingBlanksAndLetters",
     [](Tatt& n) {
         // Two leading blanks written as "__" would look like the mark in front of a name that
         // cannot begin one, and would be lost on reading. So the first is written as _x0020_ and
         // the second as "_". The "ö" stands as it is, while U+0416 gets its code.
         n.name = "  Höhe \u0416";
         n.SetText("a");
     },
     {"<_x0020__Höhe__x0416_>a</_x0020__Höhe__x0416_>"},
     [](const Tatt& n) { TextBack(n, "  Höhe \u0416", "a"); }},

    {"NameWithLeadingDigit",
     [](Tatt& n) {
         // An XML name cannot begin with a digit, so "__" goes in front and is taken off again on
         // reading. An empty name, in the next row, is "__" alone.
         n.name = "3d";
         n.SetText("a");
     },
     {"<__3d>a</__3d>"},
     [](const Tatt& n) { TextBack(n, "3d", "a"); }},
    {"EmptyName",
     [](Tatt& n) { n.SetText("a"); },
     {"<__>a</__>"},
     [](const Tatt& n) { TextBack(n, "", "a"); }},
    {"TextWithCrLf",
     [](Tatt& n) {
         n.name = "t";
         // Line breaks inside a value are written as character references. Raw ones would be mixed
         // up with the line ends that lay out the file, and XML readers turn a raw CR LF into a
         // plain LF.
         n.SetText("a\r\nb");
     },
     {"<t>a&#13;&#10;b</t>"},
     [](const Tatt& n) { TextBack(n, "t", "a\r\nb"); }},
    {"TextWithLoneCrAndLf",
     [](Tatt& n) {
         n.name = "t";
         // Lone CR and lone LF each keep their own reference, so neither is widened to a pair. The
         // bar is written as &#124; because the reader takes a raw "||" for a line break.
         n.SetText("a\rb\nc|d");
     },
     {"<t>a&#13;b&#10;c&#124;d</t>"},
     [](const Tatt& n) { TextBack(n, "t", "a\rb\nc|d"); }},
    {"TextWithMarkup",
     [](Tatt& n) {
         n.name = "t";
         // The text holds a literal "&lt;". Its ampersand is escaped too, giving "&amp;lt;", so
         // one round of decoding brings back the four characters and not a "<". Quotes need no
         // escape between tags.
         n.SetText("a<b>&lt; & \"q\"");
     },
     {"<t>a&lt;b&gt;&amp;lt; &amp; \"q\"</t>"},
     [](const Tatt& n) { TextBack(n, "t", "a<b>&lt; & \"q\""); }},
    {"XyListOfOne",
     [](Tatt& n) {
         n.name = "xy";
         // A list with a single member has no count attribute. For pairs the type stays a list
         // even so, because "xy" has no single-value type to fall back to.
         n.SetXyList(Pairs(1));
     },
     {"<xy type=\"xy\">1 1.5</xy>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::XyList);
         EXPECT_EQ(n.ItemCount(), 1);
         EXPECT_EQ(n.ItemY(0), 1.5);
     }},
    {"XyListOfTwo",
     [](Tatt& n) {
         n.name = "xy";
         // With two pairs a count appears, but the numbers still stand on the line of the tags.
         n.SetXyList(Pairs(2));
     },
     {"<xy type=\"xy\" count=\"2\">1 1.5 2 2.5</xy>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::XyList);
         EXPECT_EQ(n.ItemX(1), 2);
     }},
    {"XyListOfTwelve",
     [](Tatt& n) {
         n.name = "xy";
         // A longer list puts its tags on lines of their own and breaks after ten numbers, that is
         // five pairs: 24 numbers give lines of 10, 10 and 4.
         n.SetXyList(Pairs(12));
     },
     {"<xy type=\"xy\" count=\"12\">", NumberLine(1, 5, "%d %g"), NumberLine(6, 10, "%d %g"),
      NumberLine(11, 12, "%d %g"), "</xy>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::XyList);
         ASSERT_EQ(n.ItemCount(), 12);
         EXPECT_EQ(n.ItemX(5), 6);
         EXPECT_EQ(n.ItemY(11), 12.5);
     }},
    {"XyzListOfFive",
     [](Tatt& n) {
         n.name = "z";
         // Points with three numbers break after twelve, so that a line ends with a whole point:
         // the 15 numbers here give four points and then one.
         n.SetXyzList({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}, {0, 0, 2}});
     },
     {"<z type=\"xyz\" count=\"5\">", "1 2 3 4 5 6 7 8 9 1 1 1", "0 0 2", "</z>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::XyzList);
         ASSERT_EQ(n.ItemCount(), 5);
         EXPECT_EQ(n.ItemZ(4), 2);
     }},
    {"IntListOfOneComesBackAsInteger",
     [](Tatt& n) {
         n.name = "n";
         // Type "integer" serves for a number and for a list, and the count tells them apart. A
         // list of one has no count, so it comes back as Integer; code that reads lists has to
         // accept that form as well.
         n.SetIntList({5});
     },
     {"<n type=\"integer\">5</n>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Integer);
         EXPECT_EQ(n.AsInteger(), 5);
     }},
    {"IntListOfTwelve",
     [](Tatt& n) {
         n.name = "n";
         // Twelve whole numbers stay on one line, where the list of twelve doubles below is broken
         // after ten.
         n.SetIntList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12});
     },
     {"<n type=\"integer\" count=\"12\">", "1 2 3 4 5 6 7 8 9 10 11 -12", "</n>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::IntList);
         EXPECT_EQ(n.ItemCount(), 12);
     }},
    {"DoubleListOfOneComesBackAsDouble",
     [](Tatt& n) {
         n.name = "d";
         // As with whole numbers, the single member comes back as a plain Double. List members
         // drop trailing zeros, so this is "2.25" and not "2.250000".
         n.SetDoubleList({2.25});
     },
     {"<d type=\"double\">2.25</d>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Double);
         EXPECT_EQ(n.AsDouble(), 2.25);
     }},
    {"DoubleListOfTwelve",
     [](Tatt& n) {
         n.name = "d";
         // List members are rounded to six decimals, so 1.1234567 is written as 1.123457, and
         // zeros at the end are left off. What is read back is the rounded number, which is why
         // just the type and the count are compared.
         n.SetDoubleList({0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1.1234567});
     },
     {"<d type=\"double\" count=\"12\">", "0.5 1 2 3 4 5 6 7 8 9", "10 1.123457", "</d>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::DoubleList);
         EXPECT_EQ(n.ItemCount(), 12);
     }},
    {"BooleanTrue",
     [](Tatt& n) {
         n.name = "b";
         n.SetBoolean(true);
     },
     {"<b type=\"boolean\">yes</b>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Boolean);
         EXPECT_TRUE(n.AsBoolean());
     }},
    {"BooleanFalse",
     [](Tatt& n) {
         n.name = "b";
         n.SetBoolean(false);
     },
     {"<b type=\"boolean\">no</b>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Boolean);
         EXPECT_FALSE(n.AsBoolean());
     }},
    {"DateTimeToTheSecond",
     [](Tatt& n) {
         n.name = "when";
         // The added 0.4 of a second is beyond what the text holds and has to vanish. The value
         // read is compared with Moment() itself, within 1e-9 of a day, which is less than a tenth
         // of a millisecond.
         n.SetDateTime(Moment() + 0.4 / 86400);
     },
     {"<when type=\"datetime\">14/03/2021 15:09:26</when>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::DateTime);
         EXPECT_NEAR(n.AsDateTime(), Moment(), 1e-9);
     }},
    {"DoubleWithSixDecimals",
     [](Tatt& n) {
         n.name = "area";
         // A single double keeps all six decimals, trailing zero included, unlike the members of a
         // list. The digits past the sixth are lost, so the value read is exactly 1234.56789.
         n.SetDouble(1234.56789012);
     },
     {"<area type=\"double\">1234.567890</area>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Double);
         EXPECT_EQ(n.AsDouble(), 1234.56789);
     }},
    {"Word",
     [](Tatt& n) {
         n.name = "w";
         // 65535 is the largest value of 16 bits; it has to come back without turning negative.
         n.SetWord(65535);
     },
     {"<w type=\"word\">65535</w>"},
     [](const Tatt& n) { EXPECT_EQ(n.AsWord(), 65535); }},
    {"WideText",
     [](Tatt& n) {
         n.name = "caption";
         // The count is that of the decoded text: six characters in the first word, CR, LF and one
         // Cyrillic letter make 9. It counts neither UTF-8 bytes, which would be 11, nor the
         // characters of the references.
         n.SetWideText(u"Stra\u00dfe\r\n\u0416");
     },
     {"<caption type=\"widestring\" count=\"9\">Straße&#13;&#10;Ж</caption>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::WideText);
         EXPECT_EQ(n.AsWideText(), u"Stra\u00dfe\r\n\u0416");
     }},
    {"Date",
     [](Tatt& n) {
         n.name = "d";
         // The value is stored as the eight bytes of a day number and written with the day before
         // the month, so 5 July is 05/07.
         n.SetBytes(AttType::Date, attsample::DoubleBytes(EncodeDate(2027, 7, 5)));
     },
     {"<d type=\"date\">05/07/2027</d>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Date);
         EXPECT_EQ(n.AsDateTime(), EncodeDate(2027, 7, 5));
     }},
    {"Time",
     [](Tatt& n) {
         n.name = "t";
         // Three quarters of a day are 18 hours. The check compares the raw bytes, so the fraction
         // has to come back bit for bit.
         n.SetBytes(AttType::Time, attsample::DoubleBytes(0.75));
     },
     {"<t type=\"time\">18:00:00</t>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Time);
         EXPECT_EQ(n.Value().Bytes(), attsample::DoubleBytes(0.75));
     }},
    {"Bytes",
     [](Tatt& n) {
         n.name = "raw";
         // The length is given because the value ends with a zero byte, at which a plain C string
         // would stop. Each byte becomes two hexadecimal digits.
         n.SetBytes(AttType::Bytes, std::string("\x01\xFE\0", 3));
     },
     {"<raw type=\"bytes\">01FE00</raw>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Bytes);
         EXPECT_EQ(n.Value().Bytes(), std::string("\x01\xFE\0", 3));
     }},
    {"LongText",
     [](Tatt& n) {
         n.name = "memo";
         // The value is held as Windows-1252 bytes, while the file is UTF-8: the single byte E9 is
         // written as C3 A9 and is one byte again after reading.
         n.SetBytes(AttType::LongText, "words & more\xE9");
     },
     {"<memo type=\"longtext\">words &amp; more\xC3\xA9</memo>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::LongText);
         EXPECT_EQ(n.Value().Bytes(), "words & more\xE9");
     }},
    {"TypeWithoutAValueKeepsItsCode",
     [](Tatt& n) {
         n.name = "short";
         // A type that has no word in the text form is written as its number, so the code survives
         // although no value goes with it.
         n.type = 2;
     },
     {"<short type=\"2\"></short>"},
     [](const Tatt& n) { EXPECT_EQ(n.type, 2); }},
    {"BitmapIsLeftOut",
     [](Tatt& n) {
         n.name = "pic";
         // The writer gives no line at all for a picture, not even an empty element, so a reader
         // cannot tell that there was one.
         n.SetBitmap(attsample::SamplePicture());
     },
     {},
     nullptr},
    {"EmptyBranch",
     [](Tatt& n) { n.name = "empty"; },
     {"<empty type=\"branch\"></empty>"},
     [](const Tatt& n) {
         // An empty branch has to name its type: an element without a type and without children
         // gives no hint that it was a branch. The row with children below does without the
         // attribute.
         EXPECT_EQ(n.name, "empty");
         EXPECT_EQ(n.type, AttType::Branch);
         EXPECT_EQ(n.Count(), 0);
         EXPECT_EQ(n.Value().Size(), 0);
     }},
    {"BranchWithChildren",
     [](Tatt& n) {
         n.name = "group";
         n.WriteInteger("c", 1);
         n.type = AttType::Branch;
     },
     {"<group>", "<c type=\"integer\">1</c>", "</group>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.type, AttType::Branch);
         EXPECT_EQ(n.ReadInteger("c", 0), 1);
     }},
    {"AnIdThatIsNoTextIsAnElement",
     [](Tatt& n) {
         n.name = "ob";
         // Just an "id" that is a text turns into an attribute, because an attribute has no place
         // for a type. As an attribute this 7 would come back as text.
         n.WriteInteger("id", 7);
         n.type = AttType::Branch;
     },
     {"<ob>", "<id type=\"integer\">7</id>", "</ob>"},
     [](const Tatt& n) {
         ASSERT_EQ(n.Count(), 1);
         EXPECT_EQ(n.Child(0).type, AttType::Integer);
         EXPECT_EQ(n.ReadInteger("id", 0), 7);
     }},
    {"IdChildBecomesAnAttribute",
     [](Tatt& n) {
         n.name = "ob";
         // Inside an attribute the quotes have to be escaped, as a bare one would end the value;
         // between tags they stand as they are.
         n.WriteText("id", "Parcel \"7\"");
         n.WriteInteger("kind", 6);
     },
     {"<ob id=\"Parcel &quot;7&quot;\">", "<kind type=\"integer\">6</kind>", "</ob>"},
     [](const Tatt& n) {
         EXPECT_EQ(n.ReadText("id", ""), "Parcel \"7\"");
         EXPECT_EQ(n.ReadInteger("kind", 0), 6);
         // The attribute comes back as a child node, so the count is 2 although the element holds
         // a single child element.
         EXPECT_EQ(n.Count(), 2);
     }},
    {"TextWithChildrenKeepsItsValue",
     [](Tatt& n) {
         n.name = "note";
         // The value is followed directly by the line break in front of the first child. That
         // break belongs to the layout, and the reader has to drop it: the text is "value" without
         // a line end.
         n.SetText("value");
         n.WriteInteger("c", 1);
     },
     {"<note>value", "<c type=\"integer\">1</c>", "</note>"},
     [](const Tatt& n) {
         TextBack(n, "note", "value");
         EXPECT_EQ(n.ReadInteger("c", 0), 1);
     }},
};

// The last argument names each case by its label in place of a running number, so a row put into
// the middle of the table does not rename the ones after it.
INSTANTIATE_TEST_SUITE_P(Cases, TattTextForm, testing::ValuesIn(kTextFormRows),
                         [](const testing::TestParamInfo<TextFormRow>& info) { return info.param.label; });

// The writer gives none of these forms for a text value any more than it leaves a bare "&": here
// "||" stands for CR LF and the ampersand is unescaped. Reading still has to accept them, while
// "_" and "__" mean the same as in written names.
TEST(TattXMLReading, FilesOfTheOlderFormReadAsBefore) {
    Tatt root;
    ASSERT_TRUE(ReadText(Document({"<road_name>a||b & c</road_name>", "<__3d>x</__3d>"}), root));
    ASSERT_EQ(root.Count(), 2);
    TextBack(root.Child(0), "road name", "a\r\nb & c");
    TextBack(root.Child(1), "3d", "x");
}

TEST(TattXMLReading, BooleansNumbersAndLineEnds) {
    struct Row {
        const char* text;
        bool expected;
    };
    // Words, single letters and digits count, in small or capital letters. An empty value reads as
    // false and is no fault.
    const Row booleans[] = {{"yes", true}, {"TRUE", true}, {"1", true},  {"y", true},
                            {"T", true},   {"no", false},  {"0", false}, {"", false}};
    for (const Row& row : booleans) {
        SCOPED_TRACE(row.text);
        Tatt root;
        // There is no Kartolo element around the text: the reader does not need one and puts the
        // element straight below the root.
        ASSERT_TRUE(ReadText(std::string("<b type=\"boolean\">") + row.text + "</b>", root));
        EXPECT_EQ(root.Child(0).type, AttType::Boolean);
        EXPECT_EQ(root.Child(0).AsBoolean(), row.expected);
    }

    Tatt root;
    // LF and lone CR line ends, indentation, a comma as decimal mark, an empty element.
    ASSERT_TRUE(
        ReadText("<Kartolo>\n  <a type=\"double\">2,5</a>\r    <b type=\"xy\" count=\"3\">\n 1 2\n   3 4 5 "
                 "6\n</b>\n<c/>\n</Kartolo>\n",
                 root));
    ASSERT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Child(0).AsDouble(), 2.5);
    // The six numbers are spread over three lines with uneven blanks; line breaks inside a list
    // separate numbers and do nothing else, so they make three pairs.
    EXPECT_EQ(root.Child(1).ItemCount(), 3);
    EXPECT_EQ(root.Child(1).ItemX(1), 3);
    EXPECT_EQ(root.Child(1).ItemY(2), 6);
    EXPECT_EQ(root.Child(2).name, "c");
}

TEST(TattXMLReading, NumbersReadAsTheLibraryReadsThem) {
    // Short decimals, and the ones just past what a short way could read exactly: more than
    // fifteen digits, digits past 2^53 (the third of them reads wrong when they are rounded
    // before the division), a long fraction, a negative zero.
    const char* const numbers[] = {"475878.332297",
                                   "2.5",
                                   "-0",
                                   "0.1",
                                   "-1234.000001",
                                   "7.",
                                   "9007199254740992",
                                   "9007199254740993",
                                   "36863873076.0564311",
                                   "0.3000000000000000444",
                                   "0.0000000000000000000000001",
                                   "123456789012345678901234.5",
                                   "1"};
    std::string line;
    // The blank goes in front of each number but the first, so the line has exactly as many fields
    // as the count in the tag says.
    for (const char* number : numbers)
        line += std::string(line.empty() ? "" : " ") + number;
    Tatt root;
    ASSERT_TRUE(ReadText(
        Document({"<d type=\"double\" count=\"" + std::to_string(std::size(numbers)) + "\">", line, "</d>"}),
        root));
    const Tatt& list = root.Child(0);
    ASSERT_EQ(list.ItemCount(), static_cast<int64_t>(std::size(numbers)));
    for (size_t i = 0; i < std::size(numbers); ++i) {
        double expected = 0;
        // std::from_chars rounds correctly to the nearest double and so serves as the yardstick.
        // For example 9007199254740993 lies halfway between two doubles and becomes
        // 9007199254740992, the even one.
        std::from_chars(numbers[i], numbers[i] + std::strlen(numbers[i]), expected);
        const double read = platform::ReadF64LE(list.Value().Data() + 8 * i);
        // The bytes are compared because 0 == -0 holds for doubles: a lost sign on "-0" would slip
        // through a plain comparison.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << numbers[i] << " read as " << read;
    }
}

// The fields, between blanks and line breaks of every kind, read as a list where it stands (with
// and without bytes to read before and after it), and written as doubles and as whole numbers.
void ExpectListReadAsTextNumberReadsIt(const std::vector<std::string>& fields) {
    // The separator is picked by the position of the field, modulo six, so all six kinds come
    // round in a long list. The first field has none in front of it.
    const char* const separators[] = {" ", "  ", "\r\n", "\n", "\r", " \r\n "};
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i)
        text += (i > 0 ? separators[i % std::size(separators)] : "") + fields[i];
    // Three more than the fields: those read as an empty field.
    const size_t numbers = fields.size() + 3;
    // The eight combinations of vector width and spare bytes have to give the same numbers: they
    // may change how the reader loads the text, never what it reads.
    for (const bool wide : {false, true}) {
        for (const size_t before : {0, 16}) {
            for (const size_t after : {0, 64}) {
                SCOPED_TRACE(testing::Message()
                             << "wide " << wide << ", " << before << " bytes before, " << after << " after");
                // The text is set between blanks, while the view passed to Read covers the text
                // alone. The bounds of the whole buffer tell the reader how far it may load beyond
                // the view; with 0 on both sides it must stay within the text.
                const std::string buffer = std::string(before, ' ') + text + std::string(after, ' ');
                AttText::NumberFields reader(wide);
                // Read returns the number of fields it found, without the three extra ones asked
                // for. An assertion, since comparing values makes no sense once the fields are out
                // of step.
                ASSERT_EQ(reader.Read(std::string_view(buffer.data() + before, text.size()), buffer.data(),
                                      buffer.data() + buffer.size(), true, numbers),
                          fields.size());
                std::vector<double> values(numbers);
                // Write turns the fields found by Read into numbers and can be called more than
                // once on the same reader: here first for 8-byte doubles, then for 4-byte whole
                // numbers. The vectors have room for all numbers asked for, not just for those
                // found.
                reader.Write(static_cast<int64_t>(numbers), false, reinterpret_cast<uint8_t*>(values.data()));
                std::vector<int32_t> wholes(numbers);
                reader.Write(static_cast<int64_t>(numbers), true, reinterpret_cast<uint8_t*>(wholes.data()));
                for (size_t i = 0; i < numbers; ++i) {
                    const std::string_view field = i < fields.size() ? std::string_view(fields[i]) : "";
                    // TextNumber reads one field by itself and is the yardstick for the list
                    // reader, including fields that are no proper number. What it makes of those
                    // is not fixed here, just that both agree.
                    const double expected = AttText::TextNumber(field);
                    // Comparing bits tells -0 from 0 and also holds for values that do not equal
                    // themselves.
                    EXPECT_EQ(std::memcmp(&values[i], &expected, sizeof expected), 0)
                        << field << " read as " << values[i];
                    EXPECT_EQ(wholes[i], AttText::WholeOf(expected)) << field;
                }
            }
        }
    }
}

TEST(TattXMLReading, ListFieldsOfEveryShapeReadAsTextNumberReadsThemWithOrWithoutWideVectors) {
    // Decimals of one to sixteen digits with the point at every place, at the end and without
    // one, with and without a sign.
    std::vector<std::string> decimals[17];
    for (int digits = 1; digits <= 16; ++digits) {
        for (int point = 0; point <= digits; ++point) {
            std::string field;
            // The digits follow from position and length, which keeps them varied and the same in
            // each run: for three digits they are (0+3), (7+3) and (14+3) modulo ten, giving
            // "307".
            for (int d = 0; d < digits; ++d)
                field += static_cast<char>('0' + (d * 7 + digits) % 10);
            // Point 0 gives ".307", point 1 "3.07", and a point equal to the number of digits goes
            // to the end as "307.".
            if (point < digits)
                field.insert(static_cast<size_t>(point), ".");
            else
                field += '.';
            decimals[digits].push_back(field);
            decimals[digits].push_back("-" + field);
            // Dropping the last character gives the form without a point when the point was last,
            // "307." to "307", and otherwise a field with one decimal less, "3.07" to "3.0". No
            // field becomes empty, as each has at least two characters before the cut; an empty
            // one would upset the count of fields.
            decimals[digits].push_back(field.substr(0, field.size() - 1));
        }
    }
    // Up to fifteen digits every field is read the quick way, and every value is made in groups;
    // sixteen digits from 2^52 on, in front of such fields, are not. Among fields of other
    // shapes, in an order that puts every kind on both sides of a 64-byte block's end and of a
    // group of values, each is read as it stands.
    std::vector<std::string> quick;
    for (int digits = 1; digits <= 15; ++digits)
        quick.insert(quick.end(), decimals[digits].begin(), decimals[digits].end());
    // The first is 2^52 + 1 and the last 2^53 + 1, the smallest whole number a double cannot hold.
    // They stand in front so that the quick fields following them are read after a group that was
    // not.
    std::vector<std::string> longFirst = {"4503599627370497", "6307418529630741", "9007199254740993"};
    longFirst.insert(longFirst.end(), quick.begin(), quick.end());
    std::vector<std::string> mixed = longFirst;
    mixed.insert(mixed.end(), decimals[16].begin(), decimals[16].end());
    // Signs without digits, more than one point, exponents, a comma, a hexadecimal prefix and
    // trailing letters: the list reader has to notice each of these shapes and hand it on instead
    // of taking its characters for digits.
    for (const char* odd : {"-", ".", "-.", "-.5", "1.2.3", "1e5", "1,5", "+3", "--1", "12-", "0x1F", "1.5x"})
        mixed.emplace_back(odd);
    // The fixed seed keeps the order the same from run to run with a given standard library, so a
    // failure can be repeated.
    std::mt19937 random(7);
    std::shuffle(mixed.begin(), mixed.end(), random);
    // Pointers avoid copying the lists and let the trace line tell which one is being read.
    for (const auto* fields : {&quick, &longFirst, &mixed}) {
        SCOPED_TRACE(fields == &quick ? "quick" : fields == &longFirst ? "long first" : "mixed");
        ExpectListReadAsTextNumberReadsIt(*fields);
    }
}

TEST(TattXMLReading, EveryKindOfLineEndGivesTheSameTree) {
    // A document of every type as written, then with its CR LF line ends replaced by LF, by CR,
    // and with the last line end left off.
    TattFile file;
    attsample::BuildEveryTypeTree(file.document);
    testsupport::TempFolder folder;
    const std::string path = folder.file("written.ktxml");
    ASSERT_TRUE(file.SaveXml(path));
    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const std::string crLf = written.readAll().toStdString();
    Tatt expected;
    // The yardstick is the tree read from the CR LF text and not file.document: the text form
    // leaves pictures out and rounds numbers, so the tree in memory may differ from any tree read
    // back.
    ASSERT_TRUE(ReadText(crLf, expected));
    ASSERT_GT(expected.Count(), 0);
    // Replaces CR LF pairs alone. The extra step over the LF keeps it from being copied as well;
    // other characters, including any lone CR or LF, pass unchanged.
    const auto replaced = [&crLf](const std::string& lineEnd) {
        std::string text;
        for (size_t at = 0; at < crLf.size(); ++at) {
            if (crLf.compare(at, 2, "\r\n") == 0) {
                text += lineEnd;
                ++at;
            } else {
                text += crLf[at];
            }
        }
        return text;
    };
    // The last variant cuts the two bytes of the final CR LF, so the file ends right behind the
    // closing tag.
    const std::string variants[] = {replaced("\n"), replaced("\r"), crLf.substr(0, crLf.size() - 2)};
    for (const std::string& text : variants) {
        // The tail of the text differs between the variants, which is enough to tell them apart in
        // a failure message.
        SCOPED_TRACE(text.substr(text.size() - 12));
        Tatt root;
        ASSERT_TRUE(ReadText(text, root));
        ExpectSameTree(expected, root);
    }
}

TEST(TattXMLReading, WindowsTextAndStrayClosingTags) {
    Tatt root;
    // E9 followed by "<" is no valid UTF-8, so the text is taken as Windows-1252 and the byte
    // reads as "é". The element after the two stray closing tags has to land beside the first one,
    // below the root.
    ASSERT_TRUE(ReadText("<t>caf\xe9</t>\r\n</x></y>\r\n<u>after</u>\r\n", root));
    ASSERT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Child(0).AsText(), "café");
    // Closing tags with nothing open never leave the node the file is read into.
    EXPECT_EQ(root.Child(1).name, "u");
    EXPECT_EQ(root.Child(1).Parent(), &root);
}

TEST(TattXMLReading, ACountBeyondTheTextDoesNotDriveTheAllocation) {
    Tatt root;
    // Two thousand million numbers of four bytes would need 8 GB. The space has to follow from the
    // length of the text, here five characters, and not from the count the file claims.
    ASSERT_TRUE(ReadText("<n type=\"integer\" count=\"2000000000\">1 2 3</n>", root));
    const Tatt& list = root.Child(0);
    EXPECT_EQ(list.type, AttType::IntList);
    // Leaves open how many numbers the reader makes room for, as long as it is of the order of the
    // text; the three real numbers are checked by their bytes below.
    EXPECT_LE(list.ItemCount(), 6);
    EXPECT_EQ(list.Value().Bytes().substr(0, 12), std::string("\1\0\0\0\2\0\0\0\3\0\0\0", 12));
}

TEST(TattXMLReading, NestingBeyondTheLimitFailsWithTheElementName) {
    // Recorded messages are shared by the whole test program, so those of earlier tests have to go
    // before one is looked at.
    platform::ClearRecordedMessages();
    std::string text;
    // Runs to the limit inclusive and so opens one element more than allowed. The tags are never
    // closed, so the depth is the single fault that matters.
    for (int i = 0; i <= kMaxAttDepth; ++i)
        text += "<deep>";
    Tatt root;
    EXPECT_FALSE(ReadText(text, root));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "xml read failure: deep");
    int depth = 0;
    // Follows the first child down to the node without children. The levels up to the limit stay
    // in the tree; the one beyond it was not added.
    for (const Tatt* node = &root; node->Count() > 0; node = &node->Child(0))
        ++depth;
    EXPECT_EQ(depth, kMaxAttDepth);
}

// A file is read in parts of this many bytes.
constexpr size_t kPartBytes = 64 * 1024;

// A text of `bytes` bytes (at least 13) that reads as one element "pad" holding a text.
std::string PadElement(size_t bytes) {
    // The 13 bytes are the tags, 5 and 6, and the CR LF. With a smaller size the subtraction would
    // wrap round to a huge length.
    return "<pad>" + std::string(bytes - 13, 'p') + "</pad>\r\n";
}

TEST(TattXMLReading, WhereverTheFileIsCutIntoPartsTheTreeIsTheSame) {
    // Lines of the shapes the reader takes at once (whole tags, lone values, lists read where
    // they stand) and of some it takes character by character, with a UTF-8 character, line
    // breaks of every kind and a list whose lines break anywhere.
    const std::string body = "<ob id=\"F1\">\r\n"
                             "  <caption>Field 1 north \xc3\xa9</caption>\r\n"
                             "<kind type=\"integer\">6</kind>\n"
                             "<xy type=\"xy\" count=\"4\">\r\n"
                             "475878.332297 422674.010257 -430729.843458\r\n"
                             "  431839.15 425541.8\r497668.470398 1.5 2\r\n"
                             "</xy>\r\n"
                             "<t>a &amp; b||c</t><e/><f a=\"x y\"/><g id=\"\">g</g>\r\n"
                             "<d type=\"double\" count=\"2\">1.5\r\n 2.5</d>\r\n"
                             "</ob>\r\n";
    Tatt expected;
    // The yardstick is the same body in a file far smaller than one part, so it is read without
    // any cut.
    ASSERT_TRUE(ReadText("<Kartolo>\r\n" + body + "</Kartolo>\r\n", expected));
    ASSERT_EQ(expected.Count(), 1);
    const std::string head = "<Kartolo>\r\n";
    // The first part ends at every byte of the body in turn.
    for (size_t cut = 0; cut <= body.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The padding fills the first part except for the last `cut` bytes. With the 11 bytes of
        // the head and a cut of 5 it is 65536 - 11 - 5 = 65520 bytes long, and the body begins 5
        // bytes before the boundary.
        const std::string text = head + PadElement(kPartBytes - head.size() - cut) + body + "</Kartolo>\r\n";
        // Guards the arithmetic above: were the body elsewhere, the test would pass without
        // cutting it where it means to.
        ASSERT_EQ(text.find(body), kPartBytes - cut);
        Tatt root;
        ASSERT_TRUE(ReadText(text, root));
        ASSERT_EQ(root.Count(), 2);
        EXPECT_EQ(root.Child(0).name, "pad");
        ExpectSameTree(expected.Child(0), root.Child(1));
    }
}

TEST(TattXMLReading, AFileThatProvesNoUtf8PastItsFirstPartIsReadAsWindows1252) {
    // Valid UTF-8 through the first parts, then a byte that is none: the whole file is
    // Windows-1252, and what was read from it before is not kept twice.
    const std::string text = "<Kartolo>\r\n<a>caf\xc3\xa9</a>\r\n" + PadElement(3 * kPartBytes) +
                             "<b>\xe9t\xe9</b>\r\n</Kartolo>\r\n";
    Tatt expected;
    // The yardstick is the whole text converted beforehand, which makes it valid UTF-8 that needs
    // no second thought while reading.
    ASSERT_TRUE(ReadText(platform::Windows1252ToUtf8(text), expected));
    Tatt root;
    // A node that was there before the read. Starting over must take away what the first attempt
    // added and nothing else.
    Tatt& before = root.Child(root.AddNamed("before"));
    before.SetText("kept");
    ASSERT_TRUE(ReadText(text, root));
    // The earlier node and the three elements a, pad and b. Nodes left from the first attempt
    // would make the count larger.
    ASSERT_EQ(root.Count(), 4);
    // The address is compared too: a caller holding a reference to an existing child can go on
    // using it after the read.
    EXPECT_EQ(&root.Child(0), &before);
    EXPECT_EQ(before.AsText(), "kept");
    // The two bytes C3 A9 are now two Windows-1252 characters, "Ã" and "©", and each takes two
    // bytes in UTF-8.
    EXPECT_EQ(root.Child(1).AsText(), "caf\xc3\x83\xc2\xa9");
    EXPECT_EQ(root.Child(3).AsText(), "\xc3\xa9t\xc3\xa9");
    // The children are shifted by one because of the node that stood there first.
    for (int i = 0; i < expected.Count(); ++i)
        ExpectSameTree(expected.Child(i), root.Child(i + 1));
}

TEST(TattXMLReading, AFaultBeforeTextThatIsNoUtf8IsShownOnce) {
    platform::ClearRecordedMessages();
    std::string text;
    for (int i = 0; i <= kMaxAttDepth; ++i)
        text += "<deep>";
    // The depth fault lies in the first part and the byte that is no UTF-8 two parts later.
    // Reading the file again as Windows-1252 meets the same fault, which must not add a second
    // message.
    text += "\r\n" + PadElement(2 * kPartBytes) + "<late>\xe9</late>\r\n";
    Tatt root;
    EXPECT_FALSE(ReadText(text, root));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "xml read failure: deep");
    int depth = 0;
    for (const Tatt* node = &root; node->Count() > 0; node = &node->Child(0))
        ++depth;
    // The tree is that of a single attempt: a chain left from an earlier one would not show here,
    // but the chain kept has to reach exactly the limit.
    EXPECT_EQ(depth, kMaxAttDepth);
}

TEST(TattFileText, AnInvalidDateStopsTheLoadWithAMessage) {
    testsupport::TempFolder folder;
    const std::string path = folder.write(
        "dates.ktxml", Document({"<a type=\"integer\">1</a>",
                                 "<when type=\"datetime\">31/02/2020 10:00:00</when>", "<z>after</z>"}));
    TattFile file;
    EXPECT_FALSE(file.LoadXml(path));
    // The message has to name both the file and the element, so that a user can find the place.
    EXPECT_NE(file.lastError.find(path), std::string::npos);
    EXPECT_NE(file.lastError.find("\"when\""), std::string::npos);
    // What was read before the fault stays, and so does the node with the bad date; the element
    // after it is not read.
    ASSERT_EQ(file.document.Count(), 2);
    EXPECT_EQ(file.document.ReadInteger("a", 0), 1);
    EXPECT_EQ(file.document.Child(1).name, "when");
    EXPECT_EQ(file.document.Find("z"), nullptr);

    // A day of 0, a month of 13, an hour of 25 and a blank value. Each load is a fresh failure on
    // the same TattFile.
    for (const char* bad : {"0/1/2020", "1/13/2020", "1/1/2020 25:00:00", " "}) {
        SCOPED_TRACE(bad);
        folder.write("bad.ktxml", std::string("<when type=\"datetime\">") + bad + "</when>");
        EXPECT_FALSE(file.LoadXml(folder.file("bad.ktxml")));
    }
}

TEST(TattFileText, AMissingFileReadsAsAnEmptyDocument) {
    testsupport::TempFolder folder;
    TattFile file;
    file.document.WriteInteger("old", 1);
    // For the text form a missing file is no failure: the load succeeds and what the document held
    // before is gone. The binary load further down does the opposite.
    EXPECT_TRUE(file.LoadXml(folder.file("missing.ktxml")));
    EXPECT_EQ(file.document.Count(), 0);
}

// ---- documents

TEST(TattFileDocument, ExtentAndAttributesGoIntoTheDocumentAndBack) {
    testsupport::TempFolder folder;
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text form" : "binary form");
        const std::string path = folder.file(text ? "doc.ktxml" : "doc.vector");
        {
            // The writing object lives in its own block, so nothing but the file carries the
            // values over to the object that reads.
            TattFile file;
            file.minX = -10.5;
            file.minY = 20;
            file.maxX = 30;
            file.maxY = 40.25;
            file.attributes.WriteText("author", "survey team");
            // The dot in the path separates levels: this makes a child "percent" below a node
            // "layer 1", whose name holds a blank and so also goes through the name coding in the
            // text form.
            file.document.WriteInteger("layer 1.percent", 50);
            ASSERT_TRUE(text ? file.SaveXml(path) : file.SaveBinary(path));
        }
        TattFile back;
        ASSERT_TRUE(text ? back.LoadXml(path) : back.LoadBinary(path));
        EXPECT_EQ(back.minX, -10.5);
        EXPECT_EQ(back.minY, 20);
        EXPECT_EQ(back.maxX, 30);
        EXPECT_EQ(back.maxY, 40.25);
        // The name was not set on the writing side by this test; it is the name of the child under
        // which the attributes are stored.
        EXPECT_EQ(back.attributes.name, "attributes");
        EXPECT_EQ(back.attributes.ReadText("author", ""), "survey team");
        EXPECT_EQ(back.document.ReadInteger("layer 1.percent", 0), 50);
        // The attribute child also stays in the document.
        EXPECT_NE(back.document.Find("attributes"), nullptr);
    }

    // With no extent and no attributes set, saving adds no nodes for them, so the document stays
    // empty.
    TattFile unset;
    const std::string path = folder.file("plain.vector");
    ASSERT_TRUE(unset.SaveBinary(path));
    EXPECT_EQ(unset.document.Count(), 0);

    // An "extent" that is no double list of four values leaves the extent at 0.
    for (const std::string& extent : {std::string("<extent type=\"double\" count=\"3\">1 2 3</extent>"),
                                      std::string("<extent>1 2 3 4</extent>")}) {
        // The first has three values instead of four, the second names no type and is therefore a
        // text. Both load without a failure; just the extent is not taken from them.
        folder.write("extent.ktxml", Document({extent}));
        TattFile file;
        ASSERT_TRUE(file.LoadXml(folder.file("extent.ktxml")));
        EXPECT_EQ(file.minX, 0);
        EXPECT_EQ(file.maxY, 0);
    }
}

TEST(TattFileDocument, BinaryLoadOfAMissingFileKeepsTheDocument) {
    testsupport::TempFolder folder;
    TattFile file;
    file.document.WriteInteger("kept", 3);
    // In contrast to the text form, a missing binary file is a failure and must leave the document
    // untouched, so a load that fails costs the user nothing.
    EXPECT_FALSE(file.LoadBinary(folder.file("missing.vector")));
    EXPECT_EQ(file.document.ReadInteger("kept", 0), 3);
    // Saving does not make missing folders; it fails and leaves a reason in lastError.
    EXPECT_FALSE(file.SaveBinary(folder.file("no/folder/x.vector")));
    EXPECT_FALSE(file.lastError.empty());
    EXPECT_FALSE(file.SaveXml(folder.file("no/folder/x.ktxml")));
}

TEST(TattFileDocument, EveryTypeTreeThroughBothForms) {
    testsupport::TempFolder folder;
    TattFile file;
    attsample::BuildEveryTypeTree(file.document);
    ASSERT_TRUE(file.SaveBinary(folder.file("every.vector")));
    TattFile binary;
    ASSERT_TRUE(binary.LoadBinary(folder.file("every.vector")));
    // The binary form keeps everything, pictures included, so the whole tree can be compared. The
    // text form below loses pictures and digits, which is why selected values are checked there.
    ExpectSameTree(file.document, binary.document);

    ASSERT_TRUE(file.SaveXml(folder.file("every.ktxml")));
    const std::string text = folder.read("every.ktxml");
    // The 11 bytes are the opening tag and CR LF, the 12 at the end the closing tag and CR LF: the
    // file begins without a byte order mark and ends with a line end.
    EXPECT_EQ(text.substr(0, 11), "<Kartolo>\r\n");
    EXPECT_EQ(text.substr(text.size() - 12), "</Kartolo>\r\n");
    TattFile back;
    ASSERT_TRUE(back.LoadXml(folder.file("every.ktxml")));
    EXPECT_EQ(back.document.ReadText("caption", ""), "North field");
    EXPECT_EQ(back.document.ReadInteger("count", 0), -42);
    EXPECT_EQ(back.document.Find("picture"), nullptr);
    EXPECT_EQ(back.document.ReadText("private.id", ""), "P 7");
    EXPECT_EQ(back.document.ReadDouble("private.label.x", 0), 10.125);
    // Nobody sets maxX here, so the value can come just from the extent stored in the sample tree
    // itself.
    EXPECT_EQ(back.maxX, 100.5);
}

// ---- the text form as pugixml sees it

std::vector<double> NumbersIn(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> numbers;
    double x = 0;
    // Stops at the first thing that is no number, so stray text in a list shows up as a difference
    // in the number of values.
    while (in >> x)
        numbers.push_back(x);
    return numbers;
}

// Reads the stored bytes directly: whole numbers take 4 bytes each, all other kinds passed in here
// are made of 8-byte doubles, so pairs and triples come out as one flat row like the numbers in
// the text. The loop bounds leave an incomplete value at the end unread.
std::vector<double> NumbersOf(const Tatt& node) {
    std::vector<double> numbers;
    const uint8_t* bytes = node.Value().Data();
    const int64_t size = node.Value().Size();
    if (node.type == AttType::Integer || node.type == AttType::IntList) {
        for (int64_t at = 0; at + 4 <= size; at += 4)
            numbers.push_back(platform::ReadI32LE(bytes + at));
    } else {
        for (int64_t at = 0; at + 8 <= size; at += 8)
            numbers.push_back(platform::ReadF64LE(bytes + at));
    }
    return numbers;
}

// The element as pugixml parsed it against the node our reader made of it.
void ExpectSameElement(const pugi::xml_node& element, const Tatt& node) {
    // Element names: "__" in front of a name that cannot begin one, "_x" with four hexadecimal
    // digits and "_" for a character no name may hold, "_" for a blank.
    std::string element_name = element.name();
    // Has to come before the loop, which would turn the two underscores into blanks. A name with
    // real leading blanks is not caught, as it begins with "_x0020_".
    if (element_name.rfind("__", 0) == 0)
        element_name.erase(0, 2);
    QString name;
    for (size_t i = 0; i < element_name.size(); ++i) {
        // The bound on i + 6 comes before the access to that position, so a name ending in "_x"
        // cannot be read past its end. The code form is tried before the plain underscore, which
        // it also begins with.
        if (element_name.compare(i, 2, "_x") == 0 && i + 6 < element_name.size() &&
            element_name[i + 6] == '_') {
            name += QChar(static_cast<char16_t>(std::stoul(element_name.substr(i + 2, 4), nullptr, 16)));
            // With the step of the loop this passes seven characters: "_x0416_" is one letter of
            // the name.
            i += 6;
        } else if (element_name[i] == '_') {
            name += ' ';
        } else {
            // Takes the whole run up to the next underscore and converts it at once, because
            // converting byte by byte would tear apart characters of several UTF-8 bytes.
            const size_t start = i;
            while (i + 1 < element_name.size() && element_name[i + 1] != '_')
                ++i;
            name += QString::fromStdString(element_name.substr(start, i - start + 1));
        }
    }
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(name.toStdString(), node.name);
    const pugi::xml_attribute id = element.attribute("id");
    if (id) {
        EXPECT_EQ(node.ReadText("id", "(none)"), id.value());
    }
    // A value followed by child elements ends with the line break before them.
    std::string text = element.text().get();
    // The layout break is still in the text pugixml gives, while our reader has dropped it. Breaks
    // that belong to a value at its very end would be cut as well, so such a value cannot be
    // compared this way.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    switch (node.type) {
    case AttType::Integer:
    case AttType::IntList:
    case AttType::Double:
    case AttType::DoubleList:
    case AttType::XyList:
    case AttType::XyzList: {
        const std::vector<double> expected = NumbersIn(text);
        const std::vector<double> actual = NumbersOf(node);
        ASSERT_EQ(actual.size(), expected.size());
        // The tolerance matches the six decimals of the text.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-6);
        break;
    }
    case AttType::Text:
        EXPECT_EQ(text, node.AsText());
        break;
    case AttType::WideText:
        EXPECT_EQ(QString::fromStdString(text).toStdU16String(), node.AsWideText());
        break;
    // Dates, booleans, bytes and the other kinds are not compared by value here; for these just
    // name, place and children count.
    default:
        break;
    }
    // Runs through the children of our node while the outer loop runs through the elements. The
    // two differ by the "id" attributes, which are nodes on our side but no child elements for
    // pugixml.
    int children = 0;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Children named "id" are attributes, and come first in our tree.
        while (children < node.Count() && node.Child(children).name == "id" && id)
            ++children;
        ASSERT_LT(children, node.Count());
        // Works down the tree by calling itself. A failed assertion in there ends that call alone,
        // so the comparison goes on with the next child.
        ExpectSameElement(child, node.Child(children++));
    }
    // Needed once more after the loop for an element whose only child is its id: without child
    // elements the skipping inside the loop never runs.
    while (children < node.Count() && node.Child(children).name == "id" && id)
        ++children;
    EXPECT_EQ(children, node.Count());
}

TEST(TattFileDocument, DocumentsWeWriteAreWellFormedXmlWithTheSameTree) {
    testsupport::TempFolder folder;
    TattFile file;
    attsample::BuildEveryTypeTree(file.document);
    Tatt& marked = file.document.Child(file.document.AddNamed("marked up"));
    // Holds what the text form has to escape, or is tempted to treat specially: markup, a lone bar
    // and a double one, CR LF and a tab.
    marked.SetText("a < b && c > d; \"quoted\" | || \r\nline two\ttab");
    marked.WriteText("id", "x \"y\" <z> & w");
    // The value already looks escaped. Writing has to escape its ampersands again, or the reading
    // side would be left with a plain "&".
    file.document.Child(file.document.AddNamed("a/b=c&d_e")).SetText("&amp; stays &amp;");
    file.document.Child(file.document.AddNamed("9 lives")).SetBytes(AttType::Bytes, "\x01\x02");
    file.document.Child(file.document.AddNamed("long")).SetXyList(Pairs(23));
    ASSERT_TRUE(file.SaveXml(folder.file("doc.ktxml")));

    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_file(folder.file("doc.ktxml").c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
    // A second, stricter reader: names, references and nesting as XML 1.0 has them.
    QFile strictFile(QString::fromStdString(folder.file("doc.ktxml")));
    ASSERT_TRUE(strictFile.open(QIODevice::ReadOnly));
    QXmlStreamReader strict(&strictFile);
    // atEnd() also becomes true after an error, so the loop ends on a broken document and the
    // error is looked at afterwards.
    while (!strict.atEnd())
        strict.readNext();
    EXPECT_FALSE(strict.hasError()) << strict.errorString().toStdString() << " at line "
                                    << strict.lineNumber();
    const pugi::xml_node top = xml.document_element();
    EXPECT_STREQ(top.name(), "Kartolo");

    TattFile back;
    ASSERT_TRUE(back.LoadXml(folder.file("doc.ktxml")));
    int index = 0;
    // With its default options pugixml drops text made of white space alone, so the line ends
    // between the elements do not appear as children and the index stays in step.
    for (const pugi::xml_node& element : top.children()) {
        ASSERT_LT(index, back.document.Count());
        ExpectSameElement(element, back.document.Child(index++));
    }
    EXPECT_EQ(index, back.document.Count());
}

// ---- column models, object data and lists

TEST(TattFileColumns, DefinitionsRoundTripInBothForms) {
    Tcolumns columns;
    // The count is set once, before any column is fetched, as the references taken below stay in
    // use until all columns are filled in.
    columns.SetCount(9);
    TcolumnRec& name = *columns.Column(0);
    name.SetType(1);
    name.name = "name";
    name.caption = "Field name";
    name.width = 40;
    name.pickList.kind = PickListFixed;
    name.pickList.choices = {"arable", "pasture", "wood"};
    name.readOnly = true;
    TcolumnRec& area = *columns.Column(1);
    area.SetType(6);
    area.name = "area";
    area.decimals = 3;
    area.min = -5;
    area.max = 500;
    area.areax = 0.5;
    area.wantTotal = true;
    area.defaultValue = TVariant::Real(1.5);
    TcolumnRec& count = *columns.Column(2);
    count.SetType(3);
    count.name = "count";
    count.caption = "count";
    count.hidden = true;
    count.defaultValue = TVariant::Integer(7);
    TcolumnRec& planted = *columns.Column(3);
    planted.SetType(9);
    planted.name = "planted";
    planted.defaultValue = TVariant::Date(EncodeDate(2020, 5, 1));
    TcolumnRec& memo = *columns.Column(4);
    memo.SetType(25);
    memo.name = "memo";
    TcolumnRec& label = *columns.Column(5);
    label.SetType(24);
    label.name = "label";
    label.width = 12;
    label.defaultValue = TVariant::Text("Жук");
    label.pickList.kind = PickListData;
    label.pickList.pickFile = "soils.dbf";
    label.pickList.pickField = "SOIL";
    label.pickList.sorted = true;
    // Types whose values the documents do not hold keep their codes.
    const int unheldTypes[] = {2, 10, 15};
    // The three columns take the places 6 to 8, behind the six filled in above.
    for (int i = 0; i < 3; ++i) {
        TcolumnRec& column = *columns.Column(6 + i);
        column.SetType(unheldTypes[i]);
        column.name = "type " + std::to_string(unheldTypes[i]);
    }

    testsupport::TempFolder folder;
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text form" : "binary form");
        const std::string path = folder.file(text ? "c.ktxml" : "c.vector");
        {
            TattFile file;
            TattFile::WriteColumns(file.document, "layer 1.attributes.objectdata", columns);
            ASSERT_TRUE(text ? file.SaveXml(path) : file.SaveBinary(path));
        }
        TattFile file;
        ASSERT_TRUE(text ? file.LoadXml(path) : file.LoadBinary(path));
        Tcolumns back;
        // A path that does not exist gives false and no columns, which tells it apart from a
        // definition that was found.
        EXPECT_FALSE(TattFile::ReadColumns(file.document, "layer 1.missing", back));
        EXPECT_EQ(back.Count(), 0);
        ASSERT_TRUE(TattFile::ReadColumns(file.document, "layer 1.attributes.objectdata", back));
        ASSERT_EQ(back.Count(), 9);

        const TcolumnRec& n = *back.Column(0);
        EXPECT_EQ(n.name, "name");
        EXPECT_EQ(n.type, 1);
        EXPECT_EQ(n.caption, "Field name");
        EXPECT_EQ(n.width, 40);
        EXPECT_EQ(n.pickList.choices, (std::vector<std::string>{"arable", "pasture", "wood"}));
        EXPECT_EQ(n.pickList.kind, PickListFixed);
        EXPECT_TRUE(n.readOnly);
        EXPECT_FALSE(n.hidden);
        // A column for which no default was set comes back with one that shows as empty text.
        EXPECT_EQ(VarToText(n.defaultValue), "");

        const TcolumnRec& a = *back.Column(1);
        EXPECT_EQ(a.type, 6);
        // No caption was set for this column; after reading, its name stands in for it.
        EXPECT_EQ(a.caption, "area");
        EXPECT_EQ(a.decimals, 3);
        EXPECT_EQ(a.min, -5);
        EXPECT_EQ(a.max, 500);
        EXPECT_EQ(a.areax, 0.5);
        EXPECT_TRUE(a.wantTotal);
        EXPECT_EQ(a.defaultValue, TVariant::Real(1.5));

        const TcolumnRec& c = *back.Column(2);
        EXPECT_EQ(c.type, 3);
        EXPECT_TRUE(c.hidden);
        EXPECT_EQ(c.defaultValue, TVariant::Integer(7));
        // Nothing above sets this maximum. It is the one a column of this type has from the start,
        // and it has to be there after reading as well.
        EXPECT_EQ(c.max, 1000000);

        EXPECT_EQ(back.Column(3)->type, 9);
        EXPECT_EQ(back.Column(3)->defaultValue, TVariant::Date(EncodeDate(2020, 5, 1)));
        EXPECT_EQ(back.Column(4)->type, 25);

        const TcolumnRec& l = *back.Column(5);
        EXPECT_EQ(l.type, 24);
        EXPECT_EQ(l.width, 12);
        EXPECT_EQ(l.defaultValue, TVariant::Text("Жук"));
        EXPECT_EQ(l.pickList.kind, PickListData);
        EXPECT_EQ(l.pickList.pickFile, "soils.dbf");
        EXPECT_EQ(l.pickList.pickField, "SOIL");
        EXPECT_TRUE(l.pickList.sorted);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back.Column(6 + i)->type, unheldTypes[i]);
            EXPECT_EQ(back.Column(6 + i)->name, "type " + std::to_string(unheldTypes[i]));
        }
    }
}

TEST(TattFileColumns, ObjectDataHoldsOnlyValuesThatDifferFromTheDefaults) {
    Tcolumns columns;
    columns.SetCount(3);
    for (int i = 0; i < 3; ++i) {
        columns.Column(i)->SetType(3);
        columns.Column(i)->name = "c" + std::to_string(i);
        // Default and value are equal for all three columns to begin with; the line after the loop
        // makes c1 the single one that differs.
        columns.Column(i)->defaultValue = TVariant::Integer(0);
        columns.Column(i)->value = TVariant::Integer(0);
    }
    columns.Column(1)->value = TVariant::Integer(12);
    Tatt node;
    // A value left from an earlier write. Since values equal to the default are not written, an
    // old node would otherwise live on and be taken for current data, so writing has to clear the
    // place first.
    node.WriteInteger("objectdata.stale", 1);
    TattFile::WriteObjectData(node, "objectdata", columns);
    const Tatt& data = *node.Find("objectdata");
    ASSERT_EQ(data.Count(), 1);
    EXPECT_EQ(data.Child(0).name, "c1");
    EXPECT_EQ(data.Child(0).AsInteger(), 12);
}

TEST(TattFileLists, ChainsAndIntegerListsInBothForms) {
    // A ring of one pair and a list of one number are among the members because the text form
    // writes these without a count, and a number then comes back as a single value and not as a
    // list.
    const TpolyXyValues rings = {Pairs(4), Pairs(1), Pairs(3)};
    const TpolyIlist numbers = {{5}, {1, 2, 3}};
    testsupport::TempFolder folder;
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text form" : "binary form");
        const std::string path = folder.file(text ? "l.ktxml" : "l.vector");
        {
            TattFile file;
            Tatt& ob = file.document.Child(file.document.AddNamed("ob"));
            TattFile::WriteChains(ob, "xy", rings);
            // A chain set with a single member is stored as one list at the path itself, while
            // several become children below it; ReadChains has to know both forms.
            TattFile::WriteChains(ob, "single", {Pairs(2)});
            TattFile::WriteChains(ob, "none", {});
            TattFile::WriteIntLists(ob, "chains", numbers);
            TattFile::WriteIntLists(ob, "one", {{9}});
            TattFile::WriteXyList(ob, "pairs", Pairs(3));
            TattFile::WriteDoubleList(ob, "d", {4.5});
            ASSERT_TRUE(text ? file.SaveXml(path) : file.SaveBinary(path));
        }
        TattFile file;
        ASSERT_TRUE(text ? file.LoadXml(path) : file.LoadBinary(path));
        const Tatt& ob = *file.document.Find("ob");
        TpolyXyValues chains;
        ASSERT_TRUE(TattFile::ReadChains(ob, "xy", chains));
        ASSERT_EQ(chains.size(), 3u);
        EXPECT_EQ(chains[0].size(), 4u);
        EXPECT_EQ(chains[1].size(), 1u);
        EXPECT_EQ(chains[2][2].y, 3.5);
        ASSERT_TRUE(TattFile::ReadChains(ob, "single", chains));
        ASSERT_EQ(chains.size(), 1u);
        EXPECT_EQ(chains[0].size(), 2u);
        // Writing no chains gives nothing to read back. The vector still held the chain read
        // before, so the check below also shows that a failed read empties it.
        EXPECT_FALSE(TattFile::ReadChains(ob, "none", chains));
        EXPECT_TRUE(chains.empty());
        TpolyIlist lists;
        ASSERT_TRUE(TattFile::ReadIntLists(ob, "chains", lists));
        EXPECT_EQ(lists, numbers);
        // In the text form this list of one arrives as a plain Integer, which still has to be read
        // as a list with one member.
        ASSERT_TRUE(TattFile::ReadIntLists(ob, "one", lists));
        EXPECT_EQ(lists, TpolyIlist{{9}});
        Txyvalues pairs;
        ASSERT_TRUE(TattFile::ReadXyList(ob, "pairs", pairs));
        EXPECT_EQ(pairs.size(), 3u);
        // The node exists but holds the lists of whole numbers as children, so it is no list of
        // pairs, and the read has to refuse it instead of making pairs of it.
        EXPECT_FALSE(TattFile::ReadXyList(ob, "chains", pairs));
        Tdlist doubles;
        ASSERT_TRUE(TattFile::ReadDoubleList(ob, "d", doubles));
        EXPECT_EQ(doubles, Tdlist{4.5});
        // Pairs are stored as doubles too, but the type of the node decides: a list of pairs is
        // not handed out as a flat list of doubles.
        EXPECT_FALSE(TattFile::ReadDoubleList(ob, "pairs", doubles));
    }

    // Several members replace a single list stored at the path before.
    Tatt node;
    TattFile::WriteChains(node, "xy", {Pairs(2)});
    // The first write left a list in the node itself. The second has to replace that value by
    // children, or a reader would find the old single chain.
    TattFile::WriteChains(node, "xy", {Pairs(2), Pairs(5)});
    TpolyXyValues chains;
    ASSERT_TRUE(TattFile::ReadChains(node, "xy", chains));
    EXPECT_EQ(chains.size(), 2u);
    // The members are named by their index from 0, so the second one is "loop 1".
    EXPECT_EQ(node.Find("xy")->Child(1).name, "loop 1");
}

} // namespace
