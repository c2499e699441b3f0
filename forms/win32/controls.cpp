// SPDX-License-Identifier: MIT
#include "forms/controls.h"

#include "forms/codepage.h"
#include "forms/win32/win32.h"

#include <oleacc.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

// A window is drawn with what lies below it: images, bevels and labels (GraphicClass) have
// windows of their own, for their place in the window and for screen readers, and each draws
// the whole scene in its rectangle: the window's colour, then every image, bevel and label
// there in the order they were made. So a later one stands above an earlier one, and a ball
// is drawn over the board, whichever window the system paints. Buttons, boxes and the grid
// are opaque and stand above them all.

namespace {

const wchar_t ControlProperty[] = L"Forms.Control";

// A COM pointer released when it goes.
template <class T> struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
};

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

// The window's own setting: on a hidden form IsWindowVisible says no even when it is set.
bool Shown(HWND window) { return GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE; }

bool IsGraphic(HWND window)
{
    wchar_t name[32];
    return GetClassNameW(window, name, 32) && wcscmp(name, forms::GraphicClass) == 0;
}

// The window's rectangle in its parent's client area.
RECT RectInParent(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Everything drawn in that rectangle of the parent is drawn anew: the parent's own ground
// and every child there.
void RedrawScene(HWND parent, const RECT& area)
{
    RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Redraw(HWND window)
{
    if (!window)
        return;
    if (IsGraphic(window))
        RedrawScene(GetParent(window), RectInParent(window));
    else
        InvalidateRect(window, nullptr, TRUE);
}

} // namespace

// ---- Colours and fonts ----

namespace forms {

COLORREF ColorRef(TColor color)
{
    if (uint32_t(color) >> 24 == 0x80)
        return GetSysColor(int(color & 0xFF));
    return COLORREF(color & 0xFFFFFF);
}

HFONT FontHandle(const TFont& font)
{
    static std::map<std::tuple<String, int, unsigned>, HFONT> fonts;
    HFONT& handle = fonts[{font.Name(), font.Size(), font.Style()}];
    if (!handle) {
        LOGFONTW f{};
        f.lfHeight = -int(std::lround(font.Size() * 96.0 / 72.0)); // the character's height in pixels
        f.lfWeight = font.Style() & fsBold ? FW_BOLD : FW_NORMAL;
        f.lfItalic = font.Style() & fsItalic ? TRUE : FALSE;
        f.lfUnderline = font.Style() & fsUnderline ? TRUE : FALSE;
        f.lfStrikeOut = font.Style() & fsStrikeOut ? TRUE : FALSE;
        // Cyrillic: a face without it (the Western "MS Sans Serif") is passed over for its
        // Cyrillic variant.
        f.lfCharSet = font.Name() == "Symbol" ? SYMBOL_CHARSET : RUSSIAN_CHARSET;
        wcsncpy(f.lfFaceName, Wide(font.Name()).c_str(), LF_FACESIZE - 1);
        handle = CreateFontIndirectW(&f);
    }
    return handle;
}

TControl* ControlOf(HWND window)
{
    return window ? static_cast<TControl*>(GetPropW(window, ControlProperty)) : nullptr;
}

} // namespace forms

// ---- TPicture ----

namespace {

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

// A decoded bitmap, JPEG or PNG. A bitmap's colour at its bottom-left corner is see-through.
struct Raster {
    Bitmap image;
    Bitmap keyed;         // a bitmap (BMP) with its key colour see-through
    bool alpha = false;   // the image itself has see-through pixels (a PNG)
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

// Decoded by the system's own codecs (WIC).
Raster Decode(const BYTE* bytes, DWORD size, const String& name)
{
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    if (!Wic() || FAILED(Wic()->CreateStream(&stream.p)) || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), size))
        || FAILED(Wic()->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnLoad, &decoder.p))
        || FAILED(decoder->GetFrame(0, &frame.p)))
        throw Exception("Invalid picture " + name);
    Raster raster;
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

struct TPicture::Data {
    Raster raster; // decoded once
    forms::Metafile metafile;
};

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::LoadFromResource(const String& name)
{
    // Embedded as RCDATA named by the file's name.
    HRSRC found = FindResourceW(nullptr, forms::Wide(name).c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        throw Exception("Cannot open picture " + name);
    const DWORD size = SizeofResource(nullptr, found);

    auto data = std::make_shared<Data>();
    if (size >= 4 && std::memcmp(bytes, "\xD7\xCD\xC6\x9A", 4) == 0)
        data->metafile = forms::Metafile::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes), size));
    else
        data->raster = Decode(bytes, size, name);
    data_ = std::move(data);
    if (OnChange)
        OnChange();
}

