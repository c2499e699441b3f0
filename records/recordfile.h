// SPDX-License-Identifier: MIT
#pragma once
// The records file: a bare sequence of 28-byte records, best time first.

#include "forms/system.h"

#include <cstdint>
#include <vector>

constexpr const char* RecordsFileName = "vurma.rek";
constexpr int RecordSize = 28;
constexpr int NameCapacity = 21;
constexpr int MaxRecords = 10;

#pragma pack(push, 1)
// One record exactly as it lies in the file.
struct RecordEntry {
    uint8_t NameLength;          // 0..21; only that many name bytes mean anything
    char NameChars[NameCapacity]; // Windows-1251
    uint8_t Filler[2];
    int32_t Time;                // the file's little-endian bytes; read it with RecordTime
};
#pragma pack(pop)
static_assert(sizeof(RecordEntry) == RecordSize);

// The records file opened by one handler with fmOpenRead or fmOpenReadWrite, locked against
// every other open until it is closed; raises EFOpenError "Cannot open file vurma.rek". Another
// copy that holds it for the moment of its own work is waited for (fmWaitForShare).
// A rewrite that was cut short (the program killed, the power gone) is undone first: every
// open sees the whole table as it was before that rewrite.
class RecordsFile {
public:
    explicit RecordsFile(uint16_t mode);
    int Count() const; // whole records, at most ten
    RecordEntry Read(int k) const;
    // Writes the table over the first records; the file is never shortened. On return the
    // new table is on the disk; on an error (raised) the file holds the old one.
    void Rewrite(const std::vector<RecordEntry>& table);

private:
    TFileStream file_;
    std::string head_; // the first ten records' bytes, as the last complete table has them
};

// Creates the records file holding one record, complete and on the disk before anybody can
// open it, and with no journal beside it. False, leaving the file alone, when another copy has
// made it meanwhile; raises EFCreateError "Cannot create file vurma.rek" when it cannot.
bool CreateRecordsFile(const RecordEntry& entry);

RecordEntry MakeRecord(const String& name, int32_t time);
String RecordName(const RecordEntry& entry);
int32_t RecordTime(const RecordEntry& entry);
