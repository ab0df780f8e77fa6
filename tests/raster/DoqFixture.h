// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Orthophoto images with a keyword header, made by the tests: 80-byte header records (a keyword
// line padded with blanks and ended by a line feed), the header padded with blanks to its byte
// count, then the rows, one byte a sample, colour images red, green, blue.
namespace doqfixture {

struct Spec {
    int width = 6;
    int height = 4;
    bool blackAndWhite = false;
    double resolution = 2.0;
    double originX = 500;
    double originY = 900;
    int headerLength = 1040;
};

// The sample s (0 for black and white) of pixel (x, y).
inline uint8_t Sample(int x, int y, int s) {
    return static_cast<uint8_t>((x * 7 + y * 31 + s * 85) & 255);
}

inline std::string Header(const Spec& spec) {
    std::vector<std::string> lines = {"BEGIN_USGS_DOQ_HEADER", spec.blackAndWhite
                                                                   ? "BAND_ORGANIZATION SINGLE FILE"
                                                                   : "BAND_ORGANIZATION BIP"};
    if (spec.blackAndWhite) {
        lines.push_back("BAND_CONTENT BLACK&WHITE");
    } else {
        lines.push_back("BAND_CONTENT RED");
        lines.push_back("BAND_CONTENT GREEN");
        lines.push_back("BAND_CONTENT BLUE");
    }
    lines.push_back("BITS_PER_PIXEL 8");
    lines.push_back("SAMPLES_AND_LINES " + std::to_string(spec.width) + " " + std::to_string(spec.height));
    lines.push_back("COORDINATE_ZONE 17");
    lines.push_back("HORIZONTAL_RESOLUTION " + std::to_string(spec.resolution));
    lines.push_back("XY_ORIGIN " + std::to_string(spec.originX) + " " + std::to_string(spec.originY));
    lines.push_back("BYTE_COUNT " + std::to_string(spec.headerLength));
    lines.push_back("END_USGS_HEADER");
    std::string header;
    for (std::string line : lines) {
        line.resize(79, ' ');
        header += line + "\n";
    }
    header.resize(static_cast<size_t>(spec.headerLength), ' ');
    return header;
}

inline std::string Bytes(const Spec& spec) {
    std::string bytes = Header(spec);
    const int samples = spec.blackAndWhite ? 1 : 3;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            for (int s = 0; s < samples; ++s)
                bytes += static_cast<char>(Sample(x, y, s));
    return bytes;
}

inline std::string Write(const std::string& path, const Spec& spec) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Bytes(spec);
    return path;
}

} // namespace doqfixture
