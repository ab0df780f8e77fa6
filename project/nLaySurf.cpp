// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLaySurf.h"

#include "base/bPolyIni.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "styles/nDlgColour.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <functional>

namespace {

// Shows the surface settings of one section of the project file and writes each change back at
// once. The constructor creates the controls, scales them and then calls Load, which fills them
// from the file. From then on each handler writes its own key, and those that change what may be
// edited also call EnableControls. The text box and the slider report changes made by code as
// well, so m_loading silences their handlers while Load runs. The three colours live in the page
// itself, and the swatches paint straight from them.
constexpr int kDesignedWidth = 330;
constexpr int kDesignedHeight = 250;

// Pairs the text stored under "colours" with the caption of its radio button.
struct ColouringChoice {
    const char* value;
    const char* caption;
};
// The order is that of RadioButton1 to RadioButton4, since the constructor, Load and
// RadioButton1Click all match buttons to entries by index. The values are in lower case because
// Load compares them with text read through IniLowerOr.
constexpr ColouringChoice kChoices[] = {{"global default", "Global default altitude colours"},
                                        {"local default", "Default colours across local range"},
                                        {"custom", "Custom altitude colours"},
                                        {"slope", "Maximum slope colours"}};

// A swatch filled with a colour the page holds.
class Swatch : public QWidget {
public:
    // Keeps the address of the colour and not its value, so a changed colour shows at the next
    // repaint without telling the swatch.
    Swatch(QWidget* owner, const TColorRef* colour) : QWidget(owner), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), platform::QColorOf(*m_colour));
        painter.setPen(Qt::black);
        // A one-pixel outline reaches one pixel beyond the width and height given to drawRect, so
        // the rectangle is shrunk to keep the right and bottom edges inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const TColorRef* m_colour;
};

} // namespace

TLaySurf::TLaySurf(QWidget* owner, const std::string& section, const std::string& projectFile)
    : QWidget(owner), m_file(projectFile), m_section(section) {
    setObjectName(QStringLiteral("LaySurf"));
    // This size and the positions below are unscaled design units; ScaleControl is called once
    // everything is in place.
    resize(kDesignedWidth, kDesignedHeight);
    auto box = [this](const char* name, const char* caption, int y) {
        auto* created = new QCheckBox(QString::fromLatin1(caption), this);
        created->setObjectName(QString::fromLatin1(name));
        created->setGeometry(8, y, 200, 20);
        return created;
    };
    CheckBox2 = box("CheckBox2", "Surface colours", 6);
    // Holds the addresses of the members, so that the loop can store each new button in its own
    // field.
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kChoices[i].caption), this);
        button->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The rows start at 28, 48, 68 and 88, so the last one ends at 108, just above "Slope
        // shading" at 112.
        button->setGeometry(26, 28 + 20 * i, 220, 20);
        // clicked is not emitted by setChecked, so Load and CheckBox2Click can select a button
        // without running this handler.
        QObject::connect(button, &QRadioButton::clicked, this, [this, button] { RadioButton1Click(button); });
        *buttons[i] = button;
    }
    auto colourButton = [this](const char* name, const char* caption, int x, int y, int w) {
        auto* created = new QPushButton(QString::fromLatin1(caption), this);
        created->setObjectName(QString::fromLatin1(name));
        created->setGeometry(x, y, w, 22);
        return created;
    };
    Button1 = colourButton("Button1", "Low", 250, 48, 50);
    Button2 = colourButton("Button2", "High", 250, 72, 50);
    PaintBox1 = new Swatch(this, &m_low);
    PaintBox1->setGeometry(304, 52, 16, 14);
    PaintBox2 = new Swatch(this, &m_high);
    PaintBox2->setGeometry(304, 76, 16, 14);
    CheckBox1 = box("CheckBox1", "Slope shading", 112);
    CheckBox3 = box("CheckBox3", "Show contours", 136);
    SpacingLabel = new QLabel(QStringLiteral("spacing"), this);
    SpacingLabel->setGeometry(26, 162, 50, 16);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(80, 159, 70, 21);
    UnitLabel = new QLabel(QStringLiteral("metres"), this);
    UnitLabel->setGeometry(156, 162, 50, 16);
    Button3 = colourButton("Button3", "Contour colour", 210, 158, 90);
    PaintBox3 = new Swatch(this, &m_contour);
    PaintBox3->setGeometry(304, 162, 16, 14);
    IntensityLabel = new QLabel(QStringLiteral("Colour intensity"), this);
    IntensityLabel->setGeometry(8, 192, 150, 16);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    TrackBar1->setGeometry(8, 210, 300, 22);

    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    QObject::connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    // textChanged and valueChanged, unlike clicked, are also emitted when code sets the text or
    // the value. Their handlers therefore test m_loading.
    QObject::connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    QObject::connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    MarkAsFrame(this);
    ScaleControl(this);
    // Has to come last, as it sets values in controls created above.
    Load();
}

