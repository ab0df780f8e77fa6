// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/Jpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFailed = 1;
constexpr uint64_t kLargestDecodedBytes = uint64_t(512) << 20;
// The rows decoded ahead for row readers: 128 rows, and no more than 32 MB of them.
constexpr uint32_t kBandRows = 128;
constexpr uint64_t kBandBytes = uint64_t(32) << 20;

void Quiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

// Full-resolution rows decoded ahead for the row readers.
struct Band {
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    std::vector<uint8_t> lines;
};

struct View {
    std::string file;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_JP2;
    ab_ECW::TecwFileInfo info;
    uint32_t resolutions = 1;
    // The grid of tile rows, in image rows: the first tile row's top and the tile height.
    int64_t tileTop = 0;
    uint32_t tileHeight = 0;
    // The lines of the view set last, blue, green, red, and the next one to hand out.
    std::vector<uint8_t> lines;
    uint32_t lineBytes = 0;
    uint32_t lineCount = 0;
    uint32_t nextLine = 0;
    Band band;
};

// Opens the file's stream and codec and reads its header.
bool OpenCodec(const View& view, Stream& stream, Codec& codec, Image& image) {
    stream.reset(opj_stream_create_default_file_stream(view.file.c_str(), OPJ_TRUE));
    if (!stream)
        return false;
    codec.reset(opj_create_decompress(view.format));
    if (!codec)
        return false;
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return false;
    // The library decodes the code blocks of a tile on threads of its own pool.
    if (opj_has_thread_support())
        opj_codec_set_threads(codec.get(),
                              static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header)) {
        opj_image_destroy(header);
        return false;
    }
    image.reset(header);
    return image != nullptr && image->numcomps > 0 && image->x1 > image->x0 && image->y1 > image->y0;
}

uint32_t BigEndian32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The format by the file's first bytes (a JP2 box signature, else a bare code stream), and the
// check of the code stream's size marker before the library sees it: the library sets up every
// tile and component the marker names when it reads the header, so a marker naming more tiles
// than the file could hold tile headers for (14 bytes each), or more components than it holds
// bytes, is refused.
bool FormatOf(const std::string& file, OPJ_CODEC_FORMAT& format) {
    std::unique_ptr<FILE, int (*)(FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!handle)
        return false;
    std::vector<unsigned char> start(64 * 1024);
    start.resize(std::fread(start.data(), 1, start.size(), handle.get()));
    if (std::fseek(handle.get(), 0, SEEK_END) != 0)
        return false;
    const long fileSize = std::ftell(handle.get());
    static const unsigned char jp2[12] = {0, 0, 0, 0x0c, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};
    static const unsigned char j2k[4] = {0xff, 0x4f, 0xff, 0x51};
    if (start.size() >= sizeof jp2 && std::memcmp(start.data(), jp2, sizeof jp2) == 0)
        format = OPJ_CODEC_JP2;
    else if (start.size() >= sizeof j2k && std::memcmp(start.data(), j2k, sizeof j2k) == 0)
        format = OPJ_CODEC_J2K;
    else
        return false;
    // The size marker follows the start of the code stream: Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz,
    // XTsiz, YTsiz, XTOsiz, YTOsiz (32 bits each after the first two), Csiz.
    const auto codestream = std::search(start.begin(), start.end(), std::begin(j2k), std::end(j2k));
    if (codestream == start.end())
        return false;
    const size_t siz = static_cast<size_t>(codestream - start.begin()) + 4;
    if (siz + 38 > start.size())
        return false;
    const unsigned char* marker = start.data() + siz;
    const uint64_t width = BigEndian32(marker + 4), height = BigEndian32(marker + 8);
    const uint64_t left = BigEndian32(marker + 12), top = BigEndian32(marker + 16);
    const uint64_t tileWidth = BigEndian32(marker + 20), tileHeight = BigEndian32(marker + 24);
    const uint64_t tileLeft = BigEndian32(marker + 28), tileTop = BigEndian32(marker + 32);
    const uint64_t components = uint64_t{marker[36]} << 8 | marker[37];
    if (width <= left || height <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left ||
        tileTop > top || components == 0 || components * 3 > static_cast<uint64_t>(fileSize))
        return false;
    const uint64_t tilesAcross = (width - tileLeft + tileWidth - 1) / tileWidth;
    const uint64_t tilesDown = (height - tileTop + tileHeight - 1) / tileHeight;
    const uint64_t tileHeadersHeld = static_cast<uint64_t>(fileSize) / 14;
    return tilesAcross <= tileHeadersHeld && tilesDown <= tileHeadersHeld / tilesAcross;
}

