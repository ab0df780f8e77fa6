// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WorkbookFixtures.h"

#include <QProcess>
#include <QStringList>

#include <sstream>

namespace testsupport {

namespace {

// Gets the tests' workbook data by running a Python interpreter as a child process and parsing the
// tab-separated text it leaves. The public functions first have WorkbookPython find an
// interpreter, which costs at least one probe process per call because nothing is cached, and then
// hand their arguments to Run. Where lines are returned, an empty optional stands for failure and
// an empty list for a run that gave no lines.
std::optional<std::string> Run(const std::string& python, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(python), arguments);
    // The wait also returns false when the program could not start, so a missing interpreter ends
    // like a run of over 120000 ms, two minutes.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

std::vector<OracleLine> Lines(const std::string& text) {
    std::vector<OracleLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        OracleLine parsed;
        size_t from = 0;
        // The text after the last tab is a field too, even when empty: "cell", tab, "A1", tab
        // gives "cell", "A1" and "". At least one field is therefore present for front() below.
        for (;;) {
            const size_t tab = line.find('\t', from);
            parsed.fields.push_back(
                line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        parsed.what = parsed.fields.front();
        parsed.fields.erase(parsed.fields.begin());
        lines.push_back(parsed);
    }
    return lines;
}

} // namespace

std::string WorkbookPython() {
    // Debian's python3 first: a python of the user's own may lack the packages.
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (Run(candidate, {"-c", "import openpyxl, xlwt, xlrd"}))
            return candidate;
    return {};
}

std::optional<std::vector<OracleLine>> MakeWorkbooks(const std::string& folder) {
    const std::string python = WorkbookPython();
    if (python.empty() || !Run(python, {KTX_WORKBOOK_MAKER, QString::fromStdString(folder)}))
        return std::nullopt;
    std::string oracle;
    {
        // The maker's answer is taken from a file here, whereas ReadWithOpenpyxl takes it from
        // standard output.
        FILE* file = std::fopen((folder + "/oracle.txt").c_str(), "rb");
        if (!file)
            return std::nullopt;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            oracle.append(buffer, got);
        std::fclose(file);
    }
    return Lines(oracle);
}

bool RunWorkbookScript(const std::string& script, const std::vector<std::string>& arguments) {
    const std::string python = WorkbookPython();
    if (python.empty())
        return false;
    QStringList list{"-c", QString::fromStdString(script)};
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return Run(python, list).has_value();
}

std::optional<std::vector<OracleLine>> ReadWithOpenpyxl(const std::string& file) {
    const std::string python = WorkbookPython();
    if (python.empty())
        return std::nullopt;
    const auto output = Run(python, {KTX_WORKBOOK_MAKER, "--read", QString::fromStdString(file)});
    if (!output)
        return std::nullopt;
    return Lines(*output);
}

} // namespace testsupport
