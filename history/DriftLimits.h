#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>

// How far a constant may move between two calibrations before someone should
// look (the warning band) or act (the action band), per export key, read from
// a small JSON or INI file:
//   JSON: {"U-mains Offset": {"warning": 3, "action": 6}, ...}
//   INI:  [U-mains Offset]  warning=3  action=6
// A band is a largest step (absolute) between the values left at two
// calibrations in a row.
class DriftLimits
{
    Q_DECLARE_TR_FUNCTIONS(DriftLimits)

public:
    struct Band
    {
        qint64 warning = 0;
        qint64 action = 0;
    };

    enum class Level
    {
        Within,
        Warning, // beyond the warning band
        Action // beyond the action band
    };

    // False with *error naming the file and the cause (unreadable, not JSON
    // or INI, an unknown key, a band that is not a whole number >= 0, warning
    // above action). The file's format is told by its content.
    static bool read(QString const& path, DriftLimits* limits, QString* error);
    static bool parse(QByteArray const& content, QString const& name, DriftLimits* limits, QString* error);

    bool isEmpty() const { return m_bands.isEmpty(); }
    bool has(QString const& key) const { return m_bands.contains(key); }
    Band band(QString const& key) const { return m_bands.value(key); }
    QMap<QString, Band> const& bands() const { return m_bands; }
    void setBand(QString const& key, Band band) { m_bands.insert(key, band); }
    // The level of a step of a key; Within for a key without a band.
    Level level(QString const& key, qint64 step) const;
    // "warning", "action" or empty, for the command line's and the report's lines.
    static QString levelText(Level level);

private:
    QMap<QString, Band> m_bands;
};
