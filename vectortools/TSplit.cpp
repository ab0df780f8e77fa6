// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TSplit.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/npWait.h"
#include "styles/nStyleFile.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>

namespace {

// Sorts the objects of a drawing into one output file per style key. The dialogue and the action
// both fill a frame through its setters and then run Split, which reads the source once to collect
// the keys, turns them into distinct file names, and reads it again for each batch of outputs to
// write the objects. Both readings have to build the key in the same way and from the same style
// set, because the key text is what links an object to its open writer.
constexpr int kPickerSlot = 5;
constexpr size_t kNameCut = 120;
// Writers open at once in one pass over the source; more keys take more passes.
constexpr size_t kOutputsPerPass = 64;
const char* const kFormats[] = {"dra", "loc", "shp", "mif"};

bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

// The key cut to a name of at most `kNameCut` bytes, never inside a UTF-8 sequence.
std::string CutName(std::string name) {
    if (name.size() <= kNameCut)
        return name;
    // name[end] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's lead byte: with a two-byte character at 119 and 120, end goes from 120 to 119
    // and the whole character is left out.
    size_t end = kNameCut;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

std::string SafeStem(const std::string& key) {
    std::string name;
    for (const char c : key) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would wrongly pass the
        // test for being below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        name += (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    // No ".." anywhere and no leading dot: the name can neither climb out nor hide.
    for (size_t at = name.find(".."); at != std::string::npos; at = name.find("..", at))
        name.replace(at, 2, "__");
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    name = CutName(name);
    return name.empty() ? std::string("_") : name;
}

// Compares the resolved parent of the file with the resolved folder, so links and relative parts
// are followed first. The weak form is used because the file itself need not exist yet.
bool StaysInFolder(const std::string& folder, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(folder), error);
    const fs::path full = fs::weakly_canonical(fs::path(file), error);
    return !error && full.parent_path() == base;
}

// The key is the style number as text or, with a style set, the name found there. A style without
// a name falls back to its number, and styles that share a name share a key and so end in the same
// file.
std::string KeyOf(const gobRec& object, const std::string& styleSet) {
    if (styleSet.empty())
        return std::to_string(object.styleNumber);
    std::string name;
    ReadStyleName(styleSet, static_cast<uint16_t>(object.styleNumber), name);
    return name.empty() ? std::to_string(object.styleNumber) : name;
}

} // namespace

