#pragma once
// The records file: a bare sequence of 28-byte records, best time first.

#include "forms/system.h"

#include <cstdint>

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

int RecordCount(TFileStream& file);
RecordEntry ReadRecord(TFileStream& file, int k);
void WriteRecord(TFileStream& file, const RecordEntry& entry); // at the current position

RecordEntry MakeRecord(const String& name, int32_t time);
String RecordName(const RecordEntry& entry);
int32_t RecordTime(const RecordEntry& entry);
