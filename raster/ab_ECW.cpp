// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_ECW.h"

#include "base/nTypes.h"
#include "platform/PluginLibrary.h"
#include "raster/Jpeg2000.h"
#include "raster/RasterPlugins.h"

#include <cmath>
#include <cstring>

namespace ab_ECW {
namespace {

// Binds the ECW decoding and compression plugins on demand and reads georeferenced images through
// a table of decoder entries. `Tecw::Open` picks the table by file type, the JPEG 2000 one or the
// plugin's, and keeps it while the view is open. Pixels then leave in two ways: `ReadLines` copies
// full-resolution blocks, while `SetScreenView` followed by repeated `ReadLine` calls delivers
// lines fitted to a window. Both set the same decoder view, so a `ReadLines` call in the middle of
// a screen view changes what the next `ReadLine` returns. The bound plugin tables are shared by
// the whole process.
constexpr double kFeet = 0.3048;
constexpr int kFeetUnits = 3;
// `SetFileView` takes a band count and this list; the count is capped at 3 because the list ends
// there.
constexpr uint32_t kBands[3] = {0, 1, 2};

// The function pointers in the two tables point into the libraries, so the library objects are
// kept beside them for the rest of the process.
struct Binding {
    std::unique_ptr<platform::PluginLibrary> decoderLibrary;
    std::unique_ptr<platform::PluginLibrary> compressorLibrary;
    TecwDecoder decoder;
    TecwCompressor compressor;
    bool decoderBound = false;
    bool compressorBound = false;
    const TecwDecoder* testDecoder = nullptr;
    const TecwCompressor* testCompressor = nullptr;
    bool testing = false;
};

Binding& TheBinding() {
    static Binding binding;
    return binding;
}

template <typename Function>
bool Bind(const platform::PluginLibrary& library, const char* name, Function& entry) {
    // The entry is overwritten even when the name is missing, so callers bind into a local table
    // and drop it on failure.
    entry = reinterpret_cast<Function>(library.Entry(name));
    return entry != nullptr;
}

} // namespace

const TecwDecoder* EcwDecoder() {
    Binding& binding = TheBinding();
    // While test entries are in place the plugins are not consulted, even if the test decoder
    // itself is null.
    if (binding.testing)
        return binding.testDecoder;
    if (binding.decoderBound)
        return &binding.decoder;
    auto library = platform::PluginLibrary::Load(RasterPluginFolder(), "ncsecw.dll");
    if (library == nullptr)
        return nullptr;
    // Filled locally and copied only once all five names are found; a plugin lacking one leaves
    // the shared binding as it was, and the next call tries again.
    TecwDecoder decoder;
    if (!Bind(*library, "NCScbmOpenFileView", decoder.OpenFileView) ||
        !Bind(*library, "NCScbmCloseFileView", decoder.CloseFileView) ||
        !Bind(*library, "NCScbmGetViewFileInfo", decoder.GetViewFileInfo) ||
        !Bind(*library, "NCScbmSetFileView", decoder.SetFileView) ||
        !Bind(*library, "NCScbmReadViewLineBGR", decoder.ReadViewLineBGR))
        return nullptr;
    binding.decoder = decoder;
    // The library must outlive this function, or the pointers just copied would be left without
    // their code.
    binding.decoderLibrary = std::move(library);
    binding.decoderBound = true;
    return &binding.decoder;
}

const TecwCompressor* EcwCompressor() {
    Binding& binding = TheBinding();
    if (binding.testing)
        return binding.testCompressor;
    if (binding.compressorBound)
        return &binding.compressor;
    // The compressor stands on the decoding library: without it there is no compressor either.
    if (EcwDecoder() == nullptr)
        return nullptr;
    auto library = platform::PluginLibrary::Load(RasterPluginFolder(), "ncsecwc.dll");
    if (library == nullptr)
        return nullptr;
    TecwCompressor compressor;
    if (!Bind(*library, "NCSEcwCompressAllocClient", compressor.AllocClient) ||
        !Bind(*library, "NCSEcwCompressFreeClient", compressor.FreeClient) ||
        !Bind(*library, "NCSEcwCompressOpen", compressor.Open) ||
        !Bind(*library, "NCSEcwCompress", compressor.Compress) ||
        !Bind(*library, "NCSEcwCompressClose", compressor.Close))
        return nullptr;
    binding.compressor = compressor;
    binding.compressorLibrary = std::move(library);
    binding.compressorBound = true;
    return &binding.compressor;
}

void UseEcwEntries(const TecwDecoder* decoder, const TecwCompressor* compressor) {
    Binding& binding = TheBinding();
    // One non-null table switches both sides to testing: with only a decoder given,
    // `EcwCompressor` returns nullptr. Two nulls go back to the plugins. A `Tecw` that already
    // exists keeps the ECW decoder it took when it was constructed.
    binding.testing = decoder != nullptr || compressor != nullptr;
    binding.testDecoder = decoder;
    binding.testCompressor = compressor;
}

Tecw::Tecw() : m_ecwDecoder(EcwDecoder()) {}

Tecw::~Tecw() {
    Close();
}

void Tecw::Close() {
    // A view has to be closed by the decoder that opened it, which is why `m_decoder` is kept
    // apart from `m_ecwDecoder`.
    if (m_view != nullptr && m_decoder != nullptr)
        m_decoder->CloseFileView(m_view);
    m_view = nullptr;
    m_decoder = nullptr;
}

bool Tecw::Open(const std::string& fileName) {
    Close();
    // Chosen from the file name, so a JPEG 2000 image opens even when the ECW plugin is absent.
    const TecwDecoder* decoder = FileTypeOf(fileName) == FileTypeJpeg2000 ? Jpeg2000Decoder() : m_ecwDecoder;
    if (decoder == nullptr)
        return false;
    void* view = nullptr;
    TecwFileInfo* info = nullptr;
    if (decoder->OpenFileView(fileName.c_str(), &view, nullptr) != 0 || view == nullptr) {
        m_fileName.clear();
        return false;
    }
    // Sizes above 0x7fffffff would turn negative in the int members. The view is not yet held by a
    // member here, so `Close` would miss it and it is closed by hand.
    if (decoder->GetViewFileInfo(view, &info) != 0 || info == nullptr || info->sizeX == 0 ||
        info->sizeY == 0 || info->sizeX > 0x7fffffffu || info->sizeY > 0x7fffffffu || info->bands == 0) {
        decoder->CloseFileView(view);
        m_fileName.clear();
        return false;
    }
    m_decoder = decoder;
    m_view = view;
    m_fileName = fileName;
    // Copied, so that the position and size do not depend on the decoder's own structure later on.
    m_info = *info;
    m_width = static_cast<int>(m_info.sizeX);
    m_height = static_cast<int>(m_info.sizeY);
    // Describes the file, not the rows: a four-band image gives 32 here although its lines still
    // hold 24 bits a pixel.
    m_bitCount = m_info.bands * 8;
    // Lines come as blue, green, red whatever the bands of the file, so a line always holds
    // three bytes a pixel.
    m_bytesPerLine = 3 * static_cast<int64_t>(m_width);
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes a line and a stride of 16.
    m_stride = (m_bytesPerLine + 3) / 4 * 4;
    m_unitFactor = m_info.cellSizeUnits == kFeetUnits ? kFeet : 1;
    const double f = m_unitFactor;
    m_pixelSize = m_info.cellIncrementX * f;
    m_xmin = m_info.originX * f;
    m_ymax = m_info.originY * f;
    // With an origin of 1000 ft, cells of 2 ft and 500 columns, xmin is 304.8 and xmax 304.8 +
    // 0.3048 x 500 x 2 = 609.6 m.
    m_xmax = m_xmin + f * m_width * m_info.cellIncrementX;
    // The y increment may come with either sign; rows run downwards from the top edge in both
    // cases.
    m_ymin = m_ymax - f * std::fabs(m_info.cellIncrementY) * m_height;
    // Rows are always delivered as 24-bit blue, green, red.
    m_rowBuffer.SetRowHeader(m_width, m_height, 24, static_cast<int32_t>(std::lround(300 / 0.0254)));
    m_rowBuffer.Resolution = 300;
    return true;
}

bool Tecw::ReadLines(int firstColumn, int lastColumn, uint8_t* buffer, int lineCount, int firstLine) {
    if (m_view == nullptr || buffer == nullptr || lineCount <= 0 || firstColumn < 0 ||
        lastColumn < firstColumn || lastColumn >= m_width || firstLine < 0 ||
        firstLine + lineCount > m_height)
        return false;
    const auto columns = static_cast<uint32_t>(lastColumn - firstColumn + 1);
    // The output size equals the number of columns and rows asked for, so the decoder does not
    // scale and each line read is one image row.
    if (m_decoder->SetFileView(
            m_view, m_info.bands < 3 ? m_info.bands : 3, kBands, static_cast<uint32_t>(firstColumn),
            static_cast<uint32_t>(firstLine), static_cast<uint32_t>(lastColumn),
            static_cast<uint32_t>(firstLine + lineCount - 1), columns, static_cast<uint32_t>(lineCount)) != 0)
        return false;
    const int64_t stride = m_stride;
    std::vector<uint8_t> line(static_cast<size_t>(columns) * 3);
    for (int i = 0; i < lineCount; ++i) {
        if (m_decoder->ReadViewLineBGR(m_view, line.data()) != 0)
            return false;
        // Of 4 lines, the first goes to row 3 and the last to row 0; first column 10 starts at
        // byte 30. The buffer needs full-width rows even for a narrow column range, and bytes
        // outside that range are left alone.
        std::memcpy(buffer + (lineCount - 1 - i) * stride + static_cast<int64_t>(firstColumn) * 3,
                    line.data(), line.size());
    }
    return true;
}

bool Tecw::SetScreenView(int width, int height, double s, double lowerY, double leftX) {
    // Written as !(s > 0) so that a NaN scale is refused too.
    if (m_view == nullptr || width <= 0 || height <= 0 || !(s > 0))
        return false;
    const double f = m_unitFactor;
    const double cx = m_info.cellIncrementX;
    const double cy = std::fabs(m_info.cellIncrementY);
    const double g = std::nearbyint(2 * cx / s);
    // Half the margin goes on each side and the corner snaps down to a multiple of s. With leftX
    // 100, 1 m cells and s = 0.5, g is 4 and left is 99; a 200 pixel window then ends at 99 + 0.5
    // x 204 = 201.
    const double left = std::floor((leftX - s * g / 2) / s) * s;
    const double right = left + s * (width + g);
    const double bottom = std::floor((lowerY - s * g / 2) / s) * s;
    const double top = bottom + s * (height + g);
    if (left > m_xmax || right < m_xmin || bottom > m_ymax || top < m_ymin)
        return false;
    // Negative when the window starts left of or above the image. Kept as double until clamped.
    double firstColumn = std::nearbyint((left - f * m_info.originX) / (f * cx));
    double firstRow = std::nearbyint((f * m_info.originY - top) / (f * cy));
    m_viewGroundX = m_info.originX + cx * firstColumn;
    m_viewGroundY = m_info.originY - cy * firstRow;
    m_leftOffset = 0;
    m_topOffset = 0;
    if (firstColumn < 0) {
        // The part of the window before the image becomes an offset in screen pixels: column -5
        // with 2 m cells at 0.5 m a pixel gives 20.
        m_leftOffset = static_cast<int>(std::nearbyint(-firstColumn * f * cx / s));
        firstColumn = 0;
    }
    if (firstRow < 0) {
        m_topOffset = static_cast<int>(std::nearbyint(-firstRow * f * cy / s));
        firstRow = 0;
    }
    const double lastColumn =
        std::min(std::nearbyint((right - f * m_info.originX) / (f * cx)), m_width - 1.0);
    const double lastRow = std::min(std::nearbyint((f * m_info.originY - bottom) / (f * cy)), m_height - 1.0);
    if (firstColumn >= lastColumn || firstRow >= lastRow)
        return false;
    const double columns = lastColumn - firstColumn;
    const double rows = lastRow - firstRow;
    // When a screen pixel is finer than a cell, the decoder delivers unscaled cells and the caller
    // stretches them: 2 m cells at 0.5 m a pixel give a magnification of 4. Otherwise the decoder
    // shrinks: 400 such columns at 8 m a pixel come out 100 wide.
    if (s < f * cx || s < f * cy) {
        m_outputWidth = static_cast<int>(columns);
        m_outputHeight = static_cast<int>(rows);
        m_magnificationX = f * cx / s;
        m_magnificationY = f * cy / s;
    } else {
        m_outputWidth = static_cast<int>(std::nearbyint(f * cx * columns / s));
        m_outputHeight = static_cast<int>(std::nearbyint(f * cy * rows / s));
        m_magnificationX = 1;
        m_magnificationY = 1;
    }
    if (m_outputWidth <= 0 || m_outputHeight <= 0)
        return false;
    m_viewFirstColumn = static_cast<int>(firstColumn);
    m_viewFirstRow = static_cast<int>(firstRow);
    m_viewLastColumn = static_cast<int>(lastColumn);
    m_viewLastRow = static_cast<int>(lastRow);
    // The decoder gets a bare pointer in `ReadLine`, so this buffer must match the output width
    // passed below.
    m_line.assign(static_cast<size_t>(m_outputWidth) * 3, 0);
    return m_decoder->SetFileView(m_view, m_info.bands < 3 ? m_info.bands : 3, kBands,
                                  static_cast<uint32_t>(firstColumn), static_cast<uint32_t>(firstRow),
                                  static_cast<uint32_t>(lastColumn), static_cast<uint32_t>(lastRow),
                                  static_cast<uint32_t>(m_outputWidth),
                                  static_cast<uint32_t>(m_outputHeight)) == 0;
}

// Lines come in sequence and are not counted here; the caller stops after `ViewHeight` of them.
bool Tecw::ReadLine() {
    if (m_view == nullptr || m_line.empty())
        return false;
    return m_decoder->ReadViewLineBGR(m_view, m_line.data()) == 0;
}

} // namespace ab_ECW
