// SPDX-License-Identifier: MIT
#pragma once
// The game as its installer leaves it for the player, read through the system's own calls:
// where the program, its Start-menu shortcut and the records are, what the shortcut starts,
// and what the records file holds.

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace installed {

inline const std::wstring Name = L"Перекатень";
// The name the probe enters for its won game.
inline const std::wstring Winner = L"Установщик";

inline std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

inline std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK)
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

// %LOCALAPPDATA%\Programs\Perekaten, where the program is installed.
inline std::wstring ProgramFolder() { return KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Perekaten"; }
// %LOCALAPPDATA%\Перекатень, where the game runs and keeps its records.
inline std::wstring DataFolder() { return KnownFolder(FOLDERID_LocalAppData) + L"\\" + Name; }
// The shortcut in the user's Start menu.
inline std::wstring ShortcutFile() { return KnownFolder(FOLDERID_Programs) + L"\\" + Name + L".lnk"; }

inline bool IsFile(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool IsFolder(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool SamePath(const std::wstring& a, const std::wstring& b)
{
    auto trimmed = [](std::wstring p) {
        while (p.size() > 3 && p.back() == L'\\')
            p.pop_back();
        return p;
    };
    return CompareStringOrdinal(trimmed(a).c_str(), -1, trimmed(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// What a shortcut starts, as the shell reads it (IShellLinkW).
struct Shortcut {
    std::wstring target, folder, arguments;
    std::string problem; // empty when the shortcut was read
};

inline Shortcut ReadShortcut(const std::wstring& file)
{
    Shortcut s;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    wchar_t text[MAX_PATH * 2] = {};
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        s.problem = "no shell link object";
    else if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) ||
             FAILED(persist->Load(file.c_str(), STGM_READ)))
        s.problem = "cannot load " + Utf8(file);
    else {
        if (SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, 0)))
            s.target = text;
        text[0] = 0;
        if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2)))
            s.folder = text;
        text[0] = 0;
        if (SUCCEEDED(link->GetArguments(text, MAX_PATH * 2)))
            s.arguments = text;
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    if (SUCCEEDED(com))
        CoUninitialize();
    return s;
}

// What is wrong with the records in the folder, for a table of one game won by Winner:
// empty when the file holds that one record.
inline std::string RecordsProblem(const std::wstring& folder, int32_t* seconds = nullptr)
{
    const std::wstring file = folder + L"\\vurma.rek";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "no records file " + Utf8(file);
    std::vector<unsigned char> bytes(64);
    DWORD read = 0;
    ReadFile(h, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(h);
    bytes.resize(read);
    // One record of 28 bytes: the name's length, 21 bytes of name in Windows-1251, 2 bytes
    // unused, and the time in seconds, little-endian.
    if (bytes.size() != 28)
        return Utf8(file) + " holds " + std::to_string(bytes.size()) + " bytes, not one record of 28";
    std::string name(Winner.size() * 2, '\0');
    name.resize(size_t(WideCharToMultiByte(1251, 0, Winner.c_str(), int(Winner.size()), name.data(), int(name.size()),
                                           nullptr, nullptr)));
    if (size_t(bytes[0]) != name.size() || std::string(bytes.begin() + 1, bytes.begin() + 1 + bytes[0]) != name)
        return "the record's name is not " + Utf8(Winner);
    const int32_t time = int32_t(uint32_t(bytes[24]) | uint32_t(bytes[25]) << 8 | uint32_t(bytes[26]) << 16 |
                                 uint32_t(bytes[27]) << 24);
    if (time <= 0)
        return "the record's time is " + std::to_string(time);
    if (seconds)
        *seconds = time;
    return "";
}

} // namespace installed
