#include "records/CalibrationFileGuard.h"

#include <QStringView>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

using Verdict = CalibrationFileGuard::Verdict;

// Where a text broke a limit, and which, in words; the reader words a fault of form itself.
struct Fault
{
    int at = 0;
    QString what;
};

Verdict refuse(Fault& fault, int at, QString const& what)
{
    fault.at = at;
    fault.what = what;
    return Verdict::Refused;
}

QString limited(char const* what, int limit)
{
    return QString::fromLatin1(what).arg(limit);
}

Verdict refuseLongName(Fault& fault, int at)
{
    return refuse(fault, at, limited("a name longer than %1 characters", CalibrationFileGuard::MaxNameLength));
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// No name in markup holds one of these; what else a name holds is the reader's to judge.
bool endsName(QChar c)
{
    return isSpace(c) || c == QLatin1Char('/') || c == QLatin1Char('>') || c == QLatin1Char('=') ||
           c == QLatin1Char('<') || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('?');
}

int nameLength(QString const& text, int at)
{
    int end = at;
    while (end < text.size() && !endsName(text.at(end)))
        ++end;
    return end - at;
}

void skipSpaces(QString const& text, int& at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
}

// Moves past the next `end`; false when the text ends first.
bool skipPast(QString const& text, int& at, QLatin1String end)
{
    int const found = text.indexOf(end, at);
    if (found < 0)
        return false;
    at = found + end.size();
    return true;
}

// The attributes of a start tag, from after its name to after its closing '>'.
Verdict scanAttributes(QString const& text, int& at, bool& empty, Fault& fault)
{
    int attributes = 0;
    for (;;) {
        skipSpaces(text, at);
        if (at >= text.size())
            return Verdict::NotWellFormed;
        if (text.at(at) == QLatin1Char('>')) {
            ++at;
            empty = false;
            return Verdict::Acceptable;
        }
        if (text.at(at) == QLatin1Char('/')) {
            if (at + 1 >= text.size() || text.at(at + 1) != QLatin1Char('>'))
                return Verdict::NotWellFormed;
            at += 2;
            empty = true;
            return Verdict::Acceptable;
        }

        int const length = nameLength(text, at);
        if (length == 0)
            return Verdict::NotWellFormed;
        if (length > CalibrationFileGuard::MaxNameLength)
            return refuseLongName(fault, at);
        at += length;
        skipSpaces(text, at);
        if (at >= text.size() || text.at(at) != QLatin1Char('='))
            return Verdict::NotWellFormed;
        ++at;
        skipSpaces(text, at);
        if (at >= text.size() || (text.at(at) != QLatin1Char('"') && text.at(at) != QLatin1Char('\'')))
            return Verdict::NotWellFormed;
        QChar const quote = text.at(at);
        for (++at; at < text.size() && text.at(at) != quote; ++at) {
            if (text.at(at) == QLatin1Char('<'))
                return Verdict::NotWellFormed;
        }
        if (at >= text.size())
            return Verdict::NotWellFormed;
        ++at;
        if (++attributes > CalibrationFileGuard::MaxAttributes)
            return refuse(
                fault, at, limited("an element with more than %1 attributes", CalibrationFileGuard::MaxAttributes));
    }
}

// One pass over the markup that counts what the readers would count slowly
// (attributes per element) or what makes a document costly (nodes, nesting,
// name lengths). A well-formed text is read exactly. In a broken one the scan
// may lose its place, but never before the first fault, and the reader stops there.
Verdict scanMarkup(QString const& text, Fault& fault)
{
    int nodes = 0;
    int depth = 0;
    bool beforeRoot = true;
    int at = 0;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        QStringRef const markup = text.midRef(at);
        bool const endTag = markup.startsWith(QLatin1String("</"));
        if (!endTag && ++nodes > CalibrationFileGuard::MaxNodes)
            return refuse(
                fault, at, limited("more than %1 elements, comments and other nodes", CalibrationFileGuard::MaxNodes));
        if (markup.startsWith(QLatin1String("<!--"))) {
            at += 4;
            if (!skipPast(text, at, QLatin1String("-->")))
                return Verdict::NotWellFormed;
        } else if (markup.startsWith(QLatin1String("<![CDATA["))) {
            at += 9;
            if (!skipPast(text, at, QLatin1String("]]>")))
                return Verdict::NotWellFormed;
        } else if (markup.startsWith(QLatin1String("<!"))) {
            // Nothing else may begin so, but a document type declaration before the root.
            if (beforeRoot && markup.startsWith(QLatin1String("<!DOCTYPE")))
                return refuse(fault, at, QStringLiteral("a document type declaration"));
            return Verdict::NotWellFormed;
        } else if (markup.startsWith(QLatin1String("<?"))) {
            at += 2;
            if (nameLength(text, at) > CalibrationFileGuard::MaxNameLength)
                return refuseLongName(fault, at);
            if (!skipPast(text, at, QLatin1String("?>")))
                return Verdict::NotWellFormed;
        } else if (endTag) {
            if (!skipPast(text, at, QLatin1String(">")))
                return Verdict::NotWellFormed;
            --depth;
        } else {
            ++at;
            int const length = nameLength(text, at);
            if (length == 0)
                return Verdict::NotWellFormed;
            if (length > CalibrationFileGuard::MaxNameLength)
                return refuseLongName(fault, at);
            if (++depth > CalibrationFileGuard::MaxDepth)
                return refuse(fault, at, limited("elements nested more than %1 deep", CalibrationFileGuard::MaxDepth));
            beforeRoot = false;
            at += length;
            bool empty = false;
            Verdict const verdict = scanAttributes(text, at, empty, fault);
            if (verdict != Verdict::Acceptable)
                return verdict;
            if (empty)
                --depth;
        }
    }
    return Verdict::Acceptable;
}

