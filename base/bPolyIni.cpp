// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bPolyIni.h"

#include "base/NumberFormat.h"
#include "base/bBasics.h"
#include "base/bbase.h"
#include "platform/PlainText.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Reads and writes typed values in ini files through the platform's profile calls, carrying them
// as text. Typed reads go through IniText, which tries the prefixed key, then the plain one, and
// cuts the comment; the caller then parses the text or falls back to a default. IniLongText and
// IniReadStruct bypass that path. The single-value writers turn their value into text and end in
// IniWriteText. The prefix below is shared by all callers and steers reads only: writes go to the
// plain key.
std::string g_keyPrefix;

// The sizes count a closing zero, so 255 leaves room for 254 characters.
constexpr size_t kTextBuffer = 255;
constexpr size_t kLongTextBuffer = 2048;

// Cuts the value at "//" and trims what is left (as TrimControlChars does), in place: typed
// reads are made by the thousand.
void CutComment(std::string& value) {
    const size_t comment = value.find("//");
    // Without a comment the value stays exactly as read, not even trimmed.
    if (comment == std::string::npos)
        return;
    const std::string_view kept =
        platform::TrimmedView(std::string_view(value).substr(0, comment), platform::kControlsAndBlank);
    // An empty view need not point into value, so the pointer subtraction below must not be
    // reached with one. A value that is nothing but a comment thus reads as empty, not as "none",
    // and text defaults are not applied to it.
    if (kept.empty()) {
        value.clear();
        return;
    }
    // The view points into value, so its offset is taken before value changes. The tail goes first
    // because begin counts from the old start: " red // x" has begin 1 and size 3, is resized to "
    // red" and then loses its first character.
    const auto begin = static_cast<size_t>(kept.data() - value.data());
    value.resize(begin + kept.size());
    value.erase(0, begin);
}

// "none" is the default handed to the profile call, so a missing key and a stored "none" look the
// same to callers.
std::string ReadRaw(const std::string& file, const std::string& section, const std::string& key, size_t buffer) {
    return platform::GetPrivateProfileString(section, key, "none", file, buffer);
}

// Takes a copy, because each split removes a field from the text; the order of the three calls is
// what makes them red, green and blue. Only the low byte of each counts, so 256 becomes 0 and -1
// becomes 255. "255,128,0" gives 255 + 128 * 256 = 33023.
int32_t ColourOfFields(std::string text) {
    const int32_t red = LeadingInteger(SplitFirstField(text, ','));
    const int32_t green = LeadingInteger(SplitFirstField(text, ','));
    const int32_t blue = LeadingInteger(SplitFirstField(text, ','));
    return static_cast<int32_t>((static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
                                ((static_cast<uint32_t>(blue) & 0xFF) << 16));
}

struct NamedColour {
    const char* name;
    int32_t value;
};
// Values have red in the lowest byte, as ColourOfFields builds them: red is 0x0000FF and blue
// 0xFF0000. Names are compared exactly.
constexpr NamedColour kColourNames[] = {
    {"white", 0xFFFFFF},    {"black", 0},         {"red", 0x0000FF},
    {"green", 0x00FF00},    {"blue", 0xFF0000},   {"light gray", 0xC0C0C0},
    {"mid gray", 0x808080}, {"yellow", 0x00FFFF},
};

// DateToText and TextToDate are given no format, so it is set before each use here. It is not put
// back afterwards.
void UseIniDateFormat() {
    SetShortDateFormat("d/m/yyyy", '/');
}

void UseIniTimeFormat() {
    SetLongTimeFormat("hh:mm:ss", ':');
}

} // namespace

void IniText(const std::string& file, const std::string& section, const std::string& key, std::string& value) {
    // Starting from "none" makes the plain read below run when no prefix is set. As value is
    // overwritten first, it must not be the same string as the key or, in the variants with a
    // default, the default.
    value = "none";
    if (!g_keyPrefix.empty())
        value = ReadRaw(file, section, g_keyPrefix + "-" + key, kTextBuffer);
    // With prefix "A" and key "size", "A-size" is tried first and "size" next. A prefixed key that
    // stores "none" falls back too.
    if (value == "none")
        value = ReadRaw(file, section, key, kTextBuffer);
    // Cut after the fallback test: a prefixed "none // x" does not lead to the plain key, but
    // still reaches the caller as "none".
    CutComment(value);
}

void IniLower(const std::string& file, const std::string& section, const std::string& key, std::string& value) {
    IniText(file, section, key, value);
    // A stored "None" becomes "none" here and so counts as missing for readers that go through
    // this routine, while IniText hands it on as it stands.
    value = LowerText(std::move(value));
}

void IniTextOr(const std::string& file, const std::string& section, const std::string& key, std::string& value,
               const std::string& defaultValue) {
    IniText(file, section, key, value);
    if (value == "none")
        value = defaultValue;
}

