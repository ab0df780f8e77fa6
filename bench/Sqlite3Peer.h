// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sqlite3 program as a benchmark's peer: a script of SQL run on a database file.
#include "platform/FileSystem.h"

#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <string>

namespace benchpeer {

// Seconds the script took, -1 when sqlite3 is missing or fails. `fresh` removes the database
// first.
inline double Sqlite3Seconds(const std::string& script, const std::string& database, bool fresh) {
    const QString program = QStandardPaths::findExecutable("sqlite3");
    if (program.isEmpty())
        return -1;
    if (fresh)
        platform::RemoveFileAsWritten(database);
    QProcess process;
    process.setStandardInputFile(QString::fromStdString(script));
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    process.start(program, {QString::fromStdString(database)});
    process.waitForFinished(-1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? seconds : -1;
}

} // namespace benchpeer
