// SPDX-License-Identifier: MIT
// Files in the browser's storage (storage.js): the names of one folder, each file's bytes
// stored whole, each change to the storage one transaction.
#include "forms/peer.h"
#include "forms/web/web.h"

namespace {

EM_ASYNC_JS(int, OpenStored, (const char* name, bool create, bool exclusive, bool shareExclusive), {
    return await storage.open(UTF8ToString(name), create, exclusive, shareExclusive);
});
EM_JS(void, CloseStored, (int file), { storage.close(file); });
EM_ASYNC_JS(bool, RemoveStored, (const char* name), { return await storage.remove(UTF8ToString(name)); });
EM_ASYNC_JS(bool, Stored, (const char* name), { return await storage.exists(UTF8ToString(name)); });
EM_JS(double, StoredSize, (int file), { return storage.size(file); });
EM_JS(double, StoredPosition, (int file), { return storage.position(file); });
EM_JS(void, SeekStored, (int file, double position), { storage.seek(file, position); });
EM_JS(bool, SetStoredSize, (int file, double size), { return storage.setSize(file, size); });
EM_JS(int, ReadStored, (int file, void* buffer, int count),
      { return storage.readInto(file, HEAPU8.subarray(buffer, buffer + count)); });
EM_JS(int, WriteStored, (int file, const void* buffer, int count),
      { return storage.write(file, HEAPU8.slice(buffer, buffer + count)); });
EM_ASYNC_JS(bool, FlushStored, (int file), { return await storage.flush(file); });
EM_ASYNC_JS(int, RenameStored, (int file, const char* newName), { return await storage.rename(file, UTF8ToString(newName)); });

// Files are at most a few gigabytes in a browser: positions fit a double exactly.
constexpr int64_t Largest = int64_t(1) << 32;

} // namespace

namespace forms::peer {

// One folder: a name with a slash, or none, is no file of it.
int OpenFile(const String& fileName, uint16_t mode, int& lock)
{
    lock = native::NoFile;
    if (fileName.empty() || fileName.find('/') != String::npos)
        return native::NoFile;
    const bool create = (mode & fmCreate) == fmCreate;
    return OpenStored(fileName.c_str(), create, create && (mode & fmExclusive), (mode & 0x00F0) == fmShareExclusive);
}

void CloseFile(int file, int)
{
    if (file != native::NoFile)
        CloseStored(file);
}

bool RemoveName(const String& fileName) { return RemoveStored(fileName.c_str()); }

bool IsRegularFile(const String& fileName) { return Stored(fileName.c_str()); }

int64_t SeekFile(int file, int64_t offset, int origin)
{
    const int64_t base = origin == soFromCurrent ? int64_t(StoredPosition(file))
                         : origin == soFromEnd   ? int64_t(StoredSize(file))
                                                 : 0;
    const int64_t position = base + offset;
    if (position < 0 || position > Largest)
        return -1;
    SeekStored(file, double(position));
    return position;
}

int64_t FileSize(int file) { return int64_t(StoredSize(file)); }

bool SetFileSize(int file, int64_t size) { return size >= 0 && size <= Largest && SetStoredSize(file, double(size)); }

int32_t ReadFile(int file, void* buffer, int32_t count) { return count > 0 ? ReadStored(file, buffer, count) : 0; }

int32_t WriteFile(int file, const void* buffer, int32_t count)
{
    if (count <= 0 || StoredPosition(file) + count > double(Largest))
        return 0;
    return WriteStored(file, buffer, count);
}

bool FlushFile(int file) { return FlushStored(file); }

Renamed RenameFile(int file, const String&, const String& newName)
{
    if (newName.empty() || newName.find('/') != String::npos)
        return Renamed::Failed;
    switch (RenameStored(file, newName.c_str())) {
    case 0: return Renamed::Done;
    case 1: return Renamed::Exists;
    default: return Renamed::Failed;
    }
}

// Each change is on the disk once its transaction is complete.
bool SyncFolder(const String&) { return true; }

// The browser's storage has no links.
bool FileLinked(int, const String&) { return false; }

String FolderOf(const String&) { return "."; }

} // namespace forms::peer
