// Files on POSIX: plain descriptors, flock for exclusive sharing.

#include "forms/system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const String& fileName)
{
    struct stat st;
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFile(const String& fileName) { return unlink(fileName.c_str()) == 0; }

namespace {

bool IsRegular(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int OpenFlags(uint16_t mode)
{
    if ((mode & fmCreate) == fmCreate)
        return O_RDWR | O_CREAT; // no O_TRUNC: emptied only once the lock is held
    switch (mode & 0x0003) { // the access bits
    case fmOpenWrite: return O_WRONLY;
    case fmOpenReadWrite: return O_RDWR;
    default: return O_RDONLY;
    }
}

} // namespace

TFileStream::TFileStream(const String& fileName, uint16_t mode)
{
    const bool create = (mode & fmCreate) == fmCreate;
    const bool exclusive = (mode & 0x00F0) == fmShareExclusive; // the sharing bits

    fd_ = open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
    bool ok = fd_ >= 0 && IsRegular(fd_);
    if (ok && exclusive)
        ok = flock(fd_, LOCK_EX | LOCK_NB) == 0;
    // Emptying after the lock means a file another copy holds is never touched.
    if (ok && create)
        ok = ftruncate(fd_, 0) == 0;
    if (!ok) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        if (create)
            throw EFCreateError("Cannot create file " + fileName);
        throw EFOpenError("Cannot open file " + fileName);
    }
}

TFileStream::~TFileStream()
{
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
    if (ftruncate(fd_, size) != 0)
        throw EWriteError("Stream write error");
}

int32_t TFileStream::Read(void* buffer, int32_t count)
{
    auto* p = static_cast<char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd_, p + done, count - done);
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
        const ssize_t n = write(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // disk full, file too large, ...: report what was written
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

void TFileStream::WriteBuffer(const void* buffer, int32_t count)
{
    if (Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}
