// SPDX-License-Identifier: MIT
// The game's windows on a screen of more dots to the inch (run under Wine at the LogPixels in
// $WINE_DPI): laid out at that scale, the client area keeping its size in the layer's pixels,
// and the pictures drawn from their twins, one to one at twice the scale.

#include "forms/win32/win32.h"

#include "tests/disk.h"
#include "tests/game.h"

#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

int ExpectedDpi()
{
    const char* dpi = std::getenv("WINE_DPI");
    return dpi ? std::atoi(dpi) : 96;
}

// A picture drawn on its own, one pixel for one, as 0xRRGGBB rows.
std::vector<uint32_t> PicturePixels(const char* name, int& width, int& height)
{
    TPicture picture;
    picture.LoadFromResource(name);
    width = picture.Width();
    height = picture.Height();
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    forms::DrawPicture(dc, picture, RECT{0, 0, width, height}, false);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + width * height);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return pixels;
}

struct Windows {
    Windows() { Form1->Show(); }
    ScratchDirectory dir;
    GameWindows game;
};

} // namespace

// The main window laid out at dpi: its client area, a ring button and every ball.
void CheckLaidOutAt(int dpi)
{
    CAPTURE(dpi);
    REQUIRE(forms::DpiOf(Form1->Handle()) == dpi);

    // The client area: the same size in the layer's pixels, scaled on the screen.
    CHECK(Form1->ClientWidth() == 513);
    CHECK(Form1->ClientHeight() == 460);
    RECT client;
    GetClientRect(Form1->Handle(), &client);
    CHECK(client.right == forms::Scaled(513, dpi));
    CHECK(client.bottom == forms::Scaled(460, dpi));

    // A ring button: its window at its scaled place and size, its font at the scale.
    RECT button;
    GetWindowRect(Form1->BitBtn3->Handle(), &button);
    MapWindowPoints(HWND_DESKTOP, Form1->Handle(), reinterpret_cast<POINT*>(&button), 2);
    CHECK(button.left == forms::Scaled(128, dpi));
    CHECK(button.top == forms::Scaled(408, dpi));
    CHECK(button.right - button.left == forms::Scaled(40, dpi));
    CHECK(driver::ShownBounds(Form1->BitBtn3) == driver::Bounds{128, 408, 40, 40});
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form1->BitBtn3->Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    CHECK(std::abs(int(font.lfHeight)) == std::lround(8 * dpi / 72.0));

    // Every ball drawn on its slot at the scale: the middle of its place shows the ball, not
    // the board below it.
    const driver::Pixels shown = driver::ShownPixels(Form1);
    REQUIRE(shown.width == client.right);
    for (int b = 0; b < BallCount; ++b)
        Balls(b)->Hide();
    const driver::Pixels board = driver::ShownPixels(Form1);
    for (int b = 0; b < BallCount; ++b) {
        CAPTURE(b);
        const TImage* ball = Balls(b);
        const int x = forms::Scaled(ball->Left() + ball->Width() / 2, dpi);
        const int y = forms::Scaled(ball->Top() + ball->Height() / 2, dpi);
        CHECK(shown.rgb[size_t(y * shown.width + x)] != board.rgb[size_t(y * board.width + x)]);
        Balls(b)->Show();
    }
}

TEST_CASE_FIXTURE(Windows, "the main window at the screen's scale") { CheckLaidOutAt(ExpectedDpi()); }

// Moved onto a monitor of another scale, the window takes the place the system offers and is
// laid out anew at that scale; moved back, it is as it was.
TEST_CASE_FIXTURE(Windows, "moved onto a monitor of another scale")
{
    const int own = ExpectedDpi();
    HWND window = Form1->Handle();
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    for (const int dpi : {own == 192 ? 96 : 192, own}) {
        CAPTURE(dpi);
        RECT offered{0, 0, forms::Scaled(513, dpi), forms::Scaled(460, dpi)};
        AdjustWindowRectExForDpi(&offered, style, TRUE, 0, UINT(dpi));
        OffsetRect(&offered, 40 - offered.left, 30 - offered.top);
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&offered));
        RECT now;
        GetWindowRect(window, &now);
        CHECK(now.left == offered.left);
        CHECK(now.top == offered.top);
        CheckLaidOutAt(dpi);
    }
}

