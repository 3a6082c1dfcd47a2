#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include "history/RecordsLocation.h"

// A fresh, empty calibration history store for one test: an SQLite file in a
// temporary folder, or a database of its own on the tests' private PostgreSQL
// server (created through the server's administrator connection, dropped
// again when the object goes). The server is started by the test run (CTest
// fixture "postgres"); without it, create() fails and says so.
class HistoryTestDatabase
{
public:
    HistoryTestDatabase() = default;
    ~HistoryTestDatabase();
    HistoryTestDatabase(HistoryTestDatabase const&) = delete;
    HistoryTestDatabase& operator=(HistoryTestDatabase const&) = delete;

    // "sqlite" or "postgresql", as the suites name their data rows.
    static RecordsLocation::Engine engineNamed(QString const& name);

    bool create(RecordsLocation::Engine engine, QString* error);
    // The store as its owner (the administrator) opens it.
    RecordsLocation location() const { return m_location; }
    // The same PostgreSQL database as another role.
    RecordsLocation locationAs(QString const& user, QString const& password) const;
    // The administrator's connection to the server as the test run wrote it
    // (key=value text); false with *error when no server runs.
    static bool serverLocation(RecordsLocation* location, QString* error);
    // A statement run on the server's own database as the administrator.
    static bool adminExec(QString const& sql, QString* error);
    // A statement run on a store's own connection (SQLite or PostgreSQL, any
    // role), beside the store under test; *first: the first row's first value.
    static bool exec(RecordsLocation const& location, QString const& sql, QString* error, QVariant* first = nullptr);
    // The number a SELECT COUNT(*) ... gives; -1 with a warning on failure.
    static qint64 count(RecordsLocation const& location, QString const& sql);

private:
    void drop();

    QTemporaryDir m_folder;
    RecordsLocation m_location;
    QString m_database; // PostgreSQL: the database to drop
};
