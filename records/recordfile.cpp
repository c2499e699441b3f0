// SPDX-License-Identifier: MIT
#include "records/recordfile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr int HeadSize = MaxRecords * RecordSize;

// A rewrite first puts the file's size, the bytes it will cover and the table it will write
// into the journal beside the file, on the disk; only then does it write the table. An open
// that finds a journal written for the file it opened knows that a rewrite was cut short,
// and puts the old bytes back. The file itself stays open and locked all the while, so no
// other copy can come between.
constexpr const char* JournalName = "vurma.rek.journal";
constexpr char JournalMark[4] = {'P', 'K', 'J', '2'};
constexpr int JournalFrame = 4 + 8 + 4 + 4; // mark, old size, length of the new table, checksum
constexpr int JournalLimit = JournalFrame + 2 * HeadSize;

// A rewrite: the file's size before it, its first bytes that the new table covers, the table.
struct Change {
    int64_t oldSize;
    std::string oldBytes; // min(oldSize, size of newBytes) bytes
    std::string newBytes; // whole records, at most ten
};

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

uint32_t Checksum(const std::string& bytes, size_t count)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(count)));
}

std::string Encode(const Change& change)
{
    std::string journal(JournalMark, sizeof JournalMark);
    PutLittleEndian(journal, uint64_t(change.oldSize), 8);
    PutLittleEndian(journal, change.newBytes.size(), 4);
    journal += change.oldBytes + change.newBytes;
    PutLittleEndian(journal, Checksum(journal, journal.size()), 4);
    return journal;
}

// The rewrite a journal tells of; none when a crash cut it short, or any field is out of
// what a rewrite can write.
std::optional<Change> Decode(const std::string& journal)
{
    if (journal.size() < size_t(JournalFrame) || journal.size() > size_t(JournalLimit)
        || journal.compare(0, 4, JournalMark, 4) != 0)
        return std::nullopt;
    const size_t body = journal.size() - 4;
    const uint64_t oldSize = LittleEndian(journal, 4, 8);
    const uint64_t newSize = LittleEndian(journal, 12, 4);
    if (oldSize > uint64_t(INT64_MAX) || newSize < uint64_t(RecordSize) || newSize > uint64_t(HeadSize)
        || newSize % RecordSize != 0)
        return std::nullopt;
    const size_t covered = size_t(std::min(oldSize, newSize));
    if (journal.size() != size_t(JournalFrame) + covered + size_t(newSize)
        || LittleEndian(journal, body, 4) != Checksum(journal, body))
        return std::nullopt;
    return Change{int64_t(oldSize), journal.substr(16, covered), journal.substr(16 + covered, size_t(newSize))};
}

// Whether the file, of the given size and first bytes, is one the rewrite was cut short on:
// no shorter than before it and no longer than it makes it, and every byte it writes either
// the old one or the new one (or, past the old end, not yet written). Anything else is
// another file's journal: one deleted meanwhile, and the table made anew.
bool Belongs(const Change& change, const std::string& head, int64_t size)
{
    const int64_t newSize = int64_t(change.newBytes.size());
    if (size < change.oldSize || size > std::max(change.oldSize, newSize))
        return false;
    for (size_t i = 0; i < size_t(std::min(size, newSize)); ++i) {
        const bool written = head[i] == change.newBytes[i];
        const bool before = i < change.oldBytes.size() ? head[i] == change.oldBytes[i] : head[i] == 0;
        if (!written && !before)
            return false;
    }
    return true;
}

// The journal's bytes, at most as many as a journal can have and one more.
std::string ReadAll(TFileStream& file)
{
    std::string bytes(size_t(std::clamp<int64_t>(file.Size(), 0, JournalLimit + 1)), '\0');
    file.Seek(0, soFromBeginning);
    bytes.resize(size_t(file.Read(bytes.data(), int32_t(bytes.size()))));
    return bytes;
}

void Restore(TFileStream& file, const Change& change)
{
    file.Seek(0, soFromBeginning);
    file.WriteBuffer(change.oldBytes.data(), int32_t(change.oldBytes.size()));
    file.SetSize(change.oldSize);
    file.Flush();
}

// Empties the journal on the disk before removing it: a removal alone could come undone in a
// power cut, and the journal would then take back a table already stored.
void Drop(TFileStream& journal)
{
    journal.SetSize(0);
    journal.Flush();
    DeleteFile(JournalName);
}

// The journal of the change, whole on the disk; none where the folder takes no new file,
// and the table is then written in place.
std::unique_ptr<TFileStream> WriteJournal(const Change& change)
{
    DeleteFile(JournalName); // a stale name, or a link someone placed: never written through
    std::unique_ptr<TFileStream> journal;
    try {
        journal = std::make_unique<TFileStream>(JournalName, fmCreate | fmExclusive);
    } catch (const EFCreateError&) {
        return nullptr;
    }
    try {
        const std::string bytes = Encode(change);
        journal->WriteBuffer(bytes.data(), int32_t(bytes.size()));
        journal->Flush();
    } catch (const Exception&) {
        journal.reset();
        DeleteFile(JournalName);
        throw;
    }
    return journal;
}

// A first table is written under a spare name: one of these, held locked by the copy that
// made it for as long as it is there, so that no copy ever takes another's. A spare name that
// nobody holds is left from a copy that crashed.
constexpr int SpareNames = 8;

