// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/ndDataXY.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "vector/nVector.h"

#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cctype>

namespace {

// Reads points from table sources by chosen column names, and lets the user choose those columns.
// TpointTableVectorFile fits this to the vector file front: opening makes a TdataVec, gives it the
// front's column names and measures all points once, while creating makes a TdDBFxy that writes a
// dBase table. An object therefore serves reading through one member and writing through the
// other. The dialog part stands apart: ChooseXYColumns puts a TDataXY frame into a dialog, fills
// its lists from a reader of its own and hands back only names.
constexpr const char* NotSelected = "not selected";

// The sizes are compared first because std::equal takes its length from `a` alone. The casts keep
// negative char values away from toupper, which is undefined for them.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The first item (after "not selected") named by one of the names, in the order of the names;
// 0 when none is.
int ItemNamed(const QComboBox& list, std::initializer_list<const char*> names) {
    // The order of the names outranks the order of the list: with the items "not selected",
    // "LONG", "X" and the names X, LONG the answer is 2.
    for (const char* name : names) {
        for (int i = 1; i < list.count(); ++i) {
            if (SameIgnoringCase(list.itemText(i).toStdString(), name))
                return i;
        }
    }
    return 0;
}

// Paints the frame's list items through the program's own list painters.
class ColumnItemDelegate : public QStyledItemDelegate {
public:
    // The list becomes the delegate's Qt parent and so deletes it; setItemDelegate takes no
    // ownership. The parent must be non-const, hence the cast.
    ColumnItemDelegate(const TDataXY& frame, const QComboBox& control)
        : QStyledItemDelegate(const_cast<QComboBox*>(&control)), m_frame(frame), m_control(control) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (option.rect.isEmpty())
            return;
        // The item is drawn on an image of its own, starting at 0,0, and then copied to its place
        // in the list.
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The block ends the canvas before the image is drawn below.
            platform::PainterCanvas canvas(&image);
            const int state = (option.state & QStyle::State_Selected) ? kItemSelected : 0;
            ComboBox1DrawItem(m_frame, canvas, m_control, index.row(),
                              TRect{0, 0, image.width(), image.height()}, state);
        }
        painter->drawImage(option.rect.topLeft(), image);
    }

private:
    const TDataXY& m_frame;
    const QComboBox& m_control;
};

} // namespace

TdataVec::TdataVec() = default;

TdataVec::~TdataVec() = default;

void TdataVec::Open(const std::string& table) {
    // Only a dBase file can do without a table name. For other sources a new object keeps its null
    // reader, so IsOpen answers false.
    if (FileTypeOf(fileName) != FileTypeDbase && table.empty())
        return;
    tableName = table;
    reader = std::make_unique<nDataRead::TdataRead>();
    reader->Open(fileName);
    reader->SelectTable(table);
    // Reset here because SetStyleColumn ignores an empty name; the X and Y setters assign in every
    // case.
    styleColumn = -1;
}

// Call the column setters after Open: without a reader there are no names to look up and the index
// becomes -1.
void TdataVec::SetXColumn(const std::string& name) {
    xColumn = reader ? reader->ColumnIndex(name) : -1;
}

void TdataVec::SetYColumn(const std::string& name) {
    yColumn = reader ? reader->ColumnIndex(name) : -1;
}

// The key column is kept in the reader, not here; ReadObject takes both id and name from it.
void TdataVec::SetIdColumn(const std::string& name) {
    if (reader)
        reader->SetKeyColumn(reader->ColumnIndex(name));
}

void TdataVec::SetStyleColumn(const std::string& name) {
    if (!name.empty())
        styleColumn = reader ? reader->ColumnIndex(name) : -1;
}

// Reads the table through ReadObject, so the X and Y columns must be set first, and currentRecord
// must be 0 for the extents to cover all points.
void TdataVec::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    ResetExtents(minX, minY, maxX, maxY);
    gobRecPtr scratch = NewObjectRecord();
    while (ReadObject(scratch.get())) {
        GrowExtents(static_cast<double>(scratch->xmin), static_cast<double>(scratch->ymin), minX, minY, maxX,
                    maxY);
        GrowExtents(static_cast<double>(scratch->xmax), static_cast<double>(scratch->ymax), minX, minY, maxX,
                    maxY);
    }
    // The loop ends behind the last record; without this the next ReadObject would answer false at
    // once.
    currentRecord = 0;
}

