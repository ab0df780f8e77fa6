// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace testsupport {

// A PostgreSQL server of the test's own: a new cluster in a fresh temporary folder, reached only
// through a Unix socket in that folder (no network port), its user "ktx" trusted, stopped and
// removed with the object. Under the root account the server runs as the "postgres" account,
// which the server refuses to run without.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool Running() const { return m_running; }
    // Why the server did not start.
    const std::string& Error() const { return m_error; }
    const std::string& SocketFolder() const { return m_folder; }
    // The address of a database of the server as the program names one.
    std::string Address(const std::string& database = "postgres") const;

private:
    bool Run(const std::string& program, const std::string& arguments);

    std::string m_bin;
    std::string m_folder;
    std::string m_error;
    bool m_running = false;
};

} // namespace testsupport
