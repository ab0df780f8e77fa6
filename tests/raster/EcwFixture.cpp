// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/raster/EcwFixture.h"

#include <openjpeg.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace ecwfixture {
namespace {

// Answers the ECW decoder and compressor calls from memory, and writes small JPEG 2000 files
// through OpenJPEG. The callbacks find the live `FakeEcw` through its static `current`, so one
// must exist before a file is described, windowed or compressed. A decoding handle is a `View`:
// `Open` allocates it, `Set` stores a window and rewinds it, `ReadLine` yields one row a call,
// `Close` frees it. The compressor keeps what it is given, pulling rows through the client's own
// callback, so that tests can inspect them afterwards.
struct View {
    SetView set;
    uint32_t next = 0;
};

// Returns 0 on success, like the other entries. The ending is compared case-sensitively, and a
// refused file leaves `*view` untouched.
int Open(const char* file, void** view, void*) {
    const std::string name = file;
    if (name.size() < 4 || name.substr(name.size() - 4) != ".ecw" || !std::filesystem::exists(name))
        return 1;
    *view = new View;
    return 0;
}
void Close(void* view) {
    delete static_cast<View*>(view);
}
// Hands out the fixture's own record, so a test can change the size before reading; the pointer is
// good only while the `FakeEcw` lives.
int Info(void*, ab_ECW::TecwFileInfo** info) {
    *info = &FakeEcw::current->info;
    return 0;
}
// The right and bottom edges are inclusive: with a width of 40 the last accepted `right` is 39. A
// refused window is not recorded and leaves the handle's earlier view as it was.
int Set(void* handle, uint32_t, const uint32_t*, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
        uint32_t width, uint32_t height) {
    const ab_ECW::TecwFileInfo& info = FakeEcw::current->info;
    if (right >= info.sizeX || bottom >= info.sizeY || left > right || top > bottom)
        return 1;
    auto* view = static_cast<View*>(handle);
    view->set = {left, top, right, bottom, width, height};
    view->next = 0;
    FakeEcw::current->views.push_back(view->set);
    return 0;
}
int ReadLine(void* handle, uint8_t* line) {
    auto* view = static_cast<View*>(handle);
    const SetView& set = view->set;
    if (view->next >= set.height)
        return 1;
    // Multiplying before dividing spreads the rows evenly: rows 0 to 29 read at height 10 give 0,
    // 3, 6 and so on to 27.
    const uint32_t y = set.top + view->next * (set.bottom - set.top + 1) / set.height;
    for (uint32_t i = 0; i < set.width; ++i) {
        const uint32_t x = set.left + i * (set.right - set.left + 1) / set.width;
        line[3 * i] = static_cast<uint8_t>(x);
        line[3 * i + 1] = static_cast<uint8_t>(y);
        line[3 * i + 2] = 7;
    }
    ++view->next;
    return 0;
}

ab_ECW::TecwCompressClient* Alloc() {
    return new ab_ECW::TecwCompressClient;
}
int Free(ab_ECW::TecwCompressClient* client) {
    delete client;
    return 0;
}
// Counts each attempt, failed ones too, so tests can see retries. The width limit of 0 lets every
// open succeed.
int CompressOpen(ab_ECW::TecwCompressClient* client, int) {
    FakeEcw& fake = *FakeEcw::current;
    ++fake.opens;
    fake.lastClient = *client;
    fake.lastFile = client->outputFile;
    return static_cast<int>(client->width) < fake.smallestWidth ? fake.openError : 0;
}
int Compress(ab_ECW::TecwCompressClient* client) {
    FakeEcw& fake = *FakeEcw::current;
    fake.compressedRgb.clear();
    std::vector<float> red(client->width), green(client->width), blue(client->width);
    float* bands[3] = {red.data(), green.data(), blue.data()};
    for (uint32_t line = 0; line < client->height; ++line) {
        // Asked before each row; a cancel leaves the rows read so far in `compressedRgb`.
        if (client->cancel(client))
            return 1;
        client->readLine(client, line, bands);
        for (uint32_t x = 0; x < client->width; ++x) {
            fake.compressedRgb.push_back(static_cast<uint8_t>(red[x]));
            fake.compressedRgb.push_back(static_cast<uint8_t>(green[x]));
            fake.compressedRgb.push_back(static_cast<uint8_t>(blue[x]));
        }
    }
    // Thrown only after the last row, so the recorded bytes are complete when the exception
    // leaves.
    if (fake.throwInCompress)
        throw std::runtime_error("compressor failure");
    return 0;
}
int CompressClose(ab_ECW::TecwCompressClient*) {
    return 0;
}

const ab_ECW::TecwDecoder kDecoder{Open, Close, Info, Set, ReadLine};
const ab_ECW::TecwCompressor kCompressor{Alloc, Free, CompressOpen, Compress, CompressClose};

void Quiet(const char*, void*) {}

} // namespace

FakeEcw* FakeEcw::current = nullptr;

FakeEcw::FakeEcw() {
    current = this;
    info.sizeX = 40;
    info.sizeY = 30;
    info.bands = 3;
    ab_ECW::UseEcwEntries(&kDecoder, &kCompressor);
}

FakeEcw::~FakeEcw() {
    // Unbound before `current` is cleared, because the entries dereference it.
    ab_ECW::UseEcwEntries(nullptr, nullptr);
    current = nullptr;
}

bool WriteJp2(const std::string& path, const QImage& bitmap, bool grey) {
    // Three bytes a pixel make the sample offset `3 * x + c`; a grey file takes only the first of
    // them, red.
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB888);
    const int components = grey ? 1 : 3;
    std::vector<opj_image_cmptparm_t> parameters(components);
    for (auto& p : parameters) {
        p = {};
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(source.width());
        p.h = static_cast<OPJ_UINT32>(source.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(
        opj_image_create(components, parameters.data(), grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB),
        opj_image_destroy);
    if (!image)
        return false;
    // `opj_image_create` does not set the image's far corner, so it is given here.
    image->x1 = static_cast<OPJ_UINT32>(source.width());
    image->y1 = static_cast<OPJ_UINT32>(source.height());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            for (int c = 0; c < components; ++c)
                image->comps[c].data[y * source.width() + x] = source.constScanLine(y)[3 * x + c];
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.numresolution = 3;
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(OPJ_CODEC_JP2),
                                                               opj_destroy_codec);
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    if (!opj_setup_encoder(codec.get(), &settings, image.get()))
        return false;
    std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(
        opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE), opj_stream_destroy);
    // Each step runs only if the one before succeeded. The stream is declared last and so
    // destroyed first, before the codec and the image.
    return stream && opj_start_compress(codec.get(), image.get(), stream.get()) &&
           opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
}

} // namespace ecwfixture
