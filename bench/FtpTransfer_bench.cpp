// SPDX-License-Identifier: GPL-3.0-or-later
// FTP downloads of the transfer action: 200 files of 1 MB fetched from a loopback pyftpdlib server
// (the tests' server script) into an empty folder, beside `curl` fetching the same list from the
// same server in one run (both with active data connections, as the transfer makes them). The
// transfer moves its progress bar at most every 50 ms, so its 512-byte blocks should cost no more
// than the bar's updates.
//   FtpTransfer_bench [files [megabytes per file]]
#include "BestTime.h"
#include "RatioLine.h"
#include "base/bPolyIni.h"
#include "links/nFTP.h"
#include "platform/NetworkState.h"

#include <QApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kRounds = 3;

std::string Scratch() {
    const char* temporary = std::getenv("TMPDIR");
    return std::string(temporary ? temporary : "/tmp") + "/kt-ftp-bench/";
}

void EmptyFolder(const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 200;
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 1;
    const std::string root = Scratch();
    EmptyFolder(root);
    std::filesystem::create_directories(root + "site/maps");
    const std::string block(1 << 20, 'k');
    for (int k = 1; k <= files; ++k) {
        std::ofstream out(root + "site/maps/file" + std::to_string(k) + ".bin", std::ios::binary);
        for (int m = 0; m < megabytes; ++m)
            out << block;
    }
    QProcess server;
    server.start("/usr/bin/python3", {KTX_FTP_PEER, QString::fromStdString(root + "site"),
                                      QString::fromStdString(root + "logins")});
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "FtpTransfer_bench: the pyftpdlib server did not start\n");
        return 1;
    }
    const std::string port = server.readLine().trimmed().toStdString();
    const std::string site = "127.0.0.1:" + port;
    platform::OverrideNetworkState(platform::NetworkState::Online);

    const std::string ini = root + "transfer.ini";
    IniWriteText(ini, "step", "site", site);
    IniWriteText(ini, "step", "directory", "maps");
    IniWriteText(ini, "step", "target", root + "ours");
    IniWriteText(ini, "step", "files", std::to_string(files));
    std::ofstream curlConfig(root + "curl.cfg");
    for (int k = 1; k <= files; ++k) {
        const std::string name = "file" + std::to_string(k) + ".bin";
        IniWriteText(ini, "step", "file " + std::to_string(k), name);
        curlConfig << "url = \"ftp://" << site << "/maps/" << name << "\"\n"
                   << "output = \"" << root << "peer/" << name << "\"\n";
    }
    curlConfig.close();

    bool ok = true;
    const double ours = benchtiming::BestSeconds(kRounds, [&] {
        EmptyFolder(root + "ours");
        ok = FtpTransfer(ini, "step", false) && ok;
    });
    const double peer = benchtiming::BestSeconds(kRounds, [&] {
        EmptyFolder(root + "peer");
        ok = QProcess::execute("curl", {"-s", "-S", "--ftp-port", "-", "-K",
                                        QString::fromStdString(root + "curl.cfg")}) == 0 &&
             ok;
    });
    server.kill();
    server.waitForFinished(5000);
    const double size = double(files) * megabytes;
    std::printf("FtpTransfer_bench: %d files of %d MB: ours %.3f s (%.1f MB/s), curl %.3f s (%.1f MB/s)%s\n",
                files, megabytes, ours, size / ours, peer, size / peer, ok ? "" : " (a transfer failed)");
    if (ok)
        benchtiming::PrintRatio("ftp-download", ours, peer);
    std::filesystem::remove_all(root);
    return ok ? 0 : 1;
}
