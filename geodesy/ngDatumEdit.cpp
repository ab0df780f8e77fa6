// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngDatumEdit.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "geodesy/NumberedEntries.h"
#include "geodesy/nDatum.h"
#include "geodesy/ngLL.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <climits>

namespace {

// Edits one datum section of the settings file and the ellipsoid list that the datums share.
// `TgDatum` shows the section's values as texts and writes them back on OK, while creating,
// editing or deleting an ellipsoid changes the file at once, even if the datum dialog is then
// cancelled. Datums refer to an ellipsoid by name, so a rename is carried into the datum sections.
// `TgEllipsoid` keeps the major axis, minor axis and inverse flattening in step while the user
// types; the minor axis is derived and not stored.
constexpr const char* kEllipsoids = "ellipsoids";
// Becomes entry 1 when the file has no ellipsoid list, so that the datum editor has something to
// select.
constexpr const char* kFirstEllipsoid = "GRS80,6378137,298.257222101";
// What the ellipsoid editor shows for an entry that is missing or empty, such as the first one to
// be created.
constexpr const char* kUnnamedEllipsoid = "Unnamed,6378137.00000,298.257222101";
constexpr const char* kNoShift = "0.000";
constexpr int kItemHeight = 16;

std::string SettingsFile() {
    return ConfigFolder + kProjectionsFile;
}

std::string EllipsoidKey(int32_t number) {
    return "ellipsoid " + std::to_string(number);
}

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// Tabs and line breaks are refused because each value has to fit on one line of the ini file. The
// cast matters where `char` is signed: the bytes of a UTF-8 "é" would be negative there and count
// as below 0x20.
bool HoldsControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 0x20 || code == 0x7F;
    });
}

void ShowRefusal(const std::string& caption, const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessageBox(request);
}

std::string KeyOr(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& missing) {
    std::string value;
    IniTextOr(file, section, key, value, missing);
    return value;
}

QLabel* AddLabel(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* label = new QLabel(text, parent);
    // The offset of 3 centres the 16 pixel label on the 21 pixel edit field beside it.
    label->setGeometry(left, top + 3, width, 16);
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, int left, int top, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 21);
    return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, width, 25);
    // Keeps Enter in an edit field from pressing one of these buttons instead of the dialog's
    // default.
    button->setAutoDefault(false);
    return button;
}

// Puts the item at its sorted place again after its text changed, keeping it selected.
void ResortItem(QListWidget* list, int index, const std::string& text) {
    // Read before the item is deleted; the new item needs the same tag to stay linked to its entry
    // in the file.
    const int tag = TagAt(list, index);
    delete list->takeItem(index);
    list->setCurrentRow(AddSortedTagged(list, text, tag));
}

} // namespace

// The numbers stay texts from the file to the edit fields and back, so values the user does not
// touch are not rounded or reformatted.
TdatumFields ReadDatumFields(const std::string& file, const std::string& section) {
    TdatumFields fields;
    fields.name = KeyOr(file, section, "name", "unnamed");
    fields.location = KeyOr(file, section, "location", "unknown");
    fields.dx = KeyOr(file, section, "dx", kNoShift);
    fields.dy = KeyOr(file, section, "dy", kNoShift);
    fields.dz = KeyOr(file, section, "dz", kNoShift);
    fields.da = KeyOr(file, section, "da", kNoShift);
    fields.df = KeyOr(file, section, "df", kNoShift);
    fields.ppm = KeyOr(file, section, "ppm", kNoShift);
    fields.rx = KeyOr(file, section, "rx", kNoShift);
    fields.ry = KeyOr(file, section, "ry", kNoShift);
    fields.rz = KeyOr(file, section, "rz", kNoShift);
    // The default is just a word other than "Helmert", and any such word reads as Molodensky.
    fields.helmert = DatumTransformOfText(KeyOr(file, section, "transform", "Molodenski")) == kHelmert;
    // Has no default of its own here: a missing key reads "none". `Load` then selects the first
    // row, unless an ellipsoid carries that name.
    IniText(file, section, "ellipsoid", fields.ellipsoid);
    return fields;
}