bool TPicture::Empty() const { return !data_ || (!data_->raster.image.handle && data_->metafile.isEmpty()); }
bool TPicture::IsMetafile() const { return data_ && !data_->metafile.isEmpty(); }

int TPicture::Width() const
{
    if (!data_)
        return 0;
    return IsMetafile() ? data_->metafile.sizeAt96Dpi().width : data_->raster.image.width;
}

int TPicture::Height() const
{
    if (!data_)
        return 0;
    return IsMetafile() ? data_->metafile.sizeAt96Dpi().height : data_->raster.image.height;
}

namespace forms {

void DrawPicture(HDC dc, const TPicture& picture, const RECT& target, bool transparent)
{
    const TPicture::Data* data = picture.data();
    if (!data)
        return;
    if (!data->metafile.isEmpty()) {
        DrawMetafile(dc, data->metafile, target);
        return;
    }
    const Raster& raster = data->raster;
    const bool keyed = transparent && raster.keyed.handle;
    const Bitmap& bitmap = keyed ? raster.keyed : raster.image;
    if (!bitmap.handle)
        return;
    const int w = int(target.right - target.left), h = int(target.bottom - target.top);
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
    if (!data || !data->raster.image.handle || !Wic())
        return nullptr;
    const Bitmap& from = data->raster.keyed.handle ? data->raster.keyed : data->raster.image;
    // Scaled with the system's filter; an icon's colours are not premultiplied.
    Com<IWICBitmap> source;
    Com<IWICBitmapScaler> scaler;
    if (FAILED(Wic()->CreateBitmapFromMemory(UINT(from.width), UINT(from.height), GUID_WICPixelFormat32bppPBGRA,
                                             UINT(from.width * 4), UINT(from.count() * 4),
                                             reinterpret_cast<BYTE*>(from.pixels), &source.p))
        || FAILED(Wic()->CreateBitmapScaler(&scaler.p))
        || FAILED(scaler->Initialize(source.p, UINT(width), UINT(height), WICBitmapInterpolationModeFant)))
        return nullptr;
    const Bitmap colour = CopyPixels(scaler.p, GUID_WICPixelFormat32bppBGRA, "icon");
    const std::vector<BYTE> maskBits(size_t((width + 15) / 16 * 2) * size_t(height), 0);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour.handle};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    return icon;
}

} // namespace forms

namespace {
// A glyph's dark opaque pixels as the black of a monochrome bitmap, the rest white.
HBITMAP GlyphShape(const TPicture& glyph)
{
    const TPicture::Data* data = glyph.data();
    if (!data || !data->raster.image.handle)
        return nullptr;
    const Bitmap& from = data->raster.keyed.handle ? data->raster.keyed : data->raster.image;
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
} // namespace

// ---- Control windows ----

namespace {

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) // both ends drawn
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1 + (x1 > x0), y1 + (y1 > y0));
}

// A label's text in the Symbol font: its Windows-1251 bytes, drawn as that font's characters.
bool IsSymbol(const TLabel& label) { return label.Font()->Name() == "Symbol"; }

// Draws, or with DT_CALCRECT measures, the label's text.
void LabelText(const TLabel& label, HDC dc, RECT& r, UINT format)
{
    HGDIOBJ old = SelectObject(dc, forms::FontHandle(*label.Font()));
    format |= DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS | (label.WordWrap() ? DT_WORDBREAK : 0);
    if (IsSymbol(label)) {
        const std::string bytes = AnsiFromUtf8(label.Caption());
        DrawTextA(dc, bytes.data(), int(bytes.size()), &r, format);
    } else {
        const std::wstring text = forms::Wide(label.Caption());
        DrawTextW(dc, text.data(), int(text.size()), &r, format);
    }
    SelectObject(dc, old);
}

} // namespace

class ImageWidget {
public:
    static void Paint(const TImage& image, HDC dc)
    {
        const TPicture& picture = image.picture_;
        const RECT target = image.stretch_ ? RECT{0, 0, image.Width(), image.Height()}
                                           : RECT{0, 0, picture.Width(), picture.Height()};
        forms::DrawPicture(dc, picture, target, image.transparent_);
    }
};

