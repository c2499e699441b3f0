// SPDX-License-Identifier: MIT
// How the controls are drawn with GDI: the scene of images, bevels and labels, each with what
// lies below it, the buttons' faces, and the buffer every window is drawn through.
#include "forms/win32/win32.h"

#include <algorithm>
#include <utility>
#include <vector>

using forms::LabelText;
using forms::RectInParent;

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

} // namespace

// Draws, or with DT_CALCRECT measures, the label's text.
void forms::LabelText(const TLabel& label, HDC dc, RECT& r, UINT format)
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

namespace {

void PaintImage(TImage& image, HDC dc)
{
    const TPicture& picture = *image.Picture();
    const RECT target = image.Stretch() ? RECT{0, 0, image.Width(), image.Height()}
                                        : RECT{0, 0, picture.Width(), picture.Height()};
    forms::DrawPicture(dc, picture, target, image.Transparent());
}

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
        PaintImage(*image, dc);
    else if (auto* bevel = dynamic_cast<TBevel*>(control))
        PaintBevel(*bevel, dc);
    else if (auto* label = dynamic_cast<TLabel*>(control))
        PaintLabel(*label, dc);
}

} // namespace

// Draws into dc, whose origin is the window's top-left corner, the scene in area (window
// coordinates): the parent's colour and every image, bevel and label there, earliest first.
void forms::PaintScene(HWND window, HDC dc, const RECT& area)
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
void forms::PaintBuffered(HWND window, const std::function<void(HDC, const RECT&)>& paint)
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

void forms::DrawButton(const DRAWITEMSTRUCT& item)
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
