// SPDX-License-Identifier: MIT
// The shipped program's file properties, read as Explorer reads them: its version, from the
// project's one number, and its names.
//   version.exe PROGRAM.exe

#include <windows.h>

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest.h>

#include <string>
#include <vector>

namespace {

// The path of the program under test, which main sets before it runs doctest, because a test case
// takes no arguments.
std::wstring program;

std::string Narrow(const wchar_t* text)
{
    // Given length -1, the call counts the closing NUL too: "abc" measures 4 and the string gets 3
    // characters. A failed conversion measures 0 and gives an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

} // namespace

TEST_CASE("the program's version and names in its file properties")
{
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    REQUIRE(size > 0);
    std::vector<BYTE> info(size);
    REQUIRE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    // VerQueryValueW hands back pointers into info, so the buffer must outlive them and nothing is
    // freed.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    REQUIRE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    REQUIRE(length >= sizeof(VS_FIXEDFILEINFO));
    CHECK(fixed->dwSignature == 0xFEEF04BDu);
    // MAKELONG takes the low word first, and the major number sits in the high one: version 1.2 is
    // 0x00010002.
    CHECK(fixed->dwFileVersionMS == MAKELONG(PEREKATEN_VERSION_MINOR, PEREKATEN_VERSION_MAJOR));
    CHECK(fixed->dwProductVersionMS == MAKELONG(PEREKATEN_VERSION_MINOR, PEREKATEN_VERSION_MAJOR));
    CHECK(fixed->dwFileType == VFT_APP);

    // The one language the strings are in: Russian, in UTF-16.
    WORD* translation = nullptr;
    REQUIRE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // The length here is in bytes: 4 is exactly one pair of WORDs, language and code page.
    REQUIRE(length == 4);
    CHECK(translation[0] == 0x0419);
    CHECK(translation[1] == 1200);

    const std::pair<const wchar_t*, std::string> strings[] = {
        {L"ProductName", "Перекатень"},
        {L"ProductVersion", PEREKATEN_VERSION},
        {L"FileVersion", PEREKATEN_VERSION},
        {L"FileDescription", "Перекатень: головоломка с двумя кольцами шаров"},
        {L"CompanyName", "Разработчики «Перекатня»"},
        {L"LegalCopyright", "Copyright (c) 2026 the Перекатень authors; MIT licence"},
        {L"OriginalFilename", "perekaten.exe"},
        {L"InternalName", "perekaten"},
    };
    for (const auto& [name, expected] : strings) {
        INFO(Narrow(name));
        wchar_t* value = nullptr;
        // The block is named by the same pair in hexadecimal: 0419, then 04B0, which is 1200.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
        REQUIRE(VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length));
        CHECK(Narrow(value) == expected);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    // The program's path comes last, so that doctest's own options can stand before it.
    const std::string path = argv[argc - 1];
    program.assign(size_t(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, program.data(), int(program.size()));
    program.pop_back(); // the NUL
    doctest::Context context;
    // One argument fewer keeps the path from doctest: of "version -s game.exe" it sees "version
    // -s".
    context.applyCommandLine(argc - 1, argv);
    return context.run();
}
