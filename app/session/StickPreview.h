#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What loading a calibration file from the stick would do, told before the
// module's own "Load calibration" dialog: the values that differ (as the
// instrument holds them and as the file gives them), how many are equal, the
// keys the instrument does not hold, and, for a file the module would refuse,
// why. The file is read as the stick module reads it and judged by the
// module's rules, so the preview says what the module will do, not what it
// ought to. The window's stick chooser and the command line both show it.
class StickPreview
{
    Q_DECLARE_TR_FUNCTIONS(StickPreview)

public:
    enum class Verdict
    {
        Taken, // the module opens its dialog with the file's values
        ShowsNothing, // an empty or broken text: the module opens no dialog at all
        Invalid, // the module says "Invalid file" and loads nothing
        Unreadable // the stick module cannot read it; the module never sees it
    };

    struct Row
    {
        int parameter;
        QString instrument; // "-" where the instrument holds none
        QString file;
    };

    // instrument: the values the nodes hold, by parameter number; the network
    // type decides which values a field can hold.
    static StickPreview ofFile(QString const& path, QMap<int, QString> const& instrument, int networkType);
    static StickPreview ofText(QString const& text, QMap<int, QString> const& instrument, int networkType);

    Verdict verdict() const { return m_verdict; }
    bool taken() const { return m_verdict == Verdict::Taken; }
    // Why the module would refuse the file, in words; empty when it takes it.
    QString reason() const { return m_reason; }
    // The values the module would offer, where they differ from the
    // instrument's, in parameter order.
    QList<Row> const& changed() const { return m_changed; }
    int equal() const { return m_equal; }
    // The values of keys the instrument does not hold, which the module passes over.
    QList<Row> const& notHeld() const { return m_notHeld; }
    // What is worth knowing about a file the module takes: a key given more than once.
    QStringList const& notices() const { return m_notices; }

    // What the module will do with the file, in one sentence.
    QString verdictText() const;
    // The counts of differing, equal and not held values in one line.
    QString countsText() const;
    // A row as the comparison of documents shows it: "KEY: INSTRUMENT -> FILE".
    static QString rowText(Row const& row);
    // The whole preview as lines, under a heading that names the file.
    QString text(QString const& name) const;

private:
    Verdict m_verdict = Verdict::Taken;
    QString m_reason;
    QList<Row> m_changed;
    int m_equal = 0;
    QList<Row> m_notHeld;
    QStringList m_notices;
};