String SpareName(int i) { return String(RecordsFileName) + ".new" + (i > 0 ? std::to_string(i + 1) : String()); }

void DropStaleSpares()
{
    for (int i = 0; i < SpareNames; ++i) {
        const String name = SpareName(i);
        if (!FileExists(name))
            continue;
        try {
            TFileStream stale(name, fmOpenReadWrite | fmShareExclusive);
            DeleteFile(name); // while it is held, so it is the file that nobody else held
        } catch (const EFOpenError&) {
            // another copy's at work, or a file the player may not change
        }
    }
}

// A journal with no table beside it is left from a table since deleted. It goes, emptied on
// the disk first, before a first table takes the name: a crash just after would otherwise
// let it take that table back.
void DropDeletedTablesJournal()
{
    if (!FileExists(JournalName) || FileExists(RecordsFileName))
        return;
    std::optional<TFileStream> journal;
    try {
        journal.emplace(JournalName, fmOpenReadWrite);
    } catch (const EFOpenError&) {
        return; // not the player's to open, so none of their opens will read it
    }
    Drop(*journal);
}

} // namespace

RecordsFile::RecordsFile(uint16_t mode) : file_(RecordsFileName, mode | fmShareExclusive | fmWaitForShare)
{
    // Only ten are ever written; a damaged, longer file is read as its first ten.
    const int64_t size = file_.Size();
    head_.resize(size_t(std::min<int64_t>(size, HeadSize)));
    file_.ReadBuffer(head_.data(), int32_t(head_.size()));

    if (!FileExists(JournalName))
        return;
    const bool writable = (mode & 0x0003) == fmOpenReadWrite;
    std::optional<TFileStream> journal;
    try {
        journal.emplace(JournalName, writable ? fmOpenReadWrite : fmOpenRead);
    } catch (const EFOpenError&) {
        return; // not the player's to open, so none of their rewrites
    }
    // A journal reached through a link is none of the game's: it would write elsewhere.
    const std::optional<Change> change = journal->Linked() ? std::nullopt : Decode(ReadAll(*journal));
    if (change && Belongs(*change, head_, size)) {
        // The table before the rewrite that was cut short.
        head_.replace(0, change->oldBytes.size(), change->oldBytes);
        head_.resize(size_t(std::min<int64_t>(change->oldSize, HeadSize)));
        if (writable) {
            Restore(file_, *change);
            Drop(*journal);
        }
    } else if (writable) {
        journal.reset();
        DeleteFile(JournalName); // cut short before the table was touched, or another table's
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
    Change change{file_.Size(), {}, std::string(reinterpret_cast<const char*>(table.data()), table.size() * RecordSize)};
    change.oldBytes.resize(size_t(std::min<int64_t>(change.oldSize, int64_t(change.newBytes.size()))));
    file_.Seek(0, soFromBeginning);
    file_.ReadBuffer(change.oldBytes.data(), int32_t(change.oldBytes.size()));
    // Through a link, another folder may open the table without seeing this folder's
    // journal: there, as where no journal can be made, the table goes in place in one write.
    const std::unique_ptr<TFileStream> journal = file_.Linked() ? nullptr : WriteJournal(change);
    try {
        file_.Seek(0, soFromBeginning);
        file_.WriteBuffer(change.newBytes.data(), int32_t(change.newBytes.size()));
        file_.Flush();
    } catch (const Exception&) {
        // An error means the old table: it goes back now, and should that fail too, the
        // journal puts it back at the next open.
        try {
            Restore(file_, change);
            if (journal)
                Drop(*journal);
        } catch (const Exception&) {
        }
        throw;
    }
    if (journal) {
        try {
            Drop(*journal);
        } catch (const Exception&) {
            // The new table is on the disk. A journal still whole would take it back at the
            // next open, so that happens now, as the error says; one already emptied leaves
            // the new table standing.
            if (Decode(ReadAll(*journal))) {
                try {
                    Restore(file_, change);
                    Drop(*journal);
                } catch (const Exception&) {
                }
                throw;
            }
            DeleteFile(JournalName);
        }
    }
    head_ = change.newBytes;
}

bool CreateRecordsFile(const RecordEntry& entry)
{
    DropStaleSpares();
    // Written and flushed under a spare name, then renamed: whoever opens the records file
    // finds it whole, and a file another copy made meanwhile is never replaced.
    std::unique_ptr<TFileStream> file;
    String spare;
    for (int i = 0; i < SpareNames && !file; ++i) {
        try {
            file = std::make_unique<TFileStream>(SpareName(i), fmCreate | fmExclusive | fmShareExclusive);
            spare = SpareName(i);
        } catch (const EFCreateError&) {
            // another copy's, or a name someone put there
        }
    }
    if (!file)
        throw EFCreateError(String("Cannot create file ") + RecordsFileName);
    bool renamed;
    try {
        file->WriteBuffer(&entry, RecordSize);
        file->Flush();
        DropDeletedTablesJournal();
        renamed = file->Rename(RecordsFileName);
    } catch (const Exception&) {
        DeleteFile(spare); // while it is still held: the name may be another copy's the moment it is let go
        throw;
    }
    if (!renamed) {
        DeleteFile(spare);
        file.reset();
        if (!FileExists(RecordsFileName)) // a folder, say
            throw EFCreateError(String("Cannot create file ") + RecordsFileName);
        return false;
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
