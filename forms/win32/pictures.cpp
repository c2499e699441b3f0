// SPDX-License-Identifier: MIT
// Pictures decoded by the system's own codecs (WIC) from the program's resources, drawn with
// GDI.
#include "forms/peer.h"
#include "forms/win32/win32.h"

#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using forms::Com;

void InitializeCom()
{
    static const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)result; // a thread that already has another apartment works as well
}

IWICImagingFactory* Wic()
{
    static IWICImagingFactory* factory = [] {
        InitializeCom();
        IWICImagingFactory* f = nullptr;
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(&f));
        return f;
    }();
    return factory;
}

// A 32-bit top-down DIB section with premultiplied alpha.
struct Bitmap {
    HBITMAP handle = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!handle)
            throw Exception("Out of memory for a picture");
        pixels = static_cast<uint32_t*>(bits);
    }
    Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }
    Bitmap& operator=(Bitmap&& other) noexcept
    {
        std::swap(handle, other.handle);
        std::swap(pixels, other.pixels);
        std::swap(width, other.width);
        std::swap(height, other.height);
        return *this;
    }
    ~Bitmap()
    {
        if (handle)
            DeleteObject(handle);
    }
    size_t count() const { return size_t(width) * size_t(height); }
};


Bitmap CopyPixels(IWICBitmapSource* source, const GUID& format, const String& name)
{
    UINT w = 0, h = 0;
    Com<IWICFormatConverter> converter;
    if (FAILED(source->GetSize(&w, &h)) || w == 0 || h == 0 || w > 16384 || h > 16384
        || FAILED(Wic()->CreateFormatConverter(&converter.p))
        || FAILED(converter->Initialize(source, format, WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom)))
        throw Exception("Invalid picture " + name);
    Bitmap bitmap{int(w), int(h)};
    if (FAILED(converter->CopyPixels(nullptr, w * 4, UINT(bitmap.count() * 4), reinterpret_cast<BYTE*>(bitmap.pixels))))
        throw Exception("Invalid picture " + name);
    return bitmap;
}

// from resampled to width by height: each pixel the average of the pixels it covers, each
// weighted by how much of it it covers, in premultiplied colours so that a see-through edge
// blends as it should. (The system's scaler is not used: Wine's draws the nearest pixel.)
Bitmap Resampled(const Bitmap& from, int width, int height)
{
    Bitmap to{width, height};
    const double sx = double(from.width) / width, sy = double(from.height) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[4] = {}, area = 0;
            for (int j = int(y0); j < y1 && j < from.height; ++j) {
                const double h = std::min(y1, j + 1.0) - std::max(y0, double(j));
                for (int i = int(x0); i < x1 && i < from.width; ++i) {
                    const double w = (std::min(x1, i + 1.0) - std::max(x0, double(i))) * h;
                    const uint32_t p = from.pixels[size_t(j) * size_t(from.width) + size_t(i)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * double((p >> (8 * c)) & 0xFF);
                    area += w;
                }
            }
            uint32_t q = 0;
            for (int c = 0; c < 4; ++c)
                q |= uint32_t(std::lround(sum[c] / area)) << (8 * c);
            to.pixels[size_t(y) * size_t(width) + size_t(x)] = q;
        }
    }
    return to;
}

} // namespace

// A decoded bitmap, JPEG or PNG. A bitmap's colour at its bottom-left corner is see-through.
struct forms::peer::Raster {
    Bitmap image;
    Bitmap keyed;         // a bitmap (BMP) with its key colour see-through
    bool alpha = false;   // the image itself has see-through pixels (a PNG)
    String twinName;      // the picture with twice the pixels, if one is embedded
    mutable std::shared_ptr<const Raster> twin; // decoded when a window scaled up first draws it
    // Resampled to the sizes a scaled window draws it at, by whether keyed, width and height.
    mutable std::map<std::tuple<bool, int, int>, Bitmap> resampled;
};

namespace {
forms::peer::Raster DecodeRaster(const BYTE* bytes, DWORD size, const String& name)
{
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    if (!Wic() || FAILED(Wic()->CreateStream(&stream.p)) || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), size))
        || FAILED(Wic()->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnLoad, &decoder.p))
        || FAILED(decoder->GetFrame(0, &frame.p)))
        throw Exception("Invalid picture " + name);
    forms::peer::Raster raster;
    raster.image = CopyPixels(frame.p, GUID_WICPixelFormat32bppPBGRA, name);
    const uint32_t* pixels = raster.image.pixels;
    raster.alpha = std::any_of(pixels, pixels + raster.image.count(), [](uint32_t p) { return p >> 24 != 0xFF; });
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        raster.keyed = Bitmap(raster.image.width, raster.image.height);
        const uint32_t key = pixels[size_t(raster.image.height - 1) * size_t(raster.image.width)];
        std::transform(pixels, pixels + raster.image.count(), raster.keyed.pixels,
                       [key](uint32_t p) { return p == key ? 0u : p; });
    }
    return raster;
}

} // namespace

namespace forms::peer {

// Embedded as RCDATA named by the file's name.
std::string EmbeddedBytes(const String& name)
{
    HRSRC found = FindResourceW(nullptr, Wide(name).c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return bytes ? std::string(bytes, SizeofResource(nullptr, found)) : std::string();
}

// "board.jpg" -> "board@2x.jpg"
String TwinName(const String& name)
{
    const size_t dot = name.rfind('.');
    return dot == String::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
}

std::shared_ptr<const Raster> Decode(const String& name, const std::string& bytes)
{
    auto raster = std::make_shared<Raster>(
        DecodeRaster(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), name));
    if (FindResourceW(nullptr, Wide(TwinName(name)).c_str(), MAKEINTRESOURCEW(10)))
        raster->twinName = TwinName(name);
    return raster;
}

Size RasterSize(const Raster& raster) { return {raster.image.width, raster.image.height}; }

} // namespace forms::peer

