// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nNavGaz.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/PlainText.h"
#include "vector/af_Read.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNameFields = 13; // fields 2 to 14
constexpr int kRowHeight = 16;

// A find pattern taken apart once, so that a million names are matched without copying it.
struct TgazetteerPattern {
    std::string text;
    bool contains = false;

    explicit TgazetteerPattern(std::string pattern) : text(LowerText(std::move(pattern))) {
        if (!text.empty() && text.front() == '*') {
            text.erase(0, 1);
            if (!text.empty() && text.back() == '*')
                text.pop_back();
            contains = true;
        } else if (!text.empty() && text.back() == '*') {
            text.pop_back();
            contains = true;
        }
    }
    bool Matches(const std::string& lowerName) const {
        if (text.empty())
            return true;
        if (contains)
            return lowerName.find(text) != std::string::npos;
        return lowerName.compare(0, text.size(), text) == 0;
    }
};

// The first comma-separated field of the rest of a line, taken off it, as the program's field
// reader takes it: double quotes protect commas, a field holding a quote loses its first and
// last character, and the rest is trimmed of control characters and blanks. Without copies,
// since a gazetteer may hold millions of lines.
std::string_view TakeField(std::string_view& rest) {
    if (rest.empty())
        return {};
    const size_t quote = rest.find('"');
    size_t comma = rest.find(',');
    if (quote != std::string_view::npos && (comma == std::string_view::npos || quote < comma)) {
        const size_t closing = rest.find('"', quote + 1);
        comma = closing == std::string_view::npos ? std::string_view::npos : rest.find(',', closing + 1);
    }
    std::string_view field = rest.substr(0, comma);
    rest = comma == std::string_view::npos
               ? std::string_view()
               : platform::TrimmedView(rest.substr(comma + 1), platform::kControlsAndBlank);
    if (field.find('"') != std::string_view::npos && field.size() >= 2)
        field = field.substr(1, field.size() - 2);
    return field;
}

std::string_view TakeTrimmedField(std::string_view& rest) {
    return platform::TrimmedView(TakeField(rest), platform::kBlank);
}

} // namespace

// The rows of the result list: indexes into the name list, drawn by the owner.
class TgazListModel : public QAbstractListModel {
public:
    TgazListModel(QObject* owner, const std::vector<TgazetteerName>& names)
        : QAbstractListModel(owner), m_names(names) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromStdString(Name(index.row()).name);
        return {};
    }
    const TgazetteerName& Name(int row) const { return m_names[m_rows[static_cast<size_t>(row)]]; }
    void SetRows(std::vector<size_t> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    const std::vector<TgazetteerName>& m_names;
    std::vector<size_t> m_rows;
};

void GazetteerFileTypes(std::string& filter) {
    filter = "*.dra,*.loc,*.ap_csv";
}

bool GazetteerMatch(const std::string& name, const std::string& pattern) {
    return TgazetteerPattern(pattern).Matches(LowerText(name));
}

Tgaz::Tgaz() = default;
Tgaz::~Tgaz() {
    Close();
}

bool Tgaz::Open(const std::string& file) {
    Close();
    m_object = NewObjectRecord();
    m_kind = FileTypeOf(file);
    if (m_kind == FileTypeCsv)
        m_kind = FileTypeAddressPoint;
    if (m_kind == FileTypeDrawing || m_kind == FileTypeLocation) {
        m_vector = Tvector::CreateOpen(file);
        return m_vector != nullptr;
    }
    if (m_kind == FileTypeAddressPoint) {
        m_lines = std::make_unique<af_Read::Tread>();
        // The whole file in one window: a gazetteer is read from start to end.
        m_lines->windowLimit = 1 << 20;
        if (!m_lines->Open(file)) {
            m_lines.reset();
            return false;
        }
    }
    return true;
}

bool Tgaz::ReadEntry(gobRec* object) {
    if (object == nullptr)
        return false;
    if (m_vector) {
        ResetObjectRecord(object);
        if (!m_vector->ReadObject(object))
            return false;
        m_entryPosition = m_vector->position;
        return true;
    }
    if (m_lines)
        return ReadLineEntry(object);
    return false;
}

