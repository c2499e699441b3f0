// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the metafile reader and draws what it makes of them.

#include "forms/metafile.h"
#include "forms/qt/qt.h"

#include <QImage>
#include <QPainter>

#include <cstdint>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto metafile = forms::Metafile::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!metafile.isEmpty()) {
        const auto size96 = metafile.sizeAt96Dpi();
        Check(metafile.bounds().width > 0 && metafile.bounds().height > 0 && metafile.unitsPerInch() > 0);
        Check(size96.width >= 1 && size96.height >= 1 && size96.width <= 8192 && size96.height <= 8192);
    }

    // Whatever the picture holds, nothing lands outside the rectangle it is drawn into.
    QImage image(48, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRect target(8, 6, 32, 28);
    {
        QPainter painter(&image);
        forms::DrawMetafile(painter, metafile, target);
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            Check(target.contains(x, y) || image.pixel(x, y) == 0);
    return 0;
}