bool TdataVec::ReadObject(gobRec* obj) {
    if (obj == nullptr)
        return false;
    ResetObjectRecord(obj);
    if (!reader || currentRecord >= reader->RecordCount())
        return false;
    obj->kind = ObjectPoint;
    const double x = reader->GetReal(xColumn, currentRecord);
    const double y = reader->GetReal(yColumn, currentRecord);
    AddObjectNode(obj, Real48(x), Real48(y));
    std::string text;
    // Without a key column the text stays empty, and so do id and name; TdDBFxy gives the record
    // number instead.
    if (reader->KeyColumn >= 0)
        reader->GetDisplayText(reader->KeyColumn, currentRecord, text);
    SetObjectString(obj->id, text);
    SetObjectString(obj->name, text);
    if (styleColumn >= 0)
        obj->styleNumber = reader->GetInteger(styleColumn, currentRecord);
    ++currentRecord;
    return true;
}

double TdataVec::PercentDone() const {
    // No reader counts as no records, which also keeps the division below from dividing by zero.
    const int32_t records = reader ? reader->RecordCount() : 0;
    return records > 0 ? 100.0 * currentRecord / records : 0;
}

// The new reader stays local until it is open, has its columns and has been measured, so a failure
// leaves m_reader untouched.
bool TpointTableVectorFile::Open(const std::string& path, const Tvector& front, TvectorPlace place) {
    auto reader = std::make_unique<TdataVec>();
    reader->fileName = path;
    reader->Open(front.tableName);
    if (!reader->IsOpen()) {
        LogVectorLine(FileNameOf(path) + ": the point table could not be opened" +
                      (front.tableName.empty() ? std::string() : " (table " + front.tableName + ")"));
        return false;
    }
    reader->SetXColumn(front.xColumnName);
    reader->SetYColumn(front.yColumnName);
    reader->SetIdColumn(front.idColumnName);
    reader->SetStyleColumn(front.styleColumnName);
    // Measured once here, after the columns are set: doing it later would move the reading
    // position, and the front's GetExtents is const.
    reader->GetExtents(m_minX, m_minY, m_maxX, m_maxY);
    m_reader = std::move(reader);
    place.position = 0;
    return true;
}

bool TpointTableVectorFile::Create(const std::string& path, const Tvector& front, TvectorPlace place) {
    m_writer = std::make_unique<TdDBFxy>();
    m_writer->decimals = front.decimals;
    m_writer->CreatePointTable(path, front.pointTableFieldList);
    // CreatePointTable returns nothing, so a table without columns is the sign that it failed.
    // Dropping the writer makes WriteObject answer false.
    if (m_writer->table->ColumnCount() == 0) {
        LogVectorLine(FileNameOf(path) + ": the point table could not be made");
        m_writer.reset();
        return false;
    }
    place.position = 0;
    return true;
}

// Only Open fills these values; for a table being created they stay 0.
void TpointTableVectorFile::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

bool TpointTableVectorFile::ReadObject(gobRec* obj, TvectorPlace place) {
    if (!m_reader)
        return false;
    // Taken before the read, which moves currentRecord on: after the first point the position is 0
    // while currentRecord is 1.
    place.position = m_reader->currentRecord;
    return m_reader->ReadObject(obj);
}

bool TpointTableVectorFile::WriteObject(gobRec* obj, TvectorPlace place) {
    if (!m_writer)
        return false;
    m_writer->WriteObject(obj);
    // Taken after the write, the reverse of reading, because the writer sets currentRecord to the
    // record it has just appended.
    place.position = m_writer->currentRecord;
    return true;
}

double TpointTableVectorFile::PercentDone() const {
    return m_reader ? m_reader->PercentDone() : 0;
}

void TpointTableVectorFile::Rewind(TvectorPlace place) {
    if (m_reader)
        m_reader->currentRecord = 0;
    place.position = 0;
}

void TpointTableVectorFile::Seek(int64_t to, TvectorPlace place) {
    // Positions are 64-bit but record numbers 32-bit: -5 becomes 0 and 5000000000 becomes
    // 2147483647. A reader placed behind the last record answers false on the next read.
    const auto record = static_cast<int32_t>(std::clamp<int64_t>(to, 0, INT32_MAX));
    if (m_writer)
        m_writer->currentRecord = record;
    else if (m_reader)
        m_reader->currentRecord = record;
    place.position = record;
}