namespace {

void PaintBevel(const TBevel& bevel, HDC dc)
{
    COLORREF dark = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (bevel.Style() == bsRaised)
        std::swap(dark, light);
    const int w = bevel.Width(), h = bevel.Height();
    HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (bevel.Shape() == bsFrame) {
        // A sunken outline: a light rectangle with a dark one drawn one pixel up and left.
        SetDCPenColor(dc, light);
        Rectangle(dc, 1, 1, w, h);
        SetDCPenColor(dc, dark);
        Rectangle(dc, 0, 0, w - 1, h - 1);
    } else {
        SetDCPenColor(dc, dark);
        Line(dc, 0, 0, w - 1, 0);
        Line(dc, 0, 0, 0, h - 1);
        SetDCPenColor(dc, light);
        Line(dc, 0, h - 1, w - 1, h - 1);
        Line(dc, w - 1, 0, w - 1, h - 1);
    }
    SelectObject(dc, old);
}

void PaintLabel(const TLabel& label, HDC dc)
{
    RECT r{0, 0, label.Width(), label.Height()};
    if (!label.Transparent() && label.Parent())
        Fill(dc, r, forms::ColorRef(label.Parent()->Color()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, forms::ColorRef(label.Font()->Color()));
    LabelText(label, dc, r, 0);
}

void PaintGraphic(TControl* control, HDC dc)
{
    if (auto* image = dynamic_cast<TImage*>(control))
        ImageWidget::Paint(*image, dc);
    else if (auto* bevel = dynamic_cast<TBevel*>(control))
        PaintBevel(*bevel, dc);
    else if (auto* label = dynamic_cast<TLabel*>(control))
        PaintLabel(*label, dc);
}

// Draws into dc, whose origin is the window's top-left corner, the scene in area (window
// coordinates): the parent's colour and every image, bevel and label there, earliest first.
void PaintScene(HWND window, HDC dc, const RECT& area)
{
    HWND parent = GetParent(window);
    const RECT own = RectInParent(window);
    RECT sceneArea = area;
    OffsetRect(&sceneArea, own.left, own.top);
    if (auto* form = dynamic_cast<TForm*>(forms::ControlOf(parent)))
        Fill(dc, area, forms::ColorRef(form->Color()));

    // The child windows' ids are their creation order.
    std::vector<std::pair<LONG_PTR, HWND>> graphics;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r = RectInParent(child), overlap;
        if (IsWindowVisible(child) && IsGraphic(child) && IntersectRect(&overlap, &r, &sceneArea))
            graphics.emplace_back(GetWindowLongPtrW(child, GWLP_ID), child);
    }
    std::sort(graphics.begin(), graphics.end());
    for (const auto& [id, child] : graphics) {
        TControl* control = forms::ControlOf(child);
        if (!control)
            continue;
        const RECT r = RectInParent(child);
        const int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, r.left - own.left, r.top - own.top, nullptr);
        IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
        PaintGraphic(control, dc);
        RestoreDC(dc, saved);
    }
}

// Paints the part to update off screen first, so that a moving ball does not flicker.
template <class Painter> void PaintBuffered(HWND window, Painter paint)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    const RECT& r = ps.rcPaint;
    if (r.right > r.left && r.bottom > r.top) {
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right - r.left, r.bottom - r.top);
        HGDIOBJ old = SelectObject(buffer, bitmap);
        SetViewportOrgEx(buffer, -r.left, -r.top, nullptr);
        paint(buffer, r);
        SetViewportOrgEx(buffer, 0, 0, nullptr);
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
        DeleteObject(bitmap);
        DeleteDC(buffer);
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK GraphicProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                return object;
            break;
        case WM_NCHITTEST:
            return HTTRANSPARENT; // the mouse goes to what lies below
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintBuffered(window, [window](HDC dc, const RECT& area) { PaintScene(window, dc, area); });
            return 0;
        }
    } catch (...) {
        // Nothing may cross the system's frames; a picture that fails to draw stays blank.
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                return object;
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintBuffered(window, [window](HDC dc, const RECT&) {
                if (auto* grid = dynamic_cast<TStringGrid*>(forms::ControlOf(window))) {
                    RECT client;
                    GetClientRect(window, &client);
                    GridWidget::Paint(*grid, dc, client);
                }
            });
            return 0;
        }
    } catch (...) {
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

WNDPROC buttonBase = nullptr;
WNDPROC editBase = nullptr;

// The system's push button, drawn by its window (forms::DrawButton). Return presses it too,
// once however long it is held, and a quick second click is a click like the first.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                return object;
            break;
        case WM_LBUTTONDBLCLK:
            return CallWindowProcW(buttonBase, window, WM_LBUTTONDOWN, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN && !(lParam & 0x40000000) && GetKeyState(VK_CONTROL) >= 0
                && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
                SendMessageW(window, BM_CLICK, 0, 0);
                return 0;
            }
            break;
        }
    } catch (...) {
    }
    return CallWindowProcW(buttonBase, window, message, wParam, lParam);
}

