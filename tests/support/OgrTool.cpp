// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/OgrTool.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdlib>
#include <sstream>

namespace testsupport {

// Runs the GDAL command-line tools and turns their text output into values a test can compare. A
// tool is looked up on the search path, run to its end with its output captured, and then judged
// by its exit code. The feature reader builds on that run and parses the listing line by line,
// keeping geometry as text. A separate parser splits such text into coordinate chains.
std::string OgrToolPath(const std::string& name) {
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

bool RunOgrTool(const std::string& name, const std::vector<std::string>& arguments, std::string& output) {
    const std::string program = OgrToolPath(name);
    if (program.empty())
        return false;
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), list);
    // Also false when the process could not start, so both cases return here with `output` left
    // untouched. A tool that ends with a failing code does fill it.
    if (!process.waitForFinished(60000))
        return false;
    output = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::string GdalPython() {
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        std::string output;
        if (RunOgrTool(candidate, {"-c", "from osgeo import gdal"}, output))
            return OgrToolPath(candidate);
    }
    return {};
}

std::vector<OgrFeature> OgrFeatures(const std::string& path, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"-ro", "-al", "-q"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(path);
    std::string output;
    std::vector<OgrFeature> features;
    if (!RunOgrTool("ogrinfo", arguments, output))
        return features;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        // Skips what precedes the first feature, and lines without the two-blank indent.
        if (features.empty() || line.size() < 3 || line.rfind("  ", 0) != 0)
            continue;
        const std::string body = line.substr(2);
        const size_t type = body.find(" (");
        const size_t equals = body.find(") = ");
        // The first blank must be the one before the bracket: "name (String) = High St" gives
        // "name" and "High St", while "POINT (5 6)" has no ") = " and falls through to the
        // geometry.
        if (type != std::string::npos && equals != std::string::npos && type < equals &&
            body.find_first_of(" ") == type) {
            features.back().fields[body.substr(0, type)] = body.substr(equals + 4);
        } else if (body.find('(') != std::string::npos && body.rfind("Style = ", 0) != 0) {
            features.back().wkt = body;
        }
    }
    return features;
}

TpolyXyValues WktChains(const std::string& wkt) {
    TpolyXyValues chains;
    size_t at = 0;
    while ((at = wkt.find('(', at)) != std::string::npos) {
        ++at;
        // Steps inwards until the bracket directly holds coordinates, so "((0 0,1 0))" yields one
        // chain.
        if (at < wkt.size() && wkt[at] == '(')
            continue;
        const size_t close = wkt.find(')', at);
        if (close == std::string::npos)
            break;
        Txyvalues chain;
        std::istringstream points(wkt.substr(at, close - at));
        std::string point;
        while (std::getline(points, point, ',')) {
            std::istringstream xy(point);
            TxyRec p;
            // Only the first two numbers are read; a height after them is dropped.
            xy >> p.x >> p.y;
            chain.push_back(p);
        }
        chains.push_back(chain);
        at = close + 1;
    }
    return chains;
}

} // namespace testsupport
