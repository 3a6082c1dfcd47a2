/*
 * Predicts what the module will do with a calibration file before it is loaded. ofFile reads the
 * file as the stick module reads it, marks it Unreadable on failure, and otherwise passes the text
 * to ofText. ofText walks the document through CalibrationDocument::walk with a visitor that
 * rejects a held value outside its field. It then sorts the kept values against the instrument map
 * into differing, equal and not-held keys, and turns repeated keys into notices. verdictText,
 * countsText and text only render this stored result.
 */
#include "app/session/StickPreview.h"

#include <QSet>
#include <QTextStream>
#include <QXmlStreamReader>

#include "records/StickFileReader.h"
#include "app/session/CalibrationDiff.h"
#include "data/LonCalibrationTypes.h"
#include "records/CalibrationDocument.h"

using namespace LonCalibrationTypes;

namespace {

// One good value of the file, where the module meets it.
struct Element
{
    // The parameter number, the key under which the instrument map is looked up.
    int parameter;
    // The number as QString::number writes it, so it is compared with the instrument's text
    // character for character: an instrument "007" and a file 7 differ.
    QString value;
    // The file line where the value stands, collected for the repeated-key notices.
    int line;
};

// Whether a broken text is one cut short, and the line where it stops.
bool endsEarly(QString text, int* line)
{
    // A leading byte order mark is dropped so the reader starts at the first markup.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    // The text is read to its end only to learn where and why it stops; the tokens themselves are
    // ignored.
    while (!reader.atEnd())
        reader.readNext();
    *line = int(reader.lineNumber());
    // Only a premature end counts as cut short; any other error leaves the caller to use walk's
    // own cause.
    return reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

} // namespace

StickPreview StickPreview::ofFile(QString const& path, QMap<int, QString> const& instrument, int networkType)
{
    QString text;
    QString error;
    // On failure no parsing is attempted, and the reader's error becomes the reason shown in the
    // verdict.
    if (!StickFileReader::read(path, &text, &error)) {
        StickPreview preview;
        preview.m_verdict = Verdict::Unreadable;
        preview.m_reason = error;
        return preview;
    }
    return ofText(text, instrument, networkType);
}

StickPreview StickPreview::ofText(QString const& text, QMap<int, QString> const& instrument, int networkType)
{
    StickPreview preview;
    QList<Element> elements;
    // The module checks the field of every value its instrument holds and
    // passes the others over unchecked.
    auto const visit = [&instrument, &elements, networkType](int parameter, int value, int line, QString* cause) {
        auto const which = static_cast<CalibrationParameters>(parameter);
        // Keys the instrument lacks are never range-checked. A held key whose value lies outside
        // the field's minimum to maximum for this network type makes the visitor return false,
        // with a cause naming the line and the range.
        if (instrument.contains(parameter) && !fitsField(which, networkType, value)) {
            FieldRange const range = calibrationFieldRange(which, networkType);
            *cause = tr("\"%1\" = %2 (line %3) is outside what its field holds, %4 to %5")
                         .arg(CalibrationDiff::nameOf(parameter), QString::number(value), QString::number(line),
                             QString::number(range.minimum), QString::number(range.maximum));
            return false;
        }
        elements.append({parameter, QString::number(value), line});
        return true;
    };
    QMap<int, QString> values;
    QString cause;
    // Every outcome but Read returns at once with a verdict and reason; Read keeps the default
    // Taken.
    switch (CalibrationDocument::walk(text, &values, &cause, visit)) {
    case CalibrationDocument::Reading::Read:
        break;
    case CalibrationDocument::Reading::Empty:
        preview.m_verdict = Verdict::ShowsNothing;
        preview.m_reason = tr("the file is empty");
        return preview;
    case CalibrationDocument::Reading::NotWellFormed: {
        preview.m_verdict = Verdict::ShowsNothing;
        int line = 0;
        preview.m_reason = endsEarly(text, &line)
            ? tr("the file is cut short: its document ends unfinished at line %1").arg(line)
            : cause;
        return preview;
    }
    case CalibrationDocument::Reading::Invalid:
        preview.m_verdict = Verdict::Invalid;
        preview.m_reason = cause;
        return preview;
    }

    // As the module loads: a value that differs from the instrument's is
    // offered, a later differing value of a key replacing an earlier one; a
    // value equal to the instrument's removes nothing already offered.
    QMap<int, QString> offered;
    QSet<int> matched;
    QMap<int, QString> passedOver;
    QMap<int, QStringList> lines;
    for (Element const& element : qAsConst(elements)) {
        lines[element.parameter] << QString::number(element.line);
        auto const held = instrument.constFind(element.parameter);
        if (held == instrument.cend())
            passedOver.insert(element.parameter, element.value);
        else if (*held != element.value)
            offered.insert(element.parameter, element.value);
        else
            matched.insert(element.parameter);
    }
    for (auto it = offered.cbegin(); it != offered.cend(); ++it)
        preview.m_changed.append({it.key(), instrument.value(it.key()), it.value()});
    // A key counts as equal only if none of its occurrences differed, so key 5 above is not
    // counted. m_equal counts keys, not occurrences.
    for (int const parameter : qAsConst(matched))
        preview.m_equal += offered.contains(parameter) ? 0 : 1;
    for (auto it = passedOver.cbegin(); it != passedOver.cend(); ++it)
        preview.m_notHeld.append({it.key(), CalibrationDiff::valueOf(instrument, it.key()), it.value()});
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        // Only keys given on two or more lines get a notice. Its wording is chosen in this order:
        // not held, then offered, and otherwise every occurrence was equal.
        if (it->size() < 2)
            continue;
        QString const name = CalibrationDiff::nameOf(it.key());
        QString const where = it->join(QStringLiteral(", "));
        if (passedOver.contains(it.key()))
            preview.m_notices
                << tr("\"%1\" is given more than once (lines %2); the instrument does not hold it").arg(name, where);
        else if (offered.contains(it.key()))
            preview.m_notices << tr("\"%1\" is given more than once (lines %2); the module offers %3")
                                     .arg(name, where, offered.value(it.key()));
        else
            preview.m_notices << tr("\"%1\" is given more than once (lines %2); each time as the instrument holds it")
                                     .arg(name, where);
    }
    return preview;
}