// The name box holds only what the program can store as it is shown: the text composed
// (NFC), of that the characters AnsiPrintable allows, and no more of them than the box's
// limit. Typed or pasted, the rest is refused; too long, what was just put in before the
// cursor loses its end. Every character kept is one UTF-16 unit, so the limit the box keeps
// (EM_SETLIMITTEXT) counts composed characters.
std::wstring Kept(const std::wstring& text)
{
    std::u32string kept = forms::Composed(forms::FromUtf8(forms::Narrow(text.c_str(), int(text.size()))));
    std::erase_if(kept, [](char32_t c) { return !AnsiPrintable(c); });
    return forms::Wide(forms::ToUtf8(kept));
}

void Insert(HWND edit, const std::wstring& inserted)
{
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(size_t(length) + 1, L'\0');
    GetWindowTextW(edit, text.data(), length + 1);
    text.resize(size_t(length));
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    start = std::min<DWORD>(start, DWORD(length));
    end = std::clamp<DWORD>(end, start, DWORD(length));

    const std::wstring before = text.substr(0, start) + inserted;
    std::wstring kept = Kept(before + text.substr(end));
    size_t pos = std::min(Kept(before).size(), kept.size());
    const size_t limit = size_t(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    if (kept.size() > limit) {
        const size_t excess = kept.size() - limit, from = pos > excess ? pos - excess : 0;
        kept.erase(from, excess);
        pos = from;
    }
    if (kept != text) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(kept.c_str())); // undoable, as typing is
    }
    SendMessageW(edit, EM_SETSEL, pos, pos);
}

std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                return object;
            break;
        case WM_CHAR:
            if (wParam == '\r' || wParam == '\n' || wParam == '\t' || wParam == 0x1B)
                return 0; // the box has nothing to do with these: no beep
            if (wParam >= 0x20) { // not an editing key (Backspace, Ctrl+C, ...); Ctrl+Backspace's 0x7F is dropped
                Insert(window, std::wstring(1, wchar_t(wParam)));
                return 0;
            }
            break;
        case WM_PASTE:
            Insert(window, ClipboardText(window));
            return 0;
        }
    } catch (...) {
        return 0; // the text stays as it was
    }
    return CallWindowProcW(editBase, window, message, wParam, lParam);
}

// A system control with our window procedure in front of its own. It keeps its class, so
// screen readers know it for what it is.
HWND Subclassed(HWND window, WNDPROC proc, WNDPROC& baseProc)
{
    baseProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    return window;
}

void RegisterClasses()
{
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        wc.lpfnWndProc = GraphicProc;
        wc.lpszClassName = forms::GraphicClass;
        RegisterClassExW(&wc);
        wc.lpfnWndProc = GridProc;
        wc.lpszClassName = forms::GridClass;
        RegisterClassExW(&wc);
        return true;
    }();
    (void)registered;
}

// ---- What a screen reader reads (Active Accessibility) ----