bool isNameStart(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(ushort c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Printable ASCII and the line breaks and tab; no markup or reference starts among them.
bool isPlainCharacter(ushort c)
{
    return ((c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r') && c != '<' && c != '&' && c != '>';
}

// A name of letters, digits, '_', '-' and '.', not beginning with "xml" in any
// case (reserved; "xmlns" declares namespaces); its length, 0 when there is none.
int plainName(QChar const* text, int size, int& at)
{
    int const start = at;
    if (at >= size || !isNameStart(text[at].unicode()))
        return 0;
    while (at < size && isNameChar(text[at].unicode()))
        ++at;
    int const length = at - start;
    if (length >= 3 && QStringView(text + start, 3).compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return 0;
    return length;
}

bool sameName(QChar const* text, int first, int second, int length)
{
    return std::equal(text + first, text + first + length, text + second);
}

// Proves well-formed, in one pass and without the reader, the plain files a
// module writes: ASCII, one root, elements and attributes only, no
// references, declarations, comments or leading space. It answers true only
// where the reader finds no fault; anything else, broken or not, is left to
// the reader, whose pass costs more than the document parse it guards.
bool isPlainWellFormed(QString const& text)
{
    QChar const* const chars = text.constData();
    int const size = text.size();
    struct Name
    {
        int start;
        int length;
    };
    Name open[CalibrationFileGuard::MaxDepth];
    Name attributes[CalibrationFileGuard::MaxAttributes];
    int depth = 0;
    bool rootClosed = false;
    if (size == 0 || chars[0] != QLatin1Char('<'))
        return false;
    int at = 0;
    while (at < size) {
        ushort const c = chars[at].unicode();
        if (c != '<') {
            if (!isPlainCharacter(c) || (depth == 0 && !isSpace(chars[at])))
                return false;
            ++at;
            continue;
        }
        ++at;
        if (at < size && chars[at] == QLatin1Char('/')) {
            ++at;
            int const start = at;
            int const length = plainName(chars, size, at);
            if (length == 0 || depth == 0 || open[depth - 1].length != length ||
                !sameName(chars, open[depth - 1].start, start, length))
                return false;
            while (at < size && isSpace(chars[at]))
                ++at;
            if (at >= size || chars[at] != QLatin1Char('>'))
                return false;
            ++at;
            rootClosed = --depth == 0;
            continue;
        }
        int const start = at;
        int const length = plainName(chars, size, at);
        if (length == 0 || rootClosed || depth == CalibrationFileGuard::MaxDepth)
            return false;
        int count = 0;
        for (;;) {
            bool const spaced = at < size && isSpace(chars[at]);
            while (at < size && isSpace(chars[at]))
                ++at;
            if (at >= size)
                return false;
            if (chars[at] == QLatin1Char('>')) {
                ++at;
                open[depth++] = {start, length};
                break;
            }
            if (chars[at] == QLatin1Char('/')) {
                if (at + 1 >= size || chars[at + 1] != QLatin1Char('>'))
                    return false;
                at += 2;
                rootClosed = depth == 0;
                break;
            }
            if (!spaced || count == CalibrationFileGuard::MaxAttributes)
                return false;
            int const nameStart = at;
            int const nameLength = plainName(chars, size, at);
            if (nameLength == 0)
                return false;
            for (int i = 0; i < count; ++i) {
                if (attributes[i].length == nameLength && sameName(chars, attributes[i].start, nameStart, nameLength))
                    return false;
            }
            attributes[count++] = {nameStart, nameLength};
            while (at < size && isSpace(chars[at]))
                ++at;
            if (at >= size || chars[at] != QLatin1Char('='))
                return false;
            ++at;
            while (at < size && isSpace(chars[at]))
                ++at;
            if (at >= size || (chars[at] != QLatin1Char('"') && chars[at] != QLatin1Char('\'')))
                return false;
            QChar const quote = chars[at++];
            while (at < size && chars[at] != quote) {
                ushort const v = chars[at].unicode();
                if (!isPlainCharacter(v))
                    return false;
                ++at;
            }
            if (at >= size)
                return false;
            ++at;
        }
    }
    return rootClosed && depth == 0;
}

QString atLine(QString const& what, int line)
{
    return QStringLiteral("%1 (line %2)").arg(what, QString::number(line));
}

int lineOf(QString const& text, int at)
{
    return 1 + text.leftRef(at).count(QLatin1Char('\n'));
}

// The reader's own words for the first fault of a text the scan found broken:
// up to there the text kept every limit, so the reader's pass is cheap.
QString formFault(QString const& text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return QStringLiteral("not well-formed XML");
    return atLine(QStringLiteral("not well-formed XML: %1").arg(reader.errorString()), int(reader.lineNumber()));
}

Verdict tell(QString* cause, Verdict verdict, QString const& what)
{
    if (cause != nullptr)
        *cause = what;
    return verdict;
}

} // namespace

CalibrationFileGuard::Verdict CalibrationFileGuard::check(QString const& text, QString* cause)
{
    if (text.size() > MaxCharacters)
        return tell(cause, Verdict::Refused,
            QStringLiteral("%1 characters, more than the %2 a calibration file may hold")
                .arg(QString::number(text.size()), QString::number(MaxCharacters)));
    // The counts come first: the reader must never see a start tag with many attributes.
    Fault fault;
    Verdict const markup = scanMarkup(text, fault);
    if (markup == Verdict::Refused)
        return tell(cause, markup, atLine(fault.what, lineOf(text, fault.at)));
    if (markup == Verdict::NotWellFormed)
        return tell(cause, markup, cause != nullptr ? formFault(text) : QString());

    if (isPlainWellFormed(text))
        return Verdict::Acceptable;
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return tell(cause, Verdict::Refused,
                atLine(token == QXmlStreamReader::DTD ? QStringLiteral("a document type declaration")
                                                      : QStringLiteral("an entity reference"),
                    int(reader.lineNumber())));
    }
    if (reader.hasError())
        return tell(cause, Verdict::NotWellFormed,
            atLine(QStringLiteral("not well-formed XML: %1").arg(reader.errorString()), int(reader.lineNumber())));
    return Verdict::Acceptable;
}
