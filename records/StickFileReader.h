#pragma once

#include <QCoreApplication>
#include <QString>

// Reads a calibration file the way the stick module of an instrument does:
// the encoding from the byte order mark (UTF-8, UTF-16, UTF-32), else from
// the first characters of an XML declaration in UTF-16 or UTF-32, else from
// the encoding the declaration names, else UTF-8. Anything that is not a
// regular file of a sensible size, or not text in its encoding, is refused
// with a message that names the file and the cause. The file is decoded a
// piece at a time into one text, so reading it takes about the memory of
// that text; a memory too small for it is a refusal, not an abort.
class StickFileReader
{
    Q_DECLARE_TR_FUNCTIONS(StickFileReader)

public:
    // A calibration file is a few kilobytes; the module refuses far smaller ones.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;

    static bool read(QString const& path, QString* text, QString* error);
};
