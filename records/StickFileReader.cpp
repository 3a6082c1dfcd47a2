#include "records/StickFileReader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <algorithm>
#include <new>

namespace {

struct ByteOrderMark
{
    char const* bytes;
    int length;
    char const* codec;
};

// Longest first: the UTF-32 little-endian mark begins with UTF-16's.
constexpr ByteOrderMark kMarks[] = {
    {"\xFF\xFE\x00\x00", 4, "UTF-32LE"},
    {"\x00\x00\xFE\xFF", 4, "UTF-32BE"},
    {"\xEF\xBB\xBF", 3, "UTF-8"},
    {"\xFF\xFE", 2, "UTF-16LE"},
    {"\xFE\xFF", 2, "UTF-16BE"},
};

// Without a mark, the first characters "<?" tell a 16- or 32-bit encoding apart.
constexpr ByteOrderMark kDeclarationStarts[] = {
    {"<\x00\x00\x00?\x00\x00\x00", 8, "UTF-32LE"},
    {"\x00\x00\x00<\x00\x00\x00?", 8, "UTF-32BE"},
    {"<\x00?\x00", 4, "UTF-16LE"},
    {"\x00<\x00?", 4, "UTF-16BE"},
};

// Enough of a file's beginning for a mark and an XML declaration.
constexpr int kHeadBytes = 1024;
// Decoded a piece at a time: only the text grows with the file.
constexpr int kChunkBytes = 64 * 1024;

bool startsWith(QByteArray const& bytes, ByteOrderMark const& mark)
{
    return bytes.startsWith(QByteArray::fromRawData(mark.bytes, mark.length));
}

// The encoding named in an XML declaration written in an ASCII-compatible encoding.
QByteArray declaredEncoding(QByteArray const& head)
{
    if (!head.startsWith("<?xml"))
        return QByteArray();
    int const end = head.indexOf("?>");
    QString const declaration = QString::fromLatin1(head.left(end < 0 ? 200 : end));
    QRegularExpressionMatch const match
        = QRegularExpression(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']")).match(declaration);
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// The codec's name for a file that begins with head, and the bytes of its mark.
QByteArray encodingOf(QByteArray const& head, int* skip)
{
    *skip = 0;
    for (ByteOrderMark const& mark : kMarks) {
        if (startsWith(head, mark)) {
            *skip = mark.length;
            return mark.codec;
        }
    }
    for (ByteOrderMark const& start : kDeclarationStarts) {
        if (startsWith(head, start))
            return start.codec;
    }
    QByteArray const declared = declaredEncoding(head);
    return declared.isEmpty() ? QByteArray("UTF-8") : declared;
}

bool isWide(QTextCodec const* codec)
{
    // UTF-16, UTF-16BE, UTF-16LE, UTF-32, UTF-32BE, UTF-32LE
    int const mib = codec->mibEnum();
    return (mib >= 1013 && mib <= 1015) || (mib >= 1017 && mib <= 1019);
}

// The file's text; false with the cause (without the file's name).
bool decode(QFile& file, QString* text, QString* cause)
{
    int skip = 0;
    QByteArray const name = encodingOf(file.peek(kHeadBytes), &skip);
    QTextCodec* codec = QTextCodec::codecForName(name);
    if (codec == nullptr) {
        *cause = StickFileReader::tr("names an encoding this reader does not know (%1)").arg(QString::fromLatin1(name));
        return false;
    }
    if (skip > 0 && file.read(skip).size() != skip) {
        *cause = StickFileReader::tr("cannot be read: %1").arg(file.errorString());
        return false;
    }

    qint64 const size = file.size() - skip;
    QString decoded;
    // Never more characters than bytes, nor than half the bytes in a wide encoding.
    decoded.reserve(int(std::min(isWide(codec) ? size / 2 + 1 : size + 1, StickFileReader::MaxBytes + 1)));
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    qint64 got = 0;
    while ((got = file.read(chunk.data(), chunk.size())) > 0) {
        total += got;
        if (total > StickFileReader::MaxBytes) {
            *cause = StickFileReader::tr("is too large to be a calibration file");
            return false;
        }
        decoded += codec->toUnicode(chunk.constData(), int(got), &state);
    }
    if (got < 0) {
        *cause = StickFileReader::tr("cannot be read: %1").arg(file.errorString());
        return false;
    }
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        *cause = StickFileReader::tr("is not valid %1 text").arg(QString::fromLatin1(codec->name()));
        return false;
    }
    *text = decoded;
    return true;
}

} // namespace

bool StickFileReader::read(QString const& path, QString* text, QString* error)
{
    QFileInfo const info(path);
    if (!info.exists()) {
        *error = tr("cannot read %1: no such file").arg(path);
        return false;
    }
    // A FIFO or a device would block the reader or never end.
    if (!info.isFile()) {
        *error = tr("cannot read %1: not a regular file").arg(path);
        return false;
    }
    if (info.size() > MaxBytes) {
        *error = tr("%1 is too large to be a calibration file").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QString cause;
    try {
        if (decode(file, text, &cause))
            return true;
    } catch (std::bad_alloc const&) {
        cause = tr("does not fit in the memory left to read it (%1 bytes)").arg(info.size());
    }
    *error = tr("%1 %2", "a file and why it cannot be read").arg(path, cause);
    return false;
}