// At twice the scale, pictures are their twins, one pixel for one.
TEST_CASE_FIXTURE(Windows, "pictures at twice the scale are their twins, pixel for pixel")
{
    if (ExpectedDpi() != 192)
        return;
    const driver::Pixels shown = driver::ShownPixels(Form1);
    struct Piece {
        const char* twin;
        int left, top;          // where the picture stands, in the layer's pixels
        RECT part;              // the part of the twin compared: where nothing lies over it
    };
    // The board's middle of the left ring, where no ball lies, and the middle of ball 0 (green).
    const Piece pieces[] = {
        {"board@2x.jpg", 8, 76, {2 * (147 - 8), 2 * (224 - 76), 2 * (181 - 8), 2 * (258 - 76)}},
        {"ball_green@2x.bmp", Balls(0)->Left(), Balls(0)->Top(), {18, 18, 50, 50}},
    };
    for (const Piece& piece : pieces) {
        CAPTURE(piece.twin);
        int width = 0, height = 0;
        const std::vector<uint32_t> twin = PicturePixels(piece.twin, width, height);
        int differing = 0;
        for (int y = piece.part.top; y < piece.part.bottom; ++y)
            for (int x = piece.part.left; x < piece.part.right; ++x) {
                const uint32_t on = shown.rgb[size_t((2 * piece.top + y) * shown.width + 2 * piece.left + x)];
                differing += on != twin[size_t(y * width + x)];
            }
        CHECK(differing == 0);
    }
}

// Between one and two times the scale, a picture is its twin averaged down: each pixel on the
// screen the average of the twin's pixels it covers, each weighted by how much of it it covers.
// (A see-through picture so drawn too; stretched by the system, it would show the nearest.)
TEST_CASE_FIXTURE(Windows, "pictures between one and two times the scale are their twins averaged down")
{
    const int dpi = ExpectedDpi();
    if (dpi <= 96 || dpi >= 192)
        return;
    const driver::Pixels shown = driver::ShownPixels(Form1);
    struct Piece {
        const char* twin;
        const TImage* image;
        RECT part; // compared, in the layer's pixels within the picture: where nothing lies over it
    };
    // The board's middle of the left ring, where no ball lies, and the middle of ball 0 (green).
    const Piece pieces[] = {
        {"board@2x.jpg", Form1->Image1, {147 - 8, 224 - 76, 181 - 8, 258 - 76}},
        {"ball_green@2x.bmp", Balls(0), {9, 9, 25, 25}},
    };
    for (const Piece& piece : pieces) {
        CAPTURE(piece.twin);
        int width = 0, height = 0;
        const std::vector<uint32_t> twin = PicturePixels(piece.twin, width, height);
        const TImage* image = piece.image;
        const int left = forms::Scaled(image->Left(), dpi), top = forms::Scaled(image->Top(), dpi);
        const double sx = double(width) / (forms::Scaled(image->Left() + image->Width(), dpi) - left);
        const double sy = double(height) / (forms::Scaled(image->Top() + image->Height(), dpi) - top);
        int differing = 0;
        for (int y = forms::Scaled(image->Top() + piece.part.top, dpi) - top;
             y < forms::Scaled(image->Top() + piece.part.bottom, dpi) - top; ++y)
            for (int x = forms::Scaled(image->Left() + piece.part.left, dpi) - left;
                 x < forms::Scaled(image->Left() + piece.part.right, dpi) - left; ++x) {
                double sum[3] = {}, area = 0;
                for (int j = int(y * sy); j < (y + 1) * sy; ++j)
                    for (int i = int(x * sx); i < (x + 1) * sx; ++i) {
                        const double w = (std::min((x + 1) * sx, i + 1.0) - std::max(x * sx, double(i)))
                                         * (std::min((y + 1) * sy, j + 1.0) - std::max(y * sy, double(j)));
                        for (int c = 0; c < 3; ++c)
                            sum[c] += w * double((twin[size_t(j * width + i)] >> (8 * c)) & 0xFF);
                        area += w;
                    }
                const uint32_t on = shown.rgb[size_t((top + y) * shown.width + left + x)];
                bool matches = true;
                for (int c = 0; c < 3; ++c)
                    matches = matches && std::abs(int((on >> (8 * c)) & 0xFF) - int(std::lround(sum[c] / area))) <= 1;
                differing += !matches;
            }
        CHECK(differing == 0);
    }
}
