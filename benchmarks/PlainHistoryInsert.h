#pragma once

#include <QList>
#include <QString>

#include "history/CalibrationEntry.h"
#include "history/RecordsLocation.h"

// The plain way to put a fleet into the history's tables: the same rows the
// store writes, bulk-inserted through the same Qt SQL driver with prepared
// multi-row INSERT statements, one transaction per call. It writes into a
// store whose schema a HistoryStore created, so the tables, keys and indexes
// are the same.
class PlainHistoryInsert
{
public:
    PlainHistoryInsert();
    ~PlainHistoryInsert();
    PlainHistoryInsert(PlainHistoryInsert const&) = delete;
    PlainHistoryInsert& operator=(PlainHistoryInsert const&) = delete;

    bool open(RecordsLocation const& location, QString* error);
    void close();
    // Every entry (of one instrument or of several) in one transaction.
    bool insert(QList<CalibrationEntry> const& entries, QString* error);
    // Rows of a table, to check that both ways stored the same.
    qint64 rows(QString const& table, QString* error);
    // PostgreSQL: the planner's statistics brought up to date (ANALYZE), as
    // the server's autovacuum does on its own a minute or so after a bulk
    // load. SQLite keeps none and needs nothing.
    bool updateStatistics(QString* error);
    // The store's size on the disk in bytes (PostgreSQL: the database's).
    qint64 sizeBytes(QString* error);

private:
    struct Private;
    Private* d;
};
