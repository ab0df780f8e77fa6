// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/raster/RasterFixtures.h"

#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <tiffio.h>

#include <cstring>
#include <sstream>

namespace rasterfixtures {

// Generates synthetic images and reads back what external tools make of them. One colour function
// of the pixel's coordinates feeds both the TIFF and the PPM writer, so a decoded pixel can be
// checked against its position without a stored reference image; pixel (1, 2), for one, is red 13,
// green 11, blue 3. The GDAL helpers resolve a tool, run it, and parse its JSON or hand its PNM
// output to the same PNM reader. Failures come back as false or an empty optional, so the tests
// decide what a failure means. The fixture class redirects the program's temporary folder for the
// length of one test.
QRgb PatternColour(int x, int y) {
    return qRgb((x * 7 + y * 3) & 255, (x ^ (y * 5)) & 255, ((x + 2 * y) / 3 + x * y) & 255);
}

bool WriteTiff(const std::string& path, const TiffSpec& spec) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(spec.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(spec.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(spec.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(spec.samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(spec.photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(spec.rowsPerStrip));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<uint16_t>(spec.sampleFormat));
    if (!spec.colourMap.empty()) {
        // The map holds all reds, then all greens, then all blues: 768 values make three runs of
        // 256. libtiff takes the length of each run from the bits per sample, so that tag has to
        // be set before this one.
        const size_t entries = spec.colourMap.size() / 3;
        std::vector<uint16_t> map = spec.colourMap;
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
    }
    // Rounded up to whole bytes, as each row starts on a byte boundary: five 4-bit samples are 20
    // bits and take 3 bytes.
    const size_t rowBytes = (static_cast<size_t>(spec.width) * spec.bits * spec.samples + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    bool written = true;
    for (int y = 0; y < spec.height && written; ++y) {
        // Sub-byte samples are OR-ed in, so bits left from the previous row would show through.
        // Without a sample function this is also what makes the row zero.
        std::fill(row.begin(), row.end(), 0);
        size_t bit = 0;
        for (int x = 0; x < spec.width && spec.sample; ++x)
            for (int s = 0; s < spec.samples; ++s) {
                const uint32_t value = spec.sample(x, y, s);
                if (spec.bits == 16) {
                    // Copied in the machine's own byte order, which is also the order libtiff
                    // gives a file opened with plain "w".
                    const auto word = static_cast<uint16_t>(value);
                    std::memcpy(row.data() + bit / 8, &word, 2);
                } else if (spec.bits == 32) {
                    std::memcpy(row.data() + bit / 8, &value, 4);
                } else if (spec.bits == 8) {
                    row[bit / 8] = static_cast<uint8_t>(value);
                } else {
                    // Sub-byte samples, the first in the most significant bits.
                    const int shift = 8 - spec.bits - static_cast<int>(bit % 8);
                    // The mask keeps an oversized value out of its neighbours. With 4 bits, the
                    // first sample of a byte is shifted by 4 and the second by 0.
                    row[bit / 8] |= static_cast<uint8_t>((value & ((1u << spec.bits) - 1)) << shift);
                }
                bit += static_cast<size_t>(spec.bits);
            }
        // A failed row ends the loop through `written`, and the file is still closed below.
        written = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    return written;
}

bool WritePatternTiff(const std::string& path, int width, int height) {
    TiffSpec spec;
    spec.width = width;
    spec.height = height;
    // The other fields keep their defaults, 8-bit RGB, so s runs from 0 to 2.
    spec.sample = [](int x, int y, int s) -> uint32_t {
        const QRgb colour = PatternColour(x, y);
        return s == 0 ? qRed(colour) : s == 1 ? qGreen(colour) : qBlue(colour);
    };
    return WriteTiff(path, spec);
}

void InTempFolderTest::SetUp() {
    // Saved before the folder is replaced; afterwards the old value could no longer be read.
    m_savedTemp = TempFolder();
    SetTempFolder(m_folder.path());
}

void InTempFolderTest::TearDown() {
    // The fixture's members are destroyed only after this runs, so the setting stops naming
    // m_folder before that folder object goes.
    SetTempFolder(m_savedTemp);
}

// Bytes 4 to 7 hold the directory's offset; the directory is a 2-byte count, 12 bytes per entry,
// then the link. A directory at 8 with 10 entries gives 8 + 2 + 120 = 130. Nothing is checked
// against the length, so the bytes must be a complete classic TIFF.
size_t FirstDirectoryLink(const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint32_t directory = platform::ReadU32LE(data + 4);
    return directory + 2 + 12 * size_t{platform::ReadU16LE(data + directory)};
}

std::string Tool(const std::string& name) {
    return platform::ResolveProgram(name);
}

std::optional<std::string> Run(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(program, arguments, 60000);
}

std::optional<Pnm> ReadPnm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int maximum = 0;
    Pnm pnm;
    in >> magic >> pnm.width >> pnm.height >> maximum;
    // A header that fails to parse leaves `maximum` at 0 and is refused here too.
    if ((magic != "P6" && magic != "P5") || maximum != 255 || pnm.width <= 0 || pnm.height <= 0)
        return std::nullopt;
    // Exactly one whitespace byte parts the header from the samples. Skipping more would swallow
    // samples whose value happens to be a space or newline.
    in.get();
    pnm.channels = magic == "P6" ? 3 : 1;
    pnm.samples.resize(static_cast<size_t>(pnm.width) * pnm.height * pnm.channels);
    in.read(reinterpret_cast<char*>(pnm.samples.data()), static_cast<std::streamsize>(pnm.samples.size()));
    // Too few samples are refused; bytes after the last one are ignored.
    if (in.gcount() != static_cast<std::streamsize>(pnm.samples.size()))
        return std::nullopt;
    return pnm;
}

std::string PatternPpm(int width, int height) {
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb colour = PatternColour(x, y);
            ppm += static_cast<char>(qRed(colour));
            ppm += static_cast<char>(qGreen(colour));
            ppm += static_cast<char>(qBlue(colour));
        }
    return ppm;
}

std::optional<GdalRaster> GdalInfo(const std::string& file) {
    const std::string tool = Tool("gdalinfo");
    if (tool.empty())
        return std::nullopt;
    const std::optional<std::string> output = Run(tool, {"-json", file});
    if (!output)
        return std::nullopt;
    // Warnings, if any, come before the document.
    const std::string document = output->substr(std::min(output->find('{'), output->size()));
    // Output without a brace gives an empty string, hence an empty object and empty arrays, which
    // the size check below turns away.
    const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(document)).object();
    const QJsonArray size = info.value("size").toArray();
    const QJsonArray transform = info.value("geoTransform").toArray();
    if (size.size() != 2 || transform.size() != 6)
        return std::nullopt;
    GdalRaster raster;
    raster.width = size[0].toInt();
    raster.height = size[1].toInt();
    raster.bands = static_cast<int>(info.value("bands").toArray().size());
    for (int i = 0; i < 6; ++i)
        raster.transform[static_cast<size_t>(i)] = transform[i].toDouble();
    return raster;
}

std::optional<Pnm> GdalPixels(const std::string& file, const std::string& pnmFile) {
    const std::string tool = Tool("gdal_translate");
    // Tests whether the run gave a result, not whether it printed anything, as a quiet run may
    // succeed with empty output.
    if (tool.empty() || !Run(tool, {"-q", "-of", "PNM", file, pnmFile}))
        return std::nullopt;
    const std::optional<std::string> bytes = platform::ReadWholeFile(pnmFile);
    // A PNM with a maximum other than 255, such as one of 16-bit samples, yields nothing.
    return bytes ? ReadPnm(*bytes) : std::nullopt;
}

} // namespace rasterfixtures
