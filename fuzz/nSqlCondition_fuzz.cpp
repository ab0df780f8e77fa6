// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the record conditions of the database actions: the input is read as a
// condition over a table of three columns. Whatever is accepted must be SQL that the engine
// prepares and runs against the table with its bound values; nothing may crash or recurse
// without end.
#include "data/nSqlCondition.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication* application = new QCoreApplication(*argc, *argv);
    (void)application;
    QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "fuzz");
    database.setDatabaseName(":memory:");
    if (!database.open())
        std::abort();
    QSqlQuery query(database);
    query.exec("CREATE TABLE \"t\" (\"NAME\" TEXT, \"COUNT\" INTEGER, \"my col\" REAL)");
    query.exec("INSERT INTO \"t\" VALUES ('a', 1, 2.5), ('b', NULL, 3)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> columns = {"NAME", "COUNT", "my col"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    TsqlCondition condition;
    std::string error;
    if (!CompileCondition(text, columns, condition, error))
        return 0;
    QSqlQuery query(QSqlDatabase::database("fuzz"));
    if (!query.prepare(QString::fromStdString("SELECT rowid FROM \"t\" WHERE " + condition.sql))) {
        std::fprintf(stderr, "accepted condition gives no statement: %s\n", condition.sql.c_str());
        std::abort();
    }
    for (const QVariant& value : condition.values)
        query.addBindValue(value);
    if (!query.exec()) {
        std::fprintf(stderr, "accepted condition does not run: %s (%s)\n", condition.sql.c_str(),
                     query.lastError().text().toUtf8().constData());
        std::abort();
    }
    return 0;
}
