// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nProjTemplate.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "layout/nFrame.h"
#include "layout/nPageTemplates.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "render/nScript.h"
#include "styles/nEmf.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// Ties a project to a page template: settings are read from the project file into the controls,
// and each change by the user goes straight back to it. Load has to come first, as it sets m_file,
// the file that the click handlers write to. Browsing leads through ChooseTemplate to
// ComboBox1Change, which stores the path, adjusts the controls, renders the preview and repaints.
// The picture passes from MakePreview to the grey box only as a file on disk, so painting reads
// whatever that file holds at the time.
constexpr int kDesignedWidth = 410;
constexpr int kDesignedHeight = 300;
constexpr int kRowHeight = 18;
constexpr int kViewInset = 4;
constexpr int kTemplatePickerSlot = 5;
// Paper of a template that gives none.
constexpr double kDefaultPaperWidth = 210;
constexpr double kDefaultPaperHeight = 297;

// The renderer, the painter and the clean-up all meet on this one path. The name is appended
// without a separator, so TempFolder() has to end with one.
std::string PreviewFile() {
    return TempFolder() + "preview.emf";
}

std::string Lower(std::string text) {
    return LowerText(text);
}

// A paint box that hands its painting to the page.
class TemplateView : public QWidget {
public:
    TemplateView(QWidget* owner, std::function<void(QPainter&)> paint)
        : QWidget(owner), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

// A stored side of zero or less counts as missing, so a "paper width" of 0 gives 210; the side
// also sets the size of the rendered picture.
double PaperSide(const std::string& file, const char* key, double defaultValue) {
    const double value = IniDoubleOr(file, "project", key, defaultValue);
    return value > 0 ? value : defaultValue;
}

// Rounded before it becomes text: 209.96 turns into 210 and 209.94 into 209.9.
std::string TenthsText(double millimetres) {
    return PaperSizeTextWithUnit(std::nearbyint(millimetres * 10) / 10);
}

// The page's main map box: the last box whose "type" is "geo" or "map" and that names no file;
// 0 when there is none.
int MainMapBox(const std::string& page) {
    const int boxes = IniCountWithin(page, "Map", IniColour(page, "Map", "boxes"));
    int found = 0;
    for (int k = 1; k <= boxes; ++k) {
        const std::string section = "Map-box " + std::to_string(k);
        std::string type;
        IniLower(page, section, "type", type);
        std::string file;
        IniText(page, section, "filename", file);
        // The text "none" and an empty value both mean no file. The loop runs on after a match, so
        // with boxes 1 and 3 both fitting, 3 replaces 1.
        if ((type == "geo" || type == "map") && (file == "none" || file.empty()))
            found = k;
    }
    return found;
}

} // namespace

std::string ProjectTemplatePath(const std::string& projectFile) {
    std::string value;
    IniText(projectFile, "Project", "template", value);
    if (value == "none" || value.empty())
        return {};
    // Lower case serves this test only, so "Plan.PTP" counts as a path too. The path itself comes
    // from a second read of the key, with its case kept.
    if (Lower(value).find(".ptp") != std::string::npos)
        return ReadProjectPath(projectFile, "Project", "template");
    return PageTemplateFile(value);
}

