// Where the calibration history lives: a file path or a PostgreSQL connection text.
#include "history/RecordsLocation.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {

// Both schemes are matched case-insensitively when the text is parsed.
QString const kUrlScheme = QStringLiteral("postgresql://");
QString const kShortUrlScheme = QStringLiteral("postgres://");

// Connection options passed on to the server's client library as they are;
// anything else in a connection text is a mistake worth telling.
char const* const kPassedOptions[]
    = {"connect_timeout", "sslmode", "sslcert", "sslkey", "sslrootcert", "sslcrl", "sslpassword", "application_name",
        "options", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "target_session_attrs",
        "gssencmode", "krbsrvname", "channel_binding", "hostaddr", "client_encoding", "tcp_user_timeout"};

// An exact, case-sensitive comparison against the list above.
bool isPassedOption(QString const& key)
{
    for (char const* option : kPassedOptions) {
        if (key == QLatin1String(option))
            return true;
    }
    return false;
}

// A value as a connection option: quoted when it holds a space, a quote or a backslash.
QString optionValue(QString const& value)
{
    // Besides whitespace, quotes and backslashes, a semicolon also forces quoting, because the
    // options are joined with ';'. The + needs at least one character, so an empty value becomes
    // ''. For example, "my app" gives 'my app', and a'b gives 'a\'b'.
    static QRegularExpression const plain(QStringLiteral("^[^\\s'\\\\;]+$"));
    if (plain.match(value).hasMatch())
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral("'%1'").arg(quoted);
}

// Non-digits, 0 and 70000 are refused. *port is changed only on success.
bool parsePort(QString const& text, int* port)
{
    bool ok = false;
    int const value = text.toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return false;
    *port = value;
    return true;
}

} // namespace

// The SQLite file records.sqlite in the application's writable data directory.
RecordsLocation RecordsLocation::defaultLocation()
{
    return sqlite(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                      .filePath(QStringLiteral("records.sqlite")));
}

// Only the engine and path are set; every connection field keeps its default.
RecordsLocation RecordsLocation::sqlite(QString const& path)
{
    RecordsLocation location;
    location.m_engine = Engine::SQLite;
    location.m_path = path;
    return location;
}

