// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nSurfDraw.h"

#include "base/bPolyIni.h"

#include <QCheckBox>

// Builds a page with one check box, which the project file's layer section fills when the page is
// made and which each click writes back to the same key.
TSurfDraw::TSurfDraw(QWidget* owner, const std::string& projectFile, const std::string& layerSection)
    : QWidget(owner), m_file(projectFile), m_section(layerSection) {
    setObjectName(QStringLiteral("SurfDraw"));
    resize(320, 60);
    CheckBox1 = new QCheckBox(QStringLiteral("Show cursor over information"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 16, 280, 20);
    // A section without the key leaves the box unticked, as false is the default.
    CheckBox1->setChecked(IniYesNo(m_file, m_section, "show cursor over", false));
    // Only a click by the user writes: showing the stored value does not.
    connect(CheckBox1, &QCheckBox::clicked, this, [this]() { CheckBox1Click(); });
}

void TSurfDraw::CheckBox1Click() {
    IniPutYesNo(m_file, m_section, "show cursor over", CheckBox1->isChecked());
}
