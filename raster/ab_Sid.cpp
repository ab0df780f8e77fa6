// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Sid.h"

#include "base/bbase.h"
#include "platform/PluginLibrary.h"
#include "platform/PrivateFiles.h"
#include "raster/RasterPlugins.h"

#include <cmath>
#include <memory>

namespace ab_Sid {
namespace {

// Draws MrSID images through entries bound from a plugin library, or through a set put in place by
// UseSidEntries. The binding is shared by the whole process, while each Tsid keeps its own size,
// edges and work folder. Its constructor opens the image and reads the geometry; Draw has the
// library render one region into a BMP, then loads and paints that. The entries take no handle to
// tell images apart, so Draw opens its own image again before rendering.
const char* const kLibrary = "sid.dll";

// library is set only after every entry has been bound, so it doubles as the mark that entries may
// be used. test takes precedence while it is set.
struct Binding {
    std::unique_ptr<platform::PluginLibrary> library;
    TsidEntries entries;
    const TsidEntries* test = nullptr;
};

Binding& TheBinding() {
    static Binding binding;
    return binding;
}

// Function is deduced from the TsidEntries field, so the signature declared there must match what
// the library exports.
template <typename Function>
bool Bind(const platform::PluginLibrary& library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(library.Entry(name));
    return entry != nullptr;
}

int Round(double x) {
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

const TsidEntries* SidEntries() {
    Binding& binding = TheBinding();
    if (binding.test != nullptr)
        return binding.test;
    if (binding.library != nullptr)
        return &binding.entries;
    auto library = platform::PluginLibrary::Load(RasterPluginFolder(), kLibrary);
    if (library == nullptr)
        return nullptr;
    // Bound into a local first: if one name is missing, the shared binding stays empty and the
    // next call tries again.
    TsidEntries entries;
    if (!Bind(*library, "SidOpen", entries.Open) || !Bind(*library, "SidWidth", entries.Width) ||
        !Bind(*library, "SidHeight", entries.Height) || !Bind(*library, "SidLeft", entries.Left) ||
        !Bind(*library, "SidTop", entries.Top) || !Bind(*library, "SidMP", entries.MetresPerPixel) ||
        !Bind(*library, "SidImage", entries.Image) || !Bind(*library, "SidClose", entries.Close))
        return nullptr;
    binding.entries = entries;
    binding.library = std::move(library);
    return &binding.entries;
}

void UseSidEntries(const TsidEntries* entries) {
    // Only the pointer is kept, so the caller's entries must outlive their use.
    TheBinding().test = entries;
}

bool SidLibraryPresent() {
    return TheBinding().test != nullptr ||
           !platform::TrustedPluginPath(RasterPluginFolder(), kLibrary).empty();
}

Tsid::Tsid(const std::string& fileName) : m_fileName(fileName) {
    if (!SidLibraryPresent() || !FileIsThere(fileName))
        return;
    m_entries = SidEntries();
    if (m_entries == nullptr)
        return;
    platform::PrivateFolder work;
    if (!work.Make(TempFolder(), "sid"))
        return;
    m_workFolder = work.Release();
    // The temporary BMP is named after the image: its name less its last three characters plus
    // "bmp".
    const std::string name = FileNameOf(fileName);
    m_bitmapFile = m_workFolder + (name.size() > 3 ? name.substr(0, name.size() - 3) : name) + "bmp";
    m_entries->Open(fileName.c_str());
    m_width = m_entries->Width();
    m_height = m_entries->Height();
    m_leftX = m_entries->Left();
    m_lowerY = m_entries->Top();
    m_metresPerPixel = m_entries->MetresPerPixel();
    // The negated comparison also refuses a NaN scale, which Draw would otherwise divide by.
    if (m_width <= 0 || m_height <= 0 || !(m_metresPerPixel > 0)) {
        m_width = m_height = 0;
        return;
    }
    m_rightX = m_leftX + m_width * m_metresPerPixel;
    m_upperY = m_lowerY + m_height * m_metresPerPixel;
    m_available = true;
}

Tsid::~Tsid() {
    if (m_available)
        m_entries->Close();
    if (!m_workFolder.empty())
        platform::RemoveTree(m_workFolder);
}

bool Tsid::Draw(QPainter& canvas, int w, double s, double cy, double cx, int h) {
    if (!m_available || !(s > 0) || w <= 0 || h <= 0)
        return false;
    double x0 = cx - w * s / 2;
    double x1 = cx + w * s / 2;
    double y0 = cy - h * s / 2;
    double y1 = cy + h * s / 2;
    // A window that only touches an edge of the image counts as a miss.
    if (x1 <= m_leftX || x0 >= m_rightX || y1 <= m_lowerY || y0 >= m_upperY)
        return false;
    m_entries->Open(m_fileName.c_str());
    x0 = std::max(x0, m_leftX);
    x1 = std::min(x1, m_rightX);
    y0 = std::max(y0, m_lowerY);
    y1 = std::min(y1, m_upperY);
    // Ground y grows upwards and canvas y downwards, so the top comes from y1. A QRect made of two
    // points includes both, hence the 1 taken off: edges at 100 and 300 cover 200 pixels.
    const QRect destination(QPoint(Round((x0 - cx) / s + w / 2.0), Round(h / 2.0 - (y1 - cy) / s)),
                            QPoint(Round(w / 2.0 + (x1 - cx) / s) - 1, Round(h / 2.0 - (y0 - cy) / s) - 1));
    // Finds the smallest power of two, from 1/64 up, that is not below the ratio of image to
    // screen scale: 1 metre against 3 gives 0.33 and a zoom of 0.5.
    double zoom = 1.0 / 64;
    while (zoom < m_metresPerPixel / s)
        zoom *= 2;
    const int firstColumn = Round((x0 - m_leftX) / m_metresPerPixel);
    const int firstRow = Round((m_upperY - y1) / m_metresPerPixel);
    const int columns = Round((x1 - m_leftX) / m_metresPerPixel) - firstColumn;
    const int rows = Round((m_upperY - y0) / m_metresPerPixel) - firstRow;
    if (columns <= 0 || rows <= 0 || destination.isEmpty())
        return false;
    // Otherwise a rendering that wrote nothing would leave the previous picture to be loaded and
    // painted as the new one.
    platform::RemoveTree(m_bitmapFile);
    m_entries->Image(firstColumn, firstRow, columns, rows, zoom, m_bitmapFile.c_str());
    const QImage rendered(QString::fromStdString(m_bitmapFile), "BMP");
    if (rendered.isNull())
        return false;
    // Fitted into the destination with its aspect kept.
    QSize fitted = rendered.size().scaled(destination.size(), Qt::KeepAspectRatio);
    const QRect target(destination.topLeft() + QPoint((destination.width() - fitted.width()) / 2,
                                                      (destination.height() - fitted.height()) / 2),
                       fitted);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(target, rendered);
    return true;
}

} // namespace ab_Sid
