#pragma once

#include <QCoreApplication>
#include <QString>

// Where the calibration history lives, as --records names it: a file path
// (SQLite), a URL postgresql://[user[:password]@]host[:port]/dbname or a
// key=value string with host= and dbname= (PostgreSQL).
class RecordsLocation
{
    Q_DECLARE_TR_FUNCTIONS(RecordsLocation)

public:
    enum class Engine
    {
        None,
        SQLite,
        PostgreSQL
    };

    // The default: records.sqlite in the user's data folder.
    static RecordsLocation defaultLocation();
    // False with *error (naming the text and what is wrong) for a text that is
    // neither a path nor a connection string.
    static bool parse(QString const& text, RecordsLocation* location, QString* error);
    static RecordsLocation sqlite(QString const& path);

    Engine engine() const { return m_engine; }
    QString path() const { return m_path; } // SQLite
    QString host() const { return m_host; } // PostgreSQL: a name, an address or a socket folder
    int port() const { return m_port; } // 0: the default
    QString databaseName() const { return m_database; }
    QString userName() const { return m_user; }
    QString password() const { return m_password; }
    QString options() const { return m_options; } // further connection options, "key=value;..."
    // As messages name the store: the SQLite file, or "PostgreSQL database
    // DB on HOST[:PORT] as USER". Never the password.
    QString describe() const;

private:
    Engine m_engine = Engine::None;
    QString m_path;
    QString m_host;
    int m_port = 0;
    QString m_database;
    QString m_user;
    QString m_password;
    QString m_options;
};
