// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nEMF2dra.h"

#include "app/nEMFpreview.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/MetafilePlayer.h"
#include "styles/nEmfDra.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <charconv>

namespace {

// The size of a drawing file that holds its header and nothing else.
constexpr int64_t kEmptyDrawingSize = 24;

// The shortest text that reads back as the value, with a point whatever the locale.
std::string ShortestText(double value) {
    // Room enough for any double: the longest shortest form, such as -2.2250738585072014e-308, has
    // 24 characters. to_chars writes no closing zero, so the text's end comes from `result.ptr`.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The box's number, or the value before when the text is no number yet: one still being typed
// ("12.") must not move the frame.
void TakeBoxValue(const QLineEdit* box, double& value) {
    const std::string text = box->text().toStdString();
    // Parsed into a local, so a failed parse cannot disturb the value kept from before.
    double typed = 0;
    if (!text.empty() && text.back() != '.' && ParseReal(text, typed))
        value = typed;
}

// The paint box: white, the metafile stretched into the largest centred rectangle of its
// proportions.
class TmetafileView : public QWidget {
public:
    TmetafileView(const platform::EnhancedMetafile& metafile, QWidget* owner)
        : QWidget(owner), m_metafile(metafile) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Painted before the checks below, so the box is white even with no metafile.
        painter.fillRect(rect(), Qt::white);
        const int width = m_metafile.PixelWidth();
        const int height = m_metafile.PixelHeight();
        if (m_metafile.Empty() || width <= 0 || height <= 0)
            return;
        // The smaller ratio fits both directions: a 448 x 224 picture in a 224 x 224 box gets
        // scale 0.5, is shown as 224 x 112 and starts 56 pixels down.
        const double scale = std::min(double(this->width()) / width, double(this->height()) / height);
        // At least one pixel each way, since the cast cuts a very thin picture's short side down
        // to 0.
        const int shownWidth = std::max(1, int(width * scale));
        const int shownHeight = std::max(1, int(height * scale));
        const QImage picture = platform::RenderMetafile(m_metafile, shownWidth, shownHeight);
        painter.drawImage((this->width() - shownWidth) / 2, (this->height() - shownHeight) / 2, picture);
    }

private:
    // Refers to the frame's own member, so a metafile taken later appears at the next repaint
    // without being handed over.
    const platform::EnhancedMetafile& m_metafile;
};

} // namespace

double ProportionalMaxY(int width, int height, double minX, double maxX, double minY) {
    // A metafile without width has no proportions to follow and would divide by zero; the frame
    // becomes flat instead.
    if (width == 0)
        return minY;
    // For a 200 x 100 picture with X from 0 to 50 and Min Y 10 this gives 100 * 50 / 200 + 10 =
    // 35. The cast makes the whole expression floating point.
    return double(height) * (maxX - minX) / width + minY;
}

TEMF2dra::TEMF2dra(QWidget* owner) : QWidget(owner) {
    resize(420, 240);
    view = new TmetafileView(m_metafile, this);
    view->setObjectName("view");
    view->setGeometry(8, 8, 224, 224);
    auto box = [this](QLabel*& label, QLineEdit*& edit, const char* caption, const char* name, int top) {
        label = new QLabel(caption, this);
        label->setGeometry(244, top + 3, 60, 20);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(308, top, 104, 24);
    };
    box(Label1, MinXBox, "Min X", "MinXBox", 16);
    box(Label2, MaxXBox, "Max X", "MaxXBox", 56);
    box(Label3, MinYBox, "Min Y", "MinYBox", 96);
    box(Label4, MaxYBox, "Max Y", "MaxYBox", 136);
    PreviewBut = new QPushButton("Preview EMF file", this);
    PreviewBut->setObjectName("PreviewBut");
    PreviewBut->setGeometry(244, 196, 168, 28);
    // Stays off until TakeMetafile receives a file name. The click handler reads `m_fileName` when
    // it runs, so it previews the file taken last.
    PreviewBut->setEnabled(false);
    connect(PreviewBut, &QPushButton::clicked, this, [this] { ShowImagePreview(window(), m_fileName); });
    MinXBox->setText("0");
    MinYBox->setText("0");
    // Only what the user types moves Max Y: the frame's own writes into the boxes do not.
    for (QLineEdit* edit : {MinXBox, MaxXBox, MinYBox, MaxYBox})
        connect(edit, &QLineEdit::textEdited, this, [this] { UpdateMaxY(); });
}

