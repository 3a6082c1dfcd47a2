#include "PrintService.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QRandomGenerator>
#include <QRectF>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "Form.h"
#include "IPrintResponse.h"

namespace {

constexpr int kResolution = 300;
constexpr double kMillimetresPerInch = 25.4;
constexpr int kResultWriteFailed = 6;
// A file name holds at most 255 bytes; a name made from a document name keeps
// room for a number ("-2"), ".pdf" and the temporary suffix of a replacement.
constexpr int kMaxNameBytes = 200;
constexpr int kNameTagLength = 8;
constexpr int kMaxPrintNumber = 100000;
constexpr int kTemporaryAttempts = 100;

struct AlignmentRow
{
    int formAlignment;
    Qt::Alignment painterAlignment;
};

constexpr AlignmentRow kAlignments[] = {
    {FormLabel::AlignLeftTop, Qt::AlignLeft | Qt::AlignTop},
    {FormLabel::AlignRightTop, Qt::AlignRight | Qt::AlignTop},
};

Qt::Alignment painterAlignment(int formAlignment)
{
    for (AlignmentRow const& row : kAlignments) {
        if (row.formAlignment == formAlignment)
            return row.painterAlignment;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The bytes of one character in UTF-8, and how many QChars it takes.
int utf8Width(QString const& text, int at, int* units)
{
    ushort const c = text.at(at).unicode();
    *units = 1;
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && QChar::isLowSurrogate(text.at(at + 1).unicode())) {
        *units = 2;
        return 4;
    }
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// A name too long for a file keeps its beginning and gets a short tag of the
// whole, so two long names that differ only at their end stay apart.
QString shortened(QString const& name)
{
    if (name.toUtf8().size() <= kMaxNameBytes)
        return name;
    QByteArray const tag
        = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(kNameTagLength);
    int const room = kMaxNameBytes - 1 - kNameTagLength;
    int bytes = 0;
    int end = 0;
    while (end < name.size()) {
        int units = 1;
        int const width = utf8Width(name, end, &units);
        if (bytes + width > room)
            break;
        bytes += width;
        end += units;
    }
    return name.left(end) + QLatin1Char('~') + QLatin1String(tag);
}

// Every byte to a new hidden file in the folder, synced; its path, or empty
// and the cause.
QByteArray writeTemporary(QString const& folder, QByteArray const& bytes, QString* cause)
{
    int fd = -1;
    int error = EEXIST;
    QByteArray path;
    for (int attempt = 0; fd < 0 && error == EEXIST && attempt < kTemporaryAttempts; ++attempt) {
        path = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".print-%1-%2.part")
                                                           .arg(QCoreApplication::applicationPid())
                                                           .arg(QRandomGenerator::global()->generate())));
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        error = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        *cause = errnoText(error);
        return QByteArray();
    }
    for (qint64 done = 0; error == 0 && done < bytes.size();) {
        ssize_t const written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0)
            done += written;
        else if (written == 0)
            error = ENOSPC;
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.constData());
        *cause = errnoText(error);
        return QByteArray();
    }
    return path;
}

// Gives the file the name unless something (a file, a link, a folder)
// already holds it: 0, or the errno (EEXIST: taken).
int renameNoReplace(QByteArray const& from, QByteArray const& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

void syncFolder(QString const& folder)
{
    int const fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString const PrintService::defaultPrinter = QStringLiteral("Printer");

PrintService::PrintService(QObject* parent)
    : QObject(parent), m_printer(defaultPrinter), m_outputDirectory(defaultOutputDirectory())
{
}

PrintService::~PrintService() = default;

// The document name becomes a file name: keep it inside the output folder.
QString PrintService::safeFileName(QString const& name)
{
    QString base = name;
    for (QChar& c : base) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("print");
    return shortened(base);
}

QString PrintService::pdfFileName(QString const& documentName)
{
    return safeFileName(documentName) + QStringLiteral(".pdf");
}

QString PrintService::defaultOutputDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("loncal-print"));
}

ModuleDependency const* PrintService::getDependencies() const
{
    static ModuleDependency const dependencies[] = {{nullptr, false}};
    return dependencies;
}

void PrintService::print(PrintRequest const& request)
{
    m_requests.append(request);
    // A real spooler answers later; the caller must not rely on a synchronous answer.
    // A response that is a QObject and goes away before the answer is not called.
    QPointer<QObject> const alive = dynamic_cast<QObject*>(request.response);
    bool const guarded = !alive.isNull();
    QTimer::singleShot(0, this, [this, request, alive, guarded]() {
        PrintRequest answered = request;
        if (guarded && alive.isNull())
            answered.response = nullptr;
        process(answered);
    });
}