TProjTemplate::TProjTemplate(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("ProjTemplate"));
    resize(kDesignedWidth, kDesignedHeight);
    CheckBox1 = new QCheckBox(QStringLiteral("Associate page template with project"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 6, 394, 20);
    Label2 = new QLabel(QStringLiteral("Available templates"), this);
    Label2->setGeometry(8, 30, 200, 16);
    ComboBox1 = new TownerDrawCombo(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 48, 310, 22);
    // The row height is scaled here by itself, while the positions above are plain design pixels.
    ComboBox1->SetOwnerDrawnRows(ScaledPixels(kRowHeight),
                                 [this](TDC& dc, int index, const TRect& rectangle, int state) {
                                     TListItemInfo item;
                                     item.text = ComboBox1->itemText(index).toStdString();
                                     item.index = index;
                                     item.enabled = ComboBox1->isEnabled();
                                     DrawComboItem(dc, item, rectangle, state);
                                 });
    Button1 = new QPushButton(QStringLiteral("Browse"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(326, 47, 76, 24);
    CheckBox2 = new QCheckBox(QStringLiteral("Set screen aspect for page template map frame"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(8, 76, 394, 20);
    view = new TemplateView(this, [this](QPainter& painter) {
        // Grey goes down first, so a missing preview leaves an empty grey box instead of stale
        // pixels.
        painter.fillRect(view->rect(), QColor(192, 192, 192));
        const std::string preview = PreviewFile();
        if (!FileIsThere(preview))
            return;
        platform::PainterCanvas canvas(painter.device());
        // Right and bottom are edges, not sizes: a view of 250 by 190 gives the rectangle from 4,4
        // to 246,186.
        const platform::CanvasRect inside{kViewInset, kViewInset, view->width() - kViewInset,
                                          view->height() - kViewInset};
        DrawEmfFileFitted(canvas, inside, preview, false);
    });
    view->setObjectName(QStringLiteral("view"));
    view->setGeometry(8, 102, 250, 190);
    const auto sizeLabel = [this](int top) {
        auto* label = new QLabel(this);
        label->setGeometry(266, top, 136, 16);
        return label;
    };
    Label1 = sizeLabel(106);
    Label3 = sizeLabel(126);
    Label4 = sizeLabel(146);
    Label5 = sizeLabel(166);
    // The clicked signal comes from the user and not from setChecked, so Load can set both boxes
    // without writing to the project. The combo box signals changes made by code as well, which is
    // why its handler tests m_loading.
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    QObject::connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            ComboBox1Change();
    });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

TProjTemplate::~TProjTemplate() {
    platform::RemoveFile(PreviewFile());
}

// The row text is itself the full path, so no separate list of paths has to be kept in step with
// the sorting.
std::string TProjTemplate::SelectedTemplate() const {
    const int index = ComboBox1->currentIndex();
    return index < 0 ? std::string() : ComboBox1->itemText(index).toStdString();
}

void TProjTemplate::Load(const std::string& projectFile) {
    // With nothing selected MakePreview returns without touching the picture, so the former
    // project's preview has to go here.
    platform::RemoveFile(PreviewFile());
    m_file = projectFile;
    // Adding the first row to an empty combo box selects it. Without this flag that would write an
    // arbitrary template into the project.
    m_loading = true;
    ComboBox1->clear();
    for (const std::string& name : ListTemplatesWithMap())
        ComboBox1->addItem(QString::fromStdString(PageTemplateFile(name)));
    const std::string chosen = ProjectTemplatePath(m_file);
    // The project's template is offered even where it is not among the available templates.
    if (chosen.find('/') != std::string::npos)
        ComboBox1->addItem(QString::fromStdString(chosen));
    // Sorting moves the rows, so the index is looked up afterwards. A path that is not in the list
    // gives -1, the same as no template.
    ComboBox1->model()->sort(0);
    ComboBox1->setCurrentIndex(chosen.empty() ? -1 : ComboBox1->findText(QString::fromStdString(chosen)));
    const bool selected = ComboBox1->currentIndex() >= 0;
    // Without a selection both boxes show unticked, whatever the file says; the stored keys stay
    // as they are.
    CheckBox1->setChecked(selected && IniYesNo(m_file, "Project", "template active", false));
    CheckBox2->setChecked(IniYesNo(m_file, "Project", "screen for template", false) && selected);
    m_loading = false;
    UpdateControls();
    MakePreview();
    view->update();
}

// Works from the state of the controls alone, so it can be called after any change. The second box
// needs a selection as well as the first box ticked; Button1 is left as it is.
void TProjTemplate::UpdateControls() {
    const bool active = CheckBox1->isChecked();
    Label2->setEnabled(active);
    ComboBox1->setEnabled(active);
    CheckBox2->setEnabled(active && ComboBox1->currentIndex() >= 0);
    for (QWidget* shown : {view, static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5)})
        shown->setVisible(active);
}

void TProjTemplate::CheckBox1Click() {
    // Only the switch is written. The "template" key stays, so ticking the box again finds the
    // same template.
    IniWriteYesNo(m_file, "Project", "template active", CheckBox1->isChecked());
    UpdateControls();
}

void TProjTemplate::CheckBox2Click() {
    IniWriteYesNo(m_file, "Project", "screen for template", CheckBox2->isChecked());
}

void TProjTemplate::ComboBox1Change() {
    // An empty selection leaves the stored template alone instead of overwriting it with an empty
    // path.
    if (ComboBox1->count() > 0 && ComboBox1->currentIndex() >= 0)
        IniWriteText(m_file, "Project", "template", SelectedTemplate());
    UpdateControls();
    MakePreview();
    view->update();
}

void TProjTemplate::Button1Click() {
    // The program's file picker, as every other choice of a file: it keeps the folder last used.
    std::string chosen;
    if (ChooseFile(kTemplatePickerSlot, chosen, "ptp"))
        ChooseTemplate(chosen);
}

void TProjTemplate::ChooseTemplate(const std::string& path) {
    int index = ComboBox1->findText(QString::fromStdString(path));
    // Holds back the combo box's signal so that the change is handled once, by the direct call at
    // the end. That call also covers a path that is already selected, for which no signal would
    // come.
    m_loading = true;
    if (index < 0) {
        ComboBox1->addItem(QString::fromStdString(path));
        ComboBox1->model()->sort(0);
        index = ComboBox1->findText(QString::fromStdString(path));
    }
    ComboBox1->setCurrentIndex(index);
    m_loading = false;
    ComboBox1Change();
}

void TProjTemplate::MakePreview() {
    const std::string chosen = SelectedTemplate();
    if (chosen.empty()) {
        for (QLabel* label : {Label1, Label3, Label4, Label5})
            label->clear();
        return;
    }
    // The legend, style set and scale below are written into this copy, so the template itself is
    // never altered.
    const std::string page = TempFolder() + "temp.geo";
    platform::RemoveFile(page);
    if (!platform::CopyFileReplacing(chosen, page)) {
        for (QLabel* label : {Label1, Label3, Label4, Label5})
            label->clear();
        // Otherwise the box would go on showing the template chosen before.
        platform::RemoveFile(PreviewFile());
        return;
    }
    // The file has just been replaced on disk under a name used for every preview; the reads below
    // must see the new content, not cached values of the last one.
    FlushIniCache();
    IniCopySection(m_file, "legend", page, "legend");
    // The project's own style set lies beside it under its name.
    IniWriteText(page, "map", "style set",
                 m_file.substr(0, m_file.size() >= 3 ? m_file.size() - 3 : 0) + "stl");
    const double paperWidth = PaperSide(page, "paper width", kDefaultPaperWidth);
    const double paperHeight = PaperSide(page, "paper height", kDefaultPaperHeight);
    Label1->setText(QString::fromStdString("Sheet width: " + TenthsText(paperWidth)));
    Label3->setText(QString::fromStdString("Sheet height: " + TenthsText(paperHeight)));
    // The map frame's own use of the main map's width outlives this preview.
    const double mapWidthBefore = MainMapWidth;
    // This call also sets the global MainMapWidth, so it has to come before both map labels, and
    // the saved value is put back after them. A width of 180 with an aspect of 1.5 shows a height
    // of 120; an aspect of 0 or less leaves the height blank and avoids the division.
    const double aspect = MainMapAspect(page);
    Label4->setText(QString::fromStdString("Map width: " + TenthsText(MainMapWidth)));
    Label5->setText(aspect > 0 ? QString::fromStdString("Map height: " + TenthsText(MainMapWidth / aspect))
                               : QString());
    MainMapWidth = mapWidthBefore;
    std::string scale;
    IniText(m_file, "Printer", "scale", scale);
    const int mainBox = MainMapBox(page);
    // Box sections count from 1, so 0 means there is no main map to carry the scale. The project's
    // printer scale replaces the template's own in the copy.
    if (scale != "none" && mainBox > 0)
        IniWriteText(page, "Map-box " + std::to_string(mainBox), "frame-preview scale", scale);
    // Ten units to the millimetre: a sheet of 210 by 297 is rendered as 2100 by 2970.
    GeoToEMF(page, PreviewFile(), static_cast<int>(std::lround(10 * paperWidth)),
             static_cast<int>(std::lround(10 * paperHeight)), true, 0, 0, 0, 0, 10);
    platform::RemoveFile(page);
    FlushIniCache();
}