HRESULT Text(const String& value, BSTR* text)
{
    const std::wstring wide = forms::Wide(value);
    *text = SysAllocStringLen(wide.data(), UINT(wide.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

// The system's own object for a control's window, with the name and description the control
// was given. What else it has to say, the system's object says; a screen reader may keep this
// object after the control has gone. Its window it tells itself (IOleWindow).
class ControlAccessible : public IAccessible, public IOleWindow {
public:
    ControlAccessible(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;
    virtual ~ControlAccessible() { standard_->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible)
            *object = static_cast<IAccessible*>(this);
        else if (iid == IID_IOleWindow)
            *object = static_cast<IOleWindow*>(this);
        else
            *object = nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // Clients call IAccessible itself; there is no type information to script it by.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (const TControl* control = Control(); control && IsSelf(child) && !control->AccessibleName().empty())
            return Text(control->AccessibleName(), name);
        return Say(child, name, &IAccessible::get_accName);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (const TControl* control = Control(); control && IsSelf(child) && !control->AccessibleDescription().empty())
            return Text(control->AccessibleDescription(), description);
        return Say(child, description, &IAccessible::get_accDescription);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        return standard_->get_accChild(child, dispatch);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override { return standard_->get_accRole(child, role); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return Say(child, value, &IAccessible::get_accValue);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return Say(child, help, &IAccessible::get_accHelp);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return Say(child, shortcut, &IAccessible::get_accKeyboardShortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return Say(child, action, &IAccessible::get_accDefaultAction);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        if (!Own(child))
            return standard_->get_accHelpTopic(file, child, topic);
        *file = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return Own(child) ? DISP_E_MEMBERNOTFOUND : standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return Own(child) ? DISP_E_MEMBERNOTFOUND : standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

protected:
    // The control while its window lives.
    TControl* Control() const { return IsWindow(window_) ? forms::ControlOf(window_) : nullptr; }
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    // A child this object answers for itself rather than the system's.
    virtual bool Own(const VARIANT&) const { return false; }

    HWND window_;
    IAccessible* standard_;

private:
    // What a child of our own has no more to say; the rest the system's object says.
    HRESULT Say(VARIANT child, BSTR* text, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*))
    {
        if (!Own(child))
            return (standard_->*get)(child, text);
        *text = nullptr;
        return S_FALSE;
    }

    LONG references_ = 1;
};

// The grid: a table whose children are its cells, simple elements numbered from 1 row by row;
// those of the fixed rows are column headers, those of the fixed columns row headers. A cell
// says its text as its name.
class GridAccessible final : public ControlAccessible {
public:
    using ControlAccessible::ControlAccessible;

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        const TStringGrid* grid = Grid();
        if (!grid)
            return CO_E_OBJNOTCONNECTED;
        *count = grid->RowCount() * grid->ColCount();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        *dispatch = nullptr; // a cell is a simple element, with no object of its own
        return Own(child) ? S_FALSE : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (!Own(child))
            return ControlAccessible::get_accName(child, name);
        const Place cell = PlaceOf(child);
        *name = nullptr;
        const String text = Grid()->Cells(cell.col, cell.row);
        return text.empty() ? S_FALSE : Text(text, name);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!Own(child))
            return IsSelf(child) ? Role(ROLE_SYSTEM_TABLE, role) : ControlAccessible::get_accRole(child, role);
        const Place cell = PlaceOf(child);
        if (cell.row < Grid()->FixedRows())
            return Role(ROLE_SYSTEM_COLUMNHEADER, role);
        return Role(cell.col < Grid()->FixedCols() ? ROLE_SYSTEM_ROWHEADER : ROLE_SYSTEM_CELL, role);
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!Own(child))
            return ControlAccessible::get_accState(child, state);
        state->vt = VT_I4;
        state->lVal = STATE_SYSTEM_READONLY | (IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!Own(child))
            return ControlAccessible::accLocation(left, top, width, height, child);
        const Place cell = PlaceOf(child);
        RECT r = GridWidget::CellRect(*Grid(), cell.col, cell.row);
        MapWindowPoints(window_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }

    // From the table to its first or last cell; from a cell to the next or previous one, or to
    // the one beside, above or below it.
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        const bool intoTable = direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD;
        if (IsSelf(start) && !intoTable)
            return ControlAccessible::accNavigate(direction, start, end);
        end->vt = VT_EMPTY;
        if (!IsSelf(start) && (!Own(start) || intoTable))
            return E_INVALIDARG;
        const TStringGrid* grid = Grid();
        if (!grid)
            return CO_E_OBJNOTCONNECTED;
        const long cols = grid->ColCount(), count = grid->RowCount() * cols, from = start.lVal;
        long to = 0;
        switch (direction) {
        case NAVDIR_FIRSTCHILD: to = 1; break;
        case NAVDIR_LASTCHILD: to = count; break;
        case NAVDIR_NEXT: to = from + 1; break;
        case NAVDIR_PREVIOUS: to = from - 1; break;
        case NAVDIR_RIGHT: to = (from - 1) % cols + 1 < cols ? from + 1 : 0; break;
        case NAVDIR_LEFT: to = (from - 1) % cols > 0 ? from - 1 : 0; break;
        case NAVDIR_DOWN: to = from + cols; break;
        case NAVDIR_UP: to = from - cols; break;
        default: return E_INVALIDARG;
        }
        if (to < 1 || to > count)
            return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        const TStringGrid* grid = Grid();
        POINT p{x, y};
        RECT client;
        ScreenToClient(window_, &p);
        GetClientRect(window_, &client);
        if (!grid || !PtInRect(&client, p))
            return ControlAccessible::accHitTest(x, y, child);
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF; // a grid line, or below the last row
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                if (const RECT r = GridWidget::CellRect(*grid, col, row); PtInRect(&r, p))
                    child->lVal = row * grid->ColCount() + col + 1;
        return S_OK;
    }

private:
    struct Place {
        int col, row;
    };

    static HRESULT Role(long value, VARIANT* role)
    {
        role->vt = VT_I4;
        role->lVal = value;
        return S_OK;
    }

    const TStringGrid* Grid() const { return dynamic_cast<const TStringGrid*>(Control()); }

    bool Own(const VARIANT& child) const override
    {
        const TStringGrid* grid = Grid();
        return grid && child.vt == VT_I4 && child.lVal >= 1 && child.lVal <= grid->RowCount() * grid->ColCount();
    }

    Place PlaceOf(const VARIANT& child) const // of an Own child
    {
        const int index = int(child.lVal) - 1, cols = Grid()->ColCount();
        return {index % cols, index / cols};
    }
};

} // namespace

namespace forms {

const wchar_t* const GraphicClass = L"FormsGraphic";
const wchar_t* const GridClass = L"FormsGrid";

HWND ParkingWindow()
{
    static HWND parking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    return parking;
}

HWND NewControlWindow(const wchar_t* className, DWORD style, DWORD exStyle)
{
    RegisterClasses();
    // The id is the creation order, which the scene is drawn in.
    static LONG_PTR made = 0x10000;
    HWND window = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                  ParkingWindow(), reinterpret_cast<HMENU>(++made), GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw Exception("Cannot create a window");
    return window;
}

LRESULT AccessibleObject(HWND window, WPARAM wParam, LPARAM lParam)
{
    TControl* control = ControlOf(window);
    const bool grid = dynamic_cast<TStringGrid*>(control);
    if (DWORD(lParam) != DWORD(OBJID_CLIENT) || !control
        || (!grid && control->AccessibleName().empty() && control->AccessibleDescription().empty()))
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))))
        return 0;
    ControlAccessible* object = grid ? new GridAccessible(window, standard) : new ControlAccessible(window, standard);
    const LRESULT result = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(object));
    object->Release();
    return result;
}

