// A calibration document an instrument exported, read into a history entry.
#include "history/DocumentIngest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "data/LonCalibrationTypes.h"
#include "records/CalibrationDocument.h"

bool DocumentIngest::read(QString const& path, QString const& serial, QDate const& date, QString const& user,
    CalibrationEntry* entry, QString* error)
{
    auto fail = [&](QString const& cause) {
        *error = tr("cannot read the calibration document %1: %2").arg(path, cause);
        return false;
    };
    // The serial is checked first and on its trimmed text, so a serial of only spaces is refused;
    // the trimmed serial is what the entry and the digest get.
    if (serial.trimmed().isEmpty())
        return fail(tr("a document names no instrument; give its serial number with --serial"));
    QMap<int, QString> values;
    // A refusal here keeps the error that CalibrationDocument::read wrote, not the wording of
    // fail.
    if (!CalibrationDocument::read(path, &values, error))
        return false;
    // The guard has read the file already; its bytes are read again only for the digest.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QByteArray const bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    QFileInfo const info(path);

    CalibrationEntry result;
    result.kind = CalibrationEntry::Kind::Document;
    result.instrument.serial = serial.trimmed();
    result.user = user;
    result.source = info.absoluteFilePath();
    // A valid date gives local midnight of that day; otherwise the file's modification time is
    // used, and it stands for both start and end.
    result.started = date.isValid() ? QDateTime(date, QTime(0, 0), Qt::LocalTime) : info.lastModified();
    result.ended = result.started;
    // The same document of two instruments is two calibrations.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(bytes);
    // The zero byte separates the document's bytes from the serial in the hashed input.
    hash.addData(QByteArray(1, '\0'));
    hash.addData(result.instrument.serial.toUtf8());
    result.digest = hash.result().toHex();
    // The map iterates in ascending parameter number, so values are appended in that order.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool ok = false;
        qint64 const number = it.value().trimmed().toLongLong(&ok);
        CalibrationEntry::Value value;
        value.key = LonCalibrationTypes::calibrationParameterKey(
            static_cast<LonCalibrationTypes::CalibrationParameters>(it.key()));
        // A document holds one number per key, so that number is both found and left; text that is
        // not a whole number after trimming, such as "" or "1.5", leaves both absent and flagged
        // as not read.
        if (ok) {
            value.found = number;
            value.left = number;
        } else {
            value.foundNotRead = true;
            value.leftNotRead = true;
        }
        result.values.append(value);
    }
    *entry = result;
    return true;
}