void TLaySurf::Load() {
    m_loading = true;
    const double spacing = IniDoubleOr(m_file, m_section, "contour spacing", 100);
    Edit1->setText(QString::fromStdString(FormatReal(DecimalsOf(spacing), spacing)));
    CheckBox1->setChecked(IniYesNo(m_file, m_section, "with shadow", false));
    CheckBox3->setChecked(IniYesNo(m_file, m_section, "with contours", false));
    // The slider shows intensity, the opposite of the stored paleness: a paleness of 30 puts it at
    // 70, and a missing key at 100. The slider itself holds the result within 0 to 100.
    TrackBar1->setValue(100 - static_cast<int>(IniDoubleOr(m_file, m_section, "paleness", 0)));
    m_low = IniColourOr(m_file, m_section, "low colour", 0);
    m_high = IniColourOr(m_file, m_section, "high colour", 0xFFFFFF);
    m_contour = IniColourOr(m_file, m_section, "contour colour", 128);
    std::string colours;
    IniLowerOr(m_file, m_section, "colours", colours, "none");
    // Any text other than "none" ticks the box. If the text matches no entry of kChoices, the loop
    // below selects no radio button.
    CheckBox2->setChecked(colours != "none");
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    for (int i = 0; i < 4; ++i) {
        if (colours == kChoices[i].value)
            buttons[i]->setChecked(true);
    }
    m_loading = false;
    // setChecked does not run the click handlers, so the enabled states are brought up to date
    // here.
    EnableControls();
}

void TLaySurf::EnableControls() {
    const bool coloured = CheckBox2->isChecked();
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        button->setEnabled(coloured);
    const bool contours = CheckBox3->isChecked();
    SpacingLabel->setEnabled(contours);
    Edit1->setEnabled(contours);
    UnitLabel->setEnabled(contours);
    // The low and high colours can be picked for custom and for slope colouring; the two default
    // colourings leave both buttons disabled.
    const bool ends = RadioButton3->isChecked() || RadioButton4->isChecked();
    Button1->setEnabled(ends);
    Button2->setEnabled(ends);
}

void TLaySurf::CheckBox1Click() {
    IniWriteYesNo(m_file, m_section, "with shadow", CheckBox1->isChecked());
}

void TLaySurf::CheckBox3Click() {
    IniWriteYesNo(m_file, m_section, "with contours", CheckBox3->isChecked());
    EnableControls();
}

// Ticking starts from "local default" each time, whatever was chosen before the box was last
// cleared.
void TLaySurf::CheckBox2Click() {
    if (CheckBox2->isChecked()) {
        // Selecting the button from code does not run RadioButton1Click, so the key is written
        // separately. The text must stay equal to the second value in kChoices.
        RadioButton2->setChecked(true);
        IniWriteText(m_file, m_section, "colours", "local default");
    } else {
        IniWriteText(m_file, m_section, "colours", "none");
    }
    EnableControls();
}

// All four buttons share this handler, which finds the pressed one by its pointer and writes the
// value at the same index of kChoices.
void TLaySurf::RadioButton1Click(QRadioButton* button) {
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    for (int i = 0; i < 4; ++i) {
        if (buttons[i] == button)
            IniWriteText(m_file, m_section, "colours", kChoices[i].value);
    }
    EnableControls();
}

// Runs at each edit of the text, so the key follows the typing. When EditReal finds no number, the
// key keeps the last value written.
void TLaySurf::Edit1Change() {
    double spacing = 0;
    if (m_loading || !EditReal(Edit1, spacing))
        return;
    IniWriteReal6(m_file, m_section, "contour spacing", spacing);
}

void TLaySurf::TrackBar1Change() {
    // Turns intensity back into paleness, the reverse of the step in Load: a slider at 70 stores
    // 30.
    if (!m_loading)
        IniWriteInteger(m_file, m_section, "paleness", 100 - TrackBar1->value());
}

// colour refers to the page's own member, the one the swatch points to, so assigning it and
// calling update is enough to show the new colour. The key is written with whatever PickColour
// returns, changed or not.
void TLaySurf::PickAndWrite(TColorRef& colour, const char* key, const std::string& caption, QWidget* swatch) {
    colour = PickColour(colour, caption);
    IniWriteInteger(m_file, m_section, key, colour);
    swatch->update();
}

void TLaySurf::Button1Click() {
    PickAndWrite(m_low, "low colour", "Select low colour", PaintBox1);
}

void TLaySurf::Button2Click() {
    PickAndWrite(m_high, "high colour", "Select high colour", PaintBox2);
}

void TLaySurf::Button3Click() {
    PickAndWrite(m_contour, "contour colour", "Select contour colour", PaintBox3);
}
