// SPDX-License-Identifier: MIT
#pragma once
// A fresh working folder for each test, a file's bytes by its name, and the errors raised:
// for the tests of files on every system.

#include "forms/system.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

// A name as the program gives it, in UTF-8, as the system takes it.
inline std::filesystem::path PathOf(const String& name)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

inline void WriteBytes(const String& name, const std::string& bytes)
{
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
}

inline std::string ReadBytes(const String& name)
{
    std::ifstream file(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The message of the E raised by f, or a note that none was.
template <typename E, typename F>
String Raised(F f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

// Whether files here can have a second name (a hard link): a browser's storage has none.
// Tried in the working folder, which it leaves as it was.
inline bool SecondNamesMade()
{
    std::error_code error, ignored;
    std::ofstream(PathOf("link probe")).close();
    std::filesystem::create_hard_link("link probe", "link probe 2", error);
    std::filesystem::remove("link probe 2", ignored);
    std::filesystem::remove("link probe", ignored);
    return !error;
}

// A fresh, empty working folder for one test, so "vurma.rek" is found where the program
// looks for it; the old one comes back afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() : home_(std::filesystem::current_path())
    {
        std::random_device random;
        do
            dir_ = std::filesystem::temp_directory_path() / ("perekaten-test-" + std::to_string(random()));
        while (!std::filesystem::create_directory(dir_));
        std::filesystem::current_path(dir_);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(home_, ignored);
        // A test may have made the folder or a file read-only, which Windows does not delete.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::filesystem::path home_, dir_;
};