// Checks all texts before writing the first one, so a refusal leaves the section as it was.
// `fault` then holds the key of the refused field, which `Save` puts into its message.
bool WriteDatumFields(const std::string& file, const std::string& section, const TdatumFields& fields,
                      std::string& fault) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"name", &fields.name}, {"location", &fields.location},
        {"dx", &fields.dx},     {"dy", &fields.dy},
        {"dz", &fields.dz},     {"da", &fields.da},
        {"df", &fields.df},     {"ppm", &fields.ppm},
        {"rx", &fields.rx},     {"ry", &fields.ry},
        {"rz", &fields.rz},     {"ellipsoid", &fields.ellipsoid},
    };
    for (const auto& [key, text] : texts) {
        if (HoldsControlCharacter(*text)) {
            fault = key;
            return false;
        }
    }
    // The ellipsoid is left out here and written once, after the transform keys.
    for (const auto& [key, text] : texts) {
        if (std::string(key) != "ellipsoid")
            IniWriteText(file, section, key, *text);
    }
    // `ReadDatumFields` does not read this yes/no key back; the next one, "Transform", decides,
    // and its key name matches in any letter case.
    IniWriteText(file, section, "Molodenski", fields.helmert ? "no" : "yes");
    IniWriteText(file, section, "Transform", fields.helmert ? "Helmert" : "Molodenski");
    IniWriteText(file, section, "ellipsoid", fields.ellipsoid);
    return true;
}

// A count that is zero or negative is handled like a missing list: entry 1 is written and the
// count set to 1. `Load` calls this before it reads the list.
void EnsureEllipsoidList(const std::string& file) {
    if (IniColour(file, kEllipsoids, kEllipsoids) >= 1)
        return;
    IniWriteText(file, kEllipsoids, kEllipsoids, "1");
    IniWriteText(file, kEllipsoids, EllipsoidKey(1), kFirstEllipsoid);
}

std::vector<TsettingsEntry> EllipsoidEntries(const std::string& file) {
    const int32_t count = IniColour(file, kEllipsoids, kEllipsoids);
    const std::vector<int32_t> present = NumberedKeys(file, kEllipsoids, "ellipsoid", count);
    // Numbers without a key below the highest one present still get an item. The editor relies on
    // this: its row count equals the highest number in use.
    const int32_t last = present.empty() ? 0 : present.back();
    std::vector<TsettingsEntry> entries;
    for (int32_t number = 1; number <= last; ++number) {
        std::string entry;
        IniText(file, kEllipsoids, EllipsoidKey(number), entry);
        entries.push_back({TakeFirstField(entry), number});
    }
    // In file order, not sorted; `Load` sorts while it adds the items to the list.
    return entries;
}

int RenameEllipsoidReferences(const std::string& file, const std::string& oldName,
                              const std::string& newName) {
    int changed = 0;
    std::vector<std::string> sections;
    // Goes by the section names in the file and not by the datum count, so datums numbered above
    // the count are renamed too.
    for (int32_t number : NumbersNamed(platform::GetPrivateProfileSectionNames(file), "datum", INT32_MAX))
        sections.push_back("datum " + std::to_string(number));
    // The scratch section of a datum being created (`NumbersNamed` starts at 1).
    if (platform::ProfileSectionExists(file, "datum 0"))
        sections.push_back("datum 0");
    for (const std::string& section : sections) {
        std::string value;
        IniText(file, section, "ellipsoid", value);
        // Exact comparison, because the lookup of a datum's ellipsoid is case-sensitive as well: a
        // datum that spells the name in another case did not refer to this entry.
        if (value == oldName) {
            IniWriteText(file, section, "ellipsoid", newName);
            ++changed;
        }
    }
    return changed;
}

// Takes the entry by value because each `TakeFirstField` removes the field it returns.
// "GRS80,6378137,298.257222101" gives the name, then the axis, then the inverse flattening.
TellipsoidTexts EllipsoidTextsOf(std::string entry) {
    // "none" is what reading a missing key gives.
    if (entry.empty() || entry == "none")
        entry = kUnnamedEllipsoid;
    TellipsoidTexts texts;
    texts.name = TakeFirstField(entry);
    texts.semiMajor = TakeFirstField(entry);
    texts.inverseFlattening = TakeFirstField(entry);
    return texts;
}