bool RecordsLocation::parse(QString const& text, RecordsLocation* location, QString* error)
{
    QString const trimmed = text.trimmed();
    auto refuse = [&](QString const& cause) {
        *error = tr("--records \"%1\" is neither a file path nor a PostgreSQL connection: %2").arg(text, cause);
        return false;
    };
    if (trimmed.isEmpty()) {
        *error = tr("--records is empty: give a file path or a PostgreSQL connection");
        return false;
    }

    // The result is built as a PostgreSQL connection and discarded when the text turns out to be a
    // file path.
    RecordsLocation result;
    result.m_engine = Engine::PostgreSQL;
    QStringList options;
    // The keys both forms share; false for a key of neither.
    auto take = [&](QString const& key, QString const& value, QString* cause) {
        if (key == QLatin1String("host"))
            result.m_host = value;
        else if (key == QLatin1String("port")) {
            if (!parsePort(value, &result.m_port)) {
                *cause = tr("the port \"%1\" is not a number from 1 to 65535").arg(value);
                return false;
            }
        } else if (key == QLatin1String("dbname"))
            result.m_database = value;
        else if (key == QLatin1String("user"))
            result.m_user = value;
        else if (key == QLatin1String("password"))
            result.m_password = value;
        else if (isPassedOption(key))
            options << QStringLiteral("%1=%2").arg(key, optionValue(value));
        else {
            *cause = tr("unknown key \"%1\"").arg(key);
            return false;
        }
        return true;
    };

    // Any scheme is detected here, so a URL of another database is refused instead of being taken
    // as a file path.
    static QRegularExpression const scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    QRegularExpressionMatch const schemeMatch = scheme.match(trimmed);
    if (schemeMatch.hasMatch()) {
        if (!trimmed.startsWith(kUrlScheme, Qt::CaseInsensitive)
            && !trimmed.startsWith(kShortUrlScheme, Qt::CaseInsensitive))
            return refuse(tr("\"%1\" is not a database this program knows (postgresql:// or a file path)")
                              .arg(schemeMatch.captured(1)));
        QString rest = trimmed.mid(schemeMatch.capturedLength());
        QString query;
        // The query is cut off before looking for '/', so a slash inside the query is not read as
        // the start of the database path.
        if (int const mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
            query = rest.mid(mark + 1);
            rest.truncate(mark);
        }
        QString authority = rest;
        QString path;
        if (int const slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
            authority = rest.left(slash);
            path = rest.mid(slash + 1);
        }
        if (int const at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
            QString const userInfo = authority.left(at);
            authority = authority.mid(at + 1);
            int const colon = userInfo.indexOf(QLatin1Char(':'));
            // With no colon, left(-1) returns the whole user info as the user, and no password is
            // set.
            result.m_user = QUrl::fromPercentEncoding(userInfo.left(colon).toUtf8());
            if (colon >= 0)
                result.m_password = QUrl::fromPercentEncoding(userInfo.mid(colon + 1).toUtf8());
        }
        QString hostText = authority;
        // A port follows the last colon, unless that colon is inside [an IPv6 address].
        int const colon = authority.lastIndexOf(QLatin1Char(':'));
        // In "[::1]:5433" the last colon follows ']', so the port is 5433. In "[::1]" the last
        // colon lies inside the brackets, so there is no port.
        if (colon >= 0 && colon > authority.lastIndexOf(QLatin1Char(']'))) {
            hostText = authority.left(colon);
            QString const portText = authority.mid(colon + 1);
            if (!parsePort(portText, &result.m_port))
                return refuse(tr("the port \"%1\" is not a number from 1 to 65535").arg(portText));
        }
        if (hostText.startsWith(QLatin1Char('[')) && hostText.endsWith(QLatin1Char(']')))
            hostText = hostText.mid(1, hostText.size() - 2);
        result.m_host = QUrl::fromPercentEncoding(hostText.toUtf8());
        result.m_database = QUrl::fromPercentEncoding(path.toUtf8());
        // Query keys may override the host, port or user given in the authority. For example,
        // "?host=x" replaces the host.
        for (QString const& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            int const equals = pair.indexOf(QLatin1Char('='));
            // No '=' at all, or an empty key before it, is refused.
            if (equals <= 0)
                return refuse(tr("\"%1\" in the query is not key=value").arg(pair));
            QString cause;
            if (!take(QUrl::fromPercentEncoding(pair.left(equals).toUtf8()),
                    QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8()), &cause))
                return refuse(cause);
        }
        // The URL form needs a database but no host; describe() then shows localhost.
        if (result.m_database.isEmpty())
            return refuse(tr("it names no database (postgresql://host/DATABASE)"));
    } else {
        // A key=value text is told from a path by a host= or dbname= among its words.
        static QRegularExpression const keyWord(QStringLiteral("(^|\\s)(host|dbname)\\s*="));
        // Without host= or dbname= the whole text is a SQLite path.
        if (!keyWord.match(trimmed).hasMatch()) {
            *location = sqlite(text);
            return true;
        }
        int at = 0;
        int const size = trimmed.size();
        while (at < size) {
            while (at < size && trimmed.at(at).isSpace())
                ++at;
            if (at >= size)
                break;
            int const keyStart = at;
            // A key is made of letters, digits and underscores, and spaces are allowed on both
            // sides of '='.
            while (at < size && (trimmed.at(at).isLetterOrNumber() || trimmed.at(at) == QLatin1Char('_')))
                ++at;
            QString const key = trimmed.mid(keyStart, at - keyStart);
            while (at < size && trimmed.at(at).isSpace())
                ++at;
            if (key.isEmpty() || at >= size || trimmed.at(at) != QLatin1Char('=')) {
                int end = at;
                while (end < size && !trimmed.at(end).isSpace())
                    ++end;
                return refuse(tr("\"%1\" is not key=value").arg(trimmed.mid(keyStart, qMax(end - keyStart, 1))));
            }
            ++at;
            while (at < size && trimmed.at(at).isSpace())
                ++at;
            QString value;
            // In a quoted value a backslash takes the next character as it is, so 'a\'b' gives
            // a'b. An unquoted value runs to the next whitespace.
            if (at < size && trimmed.at(at) == QLatin1Char('\'')) {
                ++at;
                bool closed = false;
                while (at < size) {
                    QChar const c = trimmed.at(at++);
                    if (c == QLatin1Char('\\') && at < size)
                        value += trimmed.at(at++);
                    else if (c == QLatin1Char('\'')) {
                        closed = true;
                        break;
                    } else
                        value += c;
                }
                if (!closed)
                    return refuse(tr("the value of %1 has no closing quote").arg(key));
            } else {
                while (at < size && !trimmed.at(at).isSpace())
                    value += trimmed.at(at++);
            }
            QString cause;
            if (!take(key, value, &cause))
                return refuse(cause);
        }
        // Unlike the URL form, key=value text must name a host.
        if (result.m_host.isEmpty())
            return refuse(tr("it names no host (host=...)"));
        if (result.m_database.isEmpty())
            return refuse(tr("it names no database (dbname=...)"));
    }
    // Passed options are joined with ';', which is why optionValue quotes a value that contains
    // one.
    result.m_options = options.join(QLatin1Char(';'));
    *location = result;
    return true;
}

QString RecordsLocation::describe() const
{
    if (m_engine == Engine::SQLite)
        return m_path;
    if (m_engine == Engine::None)
        return tr("no calibration history");
    // An empty host is shown as localhost. The port is added only when one was given, since
    // parsing sets only 1 to 65535.
    QString host = m_host.isEmpty() ? QStringLiteral("localhost") : m_host;
    if (m_port > 0)
        host += QStringLiteral(":%1").arg(m_port);
    QString user = m_user;
    // The user shown falls back on PGUSER, then USER, then the translated words "the login name".
    if (user.isEmpty())
        user = qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER", tr("the login name")));
    return tr("PostgreSQL database %1 on %2 as %3").arg(m_database, host, user);
}
