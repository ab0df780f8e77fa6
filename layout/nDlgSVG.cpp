// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgSVG.h"

#include "base/aError.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "layout/nSvg.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "styles/nDlgColour.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace {

// Exports a metafile as SVG and, if wanted, writes an HTML page that embeds it. ExportSvg loads
// the metafile into a Tsvg and then either shows the options dialog or sets the options on a
// hidden one. The controls themselves store the options: Refresh only enables or disables them,
// while Export and HtmPage read them directly. Export passes the data options to the writer,
// writes the SVG and only then the page.
constexpr int kPickerSlot = 5;
constexpr const char* kProductName = "Kartolo";
constexpr const char* kWebAddress = "https://kartolo.example.org";

// Gives the form "#RRGGBB": red 255, green 128 and blue 0 become "#FF8000". The buffer holds
// exactly these seven characters and the closing zero, so each part must stay within 0 to 255.
std::string HtmlColour(platform::ColourRef colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", platform::RedOf(colour), platform::GreenOf(colour),
                  platform::BlueOf(colour));
    return text;
}

// Swaps the last three characters without looking for a dot, so it expects a three-letter
// extension: "map.svg" with "htm" gives "map.htm". A name shorter than three characters gets the
// ending appended instead.
std::string NameWithLastThree(const std::string& file, const std::string& ending) {
    return file.size() >= 3 ? file.substr(0, file.size() - 3) + ending : file + ending;
}

void ShowSwatch(QPushButton* button, platform::ColourRef colour) {
    button->setStyleSheet(QString::fromStdString("background-color: " + HtmlColour(colour)));
}

} // namespace

// Only a reference to the writer is kept, so the writer must outlive this widget.
TDlgSVG::TDlgSVG(Tsvg& writer, QWidget* parent) : QWidget(parent), m_writer(writer) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Data fields exported", this));
    Fields = new QListWidget(this);
    Fields->setSelectionMode(QAbstractItemView::MultiSelection);
    const std::string used = TempFolder() + "dataused.ini";
    for (const std::string& line : platform::GetPrivateProfileSection("fields", used)) {
        // Keeps what stands before the equals sign: "POP=1" gives "POP". A line without the sign
        // is taken whole, and one that starts with it gives no field.
        const std::string name = line.substr(0, line.find('='));
        if (!name.empty())
            Fields->addItem(QString::fromStdString(name));
    }
    // The list of fields is used once and then deleted, so a later dialog cannot pick up the
    // fields of an earlier export. The error code keeps a missing file from throwing.
    std::error_code ignored;
    std::filesystem::remove(used, ignored);
    layout->addWidget(Fields);

    CustomHandling = new QRadioButton("Custom data handling", this);
    DefaultHandling = new QRadioButton("Default data handling", this);
    DefaultHandling->setChecked(true);
    auto* handling = new QButtonGroup(this);
    handling->addButton(CustomHandling);
    handling->addButton(DefaultHandling);
    layout->addWidget(CustomHandling);
    layout->addWidget(DefaultHandling);

    GenerateHtm = new QCheckBox("Generate HTM page", this);
    layout->addWidget(GenerateHtm);
    HtmOptions = new QGroupBox("HTM options", this);
    auto* options = new QVBoxLayout(HtmOptions);
    options->addWidget(new QLabel("Page title (if any)", HtmOptions));
    PageTitle = new QLineEdit(HtmOptions);
    options->addWidget(PageTitle);
    options->addWidget(new QLabel("Descriptive text (if any)", HtmOptions));
    Description = new QPlainTextEdit(HtmOptions);
    options->addWidget(Description);
    FieldsAndScript = new QCheckBox("Generate fields and script", HtmOptions);
    options->addWidget(FieldsAndScript);
    options->addWidget(new QLabel("Align form fields to the...", HtmOptions));
    AlignRight = new QRadioButton("right", HtmOptions);
    AlignCenter = new QRadioButton("center", HtmOptions);
    AlignLeft = new QRadioButton("left", HtmOptions);
    AlignRight->setChecked(true);
    auto* alignment = new QButtonGroup(this);
    for (QRadioButton* item : {AlignRight, AlignCenter, AlignLeft}) {
        alignment->addButton(item);
        options->addWidget(item);
    }
    MapBorder = new QCheckBox("Give map a border", HtmOptions);
    options->addWidget(MapBorder);
    options->addWidget(new QLabel("Background colour", HtmOptions));
    BackgroundButton = new QPushButton(HtmOptions);
    ShowSwatch(BackgroundButton, BackgroundColour);
    options->addWidget(BackgroundButton);
    layout->addWidget(HtmOptions);

    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{CustomHandling, DefaultHandling,
                                                                           GenerateHtm, FieldsAndScript})
        connect(button, &QAbstractButton::toggled, this, [this] { Refresh(); });
    connect(BackgroundButton, &QPushButton::clicked, this, [this] {
        TColourDlg dialog(this);
        dialog.SetColour(BackgroundColour);
        if (dialog.exec() == QDialog::Accepted) {
            BackgroundColour = dialog.Colour();
            ShowSwatch(BackgroundButton, BackgroundColour);
        }
    });
    // The initial checks were set before the signals were connected, so the first enabling has to
    // be done by hand.
    Refresh();
}

