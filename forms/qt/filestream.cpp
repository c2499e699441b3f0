// SPDX-License-Identifier: MIT
// Files on POSIX: plain descriptors, whole-file locks for exclusive sharing.

#include "forms/services.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

String Folder(const String& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == String::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
}

// A name made, renamed or removed lasts through a power cut only once its folder is on the
// disk too. A folder that cannot be opened or synced costs that guarantee, never the step.
void SyncFolder(const String& fileName)
{
    const String folder = Folder(fileName);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    forms::FileStep("sync", folder, ok);
}

} // namespace

bool FileExists(const String& fileName)
{
    struct stat st;
    const bool exists = stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    forms::FileStep("exists", fileName, true);
    return exists;
}

bool DeleteFile(const String& fileName)
{
    const bool deleted = unlink(fileName.c_str()) == 0;
    if (deleted) {
        forms::FileStep("delete", fileName, true);
        SyncFolder(fileName);
    }
    return deleted;
}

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

TFileStream::TFileStream(const String& fileName, uint16_t mode) : fileName_(fileName)
{
    const bool create = (mode & fmCreate) == fmCreate;
    const bool createNew = create && (mode & fmExclusive);
    const bool exclusive = (mode & 0x00F0) == fmShareExclusive; // the sharing bits
    const int flags = OpenFlags(mode);

    fd_ = open(fileName.c_str(), flags | O_CLOEXEC, 0666);
    if (createNew && fd_ >= 0) {
        if (forms::FileStep("create", fileName, true)) {
            SyncFolder(fileName);
        } else { // as if the name could not be made
            unlink(fileName.c_str());
            close(fd_);
            fd_ = -1;
        }
    }
    bool ok = fd_ >= 0 && IsRegular(fd_);
    if (ok && exclusive) {
        if ((flags & O_ACCMODE) != O_RDONLY) {
            ok = Lock(fd_, F_WRLCK);
        } else {
            // A reader excludes every other open as well when it may write the file; when
            // it may not, its shared lock still keeps every writer out.
            lockFd_ = open(fileName.c_str(), O_RDWR | O_CLOEXEC);
            if (lockFd_ >= 0 && !SameFile(fd_, lockFd_)) {
                close(lockFd_);
                lockFd_ = -1;
                ok = false;
            } else {
                ok = lockFd_ >= 0 ? Lock(lockFd_, F_WRLCK) : Lock(fd_, F_RDLCK);
            }
        }
        // Opening and locking are two steps: meanwhile the name may have gone to another
        // file, and only the file at the name may be used, let alone emptied.
        ok = ok && AtName(fd_, fileName);
    }
    // Emptying after the lock means a file another copy holds is never touched.
    if (ok && create && !createNew)
        ok = forms::FileStep("truncate", fileName, ftruncate(fd_, 0) == 0);
    if (!ok) {
        if (lockFd_ >= 0)
            close(lockFd_);
        if (fd_ >= 0)
            close(fd_);
        fd_ = lockFd_ = -1;
        if (create)
            throw EFCreateError("Cannot create file " + fileName);
        throw EFOpenError("Cannot open file " + fileName);
    }
}

TFileStream::~TFileStream()
{
    if (lockFd_ >= 0)
        close(lockFd_);
    close(fd_); // also releases the lock
}

int64_t TFileStream::Seek(int64_t offset, int origin)
{
    const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    return lseek(fd_, offset, whence); // -1 if the position is invalid
}

int64_t TFileStream::Size() const
{
    struct stat st;
    return fstat(fd_, &st) == 0 ? st.st_size : -1;
}

void TFileStream::SetSize(int64_t size)
{
    if (!forms::FileStep("truncate", fileName_, ftruncate(fd_, size) == 0))
        throw EWriteError("Stream write error");
}

int32_t TFileStream::Read(void* buffer, int32_t count)
{
    auto* p = static_cast<char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd_, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // end of file or an error: report what was read so far
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t TFileStream::Write(const void* buffer, int32_t count)
{
    const auto* p = static_cast<const char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd_, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // disk full, file too large, ...: report what was written
            break;
        done += static_cast<int32_t>(n);
    }
    return forms::FileStep("write", fileName_, true) ? done : 0;
}

void TFileStream::Flush()
{
    if (!forms::FileStep("flush", fileName_, fsync(fd_) == 0))
        throw EWriteError("Stream write error");
}

bool TFileStream::Rename(const String& newName)
{
    int rc = renameat2(AT_FDCWD, fileName_.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE);
    // Where the file system cannot rename without replacing (NFS), a second name and then
    // the old one removed does the same; should the removal fail, the second name goes
    // again, so the file never keeps two.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        rc = link(fileName_.c_str(), newName.c_str());
        if (rc == 0 && unlink(fileName_.c_str()) != 0) {
            const int error = errno;
            unlink(newName.c_str());
            errno = error;
            rc = -1;
        }
    }
    const int error = errno;
    forms::FileStep("rename", newName, true); // a rename happens whole or not at all: no failure to pretend
    if (rc != 0) {
        if (error == EEXIST)
            return false;
        throw EWriteError("Stream write error");
    }
    SyncFolder(newName);
    if (Folder(newName) != Folder(fileName_))
        SyncFolder(fileName_);
    fileName_ = newName;
    return true;
}

bool TFileStream::Linked() const
{
    struct stat st, link;
    return (fstat(fd_, &st) == 0 && st.st_nlink > 1)
           || (lstat(fileName_.c_str(), &link) == 0 && S_ISLNK(link.st_mode));
}
