/*
 * Reads two calibration documents into parameter-to-value maps and prints each parameter whose
 * value differs, or that only one document holds. It then prints a summary line and returns Same,
 * Different or Unreadable.
 */
#include "app/session/CalibrationDiff.h"

#include <QTextStream>

#include "data/LonCalibrationTypes.h"
#include "records/CalibrationDocument.h"

using namespace LonCalibrationTypes;

QString CalibrationDiff::nameOf(int parameter)
{
    QString const key = calibrationParameterKey(static_cast<CalibrationParameters>(parameter));
    // The module exports VlfCurrentMaximum under an empty key; without this name its line would
    // begin with ": ".
    if (key.isEmpty() && parameter == VlfCurrentMaximum)
        return QStringLiteral("VLF current maximum (empty key)");
    return key;
}

int CalibrationDiff::compare(QString const& first, QString const& second, QTextStream& out, QString* error)
{
    QMap<int, QString> a;
    QMap<int, QString> b;
    QString firstError;
    QString secondError;
    // Both documents are read even when the first one fails, so that *error can name every
    // unreadable one.
    bool const firstRead = CalibrationDocument::read(first, &a, &firstError);
    bool const secondRead = CalibrationDocument::read(second, &b, &secondError);
    if (!firstRead || !secondRead) {
        QStringList causes;
        if (!firstRead)
            causes << firstError;
        if (!secondRead)
            causes << secondError;
        *error = causes.join(QStringLiteral("; "));
        return Unreadable;
    }
    QList<int> const all = allKeys(a, b);
    // changedKeys follows allKeys order, so the lines come out in ascending parameter order.
    QList<int> const changed = changedKeys(a, b);
    for (int const parameter : changed)
        out << nameOf(parameter) << ": " << valueOf(a, parameter) << " -> " << valueOf(b, parameter) << '\n';
    int const differences = changed.size();
    // %n is the number of distinct parameters across both documents. For example, 3 changed out of
    // 40 gives "3 of 40 values differ".
    out << (differences == 0 ? tr("the same values (%n)", nullptr, all.size())
                             : tr("%1 of %n values differ", nullptr, all.size()).arg(differences))
        << '\n';
    out.flush();
    return differences == 0 ? Same : Different;
}
