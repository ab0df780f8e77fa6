// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nNTFdlg.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "formats/niReadNTF.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

namespace {

// Shows what an NTF file holds and turns the user's choices into ini texts or into a reader's
// feature filter. ShowFile opens the file in m_converter, fills FeatureList and lets the product
// number decide which combo boxes appear. SelectedFeatures and SaveOptions then read those widgets
// together with m_converter's product, so a file has to be shown before they are asked.
// EditNtfParameters wraps the frame in a dialog of its own, while a host page can take a reader
// from RenewReader and close it with CloseReader.
constexpr int kHeightData = 3;
constexpr int kAddressPoints = 4;
constexpr int kPostcodePoints = 5;
constexpr int kThemedData = 7;

struct Ttheme {
    const char* name;
    // Codes joined by commas, the form SelectedFeatures also builds from the list, so a theme can
    // stand in for a selection.
    const char* features;
};

// The first two themes are areas, rebuilt as polygons by the import.
constexpr Ttheme kThemes[] = {
    {"Developed Land Use Areas", "6300,6310,6801"},
    {"District administrative areas", "6403,6405,6415,6800,6200"},
    {"County administrative areas", "6401,6405,6411,6800,6200"},
    {"Roads", "6001,6041,6061,6080"},
    {"Railways", "6140,6142,6155"},
};
// Compared with the combo index in SaveOptions: themes 0 and 1 save "as polygons" as "yes", 2 to 4
// as "no". Reordering kThemes changes that outcome.
constexpr int kPolygonThemes = 2;

const QStringList kAddressLabels = {"Raw Address point code", "Post code", "Street address",
                                    "Full Address Point details"};
const QStringList kPostcodeLabels = {"Raw Code point data", "Post code", "Code point attributes",
                                     "Full Code point data"};
// Goes by place with kAddressLabels: combo index 2, "Street address", is saved as "street". Moving
// an entry in one list needs the same move in the other.
constexpr const char* kAddressLabelKeys[] = {"raw", "postcode", "street", "all"};
constexpr const char* kPostcodeLabelKeys[] = {"raw", "postcode", "attribute codes", "all"};
// Goes by place with the two entries the constructor puts into ComboBox2.
constexpr const char* kAddressIdKeys[] = {"osapr", "postcode"};

QLabel* AddLabel(QWidget* parent, const char* text, int x, int y, int width) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y, width, 17);
    return label;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Qt reports index -1 for a combo box without a current entry; that, like an index past the end,
// falls back to the first key.
template <size_t N> const char* KeyOf(const char* const (&keys)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? keys[index] : keys[0];
}

} // namespace

std::string NtfThemeFeatures(int theme) {
    // An index of -1, from a combo box with no entry, gives an empty text just as one past the
    // last theme does.
    if (theme < 0 || static_cast<size_t>(theme) >= std::size(kThemes))
        return {};
    return kThemes[theme].features;
}

// The widgets get the frame as parent, so Qt deletes them with it and the raw pointers need no
// clean-up. What depends on the file starts hidden until ShowFile decides.
TNTFdlg::TNTFdlg(QWidget* parent) : QFrame(parent), m_converter(std::make_unique<TreadNTF>()) {
    setObjectName("TNTFdlg");
    resize(430, 330);
    // Only the header and the code lists are wanted here: the collections scan is left out.
    m_converter->headerOnly = true;
    Label1 = AddLabel(this, "NTF format:", 8, 8, 410);
    Label2 = AddLabel(this, "NTF level:", 8, 28, 410);
    Label3 = AddLabel(this, "NTF version:", 8, 48, 410);
    Label4 = AddLabel(this, "Feature codes", 8, 72, 200);
    Label5 = AddLabel(this, "", 250, 8, 170);
    Label6 = AddLabel(this, "", 250, 28, 170);
    Label7 = AddLabel(this, "", 250, 48, 170);
    Label8 = AddLabel(this, "", 250, 68, 170);
    for (QLabel* extent : {Label5, Label6, Label7, Label8})
        extent->hide();
    FeatureList = new QListWidget(this);
    FeatureList->setObjectName("FeatureList");
    FeatureList->setGeometry(8, 92, 300, 150);
    FeatureList->setSelectionMode(QAbstractItemView::MultiSelection);
    // Lies at the same place as FeatureList, so one of the two has to be hidden while the other
    // shows.
    InvalidLabel = AddLabel(this, "Invalid format for the target type", 8, 92, 300);
    InvalidLabel->hide();
    Button1 = new QPushButton("Select all", this);
    Button1->setGeometry(320, 92, 100, 25);
    Button2 = new QPushButton("De-select all", this);
    Button2->setGeometry(320, 124, 100, 25);
    Label9 = AddLabel(this, "Save Display label as...", 8, 252, 200);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(8, 270, 200, 24);
    Label10 = AddLabel(this, "Save ID as..", 220, 252, 200);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setGeometry(220, 270, 200, 24);
    // Filled once, since these choices do not depend on the file; ComboBox1 is refilled by
    // ShowFile according to the product.
    ComboBox2->addItems({"OS adrress point reference", "Postcode"});
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label9, Label10, ComboBox1, ComboBox2})
        hidden->hide();
    SetFeatureControlsVisible(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(FeatureList, &QListWidget::itemSelectionChanged, this, [this] { FeatureListClick(); });
}

