// SPDX-License-Identifier: GPL-3.0-or-later
// The real print path: a private print scheduler of the test's own with a PDF printer queue; the
// jobs are read back with poppler's tools. A program of its own, so that the print service
// speaks to the private scheduler from its first call.
#include "layout/nPrintBase2.h"

#include "tests/layout/PrintFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace {

constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPdfSettings = "/etc/cups/cups-pdf.conf";

QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Where the PDF printer writes the jobs of this user: "Out" of its settings, ${HOME} the
// user's home folder.
QString PdfFolder() {
    std::ifstream settings(kPdfSettings);
    std::string line;
    std::string folder = "${HOME}/PDF";
    while (std::getline(settings, line))
        if (line.rfind("Out ", 0) == 0)
            folder = line.substr(4);
    const passwd* user = getpwuid(getuid());
    const std::string home = user != nullptr ? user->pw_dir : "";
    const size_t at = folder.find("${HOME}");
    if (at != std::string::npos)
        folder.replace(at, 7, home);
    return QString::fromStdString(folder);
}

std::set<QString> PdfFiles(const QString& folder) {
    std::set<QString> files;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files))
        files.insert(file.absoluteFilePath());
    return files;
}

class CupsPrinting : public printtest::PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "the PDF printer's backend runs only under a scheduler started as root";
        for (const char* tool : {"pdfinfo", "pdftoppm", "lpadmin", "lpstat"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is missing: no cups-pdf queue can be made";
        if (!QFileInfo::exists("/usr/sbin/cupsd") || !QFileInfo::exists(kPdfDriver) ||
            !QFileInfo::exists(kPdfBackend))
            GTEST_SKIP() << "no cups-pdf queue available (cups and printer-driver-cups-pdf are needed)";
        const std::string root = m_folder.path() + "cups";
        for (const char* sub : {"", "/spool", "/cache", "/state", "/log", "/tmp"})
            QDir().mkpath(QString::fromStdString(root + sub));
        QFile::setPermissions(QString::fromStdString(root + "/tmp"), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(QString::fromStdString(m_folder.path()), QFileDevice::Permissions(0x7755));
        m_socket = root + "/cups.sock";
        std::ofstream(root + "/cupsd.conf") << "Listen " << m_socket
                                            << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                               "DefaultAuthType None\n<Policy default>\n<Limit All>\n"
                                               "Order deny,allow\n</Limit>\n</Policy>\n";
        std::ofstream(root + "/cups-files.conf")
            << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir " << root
            << "/cache\nStateDir " << root << "/state\nTempDir " << root << "/tmp\nErrorLog " << root
            << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
            << "/log/page_log\n";
        m_scheduler.start("/usr/sbin/cupsd", {"-f", "-c", QString::fromStdString(root + "/cupsd.conf"), "-s",
                                              QString::fromStdString(root + "/cups-files.conf")});
        if (!m_scheduler.waitForStarted(5000))
            GTEST_SKIP() << "the print scheduler could not be started";
        m_environment.set("CUPS_SERVER", m_socket);
        for (int tries = 0; tries < 50 && !QFileInfo::exists(QString::fromStdString(m_socket)); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const QString added = Output(
            "lpadmin", {"-p", "ktpdf", "-E", "-v", "cups-pdf:/", "-P", kPdfDriver, "-o", "PageSize=A4"});
        if (!Output("lpstat", {"-p", "ktpdf"}).contains("ktpdf"))
            GTEST_SKIP() << "no cups-pdf queue could be made: " << added.toStdString();
        m_pdfFolder = PdfFolder();
    }
    void TearDown() override {
        if (m_scheduler.state() != QProcess::NotRunning) {
            m_scheduler.terminate();
            m_scheduler.waitForFinished(5000);
        }
        PrintTest::TearDown();
    }
    // Waits for the job's PDF to appear and takes it away from the printer's folder.
    QString NextJob(std::set<QString>& seen) {
        for (int tries = 0; tries < 300; ++tries) {
            for (const QString& file : PdfFiles(m_pdfFolder)) {
                if (seen.count(file) != 0)
                    continue;
                const qint64 size = QFileInfo(file).size();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (size == 0 || QFileInfo(file).size() != size)
                    continue;
                const QString kept =
                    QString::fromStdString(m_folder.file("job" + std::to_string(++m_jobs) + ".pdf"));
                QFile::copy(file, kept);
                QFile::remove(file);
                return kept;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    QProcess m_scheduler;
    std::string m_socket;
    QString m_pdfFolder;
    int m_jobs = 0;
};

TEST_F(CupsPrinting, TiledAndWholePagesComeOutOfTheQueueAsA4Pages) {
    Tprint manager;
    ASSERT_TRUE(manager.HasPrinter("ktpdf")) << "the print service does not list the queue";
    manager.SelectPrinter("ktpdf");
    ASSERT_EQ(manager.Status, 1);
    EXPECT_NEAR(manager.PageWidth, 210, 1);
    std::set<QString> seen = PdfFiles(m_pdfFolder);

    const platform::EnhancedMetafile page = printtest::BlackPage(297, 420);
    ASSERT_TRUE(manager.PrintTile(page, 0, 0, 1));
    const QString tile = NextJob(seen);
    ASSERT_FALSE(tile.isEmpty()) << "no PDF came out in " << m_pdfFolder.toStdString();
    ASSERT_TRUE(manager.PrintMetafile(printtest::BlackPage(100, 50)));
    const QString whole = NextJob(seen);
    ASSERT_FALSE(whole.isEmpty());

    for (const QString& job : {tile, whole}) {
        const QString info = Output("pdfinfo", {job});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+59[45]"))) << info.toStdString();
    }
    const QString prefix = QString::fromStdString(m_folder.file("job"));
    Output("pdftoppm", {"-r", "50", "-gray", "-singlefile", tile, prefix + "tile"});
    Output("pdftoppm", {"-r", "50", "-gray", "-singlefile", whole, prefix + "whole"});
    const QImage tileImage(prefix + "tile.pgm");
    const QImage wholeImage(prefix + "whole.pgm");
    ASSERT_FALSE(tileImage.isNull());
    ASSERT_FALSE(wholeImage.isNull());
    // At 50 dpi a millimetre is about two pixels. The whole page: black to 100 mm (197 px) and
    // 50 mm (98 px) from the paper's corner, whatever strip the printer cannot print.
    EXPECT_LT(qGray(wholeImage.pixel(190, 60)), 60);
    EXPECT_GT(qGray(wholeImage.pixel(205, 60)), 200);
    EXPECT_GT(qGray(wholeImage.pixel(60, 105)), 200);
    // The tile is black to the paper's edges, with the grey cut line at the right (208 mm):
    // looked for at the printer's own resolution, where the line is one pixel wide. The queue's
    // filters may put the printable area's corner on the paper's, which moves everything by
    // the unprintable strip the print service reports.
    EXPECT_LT(qGray(tileImage.pixel(300, 300)), 60);
    const int dpi = manager.Resolution;
    const double strip = manager.PhysicalOffsetX / manager.PixelsPerMM;
    const int from = static_cast<int>((208 - strip - 1) * dpi / 25.4);
    Output("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", "-x", QString::number(from), "-y",
                        QString::number(static_cast<int>(100 * dpi / 25.4)), "-W",
                        QString::number(static_cast<int>((strip + 2) * dpi / 25.4)), "-H",
                        QString::number(static_cast<int>(20 * dpi / 25.4)), tile, prefix + "cut"});
    const QImage cut(prefix + "cut.pgm");
    ASSERT_FALSE(cut.isNull());
    int lighter = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            lighter += qGray(cut.pixel(x, y)) > 40;
    EXPECT_GT(lighter, 50);
}

} // namespace