uint8_t EightBits(const opj_image_comp_t& component, int32_t value) {
    if (component.sgnd)
        value += 1 << (component.prec - 1);
    if (component.prec > 8)
        value >>= component.prec - 8;
    else if (component.prec < 8)
        value <<= 8 - component.prec;
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

int OpenFileView(const char* file, void** handle, void*) {
    auto view = std::make_unique<View>();
    view->file = file;
    if (!FormatOf(view->file, view->format))
        return kFailed;
    Stream stream;
    Codec codec;
    Image image;
    if (!OpenCodec(*view, stream, codec, image))
        return kFailed;
    for (uint32_t c = 0; c < image->numcomps; ++c)
        if (image->comps[c].prec == 0 || image->comps[c].prec > 31)
            return kFailed;
    view->info.sizeX = image->x1 - image->x0;
    view->info.sizeY = image->y1 - image->y0;
    // Grey with or without alpha counts as one band; colour as three (alpha is dropped).
    view->info.bands = image->numcomps >= 3 ? 3 : 1;
    view->info.cellSizeUnits = 0;
    view->info.cellIncrementX = 1;
    view->info.cellIncrementY = -1;
    view->info.originX = 0;
    view->info.originY = view->info.sizeY;
    if (opj_codestream_info_v2_t* codestream = opj_get_cstr_info(codec.get())) {
        if (codestream->m_default_tile_info.tccp_info != nullptr)
            view->resolutions =
                std::max<uint32_t>(1, codestream->m_default_tile_info.tccp_info[0].numresolutions);
        view->tileTop = int64_t{codestream->ty0} - image->y0;
        view->tileHeight = codestream->tdy;
        opj_destroy_cstr_info(&codestream);
    }
    *handle = view.release();
    return 0;
}

void CloseFileView(void* handle) {
    delete static_cast<View*>(handle);
}

int GetViewFileInfo(void* handle, ab_ECW::TecwFileInfo** info) {
    *info = &static_cast<View*>(handle)->info;
    return 0;
}

// Decodes the columns left .. right and rows top .. bottom (both included) sampled to width x
// height into blue, green, red lines.
bool DecodeArea(const View& view, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                uint32_t width, uint32_t height, std::vector<uint8_t>& lines) {
    const uint32_t areaWidth = right - left + 1;
    const uint32_t areaHeight = bottom - top + 1;
    uint32_t reduce = 0;
    while (reduce + 1 < view.resolutions && (areaWidth >> (reduce + 1)) >= width &&
           (areaHeight >> (reduce + 1)) >= height)
        ++reduce;
    Stream stream;
    Codec codec;
    Image image;
    if (!OpenCodec(view, stream, codec, image))
        return false;
    const uint64_t decodedBytes = (uint64_t(areaWidth >> reduce) + 1) * ((areaHeight >> reduce) + 1) * 4 *
                                  std::min<uint32_t>(image->numcomps, 3);
    if (decodedBytes > kLargestDecodedBytes || uint64_t(width) * height * 3 > kLargestDecodedBytes)
        return false;
    if (!opj_set_decoded_resolution_factor(codec.get(), reduce))
        return false;
    const auto x0 = static_cast<OPJ_INT32>(image->x0 + left);
    const auto y0 = static_cast<OPJ_INT32>(image->y0 + top);
    if (!opj_set_decode_area(codec.get(), image.get(), x0, y0, x0 + static_cast<OPJ_INT32>(areaWidth),
                             y0 + static_cast<OPJ_INT32>(areaHeight)) ||
        !opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return false;
    const uint32_t components = image->numcomps >= 3 ? 3 : 1;
    for (uint32_t c = 0; c < components; ++c)
        if (image->comps[c].data == nullptr || image->comps[c].w == 0 || image->comps[c].h == 0)
            return false;
    const uint64_t lineBytes = uint64_t(width) * 3;
    lines.assign(lineBytes * height, 0);
    bool sameSize = true;
    for (uint32_t c = 0; c < components; ++c)
        sameSize = sameSize && image->comps[c].w == width && image->comps[c].h == height;
    if (sameSize) {
        // Decoded at the size asked: the samples are taken as they stand.
        for (uint32_t c = 0; c < components; ++c) {
            const opj_image_comp_t& component = image->comps[c];
            const bool plain = component.prec == 8 && !component.sgnd;
            for (uint32_t y = 0; y < height; ++y) {
                const OPJ_INT32* samples = component.data + uint64_t(y) * width;
                uint8_t* line = lines.data() + uint64_t(y) * lineBytes;
                // Blue, green, red: red is component 0 and lands in the third byte.
                const uint32_t offset = components == 1 ? 0 : 2 - c;
                for (uint32_t x = 0; x < width; ++x) {
                    const uint8_t value = plain ? static_cast<uint8_t>(std::clamp(samples[x], 0, 255))
                                                : EightBits(component, samples[x]);
                    if (components == 1) {
                        line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = value;
                    } else {
                        line[3 * x + offset] = value;
                    }
                }
            }
        }
        return true;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = lines.data() + uint64_t(y) * lineBytes;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t rgb[3];
            for (uint32_t c = 0; c < components; ++c) {
                const opj_image_comp_t& component = image->comps[c];
                const uint32_t sx = std::min<uint32_t>(uint64_t(x) * component.w / width, component.w - 1);
                const uint32_t sy = std::min<uint32_t>(uint64_t(y) * component.h / height, component.h - 1);
                rgb[c] = EightBits(component, component.data[uint64_t(sy) * component.w + sx]);
            }
            if (components == 1)
                rgb[1] = rgb[2] = rgb[0];
            line[3 * x] = rgb[2];
            line[3 * x + 1] = rgb[1];
            line[3 * x + 2] = rgb[0];
        }
    }
    return true;
}

int SetFileView(void* handle, uint32_t, const uint32_t*, uint32_t left, uint32_t top, uint32_t right,
                uint32_t bottom, uint32_t width, uint32_t height) {
    auto* view = static_cast<View*>(handle);
    view->lines.clear();
    view->lineCount = 0;
    view->nextLine = 0;
    if (right < left || bottom < top || right >= view->info.sizeX || bottom >= view->info.sizeY ||
        width == 0 || height == 0)
        return kFailed;
    view->lineBytes = width * 3;
    view->lineCount = height;
    const uint32_t areaWidth = right - left + 1;
    const uint32_t areaHeight = bottom - top + 1;
    if (width != areaWidth || height != areaHeight)
        return DecodeArea(*view, left, top, right, bottom, width, height, view->lines) ? 0 : kFailed;
    // Rows at full resolution, as the row readers ask for them one or a few at a time: a band of
    // rows is decoded once and the following requests are served from it.
    Band& band = view->band;
    if (band.lines.empty() || band.left != left || band.right != right || top < band.top ||
        bottom > band.bottom) {
        const uint64_t rowBytes = uint64_t(areaWidth) * 3;
        uint32_t bandTop = top;
        uint32_t bandBottom = 0;
        // The whole tile row holding the rows, when it fits: each tile is then decoded once.
        const uint32_t tile = view->tileHeight;
        if (tile > 0 && uint64_t(tile) * rowBytes <= kBandBytes) {
            const int64_t tileRow = (int64_t{top} - view->tileTop) / tile;
            const int64_t tileStart = view->tileTop + tileRow * tile;
            bandTop = static_cast<uint32_t>(std::max<int64_t>(0, tileStart));
            bandBottom = static_cast<uint32_t>(std::min<int64_t>(view->info.sizeY - 1, tileStart + tile - 1));
        }
        if (bandBottom < bottom || bandTop > top) {
            const uint32_t bandRows = std::max<uint32_t>(
                areaHeight, static_cast<uint32_t>(std::min<uint64_t>(kBandRows, kBandBytes / rowBytes)));
            bandTop = top;
            bandBottom = std::min<uint32_t>(view->info.sizeY - 1, top + bandRows - 1);
        }
        band.lines.clear();
        if (!DecodeArea(*view, left, bandTop, right, bandBottom, areaWidth, bandBottom - bandTop + 1,
                        band.lines)) {
            view->lineCount = 0;
            return kFailed;
        }
        band.left = left;
        band.right = right;
        band.top = bandTop;
        band.bottom = bandBottom;
    }
    const uint64_t rowBytes = uint64_t(areaWidth) * 3;
    const auto first = band.lines.begin() + static_cast<std::ptrdiff_t>(uint64_t(top - band.top) * rowBytes);
    view->lines.assign(first, first + static_cast<std::ptrdiff_t>(rowBytes * areaHeight));
    return 0;
}

int ReadViewLineBGR(void* handle, uint8_t* line) {
    auto* view = static_cast<View*>(handle);
    if (view->nextLine >= view->lineCount)
        return kFailed;
    std::memcpy(line, view->lines.data() + uint64_t(view->nextLine) * view->lineBytes, view->lineBytes);
    ++view->nextLine;
    return 0;
}

} // namespace

const ab_ECW::TecwDecoder* Jpeg2000Decoder() {
    static const ab_ECW::TecwDecoder decoder{OpenFileView, CloseFileView, GetViewFileInfo, SetFileView,
                                             ReadViewLineBGR};
    return &decoder;
}