std::string EllipsoidEntryText(const std::string& name, long double semiMajor,
                               long double inverseFlattening) {
    // Three decimals for the axis and nine for the inverse flattening: GRS80 becomes
    // "GRS80,6378137.000,298.257222101".
    return name + "," + FormatFixedLong(semiMajor, 3) + "," + FormatFixedLong(inverseFlattening, 9);
}

bool EllipsoidNameStorable(const std::string& name, std::string& fault) {
    if (HoldsControlCharacter(name)) {
        fault = "The name cannot hold line breaks or other control characters.";
        return false;
    }
    // The comma separates the fields: a name "A,B" would read back as the name "A" with "B" as its
    // axis. A read through `IniText` cuts the value at "//", which would lose both numbers.
    if (name.find_first_of(",\"") != std::string::npos || name.find("//") != std::string::npos) {
        fault = "The name cannot hold a comma, a double quote or \"//\": the entry would not read back.";
        return false;
    }
    return true;
}

// With a = 300 and 1/f = 300 the minor axis is 300 - 300 / 300 = 299. An inverse flattening of 0
// is also what unreadable text counts as; the result is then left unchanged, so callers keep their
// last value.
bool MinorAxisOf(long double semiMajor, long double inverseFlattening, long double& semiMinor) {
    if (inverseFlattening == 0)
        return false;
    semiMinor = semiMajor - semiMajor / inverseFlattening;
    return true;
}

// The reverse of `MinorAxisOf`: a = 300 and b = 299 give 300 / 1 = 300. Equal axes are a sphere,
// which has no finite inverse flattening, so nothing is set.
bool InverseFlatteningOf(long double semiMajor, long double semiMinor, long double& inverseFlattening) {
    if (semiMajor - semiMinor == 0)
        return false;
    inverseFlattening = semiMajor / (semiMajor - semiMinor);
    return true;
}

// ---- the datum editor