// Each choice depends on the one before: the page options need GenerateHtm, the script box also
// needs custom handling, and the alignment needs the script box enabled and checked. Disabling a
// control does not clear its check mark.
void TDlgSVG::Refresh() {
    const bool page = GenerateHtm->isChecked();
    HtmOptions->setEnabled(page);
    FieldsAndScript->setEnabled(page && CustomHandling->isChecked());
    // Must come after both setEnabled calls above, because a box inside a disabled group reports
    // itself as disabled.
    const bool fields = FieldsAndScript->isEnabled() && FieldsAndScript->isChecked();
    for (QRadioButton* item : {AlignRight, AlignCenter, AlignLeft})
        item->setEnabled(fields);
}

// The names come in list order, not in the order they were clicked. With nothing selected the
// result is empty: Export passes that on to the writer, while HtmPage falls back on all fields.
std::vector<std::string> TDlgSVG::SelectedFields() const {
    std::vector<std::string> selected;
    for (int row = 0; row < Fields->count(); ++row)
        if (Fields->item(row)->isSelected())
            selected.push_back(Fields->item(row)->text().toStdString());
    return selected;
}

std::vector<std::string> TDlgSVG::AllFields() const {
    std::vector<std::string> fields;
    for (int row = 0; row < Fields->count(); ++row)
        fields.push_back(Fields->item(row)->text().toStdString());
    return fields;
}