void ControlCommand(HWND control, unsigned code)
{
    auto* button = dynamic_cast<TButton*>(ControlOf(control));
    if (button && code == BN_CLICKED && Application)
        Application->Dispatch([button] { button->Click(); });
}

void DrawButton(const DRAWITEMSTRUCT& item)
{
    auto* button = dynamic_cast<TButton*>(ControlOf(item.hwndItem));
    if (!button)
        return;
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED, disabled = item.itemState & ODS_DISABLED;
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    const int shift = pressed ? 1 : 0, w = r.right - r.left, h = r.bottom - r.top;

    // The glyph and the caption side by side, centred.
    TPicture* glyph = nullptr;
    if (auto* bitBtn = dynamic_cast<TBitBtn*>(button); bitBtn && !bitBtn->Glyph()->Empty())
        glyph = bitBtn->Glyph();
    const std::wstring caption = Wide(button->Caption());
    HGDIOBJ oldFont = SelectObject(dc, FontHandle(*button->Font()));
    SIZE text{0, 0};
    if (!caption.empty())
        GetTextExtentPoint32W(dc, caption.data(), int(caption.size()), &text);
    const int gw = glyph ? glyph->Width() : 0, gh = glyph ? glyph->Height() : 0;
    const int gap = glyph && !caption.empty() ? 4 : 0;
    int x = r.left + (w - gw - gap - text.cx) / 2 + shift;
    if (glyph) {
        const int y = r.top + (h - gh) / 2 + shift;
        if (disabled) {
            // Greyed: the glyph's dark shape embossed, as the system shows what cannot be used.
            if (HBITMAP shape = GlyphShape(*glyph)) {
                DrawStateW(dc, nullptr, nullptr, LPARAM(shape), 0, x, y, gw, gh, DST_BITMAP | DSS_DISABLED);
                DeleteObject(shape);
            }
        } else {
            DrawPicture(dc, *glyph, RECT{x, y, x + gw, y + gh}, true);
        }
        x += gw + gap;
    }
    if (!caption.empty()) {
        RECT t{x, r.top + shift, x + text.cx, r.bottom + shift};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ColorRef(button->Font()->Color()));
        DrawTextW(dc, caption.data(), int(caption.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);

    // The focus mark, always shown and clearer than the system's faint one: a dotted frame
    // two pixels wide.
    if (item.itemState & ODS_FOCUS) {
        const LOGBRUSH brush{BS_SOLID, ColorRef(button->Font()->Color()), 0};
        const DWORD dots[] = {2, 2};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 2, &brush, 2, dots);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left + 4, r.top + 4, r.right - 4, r.bottom - 4);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

HBRUSH EditColours(HWND edit, HDC dc)
{
    if (TControl* control = ControlOf(edit))
        SetTextColor(dc, ColorRef(control->Font()->Color()));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

} // namespace forms

// ---- TControl ----

// Nothing to watch here: a window that dies with its form is moved off it first (~TForm).
struct TControl::WidgetWatch {};

TControl::TControl(TComponent* AOwner) : TControl(AOwner, nullptr) {}

TControl::TControl(TComponent* AOwner, HWND widget) : TComponent(AOwner), widget_(widget)
{
    font_.OnChange = [this] {
        parentFont_ = false;
        FontChanged();
    };
    if (widget_) {
        SetPropW(widget_, ControlProperty, this);
        SendMessageW(widget_, WM_SETFONT, WPARAM(forms::FontHandle(font_)), FALSE);
    }
}

TControl::~TControl()
{
    DestroyComponents();
    if (HWND widget = std::exchange(widget_, nullptr)) {
        RemovePropW(widget, ControlProperty);
        if (IsWindowVisible(widget))
            Redraw(widget);
        DestroyWindow(widget);
    }
}

void TControl::ApplyBounds()
{
    if (!widget_)
        return;
    if (!IsGraphic(widget_)) {
        SetWindowPos(widget_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The scene is drawn anew where the control was and where it is now.
    const RECT old = RectInParent(widget_);
    SetWindowPos(widget_, nullptr, left_, top_, width_, height_,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
    if (IsWindowVisible(widget_)) {
        RedrawScene(GetParent(widget_), old);
        Redraw(widget_);
    }
}

void TControl::SetParent(TForm* parent)
{
    if (parent == parent_)
        return;
    parent_ = parent;
    if (parent_ && parentFont_) {
        auto onChange = std::move(font_.OnChange);
        font_.Assign(*parent_->Font());
        font_.OnChange = std::move(onChange);
        FontChanged();
    }
    if (widget_) {
        if (IsWindowVisible(widget_))
            Redraw(widget_);
        ShowWindow(widget_, SW_HIDE);
        ::SetParent(widget_, parent_ ? parent_->ClientHandle() : forms::ParkingWindow());
        // Images, bevels and labels lie below the opaque controls.
        SetWindowPos(widget_, IsGraphic(widget_) ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        ApplyBounds();
        if (parent_)
            SetVisible(visible_);
    }
}

void TControl::SetVisible(bool value)
{
    visible_ = value;
    if (!widget_ || !parent_ || Shown(widget_) == value)
        return;
    if (!value && GetFocus() == widget_)
        ::SetFocus(GetParent(widget_)); // the keys go on to the window, not to a hidden control
    ShowWindow(widget_, value ? SW_SHOWNA : SW_HIDE);
    Redraw(widget_);
}

void TControl::SetEnabled(bool value)
{
    enabled_ = value;
    if (!widget_)
        return;
    if (!value && GetFocus() == widget_)
        ::SetFocus(GetParent(widget_));
    EnableWindow(widget_, value);
}

// The order Tab goes in (forms.cpp): by tab order, then in the order the controls were made.
void TControl::SetTabOrder(int value) { tabOrder_ = value; }

// A screen reader asks the control's window anew (AccessibleObject).
void TControl::AccessibleTextChanged(bool name)
{
    if (widget_)
        NotifyWinEvent(name ? EVENT_OBJECT_NAMECHANGE : EVENT_OBJECT_DESCRIPTIONCHANGE, widget_, OBJID_CLIENT, CHILDID_SELF);
}

void TControl::FontChanged()
{
    if (!widget_)
        return;
    SendMessageW(widget_, WM_SETFONT, WPARAM(forms::FontHandle(font_)), FALSE);
    Redraw(widget_);
}

// ---- TImage ----

TImage::TImage(TComponent* AOwner) : TControl(AOwner, forms::NewControlWindow(forms::GraphicClass, 0))
{
    SetWidth(105);
    SetHeight(105);
    picture_.OnChange = [this] { Redraw(widget_); };
}

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    Redraw(widget_);
}

void TImage::SetTransparent(bool value)
{
    transparent_ = value;
    Redraw(widget_);
}

// ---- TBevel ----

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner, forms::NewControlWindow(forms::GraphicClass, 0))
{
    SetWidth(50);
    SetHeight(50);
}

void TBevel::SetShape(TBevelShape value)
{
    shape_ = value;
    Redraw(widget_);
}

void TBevel::SetStyle(TBevelStyle value)
{
    style_ = value;
    Redraw(widget_);
}

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, forms::NewControlWindow(forms::GraphicClass, 0))
{
    SetWidth(65);
    SetHeight(13);
}

String TLabel::DisplayedText() const
{
    return IsSymbol(*this) ? forms::SymbolText(caption_) : caption_;
}

void TLabel::SetTransparent(bool value)
{
    transparent_ = value;
    Redraw(widget_);
}

void TLabel::Refresh()
{
    if (!widget_)
        return;
    SetWindowTextW(widget_, forms::Wide(DisplayedText()).c_str()); // what a screen reader reads
    if (autoSize_) {
        // Fitted to the text: a wrapping label keeps its width and takes the height it needs.
        RECT r{0, 0, wordWrap_ ? Width() : 0, 0};
        HDC dc = GetDC(nullptr);
        LabelText(*this, dc, r, DT_CALCRECT);
        ReleaseDC(nullptr, dc);
        SetBounds(Left(), Top(), r.right, r.bottom);
    }
    Redraw(widget_);
}

// ---- TButton, TBitBtn ----

TButton::TButton(TComponent* AOwner)
    : TControl(AOwner, Subclassed(forms::NewControlWindow(L"BUTTON", BS_OWNERDRAW | WS_TABSTOP), ButtonProc, buttonBase))
{
    SetWidth(75);
    SetHeight(25);
}

void TButton::SetCaption(const String& value)
{
    caption_ = value;
    if (widget_)
        SetWindowTextW(widget_, forms::Wide(value).c_str());
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner)
{
    glyph_.OnChange = [this] { Redraw(widget_); };
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner)
    : TControl(AOwner, Subclassed(forms::NewControlWindow(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
                                  EditProc, editBase))
{
    SetWidth(121);
    SetHeight(21);
}

String TEdit::Text() const
{
    if (!widget_)
        return {};
    const int length = GetWindowTextLengthW(widget_);
    std::wstring text(size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(widget_, text.data(), length + 1);
    return forms::Narrow(text.c_str(), copied);
}

void TEdit::SetText(const String& value)
{
    if (widget_)
        SetWindowTextW(widget_, forms::Wide(value).c_str());
}

void TEdit::SetMaxLength(int value)
{
    if (widget_)
        SendMessageW(widget_, EM_SETLIMITTEXT, WPARAM(std::max(value, 0)), 0); // 0: the system's largest
}

void TEdit::FontChanged()
{
    TControl::FontChanged();
    // An automatically sized box is as high as its font needs, with its sunken edge.
    if (autoSize_ && widget_) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, forms::FontHandle(*Font()));
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        SetHeight(metrics.tmHeight + 8);
    }
}

void TEdit::SetFocus()
{
    if (!widget_)
        return;
    SetForegroundWindow(GetAncestor(widget_, GA_ROOT));
    ::SetFocus(widget_);
}

// ---- TTimer ----

namespace {
std::map<UINT_PTR, TTimer*>& Timers()
{
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}

void CALLBACK TimerFired(HWND, UINT, UINT_PTR id, DWORD)
{
    try {
        const auto found = Timers().find(id);
        if (found == Timers().end() || !Application)
            return;
        TTimer* timer = found->second;
        Application->Dispatch([timer] {
            if (timer->OnTimer)
                timer->OnTimer(timer);
        });
    } catch (...) {
    }
}
} // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(0)
{
    Update();
}

TTimer::~TTimer()
{
    enabled_ = false;
    Update();
}

void TTimer::SetInterval(uint32_t value)
{
    if (value == interval_)
        return;
    interval_ = value;
    if (timer_) {
        KillTimer(nullptr, timer_);
        Timers().erase(timer_);
        timer_ = 0;
    }
    Update();
}

void TTimer::Update()
{
    if ((!enabled_ || interval_ == 0) && timer_) {
        KillTimer(nullptr, timer_);
        Timers().erase(timer_);
        timer_ = 0;
    } else if (enabled_ && interval_ != 0 && !timer_) {
        timer_ = SetTimer(nullptr, 0, interval_, TimerFired);
        if (timer_)
            Timers()[timer_] = this;
    }
}