void PrintService::process(PrintRequest const& request)
{
    if (m_forcedResult >= 0) {
        m_lastResult = m_forcedResult;
        m_forcedResult = -1;
        m_lastError.clear();
    } else {
        Form const form = request.response != nullptr ? request.response->createForm(request.name) : Form();
        m_lastError.clear();
        m_lastFile = printNew(form, m_outputDirectory, safeFileName(request.name), &m_lastError);
        m_lastResult = m_lastFile.isEmpty() ? kResultWriteFailed : ResultDone;
        // The module hands the print on under its document name (in printFinished).
        if (!m_lastFile.isEmpty())
            m_printedFiles.insert(request.name, m_lastFile);
    }
    if (request.response != nullptr)
        request.response->printFinished(request.name);
    emit printed(request.name, m_lastResult);
}

void PrintService::paintForm(QPainter& painter, Form const& form, double dotsPerMillimetre)
{
    for (FormLabel const& label : form.labels()) {
        QFont font = painter.font();
        font.setBold(label.bold());
        font.setPointSize(label.pointSize() > 0 ? label.pointSize() : 10);
        // Unshaped, so "ff" stays two letters and a PDF reader finds "Offset".
        font.setStyleStrategy(QFont::PreferNoShaping);
        painter.setFont(font);
        QRectF const rect(label.position().x * dotsPerMillimetre, label.position().y * dotsPerMillimetre,
                          label.size().width * dotsPerMillimetre, label.size().height * dotsPerMillimetre);
        painter.drawText(rect, static_cast<int>(painterAlignment(label.alignment())), label.text());
    }
}

bool PrintService::drawPdf(Form const& form, QIODevice* device)
{
    QPdfWriter writer(device);
    writer.setResolution(kResolution);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setPen(Qt::black);
    paintForm(painter, form, kResolution / kMillimetresPerInch);
    return painter.end();
}

// The page is drawn in memory and reaches the folder whole, under the first
// free name: an earlier print of the same document is never replaced, nor is
// whatever else holds the name (a link is not followed).
QString PrintService::printNew(Form const& form, QString const& folder, QString const& baseName, QString* error)
{
    QString const first = QDir(folder).filePath(baseName + QStringLiteral(".pdf"));
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        *error = AtomicFile::checkTarget(first);
        return QString();
    }
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    if (!drawPdf(form, &buffer)) {
        *error = QStringLiteral("cannot write %1: the PDF could not be drawn").arg(first);
        return QString();
    }
    QString cause;
    QByteArray const temporary = writeTemporary(folder, pdf, &cause);
    if (temporary.isEmpty()) {
        *error = QStringLiteral("cannot write %1: %2").arg(first, cause);
        return QString();
    }
    for (int number = 1; number <= kMaxPrintNumber; ++number) {
        QString const name = number == 1
            ? first
            : QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(baseName, QString::number(number)));
        int const failure = renameNoReplace(temporary, QFile::encodeName(name));
        if (failure == 0) {
            syncFolder(folder);
            return name;
        }
        if (failure != EEXIST) {
            ::unlink(temporary.constData());
            *error = QStringLiteral("cannot write %1: %2").arg(name, errnoText(failure));
            return QString();
        }
    }
    ::unlink(temporary.constData());
    *error = QStringLiteral("cannot write %1: every name up to number %2 is taken")
                 .arg(first, QString::number(kMaxPrintNumber));
    return QString();
}

// The PDF goes through an AtomicFile: a print that fails half way leaves no
// partial PDF, and an older file of that name stays whole.
bool PrintService::renderPdf(Form const& form, QString const& fileName, QString* error)
{
    AtomicFile file(fileName);
    // A folder that cannot be made is named by open().
    if (!fileName.isEmpty())
        QDir().mkpath(QFileInfo(fileName).absolutePath());
    bool written = file.open() && drawPdf(form, file.device());
    // A write that failed inside the painter shows here.
    if (written)
        written = file.commit();
    if (!written && error != nullptr) {
        *error = file.errorString().isEmpty()
                     ? QStringLiteral("cannot write %1: the PDF could not be drawn").arg(fileName)
                     : file.errorString();
    }
    return written;
}
