/*
 * Stands in for the instrument's stick module by using a folder. It lists the calibration files in
 * that folder and decodes a chosen file with StickFileReader. It then hands the text to the
 * calibration module, which opens its load dialog. A hook set beforehand may hold the hand-over
 * back, and the journal records each request and each successful hand-over.
 */
#include "app/modules/StickModule.h"

#include <QDir>
#include <QFileInfo>

#include "app/modules/ModuleJournal.h"
#include "records/StickFileReader.h"
#include "module/ILonCalibration.h"

StickModule::StickModule(ModuleJournal* journal, QObject* parent)
    : QObject(parent)
    , m_journal(journal)
{ }

StickModule::~StickModule() = default;

void StickModule::loadFromStick()
{
    // The journal line is written before the signal, so it precedes anything a connected slot
    // records.
    m_journal->record(QStringLiteral("stick: load requested"));
    emit loadRequested();
}

QFileInfoList StickModule::calibrationFiles() const
{
    QDir const stick(m_directory);
    // Only regular, readable files are listed, sorted by modification time.
    return stick.entryInfoList(
        {QStringLiteral("*.xml"), QStringLiteral("*.XML")}, QDir::Files | QDir::Readable, QDir::Time);
}

QString StickModule::pathOf(QString const& stickDirectory, QString const& name)
{
    // Example: "cal.xml" with the folder "/media/stick" gives "/media/stick/cal.xml", while
    // "sub/cal.xml" is returned unchanged and so is relative to the working directory.
    return name.contains(QLatin1Char('/')) ? name : QDir(stickDirectory).filePath(name);
}

bool StickModule::readFile(QString const& path, QString* text, QString* error)
{
    return StickFileReader::read(path, text, error);
}

bool StickModule::handOver(QString const& text, QString* error)
{
    // This default cause applies when no module is set; the hook may overwrite it through the
    // pointer before refusing.
    QString cause = tr("the module is not running");
    // The hook is asked only when a module exists, so a missing module is always reported with the
    // default cause.
    if (m_module == nullptr || (m_beforeHandOver && !m_beforeHandOver(&cause))) {
        if (error != nullptr)
            *error = cause;
        return false;
    }
    m_module->importFileFromStick(text);
    return true;
}

bool StickModule::importFile(QString const& path, QString* error)
{
    QString text;
    if (!readFile(path, &text, error))
        return false;
    if (!handOver(text, error))
        return false;
    // Only the file name is journalled, and only after the module has taken the text.
    m_journal->record(QStringLiteral("stick: handed %1 to the module").arg(QFileInfo(path).fileName()));
    return true;
}
