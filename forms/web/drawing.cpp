// SPDX-License-Identifier: MIT
// How the windows are drawn on their canvases in the page: the drawing operations the layer
// draws the graphic controls with. A part of a client area to draw anew waits, as a desktop's
// does, until the message loop has nothing else to do (PaintPending).
#include "forms/codepage.h"
#include "forms/peer.h"
#include "forms/web/web.h"

#include <algorithm>
#include <map>

using forms::web::Element;

namespace {

EM_JS(void, BeginPaint, (int client, int left, int top, int width, int height),
      { page.beginPaint(client, left, top, width, height); });
EM_JS(void, EndPaint, (), { page.endPaint(); });
EM_JS(void, ClipTo, (int left, int top, int width, int height), { page.clip(left, top, width, height); });
EM_JS(void, Fill, (int left, int top, int width, int height, const char* colour),
      { page.fillRect(left, top, width, height, UTF8ToString(colour)); });
EM_JS(void, Line, (int x0, int y0, int x1, int y1, const char* colour),
      { page.drawLine(x0, y0, x1, y1, UTF8ToString(colour)); });
EM_JS(void, Text, (const char* text, const char* font, const char* colour, int left, int top, int width, bool wrap),
      { page.drawText(UTF8ToString(text), UTF8ToString(font), UTF8ToString(colour), left, top, width, wrap); });
EM_JS(int, Measure, (const char* text, const char* font, int width, bool wrap),
      { return page.measureText(UTF8ToString(text), UTF8ToString(font), width, wrap); });

// The page has no Symbol font: its encoding is mapped to Unicode.
String Shown(const String& text, const TFont& font) { return font.Name() == "Symbol" ? forms::SymbolText(text) : text; }

// Holds plain pointers it does not own, at most one entry per client area, so however many parts
// are invalidated between two paints, the area is drawn once for all of them.
std::map<int, Element*>& Pending()
{
    static std::map<int, Element*> pending; // client areas with a part to draw, by number
    return pending;
}

// The smallest rectangle covering both: {10, 10, 20, 20} and {50, 0, 10, 10} give {10, 0, 50, 30}.
// An empty a yields b alone; otherwise the zeroed dirty of a freshly painted area would stretch
// every union to the corner at 0, 0.
forms::peer::Rect United(const forms::peer::Rect& a, const forms::peer::Rect& b)
{
    if (!a.width || !a.height)
        return b;
    const int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width), bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

} // namespace

namespace forms::web {

// Runs until nothing is pending, so an area invalidated while another is being painted is drawn in
// the same call.
void PaintPending()
{
    while (!Pending().empty()) {
        Element* client = Pending().begin()->second;
        // The entry and the dirty rectangle are cleared before painting: an InvalidateArea made
        // from within PaintClient then queues a new pass instead of being wiped out afterwards.
        Pending().erase(Pending().begin());
        const peer::Rect area = client->dirty;
        client->dirty = {0, 0, 0, 0};
        peer::Canvas canvas{client->id, area};
        // The drawing calls below name no client, so they must fall between this and EndPaint,
        // which tell the page whose canvas they are for.
        BeginPaint(client->id, area.left, area.top, area.width, area.height);
        static_cast<const TForm*>(client->control)->PaintClient(canvas, area);
        EndPaint();
        UpdateParts(*client);
    }
}

// Has to come before the client's element is deleted, as DestroyControl does, or PaintPending
// would follow a dangling pointer.
void ForgetPending(Element* client) { Pending().erase(client->id); }

} // namespace forms::web

namespace forms::peer {

// Draws nothing itself, only widens the dirty rectangle and queues the client for PaintPending.
void InvalidateArea(Element* client, const Rect& area)
{
    if (area.width <= 0 || area.height <= 0)
        return;
    client->dirty = United(client->dirty, area);
    Pending()[client->id] = client;
}

void Clip(Canvas&, const Rect& area) { ClipTo(area.left, area.top, area.width, area.height); }

void FillRect(Canvas&, const Rect& area, TColor color)
{
    Fill(area.left, area.top, area.width, area.height, web::ColorCss(color).c_str());
}

void DrawLine(Canvas&, int x0, int y0, int x1, int y1, TColor color) { Line(x0, y0, x1, y1, web::ColorCss(color).c_str()); }

// Only the area's corner and width reach the page; its height does not limit the text.
void DrawText(Canvas&, const String& text, const TFont& font, const Rect& area, bool wordWrap)
{
    Text(Shown(text, font).c_str(), web::FontCss(font).c_str(), web::ColorCss(font.Color()).c_str(), area.left, area.top,
         area.width, wordWrap);
}

Size MeasureText(const String& text, const TFont& font, int width, bool wordWrap)
{
    // One int carries both sizes, the width in the low 16 bits and the height above them:
    // 0x00100078 is 120 wide and 16 high.
    const int size = Measure(Shown(text, font).c_str(), web::FontCss(font).c_str(), width, wordWrap);
    return {size & 0xFFFF, size >> 16};
}

} // namespace forms::peer

namespace {
EM_JS(void, DrawImage, (int image, int left, int top, int width, int height, bool transparent),
      { page.drawImage(image, left, top, width, height, transparent); });
}

void forms::peer::DrawPicture(Canvas&, const TPicture& picture, const Rect& target, bool transparent)
{
    const TPicture::Data* data = picture.data();
    if (!data)
        return;
    // A metafile takes precedence over a raster, and transparent matters only to the raster.
    if (!data->metafile.isEmpty())
        web::DrawMetafile(data->metafile, target);
    else if (data->raster)
        DrawImage(web::ImageOf(picture), target.left, target.top, target.width, target.height, transparent);
}
