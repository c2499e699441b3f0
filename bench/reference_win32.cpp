// SPDX-License-Identifier: MIT
// What the Windows program's start-up is measured against: a bare Win32 window of the game's
// client size with a menu bar and the board picture, decoded by WIC as the game decodes it.
// It ends with an error when the picture cannot be shown, so it never passes for a window
// that does less.

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {
// Decodes the embedded picture once, before any window exists, then runs a plain message loop
// whose paint handler copies the result to the screen. LoadBoard leaves the size in two globals
// beside the bitmap that WinMain stores, and Paint reads all three, so no paint may come before
// they are set. The Exit command and the close box both end in WM_DESTROY, whose quit message
// stops the loop.
constexpr int ClientWidth = 513, ClientHeight = 460;
constexpr int BoardLeft = 8, BoardTop = 76;
constexpr UINT ExitCommand = 1;

HBITMAP board = nullptr;
int boardWidth = 0, boardHeight = 0;

// board.jpg, embedded as RCDATA, decoded into a 32-bit DIB section.
HBITMAP LoadBoard()
{
    HRSRC resource = FindResourceW(nullptr, L"BOARD", RT_RCDATA);
    // A resource that is not found gives null here too, so both failures leave through the one
    // test below.
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    if (!loaded)
        return nullptr;
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    // The chain stops at the first failure, so each step uses only interfaces that the steps
    // before it have filled; the ComPtrs release whatever was obtained. COM must already be
    // initialized on this thread. The stream reads the resource memory in place, without a copy.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic)))
        || FAILED(wic->CreateStream(&stream))
        || FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(LockResource(loaded)), SizeofResource(nullptr, resource)))
        || FAILED(wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad, &decoder))
        || FAILED(decoder->GetFrame(0, &frame)) || FAILED(wic->CreateFormatConverter(&converter))
        || FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom))
        || FAILED(converter->GetSize(&width, &height)))
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = -LONG(height); // top row first, as WIC gives them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // At 32 bits a pixel the rows need no padding, so the stride is exactly width * 4: a 100 x 50
    // picture has rows of 400 bytes and a buffer of 20000.
    if (bitmap && FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(pixels)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    boardWidth = int(width);
    boardHeight = int(height);
    return bitmap;
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    // BeginPaint also marks the window as drawn; without it Windows would keep sending WM_PAINT.
    HDC target = BeginPaint(window, &paint);
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, board);
    BitBlt(target, BoardLeft, BoardTop, boardWidth, boardHeight, source, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before the DC is deleted, as it is used again for the next
    // paint.
    SelectObject(source, old);
    DeleteDC(source);
    EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_COMMAND:
        // The low word holds the menu item's number; items 2 and 3 are accepted and do nothing.
        if (LOWORD(w) == ExitCommand)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

HMENU MenuBar()
{
    HMENU game = CreatePopupMenu();
    AppendMenuW(game, MF_STRING, 2, L"Новая");
    AppendMenuW(game, MF_STRING, ExitCommand, L"Выход");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 3, L"О программе");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, UINT_PTR(game), L"Игра");
    AppendMenuW(bar, MF_POPUP, UINT_PTR(help), L"?");
    return bar;
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    board = LoadBoard();
    if (!board) {
        MessageBoxW(nullptr, L"Cannot decode board.jpg", L"Reference", MB_ICONERROR);
        return 1;
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour stands in for a brush when given as its index plus one.
    windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"Reference";
    RegisterClassW(&windowClass);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; // as the game's window
    RECT frame{0, 0, ClientWidth, ClientHeight};
    // Grows the client rectangle by borders, caption and, through TRUE, one menu row. Left and top
    // turn negative, hence the subtractions below: with 3-pixel borders, -3 to 516 makes a width
    // of 519.
    AdjustWindowRect(&frame, style, TRUE);
    HWND window = CreateWindowW(L"Reference", L"Reference", style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, MenuBar(), instance, nullptr);
    ShowWindow(window, show);

    MSG message;
    // Stops on 0, the quit message, and also on -1, an error, which a plain truth test would take
    // for a message.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
