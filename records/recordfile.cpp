#include "records/recordfile.h"

#include <cstring>

int RecordCount(TFileStream& file)
{
    const int64_t count = file.Size() / RecordSize;
    // Only ten are ever written; a damaged, longer file is read as its first ten.
    return count > MaxRecords ? MaxRecords : static_cast<int>(count);
}

RecordEntry ReadRecord(TFileStream& file, int k)
{
    RecordEntry entry{};
    file.Seek(int64_t(k) * RecordSize, soFromBeginning);
    file.Read(&entry, RecordSize);
    // A damaged length byte is read as the most the name field holds.
    if (entry.NameLength > NameCapacity)
        entry.NameLength = NameCapacity;
    return entry;
}

void WriteRecord(TFileStream& file, const RecordEntry& entry)
{
    file.WriteBuffer(&entry, RecordSize);
}

RecordEntry MakeRecord(const String& name, int32_t time)
{
    RecordEntry entry{};
    // One byte per character, so the first 21 bytes are the first 21 characters.
    const std::string bytes = AnsiFromUtf8(name).substr(0, NameCapacity);
    entry.NameLength = uint8_t(bytes.size());
    std::memcpy(entry.NameChars, bytes.data(), bytes.size());
    const uint32_t t = static_cast<uint32_t>(time);
    const unsigned char timeBytes[4] = {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24)};
    std::memcpy(&entry.Time, timeBytes, 4);
    return entry;
}

String RecordName(const RecordEntry& entry)
{
    // A damaged length byte never reads past the name field.
    const int length = entry.NameLength > NameCapacity ? NameCapacity : entry.NameLength;
    return Utf8FromAnsi(std::string(entry.NameChars, size_t(length)));
}

int32_t RecordTime(const RecordEntry& entry)
{
    unsigned char b[4];
    std::memcpy(b, &entry.Time, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