void IniLowerOr(const std::string& file, const std::string& section, const std::string& key, std::string& value,
                const std::string& defaultValue) {
    IniLower(file, section, key, value);
    // The default is returned as passed, without being put in lower case.
    if (value == "none")
        value = defaultValue;
}

// Reads the plain key alone; the key prefix is not tried.
void IniLongText(const std::string& file, const std::string& section, const std::string& key,
                 std::string& value) {
    value = ReadRaw(file, section, key, kLongTextBuffer);
    CutComment(value);
}

bool NamedColourValue(const std::string& lowerName, int32_t& value) {
    for (const auto& colour : kColourNames) {
        if (lowerName == colour.name) {
            value = colour.value;
            return true;
        }
    }
    // The caller's value is left as it was when the name is unknown.
    return false;
}

int32_t ColourOfText(const std::string& lowerText) {
    // Tested before the integer, so a list such as "255,0,0" is never offered to ParseInteger as a
    // whole.
    if (lowerText.find(',') != std::string::npos)
        return ColourOfFields(lowerText);
    int32_t value = 0;
    if (ParseInteger(lowerText, value) || NamedColourValue(lowerText, value))
        return value;
    return lowerText == "none" ? -1 : 0;
}

// Unlike ColourOfText, this does not look up colour names: "red" gives the default.
int32_t ColourOfTextOr(const std::string& text, int32_t defaultValue) {
    if (text == "none")
        return defaultValue;
    int32_t value = 0;
    if (ParseInteger(text, value))
        return value;
    if (text.find(',') != std::string::npos)
        return ColourOfFields(text);
    return defaultValue;
}

int32_t IniColour(const std::string& file, const std::string& section, const std::string& key) {
    std::string text;
    IniLower(file, section, key, text);
    return ColourOfText(text);
}

int32_t IniColourOr(const std::string& file, const std::string& section, const std::string& key,
                    int32_t defaultValue) {
    std::string text;
    IniText(file, section, key, text);
    return ColourOfTextOr(text, defaultValue);
}

bool IniYesNo(const std::string& file, const std::string& section, const std::string& key, bool defaultValue) {
    std::string text;
    IniLower(file, section, key, text);
    if (text == "none")
        return defaultValue;
    // Any stored text other than "yes" is false, an empty one or "1" included; the default serves
    // a missing key alone.
    return text == "yes";
}

double IniReal(const std::string& file, const std::string& section, const std::string& key) {
    return IniDoubleOr(file, section, key, 0.0);
}

long double IniExtended(const std::string& file, const std::string& section, const std::string& key) {
    return IniExtendedOr(file, section, key, 0.0L);
}

double IniDoubleOr(const std::string& file, const std::string& section, const std::string& key,
                   double defaultValue) {
    std::string text;
    IniText(file, section, key, text);
    double value = 0;
    // A missing key and a text that is no number both end in the default, and the file is not
    // touched.
    if (text == "none" || !ParseReal(text, value))
        return defaultValue;
    return value;
}

long double IniExtendedOr(const std::string& file, const std::string& section, const std::string& key,
                          long double defaultValue) {
    std::string text;
    IniText(file, section, key, text);
    long double value = 0;
    if (text == "none" || !ParseRealLong(text, value))
        return defaultValue;
    return value;
}

double IniDoubleOrWrite(const std::string& file, const std::string& section, const std::string& key,
                        double defaultValue) {
    std::string text;
    IniText(file, section, key, text);
    if (text == "none") {
        // Only a missing key, or one storing "none", is written. A text that does not parse stays
        // in the file and merely yields the default below.
        IniWriteReal6(file, section, key, defaultValue);
        return defaultValue;
    }
    double value = 0;
    return ParseReal(text, value) ? value : defaultValue;
}

TDateTime IniDate(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultText) {
    // The format must be set before the parse. It applies to the default text as well, which
    // therefore has to be written as day/month/year.
    UseIniDateFormat();
    std::string text;
    IniTextOr(file, section, key, text, defaultText);
    TDateTime date = 0;
    return TextToDate(text, date) ? date : Today();
}

TDateTime IniTime(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultText) {
    // As in IniDate, the default text is parsed in the ini format, so it must look like
    // "08:30:00".
    UseIniTimeFormat();
    std::string text;
    IniTextOr(file, section, key, text, defaultText);
    TDateTime time = 0;
    return TextToTime(text, time) ? time : TimeOfDayNow();
}

// The buffer must have room for size bytes. Neither the key prefix nor the comment cut applies
// here.
bool IniReadStruct(const std::string& file, const std::string& section, const std::string& key, size_t size,
                   void* buffer) {
    return platform::GetPrivateProfileStruct(section, key, buffer, size, file);
}

// The prefix is ignored: while one is set, an existing prefixed entry still wins over the value
// written here when it is read back. The result of the platform call is dropped.
void IniWriteText(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
    platform::WritePrivateProfileString(section, key, value, file);
}

