// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/Tpsdra.h"

#include "base/af_Base.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nOS.h"
#include "formats/PostScriptPathLine.h"
#include "platform/FileSystem.h"
#include "vector/af_Read.h"
#include "vector/av_base.h"
#include "vector/av_file.h"

#include <QGuiApplication>

namespace {

// The work file of the conversion, in the tool's own scratch folder.
std::string WorkFileName() {
    // An empty name stands for a missing scratch folder, and `Convert` gives up on it before
    // touching the target.
    const std::string folder = ToolWorkFolder("psdra");
    return folder.empty() ? std::string() : folder + "paths.dra";
}

// The target in place of the old one: a rename when the scratch folder is on the target's file
// system, else a copy that itself replaces by rename.
bool PutInPlace(const std::string& work, const std::string& target) {
    if (platform::ReplaceByRename(work, target))
        return true;
    // The rename leaves no work file behind, but a copy does, so it is removed whether or not the
    // copy succeeded.
    const bool copied = platform::CopyFileReplacing(work, target);
    platform::RemoveFile(work);
    return copied;
}

// Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
// keeps them matched on every way out, and a copy would restore twice.
class TwaitCursor {
public:
    TwaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TwaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TwaitCursor(const TwaitCursor&) = delete;
    TwaitCursor& operator=(const TwaitCursor&) = delete;
};

} // namespace

Tpsdra::Tpsdra() {
    nOS::EnsureOS();
    SharedBase();
}

bool Tpsdra::Convert() {
    m_message.clear();
    af_Read::Tread reader;
    if (!reader.Open(source)) {
        m_message = source + ": the file cannot be read";
        return false;
    }
    std::string line;
    bool begun = false;
    while (!begun && reader.ReadLine(line))
        begun = line.starts_with("%%BeginDocument");
    // The message stays empty here, which `ImportPostScriptLines` shows as "no lines found" and
    // not as an error.
    if (!begun)
        return false;

    const std::string work = WorkFileName();
    if (work.empty()) {
        m_message = target + ": no scratch folder for the conversion";
        return false;
    }
    platform::RemoveFile(work);
    av_file::TvectorFile output;
    output.CreateOutput(work);
    TvecObject path;
    bool written = false;
    // Runs at each " m" and once more after the last line, since no operator ends the final path.
    // The first " m" finds nothing collected and writes nothing.
    auto finishPath = [&] {
        shapeRec& geometry = path.geometry;
        if (!geometry.chains.empty() && geometry.chains[0].size() > 1) {
            path.idText = "1";
            path.SetKind(VecKind::Line);
            output.WriteObject(path);
            written = true;
        }
        // Cleared even when nothing was written, or a lone vertex would become the start of the
        // next path.
        path.Clear();
    };
    while (reader.ReadLine(line)) {
        const char op = postscriptline::PathOperator(line);
        if (op == 0)
            continue;
        if (op == 'm')
            finishPath();
        // The last two characters are the blank and the operator: "10 20 m" leaves "10 20", one
        // vertex, and six numbers before " c" give three. An odd number at the end is ignored.
        const std::vector<double> numbers = postscriptline::Numbers(line.substr(0, line.size() - 2));
        for (size_t i = 0; i + 1 < numbers.size(); i += 2)
            path.AddPoint(numbers[i], numbers[i + 1]);
    }
    finishPath();
    const bool closed = output.Close();
    if (!written) {
        platform::RemoveFile(work);
        return false;
    }
    // The order matters: the target is replaced only after the work file has closed without error.
    if (!closed || !PutInPlace(work, target)) {
        platform::RemoveFile(work);
        m_message = target + ": the drawing cannot be written";
        return false;
    }
    return true;
}

void ImportPostScriptLines() {
    std::string source;
    if (!ChooseFile(5, source, "ps,eps"))
        return;
    std::string target;
    if (!ChooseSaveFile(5, target, "dra"))
        return;
    Tpsdra converter;
    converter.source = source;
    converter.target = target;
    bool converted = false;
    {
        // The inner block ends before the user is told anything, so the message appears under the
        // normal cursor.
        TwaitCursor waiting;
        converted = converter.Convert();
    }
    if (converted)
        InformUser("done");
    else if (!converter.Message().empty())
        InformUser(converter.Message());
    else
        InformUser("no lines found");
}