bool Tgaz::ReadLineEntry(gobRec* object) {
    ResetObjectRecord(object);
    object->kind = ObjectPoint;
    m_entryPosition = m_lines->Position();
    std::string line;
    if (!m_lines->ReadLine(line))
        return false;
    std::string_view rest = line;
    const std::string_view identifier = TakeTrimmedField(rest);
    std::string name;
    for (int field = 0; field < kNameFields; ++field) {
        const std::string_view part = TakeTrimmedField(rest);
        if (part.empty())
            continue;
        if (!name.empty())
            name += ',';
        name += part;
    }
    // Coordinates that are missing or no number give 0.
    const double x = ParseReal(std::string(TakeTrimmedField(rest))) / 10;
    const double y = ParseReal(std::string(TakeTrimmedField(rest))) / 10;
    SetObjectString(object->id, std::string(identifier));
    SetObjectString(object->name, name);
    AddObjectNode(object, x, y);
    return true;
}

void Tgaz::Seek(int64_t position) {
    if (m_vector) {
        m_vector->Seek(position);
    } else if (m_lines) {
        // The entry may start on the LF of a CR LF pair whose CR ended the line before: the byte
        // before it is read again, so that the reader pairs them as it did the first time.
        m_lines->Seek(std::max<int64_t>(position - 1, 0));
        if (position > 0)
            m_lines->ReadChar();
    }
}

void Tgaz::Close() {
    if (m_vector)
        m_vector->Close();
    m_vector.reset();
    if (m_lines)
        m_lines->Close();
    m_lines.reset();
    m_object.reset();
}

std::vector<TgazetteerName> ReadGazetteerNames(const std::string& file) {
    std::vector<TgazetteerName> names;
    Tgaz reader;
    if (reader.Open(file)) {
        gobRec* object = reader.Object();
        while (reader.ReadEntry(object)) {
            TgazetteerName entry;
            entry.name = GetObjectLongString(object->name);
            entry.lower = LowerText(entry.name);
            entry.position = reader.EntryPosition();
            names.push_back(std::move(entry));
        }
        reader.Close();
    }
    // Sorted by the lower-cased name; the stable sort keeps equal names in the order read, so
    // that the first of them is the one kept. The order is sorted, not the names themselves.
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&names](size_t a, size_t b) { return names[a].lower < names[b].lower; });
    std::vector<TgazetteerName> sorted;
    sorted.reserve(names.size());
    for (size_t i : order)
        if (sorted.empty() || sorted.back().lower != names[i].lower)
            sorted.push_back(std::move(names[i]));
    return sorted;
}

