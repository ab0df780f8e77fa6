// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing of an NMEA 0183 log of 1,000,000 sentences (position fixes, with a no-fix sentence
// and a garbled one now and then, and RMC sentences between) by the GPS record parser, beside
// gpsbabel reading the same log as NMEA and writing it as unicsv to /dev/null.
//   dNmea_bench [log]
// Without an argument the log is written into the temporary folder first.
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "gps/nGPS.h"
#include "platform/FileSystem.h"

#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kSentences = 1000000;

std::string Sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

bool WriteLog(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char body[160];
    for (int i = 0; i < kSentences; ++i) {
        const int second = i % 86400;
        const double latitude = 5130.0 + (i % 5000) * 0.0001;
        const double longitude = 12.0 + (i % 7000) * 0.0001;
        if (i % 2 == 1) {
            std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d,A,%09.4f,N,%010.4f,W,0.5,54.7,010124,,", second / 3600,
                          (second / 60) % 60, second % 60, latitude, longitude);
        } else {
            std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d,%09.4f,N,%010.4f,W,%d,08,0.9,45.4,M,46.9,M,,",
                          second / 3600, (second / 60) % 60, second % 60, latitude, longitude, i % 1000 == 0 ? 0 : 1);
        }
        std::string line = Sentence(body);
        if (i % 997 == 0)
            line[10] = 'x';
        out << line;
    }
    return static_cast<bool>(out);
}

double OursSeconds(const std::string& path, int& fixes) {
    return benchtiming::BestSeconds(3, [&] {
        std::ifstream in(path, std::ios::binary);
        TgpsData data;
        std::string line;
        fixes = 0;
        while (std::getline(in, line)) {
            long double x = 0;
            long double y = 0;
            if (data.Parse(x, y, line))
                ++fixes;
        }
    });
}

double PeerSeconds(const std::string& path) {
    const QString gpsbabel = QStandardPaths::findExecutable("gpsbabel");
    if (gpsbabel.isEmpty())
        return -1;
    return benchtiming::BestSeconds(3, [&] {
        QProcess process;
        process.start(gpsbabel, {"-i", "nmea,date=20240101", "-f", QString::fromStdString(path), "-o", "unicsv", "-F",
                                 "/dev/null"});
        process.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "";
    if (path.empty()) {
        path = platform::SystemTempFolder() + "kt-nmea-bench.nmea";
        if (!WriteLog(path)) {
            std::printf("%s: cannot write the log\n", path.c_str());
            return 1;
        }
    }
    int fixes = 0;
    const double ours = OursSeconds(path, fixes);
    const double peer = PeerSeconds(path);
    std::printf("parsed %s: %d fixes in %.3f s; gpsbabel %.3f s\n", path.c_str(), fixes, ours, peer);
    benchtiming::PrintRatio("nmea-parse", ours, peer);
    return 0;
}
