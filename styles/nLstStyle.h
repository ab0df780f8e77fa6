// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The style tree: a style set shown as a tree, one branch per style with a drawn sample and its
// name, and under each style the parts that matter for the kind of object being styled, by
// category, each property with its value. Hosts edit the current style with the editor's pages
// and tell the tree (`StyleEdited`). An object that carries its own style is shown as that one
// custom style instead of a set.
//
// Levels: 0 the root (the set's title, "New" for a new set, "Custom style"); 1 two rows per
// style, a name row then a style row (style i is the root's child 2i + 1); 2 categories (10 fill,
// 20 line, 30 label, 40 symbol, 50 arrow, 70 fill effects, 80 custom hatching), made when a
// style row is first expanded; 3 properties, made when a category is first expanded.
//
// Colour values read "#" and the colour number (drawn as a swatch); the pattern bitmap reads
// "%%".

// The categories shown under a style for the object kind (an own style adds fill effects to
// polygons), in order.
std::vector<int> StyleTreeCategories(int objectKind, bool ownStyle);
// The property codes of a category for the object kind, in order.
std::vector<int> StyleTreeProperties(int category, int objectKind, bool ownStyle);
// The caption of a category or property code.
std::string StyleTreeCaption(int code, int category);
// The value text of a property of the record.
std::string StyleTreeValue(int code, const TStyleRec& record, bool ownStyle);

class TLstStyle : public QWidget {
public:
    explicit TLstStyle(QWidget* owner = nullptr);
    ~TLstStyle() override;

    // Places the frame in the parent from the left offset (24 pixels lower with an object) over
    // the rest of it, then shows the object or the set.
    void Setup(QWidget* parent, const std::string& path, int leftOffset, gobRec* object);
    void Reload();
    void SetObject(gobRec* object);
    // Does nothing while an own style is shown.
    void LoadStyleSet(const std::string& path);

    // The current style's record (the first style's when none is current).
    TStyleRec& CurrentStyle();
    int CurrentIndex() const { return m_current; }
    int StyleCount() const { return static_cast<int>(m_styles.size()); }
    // 10 with the root selected, the selected category's code / 10, else 0.
    int CurrentCategory() const;
    void SelectStyle(int number);
    void StyleEdited();
    // The record of a style; null for a number outside the set. With `invalidate` its sample is
    // drawn again and the tree counts as modified.
    TStyleRec* StyleRecord(int number, bool invalidate);

    // A copy of the current style named "New", before it; false (with a beep) without a current
    // style or with 255 styles.
    bool NewStyle();
    // False, and nothing changes, for the last style left.
    bool DeleteStyle();
    // False on the first (last) style.
    bool MoveUp();
    bool MoveDown();
    // Writes every style as a 240-byte slot (the record and its name), replacing the file; false
    // when that fails.
    bool SaveStyleSet(const std::string& path);

    void SetCaptionControl(QLabel* panel);
    void SetSampleCaption(const std::string& text);
    void UpdateCaption();
    // The rules after a click on a row.
    void ClickRules();

    bool Modified() const { return m_modified; }
    const std::string& Path() const { return m_path; }
    std::string RootText() const;
    // The style's row, its category of the code (made on demand) and its property rows.
    QTreeWidgetItem* StyleItem(int number) const;
    QTreeWidgetItem* NameItem(int number) const;
    QTreeWidgetItem* CategoryItem(int number, int category);
    std::vector<std::string> PropertyTexts(int number, int category);
    // The cached sample of a style (made when it is drawn).
    const QImage& Sample(int number);
    bool HasCachedSample(int number) const;

    int mode = 0;
    int sampleFlag = 0;
    std::function<void()> OnSelect;
    std::function<void()> OnLoad;
    std::function<void()> Beep;

    QTreeWidget* Tree = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tstyle {
        TStyleRec record;
        std::string name;
        QImage sample;
    };

    void Clear();
    void AddStyle(const TStyleRec& record, const std::string& name, int at = -1);
    void FillChildren(QTreeWidgetItem* item);
    void MakeCurrent(int number, QTreeWidgetItem* select);
    int StyleOf(const QTreeWidgetItem* item) const;
    void Redraw(int number);
    bool OwnStyleShown() const { return m_ownShown; }
    void DrawRow(QPainter& painter, const QRect& rect, const QTreeWidgetItem* item);
    void DrawExpandBox(QPainter& painter, const QRect& rect, const QTreeWidgetItem* item);

    std::vector<Tstyle> m_styles;
    std::string m_path;
    gobRec* m_object = nullptr;
    int m_objectKind = 0;
    int m_current = -1;
    bool m_modified = false;
    bool m_ownShown = false;
    QLabel* m_caption = nullptr;
    std::string m_sampleCaption = "Abc";
    QTreeWidgetItem* m_root = nullptr;

    friend class TstyleTreeDelegate;
};
