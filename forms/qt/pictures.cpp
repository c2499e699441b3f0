// SPDX-License-Identifier: MIT
// Pictures through Qt's image readers, from Qt's resource system, each with its twin of twice
// the pixels for displays with more pixels to the point.
#include "forms/peer.h"
#include "forms/qt/qt.h"

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>

using forms::Text;

namespace {
// A decoded bitmap or JPEG. A bitmap's colour at its bottom-left corner is see-through.
struct Image {
    bool bitmap = false;
    QPixmap pixmap;
    QPixmap keyed;   // the bitmap with its key colour see-through
};

// A null pixmap when the bytes are no picture.
Image DecodeImage(const QByteArray& bytes)
{
    Image raster;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return raster;
    raster.bitmap = bytes.startsWith("BM");
    raster.pixmap = QPixmap::fromImage(image);
    if (raster.bitmap) {
        QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = keyed.pixel(0, keyed.height() - 1);
        for (int y = 0; y < keyed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
        raster.keyed = QPixmap::fromImage(keyed);
    }
    return raster;
}

// "board.jpg" -> "board@2x.jpg": the picture drawn with twice the pixels each way.
QString TwinName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name + "@2x" : name.left(dot) + "@2x" + name.mid(dot);
}
} // namespace

struct forms::peer::Raster {
    Image image;             // decoded once
    QString twin;            // the picture with twice the pixels, if embedded
    mutable Image twinImage; // decoded when a display with more than one pixel to the point draws it
};

std::string forms::peer::EmbeddedBytes(const String& name)
{
    QFile file(":/assets/" + Text(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::shared_ptr<const forms::peer::Raster> forms::peer::Decode(const String& name, const std::string& bytes)
{
    auto raster = std::make_shared<Raster>();
    raster->image = DecodeImage(QByteArray::fromStdString(bytes));
    if (raster->image.pixmap.isNull())
        throw Exception("Invalid picture " + name);
    // The twin's header is checked now; its pixels are decoded only if a display needs them.
    QImageReader twin(":/assets/" + TwinName(Text(name)));
    if (twin.canRead()) {
        if (twin.size() != 2 * raster->image.pixmap.size() || (twin.format() == "bmp") != raster->image.bitmap)
            throw Exception("Invalid picture " + name);
        raster->twin = twin.fileName();
    }
    return raster;
}

forms::peer::Size forms::peer::RasterSize(const Raster& raster)
{
    return {int(raster.image.pixmap.width()), int(raster.image.pixmap.height())};
}

namespace {
// The twin with twice the pixels, decoded on first use; null if there is none.
const Image* Twin(const forms::peer::Raster& raster)
{
    if (raster.twin.isEmpty())
        return nullptr;
    if (raster.twinImage.pixmap.isNull()) {
        QFile file(raster.twin);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        raster.twinImage = DecodeImage(file.readAll());
        if (raster.twinImage.pixmap.isNull())
            return nullptr;
        raster.twinImage.pixmap.setDevicePixelRatio(2);
        raster.twinImage.keyed.setDevicePixelRatio(2);
    }
    return &raster.twinImage;
}

// The picture, or its twin with twice the pixels when the display has more than one pixel to
// the point and the twin is embedded.
QPixmap PicturePixmap(const TPicture& picture, bool transparent, qreal devicePixelRatio)
{
    const TPicture::Data* data = picture.data();
    if (!data || !data->raster)
        return {};
    const Image* twin = devicePixelRatio > 1 ? Twin(*data->raster) : nullptr;
    const Image& image = twin ? *twin : data->raster->image;
    return transparent && image.bitmap ? image.keyed : image.pixmap;
}
} // namespace

namespace forms {

QIcon PictureIcon(const TPicture& picture)
{
    QIcon icon(PicturePixmap(picture, true, 1));
    if (const TPicture::Data* data = picture.data(); data && data->raster && Twin(*data->raster))
        icon.addPixmap(PicturePixmap(picture, true, 2));
    return icon;
}

void DrawPicture(QPainter& painter, const TPicture& picture, const QRect& target, bool transparent)
{
    const TPicture::Data* data = picture.data();
    if (!data)
        return;
    if (!data->metafile.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        DrawMetafile(painter, data->metafile, target);
    } else {
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QPixmap pixmap = PicturePixmap(picture, transparent, ratio);
        // Smoothed where the display's scale factor still enlarges it: by other than the
        // twin's two, or by any factor where there is no twin. One pixel for one is a copy.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, pixmap.devicePixelRatio() != ratio || pixmap.deviceIndependentSize() != target.size());
        painter.drawPixmap(target, pixmap);
    }
}

} // namespace forms