QString StickPreview::verdictText() const
{
    switch (m_verdict) {
    case Verdict::Taken:
        return m_changed.isEmpty() ? tr("The module will take it: nothing differs, so there is nothing to load.")
                                   : tr("The module will take it and offer each value that differs.");
    case Verdict::ShowsNothing:
        return tr("The module will refuse it and show nothing: %1.").arg(m_reason);
    case Verdict::Invalid:
        return tr("The module will refuse it with \"Invalid file\" and load nothing: %1.").arg(m_reason);
    case Verdict::Unreadable:
        return tr("The stick module cannot read it, so the module never sees it: %1.").arg(m_reason);
    }
    // Reached only for a value outside the four verdicts.
    return QString();
}

QString StickPreview::countsText() const
{
    return tr("differ: %1, equal: %2, not held by the instrument: %3")
        .arg(QString::number(m_changed.size()), QString::number(m_equal), QString::number(m_notHeld.size()));
}

QString StickPreview::rowText(Row const& row)
{
    return QStringLiteral("%1: %2 -> %3").arg(CalibrationDiff::nameOf(row.parameter), row.instrument, row.file);
}

QString StickPreview::text(QString const& name) const
{
    QString text;
    QTextStream out(&text);
    out << tr("%1 against the instrument (key: instrument -> file):").arg(name) << '\n';
    // Rows, counts and notices appear only for a taken file; a refused one shows just the heading
    // and the verdict.
    if (taken()) {
        for (Row const& row : m_changed)
            out << "  " << rowText(row) << '\n';
        for (Row const& row : m_notHeld)
            out << "  " << rowText(row) << '\n';
        out << "  " << countsText() << '\n';
        for (QString const& notice : m_notices)
            out << "  " << notice << '\n';
    }
    out << "  " << verdictText() << '\n';
    // Flushing moves the stream's buffered output into text before it is returned.
    out.flush();
    return text;
}
