#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <functional>

// A calibration document read by the module's own rules: the stick module's
// reader, the guard, then a flat list of values with known keys and whole
// numbers. The workbench's comparison, its preview of a stick file and the
// calibration history all read documents through it, so all judge a file as
// the module's import does.
class CalibrationDocument
{
    Q_DECLARE_TR_FUNCTIONS(CalibrationDocument)

public:
    // The values of a document by parameter number, as the module loads them;
    // false with the cause.
    static bool read(QString const& path, QMap<int, QString>* values, QString* error);
    // The same for a text in memory; path only names it in the error.
    static bool parse(QString const& text, QString const& path, QMap<int, QString>* values, QString* error);

    // What the module makes of a text: values to compare, nothing at all
    // (an empty or broken text shows no dialog), or "Invalid file".
    enum class Reading
    {
        Read,
        Empty,
        NotWellFormed,
        Invalid
    };
    // Each good value as the module meets it, in document order (a key given
    // again comes again), with its line; false with *cause refuses the text
    // there, as a bad value does.
    using Visit = std::function<bool(int parameter, int value, int line, QString* cause)>;
    // parse() without the file's name: *cause says why a text is not Read.
    static Reading walk(QString const& text, QMap<int, QString>* values, QString* cause, Visit const& visit = nullptr);
};
