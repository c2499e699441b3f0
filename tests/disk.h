// SPDX-License-Identifier: MIT
#pragma once
// The records file's bytes and its journal's, for the tests of the records file.

#include "records/recordfile.h"
#include "scratch.h"

#include <doctest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

// Bytes are kept in std::string.
inline std::string Bytes(const RecordEntry& entry)
{
    return std::string(reinterpret_cast<const char*>(&entry), RecordSize);
}

inline void WriteFile(const std::string& bytes, const char* name = RecordsFileName)
{
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    REQUIRE(file.is_open());
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    REQUIRE(file.good());
}

inline std::string ReadFile(const char* name = RecordsFileName)
{
    std::ifstream file(name, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
}

// What a rewrite of the records file puts beside it before it writes the table, so that an
// open after a crash can put the old table back: the file's size before, the bytes the new
// table covers, the new table, and a CRC-32 of all that.
constexpr const char* JournalFile = "vurma.rek.journal";

inline std::string LittleEndian(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
    return out;
}

// A journal of any content: its mark, the rest, and the checksum of both.
inline std::string JournalAround(const std::string& rest, const std::string& mark = "PKJ2")
{
    const std::string journal = mark + rest;
    return journal + LittleEndian(crc32(0, reinterpret_cast<const Bytef*>(journal.data()), uInt(journal.size())), 4);
}

inline std::string Journal(uint64_t oldSize, const std::string& oldBytes, const std::string& newBytes)
{
    return JournalAround(LittleEndian(oldSize, 8) + LittleEndian(newBytes.size(), 4) + oldBytes + newBytes);
}

// The journal of a rewrite from one table (the whole file) to another.
inline std::string Journal(const std::string& before, const std::string& table)
{
    return Journal(before.size(), before.substr(0, table.size()), table);
}

// Part of the bytes; past their end, nothing.
inline std::string Mid(const std::string& bytes, size_t from, size_t count = std::string::npos)
{
    return from < bytes.size() ? bytes.substr(from, count) : std::string();
}

inline std::string Hex(const std::string& bytes)
{
    std::ostringstream out;
    for (size_t i = 0; i < bytes.size(); ++i)
        out << (i ? " " : "") << "0123456789abcdef"[uint8_t(bytes[i]) >> 4] << "0123456789abcdef"[bytes[i] & 15];
    return out.str();
}

inline std::string Table(const std::vector<std::pair<String, int32_t>>& entries)
{
    std::string bytes;
    for (const auto& [name, time] : entries)
        bytes += Bytes(MakeRecord(name, time));
    return bytes;
}

// A table of entries named after their times.
inline std::string Times(const std::vector<int32_t>& times)
{
    std::vector<std::pair<String, int32_t>> entries;
    for (int32_t t : times)
        entries.push_back({"Игрок " + std::to_string(t), t});
    return Table(entries);
}

// The plain files in the working folder, sorted by name.
inline std::vector<String> FilesHere()
{
    std::vector<String> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