TDataXY::TDataXY(QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    Label1 = new QLabel("Column containing X coordinate", this);
    Label2 = new QLabel("Column containing Y coordinate", this);
    Label3 = new QLabel("Style column (optional)", this);
    ComboBox1 = new QComboBox(this);
    ComboBox2 = new QComboBox(this);
    ComboBox3 = new QComboBox(this);
    QLabel* labels[] = {Label1, Label2, Label3};
    QComboBox* lists[] = {ComboBox1, ComboBox2, ComboBox3};
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(labels[i], i, 0);
        layout->addWidget(lists[i], i, 1);
        lists[i]->setItemDelegate(new ColumnItemDelegate(*this, *lists[i]));
    }
    // X and Y share one handler since OK depends on both; the style list is optional and needs
    // none.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
}

void TDataXY::Setup(nDataRead::TdataRead* reader) {
    Reader = reader;
    for (QComboBox* list : {ComboBox1, ComboBox2, ComboBox3}) {
        // Clearing and filling change the current index, which would run ComboBox2Change on
        // half-filled lists. The blocker lasts for one list and is gone before the preselection
        // below.
        const QSignalBlocker quiet(list);
        list->clear();
        // This entry takes item 0, so column 0 of the reader is item 1, and an index above 0 means
        // a column is chosen.
        list->addItem(NotSelected, 0);
        for (int column = 0; reader != nullptr && column < reader->ColumnCount(); ++column) {
            std::string name;
            reader->ColumnName(column, name);
            list->addItem(QString::fromStdString(name), reader->ColumnKind(column));
        }
    }
    ComboBox1->setCurrentIndex(ItemNamed(*ComboBox1, {"X", "LONG"}));
    ComboBox2->setCurrentIndex(ItemNamed(*ComboBox2, {"Y", "LAT"}));
    ComboBox3->setCurrentIndex(ItemNamed(*ComboBox3, {"STYLE"}));
    // Needed even though the lists are connected: where no name matched, the index stays 0, no
    // signal comes and the button would keep its old state.
    ComboBox2Change();
}

void TDataXY::ComboBox2Change() {
    // The button is optional, so the frame also works without a dialog. The test above 0 covers an
    // empty list too, whose index is -1.
    if (OKButton != nullptr)
        OKButton->setEnabled(ComboBox1->currentIndex() > 0 && ComboBox2->currentIndex() > 0);
}

void ComboBox1DrawItem(const TDataXY& frame, TDC& dc, const QComboBox& control, int index,
                       const TRect& rectangle, int state) {
    // The reader is null once ChooseXYColumns has finished, and a late paint then draws nothing.
    if (frame.Reader == nullptr || index < 0 || index >= control.count())
        return;
    const TListItemInfo item{control.itemText(index).toStdString(), index, control.itemData(index).toInt(),
                             true, false};
    if (index == 0)
        DrawListEntry(dc, "TComboBox", item, rectangle, state);
    else
        DrawColumnListItem(frame.Reader, dc, "TComboBox", item, state, rectangle);
}

bool ChooseXYColumns(const std::string& file, const std::string& table, std::string& xColumn,
                     std::string& yColumn, std::string& styleColumn) {
    TKTdlg dialog;
    dialog.setWindowTitle("Choose columns containing X and Y values");
    auto* frame = new TDataXY;
    // Declared after the dialog and so destroyed before it, while the frame still exists; that is
    // why the frame's pointer is cleared at the end.
    nDataRead::TdataRead reader;
    reader.Open(file);
    reader.SelectTable(table);
    // Must be set before Setup, whose last step enables the button if both columns were
    // preselected.
    frame->OKButton = dialog.OKBut;
    dialog.OKBut->setEnabled(false);
    frame->Setup(&reader);
    dialog.PlaceFrame(frame);
    const bool chosen = dialog.exec() == mrOk;
    if (chosen) {
        const auto nameAt = [](const QComboBox& list) { return list.currentText().toStdString(); };
        xColumn = nameAt(*frame->ComboBox1);
        yColumn = nameAt(*frame->ComboBox2);
        // Item 0 has to be tested here, or its text would be returned as a column name. X and Y
        // need no test, as OK is enabled only when both stand on a column.
        styleColumn = frame->ComboBox3->currentIndex() > 0 ? nameAt(*frame->ComboBox3) : std::string();
    }
    // The frame goes with the dialog; it must not paint with the reader once that is gone.
    frame->Reader = nullptr;
    return chosen;
}