void TEMF2dra::Load(const std::string& metafileName, std::string& message) {
    const platform::FileStatus status = platform::StatPath(metafileName);
    // A missing path or a folder returns with `message` untouched, so ConvertEmfFile opens its
    // dialog without reporting anything.
    if (!status.exists || status.isFolder)
        return;
    // Loaded into a local first: a file that cannot be read leaves the metafile and boxes already
    // shown as they were.
    platform::EnhancedMetafile metafile;
    if (!metafile.LoadFromFile(metafileName, message))
        return;
    TakeMetafile(std::move(metafile), metafileName);
}

void TEMF2dra::TakeMetafile(platform::EnhancedMetafile metafile, const std::string& metafileName) {
    m_metafile = std::move(metafile);
    m_fileName = metafileName;
    PreviewBut->setEnabled(!m_fileName.empty());
    // Set before UpdateMaxY, which reads its numbers from the boxes. With both minimums at 0, a
    // 640 x 480 metafile ends up with Max X 640 and Max Y 480.
    MaxXBox->setText(QString::number(m_metafile.PixelWidth()));
    MaxYBox->setText(QString::number(m_metafile.PixelHeight()));
    UpdateMaxY();
    view->update();
}

void TEMF2dra::UpdateMaxY() {
    TakeBoxValue(MinXBox, m_minX);
    TakeBoxValue(MaxXBox, m_maxX);
    TakeBoxValue(MinYBox, m_minY);
    m_maxY = ProportionalMaxY(m_metafile.PixelWidth(), m_metafile.PixelHeight(), m_minX, m_maxX, m_minY);
    // setText does not emit `textEdited`, so this write does not call the method again. Typing
    // into Max Y does call it, and the typed text is replaced by the computed value.
    MaxYBox->setText(QString::fromStdString(ShortestText(m_maxY)));
}

bool TEMF2dra::Convert(const std::string& target, std::string& message) {
    // Takes the box texts as they stand now, including any set by code, which raises no edit
    // signal.
    UpdateMaxY();
    if (!EmfToDrawingFile(m_metafile, target, m_minX, m_minY, m_maxX, message))
        return false;
    // A successful write is not enough: a drawing no larger than its 24-byte header counts as a
    // failure, and with an empty message ConvertEmfFile reports that nothing was found.
    const platform::FileStatus written = platform::StatPath(target);
    return written.exists && written.size > kEmptyDrawingSize;
}

bool ConvertEmfFile(const std::string& metafileName, const std::string& targetName) {
    TKTdlg dialog;
    dialog.setWindowTitle("Export lines and polygons from EMF");
    auto* frame = new TEMF2dra;
    dialog.PlaceFrame(frame);
    std::string message;
    frame->Load(metafileName, message);
    if (!message.empty())
        InformUser(message);
    if (dialog.exec() != mrOk)
        return false;
    std::string target = targetName;
    // Asked only after OK and only when the caller gave no target.
    if (target.empty() && !ChooseSaveFile(5, target, "dra"))
        return false;
    // May still hold the complaint from Load, which would be shown again as if the conversion had
    // failed.
    message.clear();
    const bool converted = frame->Convert(target, message);
    if (!message.empty())
        InformUser(message);
    else if (!converted)
        InformUser(metafileName + ": no lines or polygons found");
    return converted;
}

void ImportMetafileLines() {
    std::string metafileName;
    // The empty target makes ConvertEmfFile ask for one after its dialog.
    if (ChooseFile(5, metafileName, "emf"))
        ConvertEmfFile(metafileName, "");
}