void IniWriteInteger(const std::string& file, const std::string& section, const std::string& key, int64_t n) {
    IniWriteText(file, section, key, std::to_string(n));
}

std::string Real6Text(double x) {
    return FormatFixed(x, 6);
}

std::string ExtendedText(long double x) {
    const std::string text = FormatScientific(x, 14, 4);
    // A number without a minus sign gets a blank in the sign's place.
    return text[0] == '-' ? text : " " + text;
}

void IniWriteReal(const std::string& file, const std::string& section, const std::string& key, double x) {
    IniWriteText(file, section, key, Real6Text(x));
}

void IniWriteReal6(const std::string& file, const std::string& section, const std::string& key, double x) {
    IniWriteReal(file, section, key, x);
}

void IniWriteExtended(const std::string& file, const std::string& section, const std::string& key,
                      long double x) {
    IniWriteText(file, section, key, ExtendedText(x));
}

void IniWriteYesNo(const std::string& file, const std::string& section, const std::string& key, bool flag) {
    IniWriteText(file, section, key, flag ? "yes" : "no");
}

void IniWriteDate(const std::string& file, const std::string& section, const std::string& key, TDateTime date) {
    UseIniDateFormat();
    IniWriteText(file, section, key, DateToText(date));
}

void IniWriteTime(const std::string& file, const std::string& section, const std::string& key, TDateTime time) {
    UseIniTimeFormat();
    IniWriteText(file, section, key, TimeToText(time));
}

// The IniPut routines hand their arguments to the IniWrite ones unchanged, so both families store
// the same text.
void IniPutText(const std::string& file, const std::string& section, const std::string& key,
                const std::string& value) {
    IniWriteText(file, section, key, value);
}

void IniPutInteger(const std::string& file, const std::string& section, const std::string& key, int64_t n) {
    IniWriteInteger(file, section, key, n);
}

void IniPutReal(const std::string& file, const std::string& section, const std::string& key, double x) {
    IniWriteReal6(file, section, key, x);
}

void IniPutYesNo(const std::string& file, const std::string& section, const std::string& key, bool flag) {
    IniWriteYesNo(file, section, key, flag);
}

void IniDeleteKey(const std::string& file, const std::string& section, const std::string& key) {
    if (key.empty())
        platform::DeleteProfileSection(file, section);
    else
        platform::DeleteProfileKey(file, section, key);
}

void IniCopySection(const std::string& sourceFile, const std::string& sourceSection,
                    const std::string& targetFile, const std::string& targetSection) {
    // The whole section is copied: no cut at a fixed buffer size.
    const auto lines = platform::GetPrivateProfileSection(sourceSection, sourceFile);
    // The entries are already in memory, so source and target may be sections of the same file, as
    // IniDeleteNumberedItem needs.
    platform::WritePrivateProfileSection(targetSection, lines, targetFile);
}

void IniDeleteNumberedItem(const std::string& file, const std::string& section, const std::string& itemWord,
                           int n) {
    // IniColour serves as the integer reader; a missing count gives -1, which the next test turns
    // away.
    const int32_t count = IniColour(file, section, itemWord + "s");
    if (n < 1 || count < n)
        return;
    IniWriteInteger(file, section, itemWord + "s", count - 1);
    // Goes upwards so that each section is copied before it is overwritten. With "map", count 4
    // and n 2, "maps" becomes 3, "map 3" goes to "map 2", "map 4" to "map 3", and the left-over
    // "map 4" is deleted below. For the last item the loop does not run.
    for (int i = n; i <= count - 1; ++i)
        IniCopySection(file, itemWord + " " + std::to_string(i + 1), file, itemWord + " " + std::to_string(i));
    IniDeleteKey(file, itemWord + " " + std::to_string(count), "");
}

int IniCountWithin(const std::string& file, const std::string& section, int64_t count) {
    if (count <= 0)
        return 0;
    const auto entries = static_cast<int64_t>(platform::GetPrivateProfileSection(section, file).size());
    // The smaller value is picked in 64 bits before narrowing, so a count of 5000000000 in a
    // section of 12 entries gives 12 instead of wrapping.
    return static_cast<int>(std::min(count, entries));
}

void FlushIniCache() {
    // Every write is on disk when it returns; the read stays so callers keep their habit.
    platform::GetPrivateProfileString("junk", "junk", "", BasicsProgramFolder + "junk.ini", kTextBuffer);
}

// Pass the prefix without a dash, as IniText adds it. An empty prefix turns the prefixed lookup
// off.
void SetIniKeyPrefix(const std::string& prefix) {
    g_keyPrefix = prefix;
}

// Refers to the live string: copy it before calling SetIniKeyPrefix if the old prefix is to be
// restored.
const std::string& IniKeyPrefix() {
    return g_keyPrefix;
}