// Defined here because the header only declares TreadNTF, and unique_ptr needs the complete type
// to delete it.
TNTFdlg::~TNTFdlg() = default;

// Replaces the reader object, so a reference returned by an earlier call is dead after the next
// one.
TreadNTF& TNTFdlg::RenewReader() {
    m_converter->CloseFile();
    auto reader = std::make_unique<TreadNTF>();
    reader->attributeTextMode = m_converter->attributeTextMode;
    reader->postcodeAsId = m_converter->postcodeAsId;
    reader->keepFeatureCodes = m_converter->keepFeatureCodes;
    // Has to run before the new reader is moved in: SelectedFeatures asks Product, which reads the
    // product from the reader still held in m_converter.
    reader->SetFeatureFilter(SelectedFeatures());
    m_converter = std::move(reader);
    // The page's labels stay those of the file shown; a new file opens the new reader again.
    return *m_converter;
}

void TNTFdlg::CloseReader() {
    m_converter->CloseFile();
}

int TNTFdlg::Product() const {
    return m_converter->product;
}

void TNTFdlg::SetFeatureControlsVisible(bool visible) {
    for (QWidget* control : std::initializer_list<QWidget*>{Label4, FeatureList, Button1, Button2})
        control->setVisible(visible);
}

void TNTFdlg::ShowFile(const std::string& fileName) {
    // m_shownFile starts empty, so an empty name in the first call also returns here and opens
    // nothing.
    if (fileName == m_shownFile)
        return;
    m_shownFile = fileName;
    FeatureList->clear();
    InvalidLabel->hide();
    ComboBox1->hide();
    ComboBox2->hide();
    Label9->hide();
    Label10->hide();
    m_converter->OpenNtfFile(fileName);
    ++m_filesOpened;
    const TreadNTF& ntf = *m_converter;
    Label1->setText(QString::fromStdString("NTF format: " + UpperText(ntf.dataSetName)));
    Label2->setText(
        QString::fromStdString("NTF level: " + std::to_string(ntf.level) + "  (" + ntf.levelText + ")"));
    Label3->setText(QString::fromStdString("NTF version: " + Fixed(ntf.version, 2)));

    // Area-coded files name their entries by the area types of their "AC" code list; other
    // files list their feature codes, which the import selects by number.
    m_namedEntries = ntf.structure == 2;
    Label4->setText("Feature codes");
    for (const TcodeList& list : ntf.codeLists) {
        if (list.attributeCode != "AC")
            continue;
        for (size_t i = 0; i < list.texts.size(); ++i) {
            auto* item = new QListWidgetItem(QString::fromStdString(list.texts[i]), FeatureList);
            item->setData(Qt::UserRole, static_cast<int>(i));
        }
    }
    if (FeatureList->count() > 0) {
        Label4->setText("Area types");
    } else {
        // Without area types the entries are feature codes, which SelectedFeatures must give as
        // numbers, even when the structure value had set the flag.
        m_namedEntries = false;
        for (const auto& [code, description] : ntf.featureClasses) {
            const std::string trimmed = BasicTrimBlanks(code);
            auto* item =
                new QListWidgetItem(QString::fromStdString(trimmed + "  " + description), FeatureList);
            // The number is what SelectedFeatures later writes, not the text shown: a code "0012"
            // is listed as it stands but selected as 12.
            item->setData(Qt::UserRole, std::atoi(trimmed.c_str()));
        }
    }
    // Comes before the product switch, so that postcode points and themed data can hide the list
    // again although it has entries.
    SetFeatureControlsVisible(FeatureList->count() > 0);

    Label9->setText("Save Display label as...");
    switch (ntf.product) {
    case kAddressPoints:
        ComboBox1->clear();
        ComboBox1->addItems(kAddressLabels);
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(0);
        for (QWidget* shown : std::initializer_list<QWidget*>{Label9, Label10, ComboBox1, ComboBox2})
            shown->show();
        break;
    case kPostcodePoints:
        ComboBox1->clear();
        ComboBox1->addItems(kPostcodeLabels);
        ComboBox1->setCurrentIndex(0);
        Label9->show();
        ComboBox1->show();
        // Entries stay in the hidden list with none selected, so SaveOptions still writes
        // "features" for them, as an empty text.
        SetFeatureControlsVisible(false);
        break;
    case kThemedData:
        Label9->setText("Choose theme");
        ComboBox1->clear();
        for (const Ttheme& theme : kThemes)
            ComboBox1->addItem(theme.name);
        ComboBox1->setCurrentIndex(0);
        Label9->show();
        ComboBox1->show();
        SetFeatureControlsVisible(false);
        break;
    default:
        break;
    }
    // The refilled list has nothing selected yet; selecting entries enables the button again. The
    // pointer is null unless a host has called SetOutsideButton, as in EditNtfParameters, hence
    // the test here and in the click handlers.
    if (m_outsideButton)
        m_outsideButton->setEnabled(false);
}

