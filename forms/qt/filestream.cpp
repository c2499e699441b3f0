// SPDX-License-Identifier: MIT
// Files on POSIX: plain descriptors, whole-file locks for exclusive sharing.

#include "forms/peer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRegular(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameFile(int a, int b)
{
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && Same(sa, sb);
}

bool AtName(int fd, const String& fileName)
{
    struct stat sf, sn;
    return fstat(fd, &sf) == 0 && stat(fileName.c_str(), &sn) == 0 && Same(sf, sn);
}

int OpenFlags(uint16_t mode)
{
    if ((mode & fmCreate) == fmCreate) {
        // A new name is never a link someone placed, nor a file there already.
        if (mode & fmExclusive)
            return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        return O_RDWR | O_CREAT; // no O_TRUNC: emptied only once the lock is held
    }
    switch (mode & 0x0003) { // the access bits
    case fmOpenWrite: return O_WRONLY;
    case fmOpenReadWrite: return O_RDWR;
    default: return O_RDONLY;
    }
}

// A lock on the whole file that belongs to the open file, not to the process, so two
// opens exclude each other even within one process. It is the kind NFS grants too, with
// the same rule: an exclusive lock only through a descriptor open for writing.
bool Lock(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

namespace forms::peer {

int OpenFile(const String& fileName, uint16_t mode, int& lock, bool& held)
{
    const int flags = OpenFlags(mode);
    // Never blocking, as an open of a pipe would until a writer came: whatever is not a
    // regular file is refused once open.
    const int fd = open(fileName.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    bool ok = fd >= 0 && IsRegular(fd) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    lock = -1;
    held = false;
    if (ok && (mode & 0x00F0) == fmShareExclusive) { // the sharing bits
        errno = 0;
        if ((flags & O_ACCMODE) != O_RDONLY) {
            ok = Lock(fd, F_WRLCK);
        } else {
            // A reader excludes every other open as well when it may write the file; when
            // it may not, its shared lock still keeps every writer out.
            lock = open(fileName.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
            if (lock >= 0 && !SameFile(fd, lock))
                ok = false;
            else
                ok = lock >= 0 ? Lock(lock, F_WRLCK) : Lock(fd, F_RDLCK);
        }
        held = !ok && (errno == EAGAIN || errno == EACCES);
        // Opening and locking are two steps: meanwhile the name may have gone to another
        // file, and only the file at the name may be used, let alone emptied.
        ok = ok && AtName(fd, fileName);
    }
    if (!ok) {
        CloseFile(fd, lock);
        lock = -1;
        return -1;
    }
    return fd;
}

void CloseFile(int file, int lock)
{
    if (lock >= 0)
        close(lock);
    if (file >= 0)
        close(file); // also releases the lock
}

bool RemoveName(const String& fileName) { return unlink(fileName.c_str()) == 0; }

bool IsRegularFile(const String& fileName)
{
    struct stat st;
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t SeekFile(int file, int64_t offset, int origin)
{
    const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    return lseek(file, offset, whence); // -1 if the position is invalid
}

int64_t FileSize(int file)
{
    struct stat st;
    return fstat(file, &st) == 0 ? st.st_size : -1;
}

bool SetFileSize(int file, int64_t size) { return ftruncate(file, size) == 0; }

int32_t ReadFile(int file, void* buffer, int32_t count)
{
    auto* p = static_cast<char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = read(file, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // end of file or an error: report what was read so far
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t WriteFile(int file, const void* buffer, int32_t count)
{
    const auto* p = static_cast<const char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = write(file, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // disk full, file too large, ...: report what was written
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

bool FlushFile(int file) { return fsync(file) == 0; }

Renamed RenameFile(int file, const String& fileName, const String& newName)
{
    // Renamed by its name, which must still be this file's.
    if (!AtName(file, fileName))
        return Renamed::Failed;
    int rc = renameat2(AT_FDCWD, fileName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE);
    // Where the file system cannot rename without replacing (NFS), a second name and then
    // the old one removed does the same; should the removal fail, the second name goes
    // again, so the file never keeps two.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        rc = link(fileName.c_str(), newName.c_str());
        if (rc == 0 && unlink(fileName.c_str()) != 0) {
            const int error = errno;
            unlink(newName.c_str());
            errno = error;
            rc = -1;
        }
    }
    if (rc == 0)
        return Renamed::Done;
    return errno == EEXIST ? Renamed::Exists : Renamed::Failed;
}

// A folder that cannot be opened or synced costs that guarantee, never the step.
bool SyncFolder(const String& folder)
{
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    return ok;
}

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
