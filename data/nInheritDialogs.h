// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class TKTdlg;
namespace nDataRead {
class TdataRead;
}

// The two dialogs through which live-layer objects take attributes from the project's data
// layers ("Inherit data") or give theirs to them ("Inherit data from..."). Both read a layers
// file, an ini file of the form
//   [layers] "layers" = the number of layers
//   [layer N] "name", "database", "table", "link column", "directory", "files" and "file 1" ...
//   [files] "source" (the live drawing), "source database", "source table", "source ID"
// and show one tab per layer.

namespace nInherit {

struct TinheritLayer {
    std::string name;
    std::string database;
    std::string table;
    std::string linkColumn;
    std::string directory;
    // As the layers file names them, relative to the directory.
    std::vector<std::string> files;
    // The files with the directory in front.
    std::vector<std::string> Paths() const;
};

struct TlayersFile {
    std::vector<TinheritLayer> layers;
    std::string source;
    std::string sourceDatabase;
    std::string sourceTable;
    std::string sourceId;
};

TlayersFile ReadLayersFile(const std::string& file);

} // namespace nInherit

// The controls and the layer tabs both dialogs share. The frame owns its table reader.
class TDlgInheritFrame : public QWidget {
public:
    explicit TDlgInheritFrame(const std::string& layersFile, QWidget* parent = nullptr);
    ~TDlgInheritFrame() override;

    // Shows layer `index` (0-based): the labels, the memo and, by the frame's kind, the list.
    virtual void TabsChange(int index) = 0;
    // Selects every column of the list.
    void Button1Click();
    // The OK event: runs the inheritance for the layer shown; true when it ran.
    virtual bool Apply() = 0;

    QTabBar* Tabs = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QListWidget* List = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QComboBox* ComboBox1 = nullptr;

    nInherit::TlayersFile Layers;
    std::unique_ptr<nDataRead::TdataRead> Reader;
    TKTdlg* Dialog = nullptr;

protected:
    const nInherit::TinheritLayer* LayerShown() const;
    // The labels and the memo of the layer.
    void FillLayerTexts(const nInherit::TinheritLayer& layer);
    // The list holds the columns of the reader's open table.
    void FillColumnList();
    std::vector<std::string> SelectedColumns() const;
    void ShowColumnControls(bool shown);
};

// "Inherit data": the live layer's objects inherit from the layer shown, its data from the
// layer's table into the live table.
class TDlgInherit : public TDlgInheritFrame {
public:
    explicit TDlgInherit(const std::string& layersFile, QWidget* parent = nullptr);
    void TabsChange(int index) override;
    bool Apply() override;
};

// "Inherit data from...": the layer's files inherit from the live layer, the layer's table from
// the live table; the list shows the live table's columns.
class TDlgBequeath : public TDlgInheritFrame {
public:
    explicit TDlgBequeath(const std::string& layersFile, QWidget* parent = nullptr);
    void TabsChange(int index) override;
    // True when the run was done and style numbers or display labels were passed on.
    bool Apply() override;
};

// True when OK was pressed and the attributes were taken over.
bool ShowInheritDialog(const std::string& layersFile);
// True when OK was pressed, the run was done and style numbers or display labels were to be
// inherited (the layer's drawings changed).
bool ShowBequeathDialog(const std::string& layersFile);
