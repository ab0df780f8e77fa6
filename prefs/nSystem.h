// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

// The plain-text report of the computer the program runs on: program, system, processors,
// screens, memory, folders, file systems, printers, components, rights, time zone and user.
// A value the system does not give leaves its line with "not available on this system" (or the
// reader's own "not readable"); no failing reader stops the report.
std::vector<std::string> SystemReportLines();

// Writes the report to the file, replacing it whole. False when it cannot be written.
bool WriteSystemReport(const std::string& path);

// The lines of a configuration or project file as they may leave the machine: the value of every
// key whose name holds "password", "pwd", "code" or "key" (in any case), and every such
// "name=value" part of a ";"-separated value, becomes "****".
std::vector<std::string> MaskedSecretLines(const std::vector<std::string>& lines);

// The "System" page of the about box: the report in a memo, with "Save system information" and
// "E mail information to technical support". The error-reporting switch of the older system has
// no counterpart here: its button is never shown.
class Tsystem : public QWidget {
public:
    explicit Tsystem(QWidget* owner = nullptr);

    // "Save system information": the memo, then the main configuration file and the open
    // project's working copy, their secrets masked, written to a file the user names.
    void Button1Click();
    // "E mail information to technical support": the memo as the body of a message to support.
    void Button3Click();

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
};

// The technical-support address: [supplier] "e mail" of "supplier.ini" in the program folder.
std::string SupportAddress();
