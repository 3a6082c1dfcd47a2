#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>

#include "history/CalibrationEntry.h"

// A calibration document an instrument exported (for instance from its USB
// stick) read into a history entry: that instrument's calibration on a date,
// each value found and left as the document holds it. The document is judged
// by the module's own rules for an import; one the module would refuse is
// refused here with the cause.
class DocumentIngest
{
    Q_DECLARE_TR_FUNCTIONS(DocumentIngest)

public:
    // date invalid: the file's modification date. user empty: nobody named.
    // False with *error naming the file and the cause.
    static bool read(QString const& path, QString const& serial, QDate const& date, QString const& user,
        CalibrationEntry* entry, QString* error);
};
