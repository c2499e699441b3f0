// SPDX-License-Identifier: MIT
// How the windows are drawn with GDI: the drawing operations the layer draws the graphic
// controls with, the buttons' faces, and the buffer every window is drawn through.
#include "forms/peer.h"
#include "forms/win32/win32.h"

#include <algorithm>
#include <cstdlib>

namespace {

RECT ToRect(const forms::peer::Rect& r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }

// A label's text in the Symbol font: its Windows-1251 bytes, drawn as that font's characters.
void Text(HDC dc, const String& text, const TFont& font, RECT& r, UINT format)
{
    HGDIOBJ old = SelectObject(dc, forms::FontHandle(font));
    format |= DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS;
    if (font.Name() == "Symbol") {
        const std::string bytes = AnsiFromUtf8(text);
        DrawTextA(dc, bytes.data(), int(bytes.size()), &r, format);
    } else {
        const std::wstring wide = forms::Wide(text);
        DrawTextW(dc, wide.data(), int(wide.size()), &r, format);
    }
    SelectObject(dc, old);
}

} // namespace

namespace forms::peer {

// A hidden window is drawn whole when it shows.
void InvalidateArea(HWND client, const Rect& area)
{
    if (!IsWindowVisible(client))
        return;
    // In the window's pixels, every one the area touches.
    const int dpi = DpiOf(client);
    const RECT r{Scaled(area.left, dpi) - 1, Scaled(area.top, dpi) - 1, Scaled(area.left + area.width, dpi) + 1,
                 Scaled(area.top + area.height, dpi) + 1};
    InvalidateRect(client, &r, FALSE);
}

void Clip(Canvas& canvas, const Rect& area)
{
    SelectClipRgn(canvas.dc, nullptr);
    IntersectClipRect(canvas.dc, canvas.area.left, canvas.area.top, canvas.area.right, canvas.area.bottom);
    IntersectClipRect(canvas.dc, area.left, area.top, area.left + area.width, area.top + area.height);
}

void FillRect(Canvas& canvas, const Rect& area, TColor color)
{
    const RECT r = ToRect(area);
    SetBkColor(canvas.dc, ColorRef(color));
    ExtTextOutW(canvas.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// Filled, so that it is as wide as the window's scale makes a pixel (a pen's line stays one
// pixel of the screen).
void DrawLine(Canvas& canvas, int x0, int y0, int x1, int y1, TColor color)
{
    FillRect(canvas, {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1}, color);
}

void DrawPicture(Canvas& canvas, const TPicture& picture, const Rect& target, bool transparent)
{
    forms::DrawPicture(canvas.dc, picture, ToRect(target), transparent);
}

void DrawText(Canvas& canvas, const String& text, const TFont& font, const Rect& area, bool wordWrap)
{
    RECT r = ToRect(area);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, ColorRef(font.Color()));
    Text(canvas.dc, text, font, r, wordWrap ? DT_WORDBREAK : 0);
}

Size MeasureText(const String& text, const TFont& font, int width, bool wordWrap)
{
    RECT r{0, 0, wordWrap ? width : 0, 0};
    HDC dc = GetDC(nullptr);
    Text(dc, text, font, r, DT_CALCRECT | (wordWrap ? DT_WORDBREAK : 0));
    ReleaseDC(nullptr, dc);
    return {int(r.right), int(r.bottom)};
}

} // namespace forms::peer

// The device context draws in the layer's pixels onto the window's own, dpi to the inch, with
// its origin there.
void forms::ScaleTo(HDC dc, int dpi, POINT origin)
{
    if (dpi == 96) { // one to one: the compatible mode, in which a rectangle leaves out its right and bottom edges
        SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
        return;
    }
    SetGraphicsMode(dc, GM_ADVANCED);
    const float scale = float(dpi) / 96.0f;
    const XFORM transform{scale, 0, 0, scale, float(-origin.x), float(-origin.y)};
    SetWorldTransform(dc, &transform);
}

int forms::InDevicePixels(HDC dc)
{
    const int saved = SaveDC(dc);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    return saved;
}

// Paints the part to update off screen first, so that a moving ball does not flicker.
void forms::PaintBuffered(HWND window, const std::function<void(HDC, const RECT&)>& paint)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    const RECT& r = ps.rcPaint;
    if (r.right > r.left && r.bottom > r.top) {
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right - r.left, r.bottom - r.top);
        HGDIOBJ old = SelectObject(buffer, bitmap);
        const int dpi = DpiOf(window);
        ScaleTo(buffer, dpi, {r.left, r.top});
        // The part in the layer's pixels, every one it touches.
        const RECT area{Unscaled(r.left, dpi) - 1, Unscaled(r.top, dpi) - 1, Unscaled(r.right, dpi) + 1,
                        Unscaled(r.bottom, dpi) + 1};
        paint(buffer, area);
        SetViewportOrgEx(buffer, 0, 0, nullptr);
        ModifyWorldTransform(buffer, nullptr, MWT_IDENTITY);
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
        DeleteObject(bitmap);
        DeleteDC(buffer);
    }
    EndPaint(window, &ps);
}

void forms::DrawButton(const DRAWITEMSTRUCT& item)
{
    auto* button = dynamic_cast<TButton*>(ControlOf(item.hwndItem));
    if (!button)
        return;
    HDC dc = item.hDC;
    const int saved = SaveDC(dc);
    ScaleTo(dc, DpiOf(item.hwndItem), {0, 0}); // drawn in the layer's pixels
    RECT r{0, 0, button->Width(), button->Height()};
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
            // Greyed: the glyph's dark shape embossed, as the system shows what cannot be used;
            // made at the screen's pixels, as the system draws it one to one.
            POINT corners[2] = {{x, y}, {x + gw, y + gh}};
            LPtoDP(dc, corners, 2);
            const int width = corners[1].x - corners[0].x, height = corners[1].y - corners[0].y;
            if (HBITMAP shape = GlyphShape(*glyph, width, height)) {
                const int unscaled = InDevicePixels(dc);
                DrawStateW(dc, nullptr, nullptr, LPARAM(shape), 0, corners[0].x, corners[0].y, width, height,
                           DST_BITMAP | DSS_DISABLED);
                RestoreDC(dc, unscaled);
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
    RestoreDC(dc, saved);
}