namespace forms {

namespace {
// A window scaled up draws the twin, which has the pixels the scale asks for.
const peer::Raster& ForScale(const peer::Raster& raster, bool scaledUp)
{
    if (!scaledUp || raster.twinName.empty())
        return raster;
    if (!raster.twin) {
        const std::string bytes = peer::EmbeddedBytes(raster.twinName);
        raster.twin = std::make_shared<const peer::Raster>(
            DecodeRaster(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), raster.twinName));
    }
    return *raster.twin;
}

// bitmap at at, one pixel for one, blended where it is see-through.
void DrawOneToOne(HDC dc, POINT at, const Bitmap& bitmap, bool blended)
{
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap.handle);
    if (blended) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, at.x, at.y, bitmap.width, bitmap.height, source, 0, 0, bitmap.width, bitmap.height, blend);
    } else {
        BitBlt(dc, at.x, at.y, bitmap.width, bitmap.height, source, 0, 0, SRCCOPY);
    }
    SelectObject(source, old);
    DeleteDC(source);
}
} // namespace

void DrawPicture(HDC dc, const TPicture& picture, const RECT& target, bool transparent)
{
    const TPicture::Data* data = picture.data();
    if (!data)
        return;
    if (!data->metafile.isEmpty()) {
        DrawMetafile(dc, data->metafile, target);
        return;
    }
    if (!data->raster)
        return;
    XFORM transform{};
    GetWorldTransform(dc, &transform);
    const peer::Raster& raster = ForScale(*data->raster, transform.eM11 > 1.0f);
    const bool keyed = transparent && raster.keyed.handle;
    const Bitmap& bitmap = keyed ? raster.keyed : raster.image;
    if (!bitmap.handle)
        return;
    const int w = int(target.right - target.left), h = int(target.bottom - target.top);
    // A window scaled up draws the picture resampled to the pixels it covers, one to one.
    POINT corners[2] = {{target.left, target.top}, {target.right, target.bottom}};
    LPtoDP(dc, corners, 2);
    const int deviceWidth = corners[1].x - corners[0].x, deviceHeight = corners[1].y - corners[0].y;
    if (transform.eM11 != 1.0f && deviceWidth > 0 && deviceHeight > 0
        && (deviceWidth != bitmap.width || deviceHeight != bitmap.height)) {
        Bitmap& sized = raster.resampled[{keyed, deviceWidth, deviceHeight}];
        if (!sized.handle)
            sized = Resampled(bitmap, deviceWidth, deviceHeight);
        const int saved = InDevicePixels(dc);
        DrawOneToOne(dc, corners[0], sized, keyed || raster.alpha);
        RestoreDC(dc, saved);
        return;
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap.handle);
    if (keyed || raster.alpha) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, target.left, target.top, w, h, source, 0, 0, bitmap.width, bitmap.height, blend);
    } else if (w == bitmap.width && h == bitmap.height) {
        BitBlt(dc, target.left, target.top, w, h, source, 0, 0, SRCCOPY); // one pixel for one is a copy
    } else {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, target.left, target.top, w, h, source, 0, 0, bitmap.width, bitmap.height, SRCCOPY);
    }
    SelectObject(source, old);
    DeleteDC(source);
}

HICON PictureIcon(const TPicture& picture, int width, int height)
{
    const TPicture::Data* data = picture.data();
    if (!data || !data->raster)
        return nullptr;
    const Bitmap& from = data->raster->keyed.handle ? data->raster->keyed : data->raster->image;
    const Bitmap colour = Resampled(from, width, height);
    for (uint32_t& p : std::span(colour.pixels, colour.count())) { // an icon's colours are not premultiplied
        const uint32_t alpha = p >> 24;
        if (alpha && alpha < 255) {
            uint32_t straight = alpha << 24;
            for (int c = 0; c < 3; ++c)
                straight |= std::min(255u, ((p >> (8 * c)) & 0xFF) * 255 / alpha) << (8 * c);
            p = straight;
        }
    }
    const std::vector<BYTE> maskBits(size_t((width + 15) / 16 * 2) * size_t(height), 0);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour.handle};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    return icon;
}

} // namespace forms

namespace forms {
// A glyph's dark opaque pixels as the black of a monochrome bitmap, the rest white.
HBITMAP GlyphShape(const TPicture& glyph, int width, int height)
{
    const TPicture::Data* data = glyph.data();
    if (!data || !data->raster || width <= 0 || height <= 0)
        return nullptr;
    const peer::Raster& raster = ForScale(*data->raster, width > data->raster->image.width);
    const Bitmap& picture = raster.keyed.handle ? raster.keyed : raster.image;
    Bitmap resampled;
    if (picture.width != width || picture.height != height)
        resampled = Resampled(picture, width, height);
    const Bitmap& from = resampled.handle ? resampled : picture;
    const size_t stride = size_t((from.width + 15) / 16 * 2);
    std::vector<BYTE> bits(stride * size_t(from.height), 0xFF);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x) {
            const uint32_t p = from.pixels[size_t(y) * size_t(from.width) + size_t(x)];
            const unsigned a = p >> 24, grey = ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
            if (a >= 128 && grey * 255 < 128 * a) // premultiplied: the colour is grey / a
                bits[size_t(y) * stride + size_t(x / 8)] &= BYTE(~(0x80 >> (x % 8)));
        }
    return CreateBitmap(from.width, from.height, 1, 1, bits.data());
}
} // namespace forms
