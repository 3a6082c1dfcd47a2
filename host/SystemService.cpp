#include "SystemService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "AtomicFile.h"
#include "PrintService.h"

SystemService::SystemService(QObject* parent)
    : QObject(parent),
      m_stickDirectory(
          QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("loncal-stick"))),
      m_fileDirectory(PrintService::defaultOutputDirectory())
{
}

SystemService::~SystemService() = default;

ModuleDependency const* SystemService::getDependencies() const
{
    static ModuleDependency const dependencies[] = {{nullptr, false}};
    return dependencies;
}

// A relative name is a file the print service wrote into the file folder. The
// caller names it after the document, which may hold characters a file name
// cannot ("/" in a serial number): look for it under the name the print
// service gave it (the newest print of that document), and never outside the folder.
QString SystemService::sourcePath(QString const& file) const
{
    if (QFileInfo(file).isAbsolute())
        return file;
    QString const suffix = QStringLiteral(".pdf");
    if (file.endsWith(suffix)) {
        QString const document = file.left(file.size() - suffix.size());
        QString const printed = m_print != nullptr ? m_print->fileFor(document) : QString();
        return !printed.isEmpty() ? printed : QDir(m_fileDirectory).filePath(PrintService::pdfFileName(document));
    }
    return QDir(m_fileDirectory).filePath(PrintService::safeFileName(file));
}

// On the stick the file keeps the name it was handed by, as the print service
// would make it a file name.
QString SystemService::stickName(QString const& file)
{
    if (QFileInfo(file).isAbsolute())
        return QFileInfo(file).fileName();
    QString const suffix = QStringLiteral(".pdf");
    return file.endsWith(suffix) ? PrintService::pdfFileName(file.left(file.size() - suffix.size()))
                                 : PrintService::safeFileName(file);
}

// The older copy on the stick is replaced only by a whole new one: written
// beside it, then renamed over it. Empty, or why not.
QString SystemService::copy(QString const& source, QString const& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
    AtomicFile out(target);
    if (!out.open())
        return out.errorString();
    constexpr qint64 kChunk = 64 * 1024;
    while (!in.atEnd()) {
        QByteArray const chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        // A failed write is kept by the device and fails the commit.
        out.device()->write(chunk);
    }
    return out.commit() ? QString() : out.errorString();
}

// The stick keeps a copy; the source stays where the print service left it,
// whatever the move flag says, so the bench can still show it.
void SystemService::handleFiles(QStringList const& files, bool)
{
    QStringList copies;
    QStringList failed;
    QDir const stick(m_stickDirectory);
    for (QString const& file : files) {
        QFileInfo const source(sourcePath(file));
        if (file.isEmpty() || !source.isFile()) {
            failed.append(file);
            m_lastError = QStringLiteral("there is no file %1 to copy").arg(source.filePath());
            continue;
        }
        if (!stick.mkpath(QStringLiteral("."))) {
            failed.append(file);
            m_lastError = QStringLiteral("cannot create the stick folder %1").arg(stick.absolutePath());
            continue;
        }
        // A stick that is the print folder holds the print already; the copy
        // would replace an earlier print there.
        if (QFileInfo(source.absolutePath()).canonicalFilePath() == stick.canonicalPath()) {
            copies.append(source.absoluteFilePath());
            continue;
        }
        QString const target = stick.filePath(stickName(file));
        QString const problem = copy(source.absoluteFilePath(), target);
        if (!problem.isEmpty()) {
            failed.append(file);
            m_lastError = problem;
            continue;
        }
        copies.append(target);
    }
    if (!failed.isEmpty()) {
        m_failed.append(failed);
        qWarning("System service: could not copy to the stick: %s", qPrintable(m_lastError));
        emit handlingFailed(failed);
    }
    if (copies.isEmpty())
        return;
    m_handled.append(copies);
    emit filesHandled(copies);
}
