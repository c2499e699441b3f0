// SPDX-License-Identifier: MIT
#include "forms/metafile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace forms {

namespace {

// Record functions we act on.
enum : uint16_t {
    kEof = 0x0000,
    kSetPolyFillMode = 0x0106,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kCreatePenIndirect = 0x02FA,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
};

// Other records that take a slot in the object table; they must be counted
// so that later object indices still refer to the right slots.
bool createsOtherObject(uint16_t function)
{
    switch (function) {
    case 0x00F7:   // palette
    case 0x0142:   // DIB pattern brush
    case 0x01F9:   // pattern brush
    case 0x02FB:   // font
    case 0x06FF:   // region
        return true;
    default:
        return false;
    }
}

// In bytes: key 4, handle 2, box 8, units per inch 2, reserved 4, checksum 2.
constexpr int kPlaceableSize = 22;
constexpr int kHeaderSize = 18;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kMaxPixels = 8192;   // larger pictures at 96 dpi are taken as damage

// Little-endian reads from a span whose bounds the caller has checked.
struct Bytes {
    const unsigned char* data;
    uint16_t u16(size_t at) const { return uint16_t(data[at] | unsigned(data[at + 1]) << 8); }
    int16_t i16(size_t at) const { return int16_t(u16(at)); }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    // Red is in the lowest byte, then green, then blue; the fourth byte of the stored colour is
    // ignored.
    uint32_t colorRef(size_t at) const { return data[at] | unsigned(data[at + 1]) << 8 | unsigned(data[at + 2]) << 16; }
};

struct GdiObject {
    // None marks a free slot in the object table.
    enum Kind { None, Pen, Brush, Other } kind = None;
    bool visible = false;    // a null pen or hollow brush draws nothing
    uint32_t colour = 0;
    int width = 0;
};

} // namespace

