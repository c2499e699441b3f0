// SPDX-License-Identifier: MIT
#include "records/recordfile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int HeadSize = MaxRecords * RecordSize;

// A rewrite first puts the bytes it will cover, and the file's size, into the journal beside
// the file and on the disk; only then does it write the table. An open that finds a whole
// journal knows that a rewrite was cut short and puts those bytes back. The file itself
// stays open and locked all the while, so no other copy can come between.
constexpr const char* JournalName = "vurma.rek.journal";
constexpr char JournalMark[4] = {'P', 'K', 'J', '1'};
constexpr int JournalFrame = 4 + 8 + 4 + 4; // mark, old size, length of the bytes, checksum

void PutLittleEndian(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

uint64_t LittleEndian(const std::string& in, size_t at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    return value;
}

uint32_t Checksum(const std::string& bytes)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string JournalOf(int64_t oldSize, const std::string& saved)
{
    std::string journal(JournalMark, sizeof JournalMark);
    PutLittleEndian(journal, uint64_t(oldSize), 8);
    PutLittleEndian(journal, saved.size(), 4);
    journal += saved;
    PutLittleEndian(journal, Checksum(journal), 4);
    return journal;
}

// True when a whole journal is there; a journal that a crash cut short, or none, is false.
bool ReadJournal(int64_t& oldSize, std::string& saved)
{
    if (!FileExists(JournalName))
        return false;
    TFileStream file(JournalName, fmOpenRead);
    const int64_t size = file.Size();
    if (size < JournalFrame || size > JournalFrame + HeadSize)
        return false;
    std::string journal(size_t(size), '\0');
    file.ReadBuffer(journal.data(), int32_t(size));
    const size_t body = journal.size() - 4;
    if (journal.compare(0, 4, JournalMark, 4) != 0 || LittleEndian(journal, 12, 4) != uint64_t(size - JournalFrame)
        || LittleEndian(journal, body, 4) != Checksum(journal.substr(0, body)))
        return false;
    oldSize = int64_t(LittleEndian(journal, 4, 8));
    saved = journal.substr(16, body - 16);
    return true;
}

// Empties the journal on the disk before removing it: a removal alone could come undone in a
// power cut, and the journal would then take back a table already stored.
void DropJournal()
{
    {
        TFileStream file(JournalName, fmOpenWrite);
        file.SetSize(0);
        file.Flush();
    }
    DeleteFile(JournalName);
}

void Restore(TFileStream& file, int64_t oldSize, const std::string& saved)
{
    file.Seek(0, soFromBeginning);
    file.WriteBuffer(saved.data(), int32_t(saved.size()));
    file.SetSize(oldSize);
    file.Flush();
}

} // namespace

RecordsFile::RecordsFile(uint16_t mode) : file_(RecordsFileName, mode | fmShareExclusive)
{
    // Only ten are ever written; a damaged, longer file is read as its first ten.
    int64_t size = file_.Size();
    head_.resize(size_t(std::min<int64_t>(size, HeadSize)));
    file_.ReadBuffer(head_.data(), int32_t(head_.size()));

    int64_t oldSize;
    std::string saved;
    const bool writable = (mode & 0x0003) == fmOpenReadWrite;
    if (ReadJournal(oldSize, saved)) {
        // The table before the rewrite that was cut short.
        head_.replace(0, saved.size(), saved);
        head_.resize(size_t(std::min<int64_t>(oldSize, HeadSize)));
        if (writable) {
            Restore(file_, oldSize, saved);
            DropJournal();
        }
    } else if (writable && FileExists(JournalName)) {
        DeleteFile(JournalName); // cut short before the file was touched
    }
}

int RecordsFile::Count() const { return int(head_.size()) / RecordSize; }

RecordEntry RecordsFile::Read(int k) const
{
    RecordEntry entry{};
    std::memcpy(&entry, head_.data() + size_t(k) * RecordSize, RecordSize);
    // A damaged length byte is read as the most the name field holds.
    entry.NameLength = std::min<uint8_t>(entry.NameLength, NameCapacity);
    return entry;
}

void RecordsFile::Rewrite(const std::vector<RecordEntry>& table)
{
    const int64_t oldSize = file_.Size();
    std::string saved(size_t(std::min<int64_t>(oldSize, int64_t(table.size()) * RecordSize)), '\0');
    file_.Seek(0, soFromBeginning);
    file_.ReadBuffer(saved.data(), int32_t(saved.size()));
    {
        const std::string journal = JournalOf(oldSize, saved);
        TFileStream file(JournalName, fmCreate);
        try {
            file.WriteBuffer(journal.data(), int32_t(journal.size()));
            file.Flush();
        } catch (const Exception&) {
            DeleteFile(JournalName);
            throw;
        }
    }
    try {
        file_.Seek(0, soFromBeginning);
        for (const RecordEntry& entry : table)
            file_.WriteBuffer(&entry, RecordSize);
        file_.Flush();
        DropJournal();
    } catch (const Exception&) {
        // An error means the old table: it goes back now, and should that fail too, the
        // journal puts it back at the next open.
        try {
            Restore(file_, oldSize, saved);
            DropJournal();
        } catch (const Exception&) {
        }
        throw;
    }
    head_.assign(reinterpret_cast<const char*>(table.data()), table.size() * RecordSize);
}

bool CreateRecordsFile(const RecordEntry& entry)
{
    // Written and flushed under a name of its own, then renamed: whoever opens the records
    // file finds it whole, and a file another copy made meanwhile is never replaced.
    const String newName = String(RecordsFileName) + ".new";
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(newName, fmCreate | fmShareExclusive);
    } catch (const EFCreateError&) {
        throw EFCreateError(String("Cannot create file ") + RecordsFileName);
    }
    bool renamed;
    try {
        file->WriteBuffer(&entry, RecordSize);
        file->Flush();
        renamed = file->Rename(RecordsFileName);
    } catch (const Exception&) {
        DeleteFile(newName);
        throw;
    }
    if (!renamed) {
        DeleteFile(newName);
        if (!FileExists(RecordsFileName)) // a folder, say
            throw EFCreateError(String("Cannot create file ") + RecordsFileName);
        return false;
    }
    try {
        file->Flush();
        // Still locked, so no rewrite of it can be under way: a journal is left from a
        // records file that has gone, and must not be applied to this one.
        if (FileExists(JournalName))
            DropJournal();
    } catch (const Exception&) {
        DeleteFile(RecordsFileName); // an error means no file, as before
        throw;
    }
    return true;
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
