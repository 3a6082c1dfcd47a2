#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "history/RecordsLocation.h"

class QSqlDatabase;

// The calibration history's tables, created and migrated step by step from a
// table of migrations. Each version's steps run in one transaction and leave
// a row in schema_version; PostgreSQL takes an advisory lock around them so
// benches opening an empty database at once do not collide.
class HistorySchema
{
    Q_DECLARE_TR_FUNCTIONS(HistorySchema)

public:
    // Every table of ours, in the order of creation.
    static QStringList tables();

    // Brings the open database up to `target` (no further; never down) and
    // tells the version it then holds; false with *cause. `newest` is the
    // newest version this program knows: a store beyond it is refused.
    static bool prepare(
        QSqlDatabase& db, RecordsLocation::Engine engine, int target, int newest, int* version, QString* cause);

private:
    static bool currentVersion(QSqlDatabase& db, RecordsLocation::Engine engine, int* version, QString* cause);
    static bool migrate(
        QSqlDatabase& db, RecordsLocation::Engine engine, int target, int newest, int* version, QString* cause);
    static bool grantBenchRole(QSqlDatabase& db, int version, QString* cause);
};
