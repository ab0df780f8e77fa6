// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class TliveLay;

// The floating "Live layer report" window beside the map: a tool window (parent: the map panel)
// with the report by style in an owner-drawn list and a Close button. The live layer keeps it
// while it is open and refreshes it after every logged change; closing it makes the live layer
// forget it. The window frees itself when closed.
class TliveReport : public QWidget {
public:
    TliveReport(QWidget* parent, TliveLay& live);
    ~TliveReport() override;

    // The list reloaded from the report file, its top line kept.
    void Reload(const std::string& file);
    // The Close button: the window closes and the live layer forgets it.
    void Reportquit();

    QListWidget* ReportList = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    TliveLay& m_live;
};

// The lines of a report file (none when it is missing), line ends of CR, LF or CR LF.
std::vector<std::string> ReadReportLines(const std::string& file);
// Reads the lines of a report file into the list (nothing when the file is missing).
void LoadReportList(QListWidget* list, const std::string& file);
// Makes a list's rows owner-drawn by the live layer's report drawing.
void DrawListAsReport(QListWidget* list, const TliveLay& live);

// Opens the report window of the live layer, or shows and restores it when it is open: the
// report is written to "report.txt" of the temporary folder and loaded. Opened from the main
// window, the list is 300 x 120 pixels and a click on it saves the report.
TliveReport* OpenLiveReport(TliveLay& live, QWidget* parent, bool fromMainWindow);