TgDatum::TgDatum(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gDatum"));
    resize(440, 322);
    AddLabel(this, QStringLiteral("Name"), 4, 4, 60);
    Edit10 = AddEdit(this, "Edit10", 66, 4, 150);
    AddLabel(this, QStringLiteral("Location"), 226, 4, 60);
    Edit11 = AddEdit(this, "Edit11", 288, 4, 148);
    AddLabel(this, QStringLiteral("Geocentric shift relative to WGS84"), 4, 34, 220);

    struct Row {
        // Points to the member itself, so that the loop below can store each new edit field in it.
        QLineEdit** edit;
        const char* name;
        const char* label;
    };
    // The labels give the units the file uses: df times 10000 and rotations in arc-seconds. The
    // texts pass through unconverted.
    const Row rows[] = {
        {&Edit1, "Edit1", "dx"},    {&Edit2, "Edit2", "dy"},         {&Edit3, "Edit3", "dz"},
        {&Edit4, "Edit4", "da"},    {&Edit5, "Edit5", "df x 10000"}, {&Edit6, "Edit6", "Scale factor  ppm"},
        {&Edit7, "Edit7", "Rx \""}, {&Edit8, "Edit8", "Ry \""},      {&Edit9, "Edit9", "Rz \""},
    };
    int top = 56;
    for (const Row& row : rows) {
        AddLabel(this, QString::fromLatin1(row.label), 4, top, 110);
        *row.edit = AddEdit(this, row.name, 116, top, 96);
        // Nine rows 24 apart put the last one at 56 + 8 * 24 = 248, still inside the frame's
        // height of 322.
        top += 24;
    }

    AddLabel(this, QStringLiteral("Ellipsoids"), 226, 34, 100);
    eList = new QListWidget(this);
    eList->setObjectName(QStringLiteral("eList"));
    eList->setGeometry(226, 56, 210, 150);
    SetOwnerDrawnRows(eList, ScaledPixels(kItemHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          eListDrawItem(dc, index, rectangle, state);
                      });
    Button1 = AddButton(this, "Button1", QStringLiteral("Create ellipsoid"), 226, 212, 103);
    Button2 = AddButton(this, "Button2", QStringLiteral("Edit ellipsoid"), 333, 212, 103);
    Button3 = AddButton(this, "Button3", QStringLiteral("Delete ellipsoid"), 226, 241, 103);
    RadioButton1 = new QRadioButton(QStringLiteral("Use Molondenski parameters"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(226, 274, 210, 20);
    RadioButton2 = new QRadioButton(QStringLiteral("Use Helmert parameters (Bursa-Wolf)"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(226, 296, 210, 20);

    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TgDatum::Load(const std::string& section) {
    // Kept for `Save`, which writes back to the same section.
    Section = section;
    const std::string file = SettingsFile();
    const TdatumFields fields = ReadDatumFields(file, section);
    const std::pair<QLineEdit*, const std::string*> shown[] = {
        {Edit10, &fields.name}, {Edit11, &fields.location}, {Edit1, &fields.dx}, {Edit2, &fields.dy},
        {Edit3, &fields.dz},    {Edit4, &fields.da},        {Edit5, &fields.df}, {Edit6, &fields.ppm},
        {Edit7, &fields.rx},    {Edit8, &fields.ry},        {Edit9, &fields.rz},
    };
    for (const auto& [edit, text] : shown)
        edit->setText(QString::fromStdString(*text));
    (fields.helmert ? RadioButton2 : RadioButton1)->setChecked(true);

    // Has to come before the list is filled, so that a file without ellipsoids still shows one
    // row.
    EnsureEllipsoidList(file);
    eList->clear();
    for (const TsettingsEntry& entry : EllipsoidEntries(file))
        AddSortedTagged(eList, entry.text, entry.tag);
    int selected = 0;
    const QString wanted = QString::fromStdString(fields.ellipsoid);
    for (int i = 0; i < eList->count(); ++i) {
        // The case is ignored here although the datum lookup minds it; saving then stores the name
        // as the list spells it, which the lookup finds. Of several equal names the first row is
        // taken.
        if (QString::compare(eList->item(i)->text(), wanted, Qt::CaseInsensitive) == 0) {
            selected = i;
            break;
        }
    }
    if (eList->count() > 0)
        eList->setCurrentRow(selected);
}

TdatumFields TgDatum::FieldsShown() const {
    TdatumFields fields;
    fields.name = TextOf(Edit10);
    fields.location = TextOf(Edit11);
    fields.dx = TextOf(Edit1);
    fields.dy = TextOf(Edit2);
    fields.dz = TextOf(Edit3);
    fields.da = TextOf(Edit4);
    fields.df = TextOf(Edit5);
    fields.ppm = TextOf(Edit6);
    fields.rx = TextOf(Edit7);
    fields.ry = TextOf(Edit8);
    fields.rz = TextOf(Edit9);
    fields.helmert = RadioButton2->isChecked();
    // Without a selected row the ellipsoid keeps the default of `TdatumFields`.
    const int index = eList->currentRow();
    if (index >= 0 && index < eList->count())
        fields.ellipsoid = eList->item(index)->text().toStdString();
    return fields;
}

void TgDatum::Save(QObject*) {
    std::string fault;
    if (!WriteDatumFields(SettingsFile(), Section, FieldsShown(), fault)) {
        ShowRefusal("Edit datum",
                    "The " + fault + " field cannot hold line breaks or other control characters.");
        // Leaves the modal result alone, so the dialog stays open with the typed texts for the
        // user to correct.
        return;
    }
    // `window()` gives the top-level widget, which is the dialog once the frame has been placed in
    // it; in any other window the values are saved and nothing is closed.
    if (auto* shell = dynamic_cast<TKTdlg*>(window()))
        shell->SetModalResult(mrOk);
}

void TgDatum::Button1Click() {
    const std::string file = SettingsFile();
    // Number 0 is a scratch entry outside the numbering from 1, so a cancelled creation adds
    // nothing to the list. The scratch key is not removed, so the next creation opens with its
    // values.
    if (!EditEllipsoid(file, kEllipsoids, 0))
        return;
    // The value as stored, not cut as a read through `IniText` would cut it.
    std::string entry = platform::ReadProfileValue(file, kEllipsoids, EllipsoidKey(0)).value_or("");
    // The list has one row for each number up to the highest in use, so the row count plus one is
    // the next free number. With rows for 1 to 4 the new entry is 5.
    const int32_t number = eList->count() + 1;
    IniWriteText(file, kEllipsoids, EllipsoidKey(number), entry);
    // Written after the entry itself, so the count does not cover a number that has no entry yet.
    IniWriteInteger(file, kEllipsoids, kEllipsoids, number);
    eList->setCurrentRow(AddSortedTagged(eList, TakeFirstField(entry), number));
}

void TgDatum::Button2Click() {
    const int index = eList->currentRow();
    if (index < 0 || index >= eList->count())
        return;
    const std::string file = SettingsFile();
    // The list is sorted by name, so the row says nothing about the entry's number; the tag does.
    const int32_t number = TagAt(eList, index);
    if (!EditEllipsoid(file, kEllipsoids, number))
        return;
    // A renamed ellipsoid keeps its datums: the list shows the new name, which OK stores, and
    // the datums that named the old one name the new one, unless another entry still carries the
    // old name (they then read that entry, as before).
    const std::string oldName = eList->item(index)->text().toStdString();
    std::string entry;
    IniText(file, kEllipsoids, EllipsoidKey(number), entry);
    const std::string newName = TakeFirstField(entry);
    // Changed axes need nothing more: datums name the ellipsoid and pick up its values from the
    // entry.
    if (newName == oldName)
        return;
    ResortItem(eList, index, newName);
    // Read again after the edit, so the renamed entry counts with its new name. If two entries
    // were called "Bessel" and one was renamed, the other is found here and the datums stay with
    // it.
    const std::vector<TsettingsEntry> entries = EllipsoidEntries(file);
    const bool oldNameStays = std::any_of(entries.begin(), entries.end(),
                                          [&](const TsettingsEntry& other) { return other.text == oldName; });
    if (!oldNameStays)
        RenameEllipsoidReferences(file, oldName, newName);
}

void TgDatum::Button3Click() {
    // The last ellipsoid cannot be deleted, so the list does not become empty. Datums that name a
    // deleted ellipsoid are not changed; `ReadDatumRec` gives WGS84 axes for a name it cannot
    // find.
    if (eList->count() > 1)
        DeleteSettingsEntry(eList, "ellipsoid");
}

void TgDatum::eListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= eList->count())
        return;
    const TListItemInfo item{eList->item(index)->text().toStdString(), index, TagAt(eList, index), true,
                             false};
    DrawListEntry(dc, "TListBox", item, rectangle, state);
}

bool EditDatum(const std::string& section) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Edit datum"));
    auto* frame = new TgDatum;
    dialog.PlaceFrame(frame);
    frame->Load(section);
    // OK goes through `Save`, which sets the modal result only after writing. True from this
    // function therefore means that the section was written.
    dialog.OnOK = [frame](QObject* sender) { frame->Save(sender); };
    return dialog.exec() == mrOk;
}

// ---- the ellipsoid editor

TgEllipsoid::TgEllipsoid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gEllipsoid"));
    resize(300, 116);
    AddLabel(this, QStringLiteral("Name"), 4, 4, 100);
    Edit4 = AddEdit(this, "Edit4", 108, 4, 140);
    AddLabel(this, QStringLiteral("Semi-axis Major"), 4, 32, 100);
    Edit1 = AddEdit(this, "Edit1", 108, 32, 140);
    AddLabel(this, QStringLiteral("metres"), 252, 32, 46);
    AddLabel(this, QStringLiteral("Semi-axis Minor"), 4, 60, 100);
    Edit2 = AddEdit(this, "Edit2", 108, 60, 140);
    AddLabel(this, QStringLiteral("metres"), 252, 60, 46);
    AddLabel(this, QStringLiteral("Flattening 1/"), 4, 88, 100);
    Edit3 = AddEdit(this, "Edit3", 108, 88, 140);
    // The handler is told which field changed, because it treats a change of the major axis
    // differently from one of the flattening.
    QObject::connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit3Change(Edit1); });
    QObject::connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(Edit3); });
    QObject::connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    QObject::connect(Edit2, &QLineEdit::editingFinished, this, [this] { Edit2Done(); });
}

