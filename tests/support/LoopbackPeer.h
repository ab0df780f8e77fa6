// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>

#include <string>

namespace testsupport {

// A server script of the tests run by Debian's python3 on the loopback interface. The script
// prints the port it listens on as its first line; the peer is killed with the object.
class LoopbackPeer {
public:
    LoopbackPeer(const std::string& script, const QStringList& arguments) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/bin/python3", QStringList{QString::fromStdString(script)} + arguments);
        if (!m_process.waitForStarted(5000))
            return;
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(200);
        if (m_process.canReadLine())
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~LoopbackPeer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    // 0 when the peer did not start (python3 or a module it needs is missing).
    int Port() const { return m_port; }

    // Whether Debian's python3 can import the module.
    static bool HasModule(const std::string& module) {
        QProcess probe;
        probe.start("/usr/bin/python3", {"-c", QString::fromStdString("import " + module)});
        return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
               probe.exitCode() == 0;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace testsupport
