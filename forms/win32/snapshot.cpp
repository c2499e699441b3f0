// SPDX-License-Identifier: MIT
// What a window shows: the pixels on the screen where it lies, its frame included.

#include "forms/testing.h"

#include "forms/win32/win32.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace forms::testing {

// Repaints the form, copies its window rectangle from the screen and writes it as an uncompressed
// 24-bit BMP. Because the screen is the source, anything lying over the window is captured too.
// The result is false when copying or writing fails.
bool SaveShown(const TForm* form, const String& fileName)
{
    HWND window = form->Handle();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Application->ProcessMessages();
    RECT r;
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height; // rows from the bottom up, as BMP files keep them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(size_t(stride) * size_t(height));

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    bool ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GetDIBits requires that the bitmap not be selected into a device context.
    SelectObject(memory, old);
    // Fewer rows than asked for count as failure.
    ok = ok && GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
                         DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!ok)
        return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    // The pixels follow both headers directly, at byte 14 + 40 = 54.
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = DWORD(file.bfOffBits + pixels.size());
    std::ofstream out(std::filesystem::path(Wide(fileName)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(pixels.data(), std::streamsize(pixels.size()));
    // Flushing first lets a failed open or a late write error show in the result.
    return bool(out.flush());
}

}
