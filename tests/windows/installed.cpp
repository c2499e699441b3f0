// SPDX-License-Identifier: MIT
// Checks what the installer has left for the player, and says what it found:
//   installed VERSION  the program, the licence and the read-mes in the programs folder; the
//                      Start-menu shortcut starting that program in the data folder, which is
//                      there; one product of the game's upgrade code, of that version, for
//                      this user alone, with the game's name, publisher and icon
//   records            the data folder holds the records of the probe's won game
//   removed            program, shortcut and product gone; the data folder and its records kept
// The exit code is the number of failed checks.

#include "installed.h"

#include <msi.h>

#include <cstdio>
#include <string>

namespace {

using installed::Utf8;

int failures = 0;

void Check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok:  " : "FAIL:", what.c_str());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// The products installed with the game's upgrade code, for any user.
std::vector<std::wstring> Products()
{
    std::vector<std::wstring> codes;
    wchar_t code[39];
    for (DWORD i = 0; MsiEnumRelatedProductsW(L"{" PEREKATEN_UPGRADE_CODE L"}", 0, i, code) == ERROR_SUCCESS; ++i)
        codes.push_back(code);
    return codes;
}

// A property of a product installed for this user alone; empty when there is none.
std::wstring ProductProperty(const std::wstring& product, const wchar_t* property)
{
    wchar_t value[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (MsiGetProductInfoExW(product.c_str(), nullptr, MSIINSTALLCONTEXT_USERUNMANAGED, property, value, &size) !=
        ERROR_SUCCESS)
        return L"";
    return value;
}

void CheckInstalled(const std::wstring& version)
{
    const std::wstring program = installed::ProgramFolder();
    for (const wchar_t* name : {L"perekaten.exe", L"LICENSE.txt", L"readme-ru.txt", L"readme-en.txt"})
        Check(installed::IsFile(program + L"\\" + name), "installed " + Utf8(program + L"\\" + name));

    const std::wstring file = installed::ShortcutFile();
    Check(installed::IsFile(file), "the shortcut " + Utf8(file));
    const installed::Shortcut shortcut = installed::ReadShortcut(file);
    Check(shortcut.problem.empty(), "the shortcut read " + shortcut.problem);
    Check(installed::SamePath(shortcut.target, program + L"\\perekaten.exe"),
          "the shortcut's target: " + Utf8(shortcut.target));
    Check(installed::SamePath(shortcut.folder, installed::DataFolder()),
          "the shortcut's working folder: " + Utf8(shortcut.folder));
    Check(shortcut.arguments.empty(), "the shortcut's arguments: \"" + Utf8(shortcut.arguments) + "\"");
    Check(installed::IsFolder(installed::DataFolder()), "the data folder " + Utf8(installed::DataFolder()));

    const std::vector<std::wstring> products = Products();
    Check(products.size() == 1, std::to_string(products.size()) + " product(s) of the game's upgrade code");
    if (products.empty())
        return;
    const std::wstring& code = products[0];
    const std::wstring name = ProductProperty(code, L"InstalledProductName");
    Check(name == installed::Name, "installed for this user alone as " + Utf8(code) + ", named \"" + Utf8(name) + "\"");
    const std::wstring installedVersion = ProductProperty(code, L"VersionString");
    Check(installedVersion == version, "its version " + Utf8(installedVersion));
    const std::wstring publisher = ProductProperty(code, L"Publisher");
    Check(publisher == L"Разработчики «Перекатня»", "its publisher \"" + Utf8(publisher) + "\"");
    const std::wstring icon = ProductProperty(code, L"ProductIcon");
    Check(installed::IsFile(icon), "its icon " + Utf8(icon));
}

void CheckRecords()
{
    int32_t seconds = 0;
    const std::string problem = installed::RecordsProblem(installed::DataFolder(), &seconds);
    Check(problem.empty(), problem.empty() ? "the records in " + Utf8(installed::DataFolder()) + ": " +
                                                 Utf8(installed::Winner) + ", " + std::to_string(seconds) + " s"
                                           : problem);
}

void CheckRemoved()
{
    Check(!installed::IsFolder(installed::ProgramFolder()), "no " + Utf8(installed::ProgramFolder()));
    Check(!installed::IsFile(installed::ShortcutFile()), "no " + Utf8(installed::ShortcutFile()));
    Check(Products().empty(), "no product of the game's upgrade code");
    CheckRecords();
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"installed" && argc == 3)
        CheckInstalled(argv[2]);
    else if (mode == L"records" && argc == 2)
        CheckRecords();
    else if (mode == L"removed" && argc == 2)
        CheckRemoved();
    else {
        std::fprintf(stderr, "usage: installed_probe installed VERSION | records | removed\n");
        return 2;
    }
    return failures;
}