// The edit fields are children and are destroyed by the base class, after this class's members are
// gone. A field that loses focus then can still send `editingFinished`, which would run a handler
// on a half-destroyed frame.
TgEllipsoid::~TgEllipsoid() {
    for (QLineEdit* field : {Edit1, Edit2, Edit3, Edit4})
        QObject::disconnect(field, nullptr, this, nullptr);
}

void TgEllipsoid::Load(const std::string& file, const std::string& section, const std::string& key) {
    std::string entry;
    IniText(file, section, key, entry);
    const TellipsoidTexts texts = EllipsoidTextsOf(entry);
    Edit4->setText(QString::fromStdString(texts.name));
    // Set before the flattening: this change is ignored without focus, and the flattening's change
    // then computes the minor axis with the right major axis already in place.
    Edit1->setText(QString::fromStdString(texts.semiMajor));
    Edit3->setText(QString::fromStdString(texts.inverseFlattening));
    // Also when the flattening's text was already there and raised no change.
    Edit3Change(Edit3);
}

void TgEllipsoid::Edit2Change() {
    const std::string text = TextOf(Edit2);
    MinorAxis = NumberOrZero(text);
    long double typed = 0;
    // Without focus the text was set by the program, from `Edit3Change` or `Edit2Done`. Stopping
    // here keeps the two handlers from calling each other in a circle; text that is not yet a
    // number is left alone too.
    if (!Edit2->hasFocus() || !ParseRealLong(text, typed))
        return;
    const long double semiMajor = NumberOrZero(TextOf(Edit1));
    long double inverseFlattening = 0;
    if (!InverseFlatteningOf(semiMajor, MinorAxis, inverseFlattening))
        return;
    InverseFlattening = inverseFlattening;
    // This triggers `Edit3Change`, which reads the rounded text back into `InverseFlattening` and
    // recomputes `MinorAxis`, but leaves the minor axis field alone because it has the focus.
    Edit3->setText(QString::fromStdString(FormatFixedLong(inverseFlattening, 6)));
}

