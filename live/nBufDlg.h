// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class Tlive;
struct gobRec;
class QComboBox;
class QLabel;
class QLineEdit;

// The settings of buffer zones, kept in [buffer] of the main configuration file: "width" (of
// one zone, metres), "buffers" (how many), "orientation" (the index of the choice for the kind
// of object), "as polygons", "keep residual" and "keep originals".
struct TbufferSettings {
    double width = 10;
    int buffers = 1;
    int orientation = 0;
    bool asPolygons = true;
    bool keepResidual = false;
};

// The stored settings, with the defaults for missing or unusable values.
TbufferSettings StoredBufferSettings();

// The frame that asks for the buffer zones of a whole file (kind 0) or of one object (1 line,
// 2 polygon, 3 point symbol).
class TBufFrame : public QWidget {
public:
    TBufFrame(QWidget* parent, int objectKind);

    // Reads the controls and writes all six keys of [buffer].
    void Apply();
    void OrientationBoxChange();

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* bufferBox = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* OrientationBox = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;

    int objectKind = 0;
};

// "Generate buffer zone" for a whole file: after OK the [buffer] keys are copied into the step
// of the script. True after OK.
bool AskBufferZones(const std::string& scriptFile, const std::string& stepSection);

// "Create buffer zone" for one live-layer object (a line, polygon or point symbol): after OK the
// zones are built round the object at once (the object alone in "bufsource.dra" of the temporary
// folder) and appended to the live drawing. True after OK; `objectChanged` is then true when
// "Keep original object" was unchecked.
bool CreateBufferZone(gobRec* object, Tlive* editing, bool& objectChanged);
// The zones round the object file as the frame builds them for an object of the kind, into the
// target: lines, or polygons when asked.
bool BuildObjectBufferZones(const std::string& source, const std::string& target, int objectKind,
                            const TbufferSettings& settings, bool keepOriginal);
