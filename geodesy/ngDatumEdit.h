// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "geodesy/ngChoose.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The editors of the user's datums and ellipsoids in "projections.ini" of the configuration
// folder, in the key layout `ReadDatumRec` (nDatum.h) reads.
//
// A datum section holds "name", "location", the shift "dx", "dy", "dz" (metres), "da" (metres)
// and "df" (flattening difference x 10000) of Molodensky, "ppm" and "rx", "ry", "rz"
// (arc-seconds) of Helmert, the transform ("Transform" = "Molodenski" or "Helmert", with
// "Molodenski" = "yes" or "no" beside it) and the name of its ellipsoid. The ellipsoids are the
// keys "ellipsoid <n>" = "name,a,1/f" of section "ellipsoids", counted by its key "ellipsoids";
// the editor writes a with 3 and 1/f with 9 decimals.
//
// The fields are stored as typed, numbers too (a text that is no number reads as 0). A text that
// holds a line break or another control character is refused: it would add lines of its own to
// the file. An ellipsoid name holding a comma, a double quote or "//" (where a comment starts)
// is refused, since the entry would not read back.

// The texts a datum section shows in the editor, and the transform chosen.
struct TdatumFields {
    std::string name, location, dx, dy, dz, da, df, ppm, rx, ry, rz;
    bool helmert = false;
    std::string ellipsoid; // the section's "ellipsoid" as stored
};

// The section's fields; missing keys show "unnamed", "unknown" and "0.000". Helmert is chosen
// exactly when `ReadDatumRec` would shift by Helmert ("Helmert" in any case, or 1), so that
// saving keeps the datum's transform.
TdatumFields ReadDatumFields(const std::string& file, const std::string& section);
// Writes the fields into the section; false, with the field's label in `fault` and nothing
// written, when a text holds a control character.
bool WriteDatumFields(const std::string& file, const std::string& section, const TdatumFields& fields,
                      std::string& fault);

// Gives a file without ellipsoids (count below 1) the list of one: GRS80.
void EnsureEllipsoidList(const std::string& file);
// The list's entries by name (the first field of each), tagged with their numbers, in file
// order; those the file holds, from 1 to the highest one there within the count.
std::vector<TsettingsEntry> EllipsoidEntries(const std::string& file);
// Gives every datum section of the file ("datum <n>", the scratch "datum 0" too) whose
// "ellipsoid" is the old name the new one; answers how many were changed.
int RenameEllipsoidReferences(const std::string& file, const std::string& oldName,
                              const std::string& newName);

// An ellipsoid entry cut into its three texts.
struct TellipsoidTexts {
    std::string name, semiMajor, inverseFlattening;
};
// An empty or missing ("none") entry is "Unnamed,6378137.00000,298.257222101".
TellipsoidTexts EllipsoidTextsOf(std::string entry);
// "name,a,1/f" with a to 3 and 1/f to 9 decimals.
std::string EllipsoidEntryText(const std::string& name, long double semiMajor, long double inverseFlattening);
// Whether the name can be stored in an entry; the reason when it cannot.
bool EllipsoidNameStorable(const std::string& name, std::string& fault);

// The semi-minor axis b = a - a / (1/f); false when 1/f is 0.
bool MinorAxisOf(long double semiMajor, long double inverseFlattening, long double& semiMinor);
// The inverse flattening 1/f = a / (a - b); false when a equals b.
bool InverseFlatteningOf(long double semiMajor, long double semiMinor, long double& inverseFlattening);

// The datum editor's frame, over one section.
class TgDatum : public QWidget {
public:
    explicit TgDatum(QWidget* parent = nullptr);

    void Load(const std::string& section);
    // The shell's OK handler: writes the section and closes the dialog with OK; a field that
    // cannot be stored is named in a message and the dialog stays open.
    void Save(QObject* sender);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void eListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    std::string Section;

    QLineEdit* Edit1 = nullptr;  // dx
    QLineEdit* Edit2 = nullptr;  // dy
    QLineEdit* Edit3 = nullptr;  // dz
    QLineEdit* Edit4 = nullptr;  // da
    QLineEdit* Edit5 = nullptr;  // df x 10000
    QLineEdit* Edit6 = nullptr;  // ppm
    QLineEdit* Edit7 = nullptr;  // rx
    QLineEdit* Edit8 = nullptr;  // ry
    QLineEdit* Edit9 = nullptr;  // rz
    QLineEdit* Edit10 = nullptr; // name
    QLineEdit* Edit11 = nullptr; // location
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QListWidget* eList = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

private:
    TdatumFields FieldsShown() const;
};

// The ellipsoid editor's frame: a and 1/f as typed, b kept in step with them.
class TgEllipsoid : public QWidget {
public:
    explicit TgEllipsoid(QWidget* parent = nullptr);
    // The fields are destroyed after this frame's own part: a field losing the focus then must
    // not call back into it.
    ~TgEllipsoid() override;

    void Load(const std::string& file, const std::string& section, const std::string& key);
    // The minor axis changed: while it has the focus and reads as a number, the inverse
    // flattening is computed from a and b (six decimals).
    void Edit2Change();
    // The major axis (while it has the focus) or the inverse flattening (always) changed: the
    // minor axis is computed from them (six decimals); while the minor axis is being typed, its
    // field is left as typed.
    void Edit3Change(QLineEdit* source);
    // The user left the minor axis field: it shows the minor axis computed from a and the
    // flattening, as the flattening's six decimals give it.
    void Edit2Done();

    // The values kept, in extended precision: b, a and 1/f.
    long double MinorAxis = 0;
    long double MajorAxis = 0;
    long double InverseFlattening = 0;

    QLineEdit* Edit1 = nullptr; // a
    QLineEdit* Edit2 = nullptr; // b
    QLineEdit* Edit3 = nullptr; // 1/f
    QLineEdit* Edit4 = nullptr; // name
};

// The modal datum editor on a section of "projections.ini"; true when it closed with OK.
bool EditDatum(const std::string& section);
// The modal ellipsoid editor on key "ellipsoid <n>" of the section; true when it closed with OK
// (the key is then written).
bool EditEllipsoid(const std::string& file, const std::string& section, int32_t number);
