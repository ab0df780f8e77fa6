// SPDX-License-Identifier: GPL-3.0-or-later
// The gazetteer search over a generated table of 1,000,000 places (".ap_csv", about 80 MB):
// the first load (read, sort, drop repeated names) once, then the filtering of the loaded list
// by a find text, which is what each find does. The peer is `grep -ic` counting the lines of the
// file that hold the same text, case ignored. Both must count the same places (the table's
// names are all different and hold the text only in their name field).
//   nNavGaz_bench [folder for the table]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bPolyIni.h"
#include "platform/Process.h"
#include "project/nNavGaz.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kPlaces = 1000000;
constexpr int kRounds = 5;
const char* const kSyllables[] = {"ash", "bur", "cal", "dun", "elm", "fern", "gat", "hol",
                                  "ing", "kel", "lon", "mor", "nor", "ock",  "pen", "ton"};

// Streets of made-up towns: "<n> <syllables> Road,,<town>,...,x,y"; x and y in tenths of a metre.
std::string MakeTable(const std::string& folder) {
    const std::string file = folder + "/places.ap_csv";
    if (std::filesystem::exists(file))
        return file;
    std::mt19937 random(42);
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < kPlaces; ++i) {
        std::string name = std::to_string(i) + " ";
        for (int s = 0; s < 3; ++s)
            name += kSyllables[random() % 16];
        out << (100000 + i) << "," << name << " Road,,," << kSyllables[random() % 16] << "bridge,,,,,,,,,,"
            << random() % 7000000 << "," << random() % 12000000 << "\r\n";
    }
    return file;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const std::string table = MakeTable(folder);
    const std::string project = folder + "/gazetteer-bench.geo";
    std::filesystem::remove(project);
    IniWriteText(project, "Navigate", "gazetteers", "1");
    IniWriteText(project, "Navigate", "gazetteer 1", table);
    IniWriteText(project, "Navigate", "gaz name 1", "Places");

    TNavGaz frame;
    const auto start = std::chrono::steady_clock::now();
    frame.Load(project);
    const std::chrono::duration<double> load = std::chrono::steady_clock::now() - start;
    const std::string text = "lonash";
    int found = 0;
    const double ours = benchtiming::BestSeconds(kRounds, [&] {
        frame.Filter("*" + text);
        found = frame.ListedCount();
    });
    std::string counted;
    const double peer = benchtiming::BestSeconds(kRounds, [&] {
        counted = platform::RunAndRead("grep", {"-ic", text, table}, 600000).value_or("-1");
    });
    std::printf("places listed: %zu, load %.3f s (read, sort, drop repeats)\n", frame.Names().size(),
                load.count());
    std::printf("filter \"*%s\": ours %.4f s (%d found), grep -ic %.4f s (%s found)\n", text.c_str(), ours,
                found, peer, std::to_string(std::stoi(counted)).c_str());
    std::printf("ratio ours/peer: %.3f (goal: filtering under 1 s)\n", ours / peer);
    benchtiming::PrintRatio("gazetteer-filter", ours, peer);
    std::filesystem::remove(project);
    return std::stoi(counted) == found ? 0 : 1;
}