std::vector<std::string> StyleFileNames(const std::vector<std::string>& keys) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& key : keys) {
        const std::string stem = SafeStem(key);
        std::string name = stem;
        // The test runs on finished names, not on stems, so a suffixed name can block a later key
        // too: a/b, a:b and a_b_2 become a_b, a_b_2 and a_b_2_2.
        for (int suffix = 2; taken.count(name); ++suffix)
            name = stem + "_" + std::to_string(suffix);
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

TSplit::TSplit(QWidget* owner) : QWidget(owner) {
    setObjectName("TSplit");
    resize(400, 230);
    auto label = [this](const char* name, const QString& text, int y) {
        auto* control = new QLabel(text, this);
        control->setObjectName(name);
        control->setGeometry(8, y, 384, 16);
        return control;
    };
    auto button = [this](const char* name, const QString& text, int y) {
        auto* control = new QPushButton(text, this);
        control->setObjectName(name);
        control->setGeometry(8, y, 180, 24);
        return control;
    };
    Button1 = button("Button1", "Choose source file", 8);
    Label1 = label("Label1", "", 36);
    Button2 = button("Button2", "Choose target directory", 58);
    Label2 = label("Label2", "", 86);
    CheckBox1 = new QCheckBox("Use style names rather than numbers", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(8, 108, 300, 18);
    Button3 = button("Button3", "Choose style file", 130);
    Label3 = label("Label3", "", 158);
    Label4 = label("Label4", "Choose target format", 184);
    Label4->setGeometry(8, 186, 150, 16);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    for (const char* format : kFormats)
        ComboBox1->addItem(format);
    ComboBox1->setGeometry(160, 182, 80, 22);
    Button3->setEnabled(false);
    Label3->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
}

void TSplit::SetSource(const std::string& path) {
    m_source = path;
    Label1->setText(QString::fromStdString(path));
}

void TSplit::SetFolder(const std::string& path) {
    m_folder = path;
    Label2->setText(QString::fromStdString(path));
}

void TSplit::SetStyleSet(const std::string& path) {
    m_styleSet = path;
    Label3->setText(QString::fromStdString(path));
}

void TSplit::SetExtension(const std::string& extension) {
    // The list holds lower-case entries and findText is case-sensitive by default. An extension
    // not in the list is still kept for Split and leaves the box as it was.
    m_extension = IsNone(extension) ? std::string("dra") : LowerText(extension);
    const int index = ComboBox1->findText(QString::fromStdString(m_extension));
    if (index >= 0) {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(index);
    }
}

void TSplit::UpdateOk() {
    if (okButton)
        okButton->setEnabled(FileIsThere(m_source) && !m_folder.empty());
}

void TSplit::Button1Click() {
    std::string file = m_source;
    if (ChooseFile(kPickerSlot, file, "dra"))
        SetSource(file);
    UpdateOk();
}

void TSplit::Button2Click() {
    std::string folder = m_folder;
    if (ChooseSaveFolder(kPickerSlot, folder))
        SetFolder(folder);
    UpdateOk();
}

void TSplit::Button3Click() {
    std::string file = m_styleSet;
    if (ChooseFile(kPickerSlot, file, "stl"))
        SetStyleSet(file);
    UpdateOk();
}

void TSplit::CheckBox1Click() {
    const bool names = CheckBox1->isChecked();
    Button3->setEnabled(names);
    Label3->setEnabled(names);
    // Ticking the box without a style set asks for one at once. If the picker brings none, the set
    // stays empty and Split uses numbers. Unticking drops the set, so the next tick asks again.
    if (names && m_styleSet.empty())
        Button3Click();
    else if (!names)
        SetStyleSet("");
}

void TSplit::ComboBox1Change() {
    m_extension = ComboBox1->currentText().toStdString();
}

bool TSplit::Split() {
    m_written.clear();
    if (!FileIsThere(m_source) || m_folder.empty())
        return false;
    // A style set that no longer exists is treated as none, which gives numbers as keys instead of
    // an error.
    const std::string styleSet = !m_styleSet.empty() && FileIsThere(m_styleSet) ? m_styleSet : std::string();
    TprogressScope progress("Splitting", 1);
    std::string folder = m_folder;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    if (!CreateFolderPath(folder) || !std::filesystem::is_directory(folder)) {
        TellUser("illegal directory");
        return false;
    }

    Tvector in;
    if (!in.Open(m_source))
        return false;
    // The set holds one entry per key, sorted as text, so 10 comes before 2. This order decides
    // which of two like names stays plain and which gets the suffix.
    std::set<std::string> keySet;
    for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get());) {
        if (!ProgressPoll())
            return false;
        keySet.insert(KeyOf(*object, styleSet));
    }
    const std::vector<std::string> keys(keySet.begin(), keySet.end());
    const std::vector<std::string> names = StyleFileNames(keys);

    bool written = true;
    for (size_t first = 0; first < keys.size(); first += kOutputsPerPass) {
        // With 150 keys the batches are 0 to 63, 64 to 127 and 128 to 149, so the source is read
        // three more times.
        const size_t last = std::min(keys.size(), first + kOutputsPerPass);
        std::unordered_map<std::string, Tvector*> outputOfKey;
        std::vector<std::unique_ptr<Tvector>> outputs;
        for (size_t k = first; k < last; ++k) {
            ProgressSetStage(static_cast<int>(k), static_cast<int>(keys.size()));
            const std::string file = folder + names[k] + "." + m_extension;
            if (!StaysInFolder(folder, file)) {
                written = false;
                continue;
            }
            auto output = std::make_unique<Tvector>();
            if (!output->CreateFile(file)) {
                written = false;
                continue;
            }
            // The map borrows the writers that outputs owns. Moving the unique_ptr leaves the
            // writer where it is, so the pointer holds until the batch ends.
            outputOfKey[keys[k]] = output.get();
            outputs.push_back(std::move(output));
            m_written.push_back(file);
        }
        in.Rewind();
        for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get());) {
            if (!ProgressPoll())
                break;
            // Objects whose key belongs to another batch, or whose file could not be created, are
            // not found and are passed over.
            const auto found = outputOfKey.find(KeyOf(*object, styleSet));
            if (found != outputOfKey.end())
                written = found->second->WriteObject(object.get()) && written;
        }
        for (auto& output : outputs)
            written = output->Close() && written;
    }
    in.Close();
    return written;
}

bool ShowDivideDrawing(const std::string& source) {
    TKTdlg shell;
    shell.setWindowTitle("Divide DRA file");
    auto* frame = new TSplit;
    if (!IsNone(source))
        frame->SetSource(source);
    shell.PlaceFrame(frame);
    frame->okButton = shell.OKBut;
    frame->UpdateOk();
    if (shell.exec() != mrOk)
        return false;
    return frame->Split();
}

bool SeparateStyles(const std::string& source, const std::string& folder, const std::string& styleSet,
                    const std::string& format) {
    std::string target = folder;
    if (target.find(".dra") != std::string::npos)
        target.clear();
    // The dialogue starts from the source alone; style set and format are chosen there.
    if (IsNone(source) || IsNone(target))
        return ShowDivideDrawing(source);
    TSplit split;
    split.SetSource(source);
    split.SetStyleSet(IsNone(styleSet) ? std::string() : styleSet);
    split.SetExtension(format);
    split.SetFolder(target);
    if (!FileIsThere(source))
        return false;
    return split.Split();
}
