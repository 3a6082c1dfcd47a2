/*
 * Renders an SVG file into an ARGB image of a requested size, optionally tinted with one colour
 * and centred to keep its proportions. Results go into a process-wide cache keyed by path, rounded
 * sizes, colour and aspect flag. Sizes are checked before the cache lookup. The file check and
 * rendering happen only on a miss. An image is stored only when the caller asks for caching.
 */
#include "SvgLoader.h"

#include <QCache>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace svgLoader {

namespace {

// Larger requests are a caller's mistake; refusing them keeps a bad size from
// allocating gigabytes.
constexpr int kMaxSide = 4096;

// The cache and its mutex live together so every lookup and insert locks the same mutex; with the
// default cost of 1 per entry, at most 64 images are held.
struct ImageCache
{
    QMutex mutex;
    QCache<QString, QImage> images{64};
};

// Function-local static: built on first use, with initialisation that C++ makes thread-safe.
ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

// Returns 0 for "not given" (NaN, infinite or below 1), -1 for too large, else the rounded side:
// 23.6 gives 24, 0.5 gives 0, 5000 gives -1.
int requestedSide(double side)
{
    if (!std::isfinite(side) || side < 1.0)
        return 0;
    if (side > kMaxSide)
        return -1;
    return static_cast<int>(std::lround(side));
}

} // namespace

QImage SVG::loadImage(QString const& path, double width, double height, int mode, QColor color, bool keepAspect,
                      bool cache)
{
    Q_UNUSED(mode) // one rendering mode in this toolkit

    const int requestedWidth = requestedSide(width);
    const int requestedHeight = requestedSide(height);
    if (requestedWidth < 0 || requestedHeight < 0)
        return QImage();

    // The key uses the rounded sizes, so 23.6 and 24.2 share one entry; an invalid colour adds an
    // empty field.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(path, QString::number(requestedWidth), QString::number(requestedHeight),
                                color.isValid() ? color.name(QColor::HexArgb) : QString(), QString::number(keepAspect));
    if (cache) {
        QMutexLocker lock(&imageCache().mutex);
        // The image is copied out while the lock is held, since another thread could evict the
        // entry once it is released.
        if (QImage* hit = imageCache().images.object(key))
            return *hit;
    }

    // Checked first: a missing file is an expected answer, not a warning.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();

    QSize own = renderer.defaultSize();
    if (own.isEmpty())
        own = renderer.viewBox().size();
    if (own.isEmpty())
        return QImage();

    // A missing side follows the given one in the file's proportions.
    QSize size = own;
    // With own size 200x100 and only width 50, height is 50*100/200 = 25; integer division can
    // reach 0, which qMax lifts to 1.
    if (requestedWidth > 0 && requestedHeight > 0)
        size = QSize(requestedWidth, requestedHeight);
    else if (requestedWidth > 0)
        size = QSize(requestedWidth, qMax(1, requestedWidth * own.height() / own.width()));
    else if (requestedHeight > 0)
        size = QSize(qMax(1, requestedHeight * own.width() / own.height()), requestedHeight);
    // A derived side can pass the limit even when the given one did not: own 10x1000 at width 100
    // gives height 10000, which is refused.
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return QImage();

    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF target(QPointF(0, 0), QSizeF(size));
        // Own 200x100 drawn into 100x100 fits as 100x50, placed at y = 25.
        if (keepAspect) {
            const QSizeF fitted = QSizeF(own).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                            fitted);
        }
        renderer.render(&painter, target);
        if (color.isValid()) {
            // Keep the drawn shape, take the colour: the toolkit's monochrome icons.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            // SourceIn keeps the alpha of what was drawn and replaces its colour.
            painter.fillRect(image.rect(), color);
        }
    }

    // The painter's scope has ended, so the image is finished before the cache takes ownership of
    // its heap copy.
    if (cache) {
        QMutexLocker lock(&imageCache().mutex);
        imageCache().images.insert(key, new QImage(image));
    }
    return image;
}

} // namespace svgLoader