TNavGaz::TNavGaz(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("NavGaz"));
    resize(350, 326);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setGeometry(0, 0, 350, 24);
    Tabs->OnChange = [this](int index) { TabsChange(index); };
    Label1 = new QLabel(QStringLiteral("Find:"), this);
    Label1->setGeometry(6, 32, 36, 20);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(44, 30, 140, 22);
    QObject::connect(Edit1, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    Button1 = new QPushButton(QStringLiteral("Find"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(190, 29, 70, 24);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("Find all"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(266, 29, 78, 24);
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    GazList = new QListView(this);
    GazList->setObjectName(QStringLiteral("GazList"));
    GazList->setGeometry(0, 58, 350, 244);
    GazList->setUniformItemSizes(true);
    GazList->setSelectionMode(QAbstractItemView::SingleSelection);
    GazList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new TgazListModel(this, m_names);
    GazList->setModel(m_model);
    GazList->setItemDelegate(new TownerDrawDelegate(
        GazList, ScaledPixels(kRowHeight), [this](TDC& dc, int index, const TRect& rectangle, int state) {
            if (index < 0 || index >= m_model->rowCount())
                return;
            TListItemInfo item;
            item.text = m_model->Name(index).name;
            item.index = index;
            DrawListEntry(dc, "TListBox", item, rectangle, state);
        }));
    QObject::connect(GazList->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { GazListClick(); });
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(6, 306, 338, 18);
    MarkAsFrame(this);
}

TNavGaz::~TNavGaz() = default;

void TNavGaz::Load(const std::string& projectFile) {
    m_projectFile = projectFile;
    const int count = static_cast<int>(IniDoubleOr(projectFile, "Navigate", "gazetteers", 0));
    {
        const QSignalBlocker quiet(Tabs);
        for (int k = 1; k <= count; ++k) {
            std::string caption;
            IniTextOr(projectFile, "Navigate", "gaz name " + std::to_string(k), caption, "");
            Tabs->AddTaggedTab(caption, k);
        }
    }
    if (Tabs->count() > 0) {
        Tabs->SelectQuietly(0);
        TabsChange(0);
    }
}

void TNavGaz::TabsChange(int index) {
    m_source = ReadProjectPath(m_projectFile, "Navigate", "gazetteer " + std::to_string(index + 1));
    m_model->SetRows({});
    m_names = ReadGazetteerNames(m_source);
    Filter(Edit1->text().toStdString());
}

void TNavGaz::Filter(const std::string& text) {
    const TgazetteerPattern pattern(text);
    std::vector<size_t> rows;
    rows.reserve(pattern.text.empty() ? m_names.size() : 0);
    for (size_t i = 0; i < m_names.size(); ++i)
        if (pattern.Matches(m_names[i].lower))
            rows.push_back(i);
    const size_t matched = rows.size();
    m_model->SetRows(std::move(rows));
    const std::string total = std::to_string(m_names.size());
    if (matched == m_names.size())
        Label2->setText(QString::fromStdString(total + " locations"));
    else if (matched == 1)
        Label2->setText(QString::fromStdString("1 location found from " + total));
    else
        Label2->setText(QString::fromStdString(std::to_string(matched) + " locations found from " + total));
    if (OKButton)
        OKButton->setEnabled(false);
}

void TNavGaz::Button1Click() {
    Filter(Edit1->text().toStdString());
}

void TNavGaz::Button2Click() {
    Edit1->clear();
    Filter("");
}

void TNavGaz::GazListClick() {
    if (OKButton)
        OKButton->setEnabled(SelectedRow() >= 0);
}

int TNavGaz::ListedCount() const {
    return m_model->rowCount();
}

std::string TNavGaz::ListedName(int row) const {
    return row >= 0 && row < ListedCount() ? m_model->Name(row).name : std::string();
}

int TNavGaz::SelectedRow() const {
    const QModelIndex current = GazList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TNavGaz::SelectRow(int row) {
    GazList->setCurrentIndex(m_model->index(row, 0));
}

bool TNavGaz::GetLocation(double& x, double& y, double& metresPerPixel, int panelWidth, int panelHeight) {
    const int row = SelectedRow();
    if (row < 0 || !m_reader.Open(m_source))
        return false;
    m_reader.Seek(m_model->Name(row).position);
    gobRec* object = m_reader.Object();
    const bool read = m_reader.ReadEntry(object);
    if (read) {
        const double xMin = object->xmin.ToDouble(), xMax = object->xmax.ToDouble();
        const double yMin = object->ymin.ToDouble(), yMax = object->ymax.ToDouble();
        x = (xMin + xMax) / 2;
        y = (yMin + yMax) / 2;
        if ((object->kind == ObjectLine || object->kind == ObjectPolygon) && panelWidth > 0 &&
            panelHeight > 0) {
            const double fitted =
                static_cast<double>(panelWidth) / panelHeight > (xMax - xMin) / (yMax - yMin)
                    ? (yMax - yMin) / (panelHeight * 0.9)
                    : (xMax - xMin) / (panelWidth * 0.9);
            // An object of no extent has no scale to fill the panel with: the scale stays.
            if (fitted > 0 && std::isfinite(fitted))
                metresPerPixel = fitted;
        }
    }
    m_reader.Close();
    return read;
}
