// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PostgresServer.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

namespace {

// The newest installed server's programs, or empty.
std::string ServerPrograms() {
    std::string best;
    int bestVersion = -1;
    std::error_code error;
    // With the error code passed, a missing folder gives an empty loop instead of an exception,
    // and the result stays empty.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string name = entry.path().filename().string();
        // Compared as numbers, so "16" beats "9", which a text comparison would reverse.
        const int version = std::atoi(name.c_str());
        if (version > bestVersion && std::filesystem::exists(entry.path() / "bin" / "initdb")) {
            bestVersion = version;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

// Makes one shell word of the text. A single quote closes the string, adds an escaped quote and
// reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

PostgresServer::PostgresServer() : m_bin(ServerPrograms()) {
    if (m_bin.empty()) {
        m_error = "no PostgreSQL server is installed (scripts/install-deps installs one)";
        return;
    }
    char pattern[] = "/tmp/ktx-pg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        m_error = "no temporary folder could be made";
        return;
    }
    m_folder = pattern;
    // PostgreSQL refuses to run as root, so the folder is handed to the account under which `Run`
    // then starts the programs.
    if (geteuid() == 0) {
        const passwd* account = getpwnam("postgres");
        if (account == nullptr || chown(m_folder.c_str(), account->pw_uid, account->pw_gid) != 0) {
            m_error = "the server cannot run under the root account and there is no \"postgres\" account";
            return;
        }
    }
    const std::string data = m_folder + "/data";
    if (!Run("initdb", "-D " + Quoted(data) + " -U ktx -A trust --no-sync --no-locale -E UTF8")) {
        m_error = "initdb failed; see " + m_folder + "/log";
        return;
    }
    // The socket goes into the private folder and the empty address list turns TCP off, so servers
    // running side by side cannot clash over a port.
    const std::string options = "-k " + m_folder + " -c listen_addresses= -F";
    if (!Run("pg_ctl", "-D " + Quoted(data) + " -l " + Quoted(m_folder + "/server.log") + " -w -t 60 -o " +
                           Quoted(options) + " start")) {
        m_error = "the server did not start; see " + m_folder + "/server.log";
        return;
    }
    // Set only after the waiting start succeeded; the destructor stops the server on this flag
    // alone.
    m_running = true;
}

PostgresServer::~PostgresServer() {
    if (m_running)
        Run("pg_ctl", "-D " + Quoted(m_folder + "/data") + " -m immediate -w stop");
    // After a failure the folder stays, since the error text may point to a log in it.
    if (!m_folder.empty() && m_error.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool PostgresServer::Run(const std::string& program, const std::string& arguments) {
    std::string command =
        Quoted(m_bin + "/" + program) + " " + arguments + " >>" + Quoted(m_folder + "/log") + " 2>&1";
    // The whole command is quoted a second time, so the inner shell opens the log redirection as
    // the "postgres" account too.
    if (geteuid() == 0)
        command = "runuser -u postgres -- sh -c " + Quoted(command);
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PostgresServer::Address(const std::string& database) const {
    // No host stands before the slash; the `host` parameter is a folder path, which the client
    // library takes as the place of the Unix socket.
    return "postgresql://ktx@/" + database + "?host=" + m_folder;
}

} // namespace testsupport
