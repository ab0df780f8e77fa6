// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_jpeg.h"

#include "platform/DibRows.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// The codec's headers need the standard C declarations first.
#include <jerror.h>
#include <jpeglib.h>

// The codec reports a fatal error by calling `error_exit`, which must not return: it jumps back
// to the `setjmp` of the routine that called the codec. Those routines are kept small and hold
// no object with a destructor between the jump point and the codec calls, so nothing is skipped
// by the jump.
namespace ab_jpeg {

namespace {

constexpr size_t kInputChunk = 64 * 1024;
constexpr size_t kOutputChunk = 256 * 1024;
constexpr int kWriteQuality = 100;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ExitWithError(j_common_ptr codec) {
    auto* error = reinterpret_cast<ErrorManager*>(codec->err);
    (*codec->err->format_message)(codec, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (a file cut short, a corrupt stretch of data) are not printed; the codec goes on as
// the reference decoder does.
void SwallowMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& error) {
    jpeg_std_error(&error.base);
    error.base.error_exit = ExitWithError;
    error.base.output_message = SwallowMessage;
    error.message[0] = '\0';
}

// Reads the file through its handle of the file layer.
struct SourceManager {
    jpeg_source_mgr base;
    int handle = -1;
    std::vector<JOCTET> buffer;
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr codec) {
    auto* source = reinterpret_cast<SourceManager*>(codec->src);
    int64_t got = platform::ReadHandle(source->handle, source->buffer.data(),
                                       static_cast<int64_t>(source->buffer.size()));
    if (got <= 0) {
        // A file cut short ends as if its end marker followed.
        WARNMS(codec, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->base.next_input_byte = source->buffer.data();
    source->base.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr codec, long count) {
    auto* source = reinterpret_cast<SourceManager*>(codec->src);
    while (count > 0) {
        if (static_cast<size_t>(count) <= source->base.bytes_in_buffer) {
            source->base.next_input_byte += count;
            source->base.bytes_in_buffer -= static_cast<size_t>(count);
            return;
        }
        count -= static_cast<long>(source->base.bytes_in_buffer);
        FillInput(codec);
    }
}

void TermSource(j_decompress_ptr) {}

// Writes the compressed bytes to a handle of the file layer.
struct DestinationManager {
    jpeg_destination_mgr base;
    int handle = -1;
    std::vector<JOCTET> buffer;
    bool failed = false;
};

void InitDestination(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<DestinationManager*>(codec->dest);
    destination->base.next_output_byte = destination->buffer.data();
    destination->base.free_in_buffer = destination->buffer.size();
}

boolean EmptyOutput(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<DestinationManager*>(codec->dest);
    if (!platform::WriteHandle(destination->handle, destination->buffer.data(),
                               static_cast<int64_t>(destination->buffer.size())))
        destination->failed = true;
    InitDestination(codec);
    return TRUE;
}

void TermDestination(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<DestinationManager*>(codec->dest);
    const size_t used = destination->buffer.size() - destination->base.free_in_buffer;
    if (used > 0 &&
        !platform::WriteHandle(destination->handle, destination->buffer.data(), static_cast<int64_t>(used)))
        destination->failed = true;
}

} // namespace

// The decompressor of the open file, and where its decoding stands.
struct Tjpeg::Decoder {
    platform::FileHandle file;
    int64_t fileSize = 0;
    jpeg_decompress_struct codec{};
    ErrorManager error{};
    SourceManager source;
    bool created = false;
    bool started = false;
    // The row the next read of the codec gives.
    int nextRow = 0;
    std::vector<uint8_t> row;

    ~Decoder() {
        if (created)
            jpeg_destroy_decompress(&codec);
    }
};

namespace {

bool CreateDecoder(Tjpeg::Decoder& decoder) {
    InstallErrorManager(decoder.error);
    decoder.codec.err = &decoder.error.base;
    if (setjmp(decoder.error.jump))
        return false;
    jpeg_create_decompress(&decoder.codec);
    decoder.created = true;
    decoder.source.handle = decoder.file.Get();
    decoder.source.buffer.resize(kInputChunk);
    decoder.source.base.init_source = InitSource;
    decoder.source.base.fill_input_buffer = FillInput;
    decoder.source.base.skip_input_data = SkipInput;
    decoder.source.base.resync_to_restart = jpeg_resync_to_restart;
    decoder.source.base.term_source = TermSource;
    decoder.source.base.bytes_in_buffer = 0;
    decoder.source.base.next_input_byte = nullptr;
    decoder.codec.src = &decoder.source.base;
    return true;
}

// Images stored in several scans are held whole, as coefficients, while they decode. Each
// block of the first scan costs the file at least one bit (a fraction of one with arithmetic
// coding), so a header that claims more blocks than that is refused before the memory is taken.
bool FitsTheFile(const jpeg_decompress_struct& codec, int64_t fileSize) {
    const bool wholeImage = codec.progressive_mode || codec.comps_in_scan < codec.num_components;
    if (!wholeImage)
        return true;
    int64_t blocks = 0;
    for (int c = 0; c < codec.num_components; ++c)
        blocks += int64_t{codec.comp_info[c].width_in_blocks} * codec.comp_info[c].height_in_blocks;
    const int64_t blocksPerByte = codec.arith_code ? 1024 : 8;
    return blocks <= fileSize * blocksPerByte;
}

// Reads the header from the start of the file; false with the codec's message.
bool ReadHeader(Tjpeg::Decoder& decoder, std::string& fault) {
    if (setjmp(decoder.error.jump)) {
        fault = decoder.error.message;
        return false;
    }
    jpeg_read_header(&decoder.codec, TRUE);
    const J_COLOR_SPACE space = decoder.codec.jpeg_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB) {
        fault = "JPEG images in CMYK colours are not read";
        return false;
    }
    if (!FitsTheFile(decoder.codec, decoder.fileSize)) {
        fault = "the image is larger than its data can describe";
        return false;
    }
    decoder.codec.out_color_space = JCS_EXT_BGR;
    return true;
}

bool StartDecoding(Tjpeg::Decoder& decoder, std::string& fault) {
    if (setjmp(decoder.error.jump)) {
        fault = decoder.error.message;
        return false;
    }
    jpeg_start_decompress(&decoder.codec);
    decoder.started = true;
    decoder.nextRow = 0;
    return true;
}

// Decodes rows until `row` is in the decoder's row buffer.
bool DecodeThrough(Tjpeg::Decoder& decoder, int row, std::string& fault) {
    if (setjmp(decoder.error.jump)) {
        fault = decoder.error.message;
        return false;
    }
    JSAMPROW rows[1] = {decoder.row.data()};
    while (decoder.nextRow <= row) {
        if (jpeg_read_scanlines(&decoder.codec, rows, 1) != 1) {
            fault = "the image data ends early";
            return false;
        }
        ++decoder.nextRow;
    }
    return true;
}

// Goes back to the start of the file and starts decoding anew.
bool Rewind(Tjpeg::Decoder& decoder, std::string& fault) {
    jpeg_abort_decompress(&decoder.codec);
    decoder.started = false;
    if (!platform::SeekHandle(decoder.file.Get(), 0)) {
        fault = "the file cannot be read again";
        return false;
    }
    decoder.source.base.bytes_in_buffer = 0;
    decoder.source.base.next_input_byte = nullptr;
    return ReadHeader(decoder, fault) && StartDecoding(decoder, fault);
}

// The compressor of one save and what it writes to.
struct Encoder {
    jpeg_compress_struct codec{};
    ErrorManager error{};
    DestinationManager destination;
    bool created = false;

    ~Encoder() {
        if (created)
            jpeg_destroy_compress(&codec);
    }
};

bool Compress(Encoder& encoder, const QImage& rows, std::string& fault) {
    InstallErrorManager(encoder.error);
    encoder.codec.err = &encoder.error.base;
    if (setjmp(encoder.error.jump)) {
        fault = encoder.error.message;
        return false;
    }
    jpeg_create_compress(&encoder.codec);
    encoder.created = true;
    encoder.destination.buffer.resize(kOutputChunk);
    encoder.destination.base.init_destination = InitDestination;
    encoder.destination.base.empty_output_buffer = EmptyOutput;
    encoder.destination.base.term_destination = TermDestination;
    jpeg_compress_struct& codec = encoder.codec;
    codec.dest = &encoder.destination.base;
    codec.image_width = static_cast<JDIMENSION>(rows.width());
    codec.image_height = static_cast<JDIMENSION>(rows.height());
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, kWriteQuality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        // The codec only reads the rows it is given.
        JSAMPROW row[1] = {const_cast<JSAMPLE*>(rows.constScanLine(static_cast<int>(codec.next_scanline)))};
        jpeg_write_scanlines(&codec, row, 1);
    }
    jpeg_finish_compress(&codec);
    return true;
}

} // namespace

Tjpeg::Tjpeg() {
    m_rowBuffer.BitCount = 24;
}

Tjpeg::~Tjpeg() = default;

int Tjpeg::PadBytes(int pixels) {
    return (4 - (pixels * 3) % 4) % 4;
}

void Tjpeg::Release() {
    m_decoder.reset();
}

bool Tjpeg::Open(const std::string& fileName) {
    Release();
    m_fileName = fileName;
    m_width = 0;
    m_height = 0;
    m_error.clear();
    auto decoder = std::make_unique<Decoder>();
    decoder->file = platform::FileHandle(fileName, platform::OpenMode::Read);
    if (!decoder->file) {
        m_error = fileName + ": the file cannot be opened";
        return false;
    }
    decoder->fileSize = platform::HandleLength(decoder->file.Get());
    std::string fault;
    if (!CreateDecoder(*decoder) || !ReadHeader(*decoder, fault)) {
        m_error = fileName + ": " + (fault.empty() ? std::string("not a JPEG image") : fault);
        return false;
    }
    m_width = static_cast<int>(decoder->codec.image_width);
    m_height = static_cast<int>(decoder->codec.image_height);
    decoder->row.resize(static_cast<size_t>(m_width) * 3);
    m_decoder = std::move(decoder);
    return true;
}

bool Tjpeg::ReadLine(int row, int firstColumn, std::span<uint8_t> buffer, int lastColumn) {
    if (!m_decoder || row < 0 || row >= m_height || firstColumn < 0 || lastColumn >= m_width ||
        firstColumn > lastColumn)
        return false;
    const int pixels = lastColumn - firstColumn + 1;
    const size_t bytes = static_cast<size_t>(pixels) * 3;
    const size_t pad = static_cast<size_t>(PadBytes(pixels));
    if (buffer.size() < bytes + pad)
        return false;
    Decoder& decoder = *m_decoder;
    std::string fault;
    bool decoded = true;
    if (!decoder.started)
        decoded = StartDecoding(decoder, fault);
    else if (row < decoder.nextRow - 1)
        decoded = Rewind(decoder, fault);
    if (decoded && row >= decoder.nextRow)
        decoded = DecodeThrough(decoder, row, fault);
    if (!decoded) {
        // The codec's state after a failure is undefined: the image is given up.
        m_error = m_fileName + ": " + fault;
        m_decoder.reset();
        return false;
    }
    const uint8_t* first = decoder.row.data() + static_cast<size_t>(firstColumn) * 3;
    std::copy(first, first + bytes, buffer.begin());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(bytes),
              buffer.begin() + static_cast<std::ptrdiff_t>(bytes + pad), 0);
    return true;
}

bool Tjpeg::SaveBitmap(const std::string& fileName, const QImage& bitmap) {
    Release();
    m_error.clear();
    if (bitmap.isNull()) {
        m_error = fileName + ": there is no picture to write";
        return false;
    }
    // Red, green, blue bytes, top row first.
    const QImage rows = platform::DibSourceImage(bitmap, 24);
    platform::StagedFile file;
    if (!file.Open(fileName)) {
        m_error = fileName + ": the file cannot be created";
        return false;
    }
    Encoder encoder;
    encoder.destination.handle = file.Handle();
    std::string fault;
    if (!Compress(encoder, rows, fault) || encoder.destination.failed) {
        m_error = fileName + ": " + (fault.empty() ? std::string("the file cannot be written") : fault);
        return false;
    }
    if (!file.Commit()) {
        m_error = fileName + ": the file cannot be put in place";
        return false;
    }
    return true;
}

} // namespace ab_jpeg