void TgEllipsoid::Edit3Change(QLineEdit* source) {
    // A change of the flattening counts whoever made it, one of the major axis only while the user
    // is typing in it. The inverse flattening is held fixed and the minor axis follows.
    if (source != Edit3 && !(source == Edit1 && Edit1->hasFocus()))
        return;
    InverseFlattening = NumberOrZero(TextOf(Edit3));
    // The one place in this file where `MajorAxis` is set. The stored entry is built from it, so
    // this handler must have run before OK, which `Load` ensures.
    MajorAxis = NumberOrZero(TextOf(Edit1));
    long double semiMinor = 0;
    // With a flattening that is empty, unreadable or 0 the minor axis keeps its last value, both
    // in the member and on screen.
    if (!MinorAxisOf(MajorAxis, InverseFlattening, semiMinor))
        return;
    MinorAxis = semiMinor;
    // The minor axis being typed is not written over at every key: it follows once the user
    // leaves the field (`Edit2Done`).
    if (!Edit2->hasFocus())
        Edit2->setText(QString::fromStdString(FormatFixedLong(semiMinor, 6)));
}

// Replaces the typed minor axis by the one that follows from the two values that are stored, so
// the field shows what the rounded flattening really gives. Text that is not a number stays as
// typed.
void TgEllipsoid::Edit2Done() {
    long double typed = 0;
    if (!ParseRealLong(TextOf(Edit2), typed))
        return;
    long double semiMinor = 0;
    if (MinorAxisOf(NumberOrZero(TextOf(Edit1)), NumberOrZero(TextOf(Edit3)), semiMinor))
        Edit2->setText(QString::fromStdString(FormatFixedLong(semiMinor, 6)));
}

bool EditEllipsoid(const std::string& file, const std::string& section, int32_t number) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Edit ellipsoid"));
    auto* frame = new TgEllipsoid;
    dialog.PlaceFrame(frame);
    const std::string key = EllipsoidKey(number);
    frame->Load(file, section, key);
    // The captured references stay valid because `exec` returns before this function's variables
    // go out of scope.
    dialog.OnOK = [&dialog, frame, &file, &section, &key](QObject*) {
        const std::string name = TextOf(frame->Edit4);
        std::string fault;
        if (!EllipsoidNameStorable(name, fault)) {
            ShowRefusal("Edit ellipsoid", fault);
            // Returns without a modal result, so the editor stays open and the file keeps its old
            // entry.
            return;
        }
        // The numbers come from the members and not from the edit texts. The minor axis is left
        // out: it is computed again from the other two on the next load.
        IniWriteText(file, section, key,
                     EllipsoidEntryText(name, frame->MajorAxis, frame->InverseFlattening));
        dialog.SetModalResult(mrOk);
    };
    return dialog.exec() == mrOk;
}
