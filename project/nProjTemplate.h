// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class TownerDrawCombo;

// The template's file for a [Project] "template" value: a value holding ".ptp" is a path,
// resolved as the project's paths are; any other value names an old-style template, the ".geo"
// of that name in the program folder's "templates". Empty for no value ("none" or empty).
std::string ProjectTemplatePath(const std::string& projectFile);

// The "Page template" page of the project manager: the page template the project is tied to
// ([Project] "template"), whether printing and the screen use it ("template active", "screen for
// template"), and a preview of the template with the sheet size. Every change is written into
// the project at once; the main window reads the keys again when the project manager closes.
// The preview is "preview.emf" of the temporary folder, deleted when the page is loaded and when
// it is freed.
class TProjTemplate : public QWidget {
public:
    explicit TProjTemplate(QWidget* owner = nullptr);
    ~TProjTemplate() override;

    void Load(const std::string& projectFile);
    void UpdateControls();
    // Renders the selected template into "preview.emf" and shows its sheet size.
    void MakePreview();

    void CheckBox1Click();
    void CheckBox2Click();
    void ComboBox1Change();
    // "Browse": a page template file chosen by the user joins the list and is selected.
    void Button1Click();
    // Adds the file to the list (once), selects it and acts as a change of the list.
    void ChooseTemplate(const std::string& path);

    // The selected template's path; empty when none is selected.
    std::string SelectedTemplate() const;

    QLabel* Label2 = nullptr;
    TownerDrawCombo* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QWidget* view = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

private:
    std::string m_file;
    bool m_loading = false;
};
