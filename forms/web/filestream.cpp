// SPDX-License-Identifier: MIT
// Files on the page's file system in memory, as POSIX has them, each kept in the browser's
// storage as it would be on a disk (storage.js): made, flushed, renamed and removed there in
// one transaction each; an exclusive open holds a lock every page of the program sees.
#include "forms/peer.h"
#include "forms/web/web.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each answers, whatever the storage or a script does: false (0, "failed") where it failed.
EM_ASYNC_JS(bool, Refresh, (const char* path), {
    return page.answer(() => storage.refresh(UTF8ToString(path)), false);
});
EM_ASYNC_JS(bool, Persist, (const char* path), {
    return page.answer(() => storage.persist(UTF8ToString(path)), false);
});
EM_ASYNC_JS(int, RenameStored, (const char* oldPath, const char* newPath), {
    const renamed = await page.answer(() => storage.rename(UTF8ToString(oldPath), UTF8ToString(newPath)), "failed");
    return ["done", "taken", "failed"].indexOf(renamed);
});
EM_ASYNC_JS(bool, RemoveStored, (const char* path), {
    return page.answer(() => storage.remove(UTF8ToString(path)), false);
});
EM_ASYNC_JS(int, Lock, (const char* path), { return page.answer(() => storage.lock(UTF8ToString(path)), 0); });
EM_JS(void, Unlock, (int lock), { storage.unlock(lock); });

// The path each open file is stored under, by descriptor: it follows a rename.
std::map<int, String>& Paths()
{
    static std::map<int, String> paths;
    return paths;
}

String Absolute(const String& fileName)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(fileName, error).lexically_normal();
    return error ? String() : path.string();
}

bool IsRegular(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int OpenFlags(uint16_t mode)
{
    if ((mode & fmCreate) == fmCreate)
        return mode & fmExclusive ? O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW : O_RDWR | O_CREAT;
    switch (mode & 0x0003) {
    case fmOpenWrite: return O_WRONLY;
    case fmOpenReadWrite: return O_RDWR;
    default: return O_RDONLY;
    }
}

} // namespace

namespace forms::peer {

// The lock first, then the file as the storage has it now, then the open; a name made is
// stored at once, as a new name goes on a disk.
int OpenFile(const String& fileName, uint16_t mode, int& lock, bool& held)
{
    lock = native::NoFile;
    held = false;
    const String path = Absolute(fileName);
    if (path.empty())
        return native::NoFile;
    if ((mode & 0x00F0) == fmShareExclusive) {
        lock = Lock(path.c_str());
        if (!lock) {
            held = true;
            lock = native::NoFile;
            return native::NoFile;
        }
    }
    if (!Refresh(path.c_str())) {
        CloseFile(native::NoFile, lock);
        lock = native::NoFile;
        return native::NoFile;
    }
    const bool existed = std::filesystem::exists(path);
    const int fd = open(path.c_str(), OpenFlags(mode), 0666);
    if (fd < 0 || !IsRegular(fd) || (!existed && !Persist(path.c_str()))) {
        if (fd >= 0 && !existed)
            unlink(path.c_str());
        CloseFile(fd, lock);
        lock = native::NoFile;
        return native::NoFile;
    }
    Paths()[fd] = path;
    return fd;
}

void CloseFile(int file, int lock)
{
    if (file >= 0) {
        close(file);
        Paths().erase(file);
    }
    if (lock > 0)
        Unlock(lock);
}

bool RemoveName(const String& fileName)
{
    const String path = Absolute(fileName);
    if (path.empty() || !Refresh(path.c_str()) || unlink(path.c_str()) != 0)
        return false;
    for (auto& [fd, open] : Paths())
        if (open == path)
            open.clear(); // nothing of it is stored again
    return RemoveStored(path.c_str());
}

// A file the storage cannot be read for is there, as one a disk cannot read: its open fails.
bool IsRegularFile(const String& fileName)
{
    const String path = Absolute(fileName);
    if (path.empty())
        return false;
    if (!Refresh(path.c_str()))
        return true;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t SeekFile(int file, int64_t offset, int origin)
{
    const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    return lseek(file, off_t(offset), whence);
}

int64_t FileSize(int file)
{
    struct stat st;
    return fstat(file, &st) == 0 ? st.st_size : -1;
}

bool SetFileSize(int file, int64_t size) { return ftruncate(file, off_t(size)) == 0; }

int32_t ReadFile(int file, void* buffer, int32_t count)
{
    const ssize_t n = read(file, buffer, size_t(count));
    return n < 0 ? 0 : int32_t(n);
}

int32_t WriteFile(int file, const void* buffer, int32_t count)
{
    const ssize_t n = write(file, buffer, size_t(count));
    return n < 0 ? 0 : int32_t(n);
}

// What was written, into the storage in one transaction.
bool FlushFile(int file)
{
    const auto found = Paths().find(file);
    return found != Paths().end() && (found->second.empty() || Persist(found->second.c_str()));
}

// Another page may have stored a file at the new name meanwhile: then it stays as it was.
Renamed RenameFile(int, const String& fileName, const String& newName)
{
    const String from = Absolute(fileName), to = Absolute(newName);
    if (from.empty() || to.empty())
        return Renamed::Failed;
    if (!Refresh(to.c_str()))
        return Renamed::Failed;
    if (std::filesystem::exists(to))
        return Renamed::Exists;
    if (rename(from.c_str(), to.c_str()) != 0)
        return Renamed::Failed;
    const int stored = RenameStored(from.c_str(), to.c_str());
    if (stored != 0) {
        rename(to.c_str(), from.c_str());
        return stored == 1 ? Renamed::Exists : Renamed::Failed;
    }
    for (auto& [fd, path] : Paths())
        if (path == from)
            path = to;
    return Renamed::Done;
}

// Each change is on the disk once its transaction is complete.
bool SyncFolder(const String&) { return true; }

bool FileLinked(int file, const String& fileName)
{
    struct stat st, link;
    return (fstat(file, &st) == 0 && st.st_nlink > 1)
           || (lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode));
}

String FolderOf(const String& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == String::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
}

} // namespace forms::peer
