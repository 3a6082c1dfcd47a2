#include "app/modules/PrintOutput.h"

#include <QDir>
#include <QFileInfo>

#include "app/modules/ModuleJournal.h"
#include "host/IPrint.h"
#include "host/PrintService.h"
#include "host/SystemService.h"

PrintOutput::PrintOutput(PrintService* print, SystemService* system, ModuleJournal* journal, QObject* parent)
    : QObject(parent)
    , m_print(print)
    , m_system(system)
    , m_journal(journal)
{
    connect(m_print, &PrintService::printed, this, &PrintOutput::printed);
    connect(m_system, &SystemService::filesHandled, this, &PrintOutput::copied);
    connect(m_system, &SystemService::handlingFailed, this, [this](QStringList const& files) {
        m_journal->record(
            QStringLiteral("stick: %1 not copied: %2").arg(files.join(QStringLiteral(", ")), m_system->lastError()));
    });
    // The module hands a print on by its document name; the stick gets the newest.
    m_system->setPrintService(m_print);
    // The bench prints to files: its printer is the PDF printer from the start,
    // so a print pressed in the window goes on to the stick as one run from
    // the command line does. The module hands on only what that printer made.
    m_print->setCurrentPrinterName(IPrint::pdfTarnel);
}

PrintOutput::~PrintOutput() = default;

bool PrintOutput::setDirectory(QString const& directory, QString* error)
{
    QString const absolute = QFileInfo(directory).absoluteFilePath();
    QFileInfo const info(absolute);
    if ((info.exists() && !info.isDir()) || !QDir().mkpath(absolute)) {
        *error = tr("cannot create the print folder %1").arg(absolute);
        return false;
    }
    m_directory = absolute;
    m_print->setOutputDirectory(absolute);
    m_system->setFileDirectory(absolute);
    return true;
}

void PrintOutput::printed(QString const& name, int result)
{
    if (result != IPrint::ResultDone || m_print->lastFile().isEmpty()) {
        QString const cause
            = m_print->lastError().isEmpty() ? QStringLiteral("result %1").arg(result) : m_print->lastError();
        m_journal->record(QStringLiteral("print: \"%1\" failed: %2").arg(name, cause));
        return;
    }
    m_journal->record(QStringLiteral("print: \"%1\" saved as %2").arg(name, m_print->lastFile()));
    emit saved(m_print->lastFile());
}

void PrintOutput::copied(QStringList const& copies)
{
    for (QString const& copy : copies)
        m_journal->record(QStringLiteral("stick: copied %1").arg(copy));
}