// Builds the whole page in memory. All user text, field names and the file name go through
// XmlEscaped; the included script text is added as it stands, since it is markup.
std::string TDlgSVG::HtmPage(const std::string& svgFile) const {
    const auto line = [](std::string& page, const std::string& text) { page += text + "\n"; };
    std::string page;
    line(page, "<html>");
    // The check mark alone decides, even while Refresh has the box disabled. The export without a
    // dialog relies on this.
    const bool script = FieldsAndScript->isChecked();
    const std::string background = HtmlColour(BackgroundColour);
    std::string include;
    if (script) {
        // Only the installation's own copy: never one from the working or the data folder.
        if (const auto text = platform::ReadWholeFile(BaseFolder + "svginclude.txt"))
            include = *text;
    }
    // The onload call is written only together with the include text, since nothing else on the
    // page could define load(). If the file is absent or empty, the page gets a plain body but
    // still has its form.
    if (!include.empty()) {
        page += include;
        if (include.back() != '\n')
            page += "\n";
        line(page, "<body onload=\"load()\" bgcolor=\"" + background + "\">");
    } else {
        line(page, "<body bgcolor=\"" + background + "\">");
    }
    const std::string title = PageTitle->text().toStdString();
    if (!title.empty())
        line(page, "<p><h1>" + XmlEscaped(title) + "</h1></p>");
    line(page, "<font size=\"2\" face=\"Arial\">");
    // Only the bare file name is embedded, so the page finds the drawing only if both lie in the
    // same folder.
    const std::string name = std::filesystem::path(svgFile).filename().string();
    line(page, "<embed SRC=\"" + XmlEscaped(name) + "\" HEIGHT=\"350\" WIDTH=\"550\" " +
                   (MapBorder->isChecked() ? "style=\"border-style: solid; border-width: 1\"" : "") +
                   "TYPE=\"image/svg-xml\" >");
    if (script) {
        line(page, "<form name =\"myform\" >");
        std::vector<std::string> fields = SelectedFields();
        if (fields.empty())
            fields = AllFields();
        // Right is the fallback when neither of the other two is checked.
        const std::string align = AlignCenter->isChecked() ? "center"
                                  : AlignLeft->isChecked() ? "left"
                                                           : "right";
        for (const std::string& field : fields)
            line(page, "<p align=\"" + align + "\"><font face=\"Arial\">" + XmlEscaped(field) +
                           " <input type=\"text\" name=\"" + XmlEscaped(field) +
                           "\" size=\"25\" readonly=\"yes\"></font></p>");
        line(page, "</form>");
    }
    const std::string description = Description->toPlainText().toStdString();
    if (!description.empty()) {
        size_t start = 0;
        // Each line of the text becomes its own paragraph, empty lines included. For "a" followed
        // by a line break, the second pass starts at 2, which equals the size; substr allows that
        // and yields one last empty paragraph.
        while (start <= description.size()) {
            const size_t end = description.find('\n', start);
            const std::string text =
                description.substr(start, end == std::string::npos ? std::string::npos : end - start);
            line(page, "<p style=\"line-height: 100%; margin-top: 0; margin-bottom: 0\">" + XmlEscaped(text) +
                           "<p>");
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    line(page, "</font>");
    line(page, "<font size=\"1\" face=\"Arial\">");
    line(page, std::string("Made with <a href=\"") + kWebAddress + "\">" + kProductName + "</a>");
    line(page, "</font>");
    line(page, "</body>");
    line(page, "</html>");
    return page;
}

// The options must reach the writer before Write runs. An empty htmFile means that only the SVG is
// wanted. If the page cannot be written the result is false, but the SVG already saved stays on
// disk.
bool TDlgSVG::Export(const std::string& svgFile, const std::string& htmFile) {
    m_writer.ClickScript = DefaultHandling->isChecked();
    m_writer.SelectedFields = SelectedFields();
    // SaveAs runs only if Write succeeded, so the error shown belongs to the first step that
    // failed.
    if (!m_writer.Write() || !m_writer.SaveAs(svgFile)) {
        ShowError(m_writer.Error());
        return false;
    }
    if (htmFile.empty())
        return true;
    if (!platform::ReplaceFileContent(htmFile, HtmPage(svgFile))) {
        ShowError(htmFile + ": the page could not be written");
        return false;
    }
    OsOpenWithProgram(htmFile);
    return true;
}

// With ask set, the result tells whether the dialog was accepted, not whether a file was written:
// cancelling the file picker afterwards still gives true. Without ask it is false on every path,
// including a successful export.
bool ExportSvg(const std::string& metafileFile, const std::string& target, bool ask) {
    Tsvg writer;
    if (!writer.Create(metafileFile)) {
        ShowError(writer.Error());
        return false;
    }
    std::string file = target;
    if (ask) {
        TKTdlg dialog;
        dialog.setWindowTitle("Scaleable Vector Graphic");
        auto* frame = new TDlgSVG(writer);
        dialog.PlaceFrame(frame);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The picker appears only if the caller gave no target.
        if (file.empty() && !ChooseSaveFile(kPickerSlot, file, "svg"))
            return true;
        std::string page;
        if (frame->GenerateHtm->isChecked()) {
            // The page is offered under the drawing's name, so "map.svg" suggests "map.htm". If
            // SaveAsNamed returns false, the empty name makes Export write the SVG alone.
            page = NameWithLastThree(file, "htm");
            if (!SaveAsNamed(page, "htm"))
                page.clear();
        }
        frame->Export(file, page);
        return true;
    }
    if (file.empty() && !ChooseSaveFile(kPickerSlot, file, "svg,htm"))
        return false;
    // An SVG target is written with the writer's own settings and no page. Any other type is taken
    // as the name of the page.
    if (FileTypeOf(file) == FileTypeSvg) {
        if (!writer.Write() || !writer.SaveAs(file))
            ShowError(writer.Error());
        return false;
    }
    // Never shown; it only carries the options for Export and HtmPage. Its constructor still reads
    // and deletes the list of fields.
    TDlgSVG hidden(writer);
    hidden.GenerateHtm->setChecked(true);
    hidden.CustomHandling->setChecked(true);
    hidden.FieldsAndScript->setChecked(true);
    // Checking this last releases CustomHandling through the button group, so Export turns
    // ClickScript on. FieldsAndScript stays checked, so the page still gets its form, with all
    // fields because none is selected.
    hidden.DefaultHandling->setChecked(true);
    hidden.PageTitle->setText(kProductName);
    // The given name belongs to the page and the drawing is put beside it: "map.htm" is
    // accompanied by "map.svg".
    hidden.Export(NameWithLastThree(file, "svg"), file);
    return false;
}
