#include "records/CalibrationDocument.h"

#include <QDomDocument>
#include <new>

#include "data/LonCalibrationTypes.h"
#include "records/CalibrationFileGuard.h"
#include "records/StickFileReader.h"

using namespace LonCalibrationTypes;

namespace {

struct NodeKind
{
    QDomNode::NodeType type;
    char const* words;
};

// What else the module may find between the values; each makes the file invalid.
constexpr NodeKind kNodeKinds[] = {
    {QDomNode::TextNode, QT_TRANSLATE_NOOP("CalibrationDocument", "text")},
    {QDomNode::CDATASectionNode, QT_TRANSLATE_NOOP("CalibrationDocument", "a CDATA section")},
    {QDomNode::ProcessingInstructionNode, QT_TRANSLATE_NOOP("CalibrationDocument", "a processing instruction")},
    {QDomNode::EntityReferenceNode, QT_TRANSLATE_NOOP("CalibrationDocument", "an entity reference")},
};

QString kindOf(QDomNode const& node)
{
    for (NodeKind const& kind : kNodeKinds) {
        if (node.nodeType() == kind.type)
            return CalibrationDocument::tr(kind.words);
    }
    return CalibrationDocument::tr("a node of type %1").arg(int(node.nodeType()));
}

// Text from the file, short enough for a message.
QString quoted(QString const& text)
{
    constexpr int kShown = 40;
    return QStringLiteral("\"%1\"").arg(text.size() > kShown ? text.left(kShown) + QStringLiteral("...") : text);
}

} // namespace

bool CalibrationDocument::read(QString const& path, QMap<int, QString>* values, QString* error)
{
    // A file near the reader's limit may not fit in a small memory: a refusal, not an abort.
    try {
        QString text;
        if (!StickFileReader::read(path, &text, error))
            return false;
        return parse(text, path, values, error);
    } catch (std::bad_alloc const&) {
        *error = tr("%1: not enough memory to read it").arg(path);
        return false;
    }
}

bool CalibrationDocument::parse(QString const& text, QString const& path, QMap<int, QString>* values, QString* error)
{
    QString cause;
    if (walk(text, values, &cause) == Reading::Read)
        return true;
    *error = tr("%1: the module would refuse it: %2").arg(path, cause);
    return false;
}

CalibrationDocument::Reading CalibrationDocument::walk(
    QString const& text, QMap<int, QString>* values, QString* cause, Visit const& visit)
{
    auto refuse = [cause](Reading reading, QString const& why) {
        *cause = why;
        return reading;
    };

    // As the module reads a text from the stick: one byte order mark in front
    // is dropped, then its guard judges the text before a document is built.
    QString document = text;
    if (document.startsWith(QChar(0xFEFF)))
        document.remove(0, 1);
    if (document.trimmed().isEmpty())
        return refuse(Reading::Empty, tr("it is empty"));
    QString why;
    CalibrationFileGuard::Verdict const verdict = CalibrationFileGuard::check(document, &why);
    if (verdict == CalibrationFileGuard::Verdict::NotWellFormed)
        return refuse(Reading::NotWellFormed, why);
    if (verdict != CalibrationFileGuard::Verdict::Acceptable)
        return refuse(Reading::Invalid, why);
    QDomDocument dom;
    int line = 0;
    int column = 0;
    if (!dom.setContent(document, false, &why, &line, &column))
        return refuse(
            Reading::Invalid, tr("not well-formed XML: %1 (line %2)").arg(why, QString::number(line)));

    // The document element's children, by the module's rules: comments pass,
    // anything else is a "value" with a known key and a 32-bit whole number
    // (its text, nested elements' text included). A later value of a key
    // replaces the earlier one, as in a load.
    for (QDomNode child = dom.documentElement().firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isComment())
            continue;
        QString const where = QString::number(child.lineNumber());
        QDomElement const element = child.toElement();
        if (element.isNull())
            return refuse(
                Reading::Invalid, tr("%1 between the values (line %2)").arg(kindOf(child), where));
        if (element.tagName() != QLatin1String("value"))
            return refuse(Reading::Invalid,
                tr("a <%1> element between the values (line %2)").arg(element.tagName(), where));
        QString const key = element.attribute(QStringLiteral("key"));
        CalibrationParameters const parameter = calibrationParameterForKey(key);
        if (parameter == CalParamNone)
            return refuse(Reading::Invalid, tr("unknown key %1 (line %2)").arg(quoted(key), where));
        QString const number = element.text();
        bool converted = false;
        int const value = number.toInt(&converted, 10);
        if (number.isEmpty())
            return refuse(Reading::Invalid, tr("an empty value (line %1)").arg(where));
        if (!converted)
            return refuse(Reading::Invalid,
                tr("%1 is not a whole number of 32 bits (line %2)").arg(quoted(number), where));
        if (visit && !visit(parameter, value, child.lineNumber(), &why))
            return refuse(Reading::Invalid, why);
        values->insert(parameter, QString::number(value));
    }
    return Reading::Read;
}