// Checks both headers, then replays the records in order, keeping a current pen, brush, fill mode
// and window, and turns each polygon or polyline into a Shape. Whatever fails a check gives an
// empty Metafile, never a partly read one.
Metafile Metafile::fromBytes(std::string_view input)
{
    const size_t size = input.size();
    if (size < size_t(kPlaceableSize + kHeaderSize))
        return {};
    const Bytes b{reinterpret_cast<const unsigned char*>(input.data())};

    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    if (b.u32(0) != kPlaceableKey)
        return {};
    uint16_t checksum = 0;
    // The checksum is the XOR of the ten 16-bit words before it.
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= b.u16(i);
    if (checksum != b.u16(20))
        return {};
    const int left = b.i16(6), top = b.i16(8), right = b.i16(10), bottom = b.i16(12);
    const int inch = b.u16(14);
    if (right <= left || bottom <= top || inch == 0)
        return {};
    // A box 2000 units wide at 1000 units per inch gives 192 pixels. One that rounds to 0 is
    // refused below.
    const long width96 = std::lround((right - left) * 96.0 / inch);
    const long height96 = std::lround((bottom - top) * 96.0 / inch);
    if (width96 < 1 || height96 < 1 || width96 > kMaxPixels || height96 > kMaxPixels)
        return {};

    // Standard header: type, header size in words, version, file size in words, objects, largest record.
    const size_t h = kPlaceableSize;
    const uint16_t type = b.u16(h), headerWords = b.u16(h + 2), version = b.u16(h + 4);
    const uint64_t fileWords = b.u32(h + 6);
    const uint16_t objectCount = b.u16(h + 10);
    const uint32_t maxRecord = b.u32(h + 12);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return {};
    // The length counts from the standard header, so the placeable header is left out. At least 9
    // words keeps the first record position from lying past end; bytes after end are ignored.
    if (fileWords < 9 || fileWords * 2 > size - h)
        return {};
    const size_t end = h + size_t(fileWords) * 2;

    Metafile mf;
    mf.bounds_ = Rect{left, top, right - left, bottom - top};

    std::vector<GdiObject> objects(objectCount);
    // Drawn with until the file selects others: a black pen and a white brush.
    GdiObject pen{GdiObject::Pen, true, 0x000000, 0};
    GdiObject brush{GdiObject::Brush, true, 0xFFFFFF, 0};
    bool winding = false;
    // The window maps logical coordinates onto the bounding box; by default they coincide.
    double orgX = left, orgY = top, extX = right - left, extY = bottom - top;

    // Takes the lowest free slot, since records name objects by that number: after a font in slot
    // 0, a pen gets 1, and a deleted slot is used again. A full table fails the whole file.
    auto create = [&](const GdiObject& o) {
        for (GdiObject& slot : objects)
            if (slot.kind == GdiObject::None) {
                slot = o;
                return true;
            }
        return false;
    };
    auto existing = [&](size_t at) -> GdiObject* {
        const uint16_t index = b.u16(at);
        if (index >= objects.size() || objects[index].kind == GdiObject::None)
            return nullptr;
        return &objects[index];
    };

    size_t pos = h + kHeaderSize;
    for (;;) {
        // pos never passes end, because each record's length is checked before pos moves, so this
        // unsigned subtraction cannot wrap.
        if (end - pos < 6)
            return {};
        const uint32_t words = b.u32(pos);
        const uint16_t function = b.u16(pos + 4);
        // Three words are the size and function alone; fewer would make n wrap below, and a size
        // of 0 would never advance.
        if (words < 3 || words > maxRecord || uint64_t(words) * 2 > end - pos)
            return {};
        const size_t p = pos + 6;                   // parameters
        const size_t n = size_t(words) * 2 - 6;     // their size in bytes
        pos += size_t(words) * 2;

        switch (function) {
        case kEof:
            // The end record is the only successful way out; records that run out without one give
            // an empty result.
            mf.unitsPerInch_ = inch;
            mf.size96_ = Size{int(width96), int(height96)};
            return mf;
        case kCreatePenIndirect: {
            if (n < 10)
                return {};
            const bool visible = (b.u16(p) & 0x0F) != 5;   // PS_NULL
            if (!create({GdiObject::Pen, visible, b.colorRef(p + 6), std::abs(int(b.i16(p + 2)))}))
                return {};
            break;
        }
        case kCreateBrushIndirect: {
            if (n < 8)
                return {};
            const bool visible = b.u16(p) != 1;   // BS_NULL; patterns fall back to the solid colour
            if (!create({GdiObject::Brush, visible, b.colorRef(p + 2), 0}))
                return {};
            break;
        }
        case kSelectObject: {
            const GdiObject* o = n >= 2 ? existing(p) : nullptr;
            if (!o)
                return {};
            // The object is copied, so deleting it later leaves the current pen or brush as it
            // was. Selecting one of the other kinds changes nothing.
            if (o->kind == GdiObject::Pen)
                pen = *o;
            else if (o->kind == GdiObject::Brush)
                brush = *o;
            break;
        }
        case kDeleteObject: {
            GdiObject* o = n >= 2 ? existing(p) : nullptr;
            if (!o)
                return {};
            *o = GdiObject{};
            break;
        }
        case kSetPolyFillMode: {
            const uint16_t mode = n >= 2 ? b.u16(p) : 0;
            if (mode != 1 && mode != 2)
                return {};
            winding = mode == 2;
            break;
        }
        case kSetWindowOrg:
            if (n < 4)
                return {};
            // The vertical value is stored first, here and in the window extent.
            orgY = b.i16(p);
            orgX = b.i16(p + 2);
            break;
        case kSetWindowExt:
            // The extents become divisors for the scale, so zero is refused; a negative one
            // mirrors the picture along that axis.
            if (n < 4 || b.i16(p) == 0 || b.i16(p + 2) == 0)
                return {};
            extY = b.i16(p);
            extX = b.i16(p + 2);
            break;
        case kPolygon:
        case kPolyline: {
            if (n < 2)
                return {};
            const size_t count = b.u16(p);
            // Two bytes of count, then four for each point: 3 points need 14 bytes.
            if (n < 2 + 4 * count)
                return {};
            // A single point has no line to draw; the record is skipped and the file stays valid.
            if (count < 2)
                break;
            // With a box from 0 to 1000, origin 0 and extent 2000, the scale is 0.5 and x = 500
            // lands on 250. Until the file sets a window, the scale is 1 and points stay where
            // they are.
            const double sx = (right - left) / extX, sy = (bottom - top) / extY;
            Shape s;
            s.points.reserve(count);
            for (size_t i = 0; i < count; ++i)
                s.points.push_back({left + (b.i16(p + 2 + 4 * i) - orgX) * sx, top + (b.i16(p + 4 + 4 * i) - orgY) * sy});
            s.closed = function == kPolygon;
            s.hasPen = pen.visible;
            s.penColour = pen.colour;
            // Only the horizontal scale applies to the pen, without its sign, so a mirrored
            // picture keeps a positive width.
            s.penWidth = pen.width * std::abs(sx);
            // A polyline is never filled, whatever brush is selected.
            s.hasBrush = s.closed && brush.visible;
            s.brushColour = brush.colour;
            s.winding = winding;
            mf.shapes_.push_back(std::move(s));
            break;
        }
        default:
            // These objects are never drawn but hold their slot. Other unknown records are passed
            // over, pos being already at the next one.
            if (createsOtherObject(function) && !create({GdiObject::Other, false, {}, 0}))
                return {};
            break;
        }
    }
}

} // namespace forms