// Follows list order, not the order of clicking: codes 6140 and then 6001 picked from a list that
// has 6001 first give "6001,6140". Themed data ignores the list, and theme 3 gives
// "6001,6041,6061,6080". No selection gives an empty text.
std::string TNTFdlg::SelectedFeatures() const {
    if (Product() == kThemedData)
        return NtfThemeFeatures(ComboBox1->currentIndex());
    std::string text;
    for (int i = 0; i < FeatureList->count(); ++i) {
        const QListWidgetItem* item = FeatureList->item(i);
        if (!item->isSelected())
            continue;
        if (!text.empty())
            text += ',';
        text +=
            m_namedEntries ? item->text().toStdString() : std::to_string(item->data(Qt::UserRole).toInt());
    }
    return text;
}

void TNTFdlg::SaveOptions(const std::string& file, const std::string& section) const {
    // An empty selection is written too and so clears an older one; with no entries in the list
    // this line leaves the stored text alone.
    if (FeatureList->count() > 0)
        IniWriteText(file, section, "features", SelectedFeatures());
    switch (Product()) {
    case kAddressPoints:
        IniWriteText(file, section, "address point label",
                     KeyOf(kAddressLabelKeys, ComboBox1->currentIndex()));
        IniWriteText(file, section, "address point id", KeyOf(kAddressIdKeys, ComboBox2->currentIndex()));
        break;
    case kPostcodePoints:
        // Shares its key with address points, so the stored text has to be read together with the
        // product: "street" belongs to one, "attribute codes" to the other.
        IniWriteText(file, section, "address point label",
                     KeyOf(kPostcodeLabelKeys, ComboBox1->currentIndex()));
        break;
    case kThemedData:
        IniWriteText(file, section, "as polygons", ComboBox1->currentIndex() < kPolygonThemes ? "yes" : "no");
        IniWriteText(file, section, "features", SelectedFeatures());
        break;
    default:
        break;
    }
}

// Has to follow ShowFile, which hides this label whenever it loads another file.
void TNTFdlg::ShowInvalid() {
    SetFeatureControlsVisible(false);
    InvalidLabel->show();
}

void TNTFdlg::Button1Click() {
    FeatureList->selectAll();
    if (m_outsideButton)
        m_outsideButton->setEnabled(true);
}

void TNTFdlg::Button2Click() {
    FeatureList->clearSelection();
    if (m_outsideButton)
        m_outsideButton->setEnabled(false);
}

void TNTFdlg::FeatureListClick() {
    if (m_outsideButton)
        m_outsideButton->setEnabled(!FeatureList->selectedItems().isEmpty());
}

bool EditNtfParameters(const std::string& scriptFile, const std::string& stepSection) {
    TKTdlg dialog;
    dialog.setWindowTitle("NTF import");
    auto* frame = new TNTFdlg;
    dialog.PlaceFrame(frame);
    std::string source;
    IniText(scriptFile, stepSection, "source", source);
    // Must come before the product test below, since the product is known only once the file has
    // been opened.
    frame->ShowFile(source);
    std::string dataAs;
    IniLower(scriptFile, stepSection, "data as", dataAs);
    if (dataAs == "none")
        dataAs = "vector";
    const bool heightData = frame->Product() == kHeightData;
    // Just these two values are checked: "dem" with product 3 and "vector" with product 4 pass,
    // and any other text leaves OK enabled.
    if ((dataAs == "vector" && heightData) || (dataAs == "dem" && !heightData)) {
        dialog.OKBut->setEnabled(false);
        frame->ShowInvalid();
    }
    if (dialog.exec() != mrOk)
        return false;
    frame->SaveOptions(scriptFile, stepSection);
    return true;
}
