// SPDX-License-Identifier: MIT
// Files: the steps the streams take, each reported to a test's hook, the errors they raise, and
// the folder put on the disk after a name in it changed; the backend does each step
// (forms/peer.h).

#include "forms/peer.h"

using namespace forms;

std::function<bool(const std::function<bool()>&, uint32_t)> forms::WaitForShare;

namespace {
std::function<bool(const char*, const String&)> fileStepHook;

// A step taken: ok, unless the test's hook turns it into a failure.
bool FileStep(const char* step, const String& name, bool ok)
{
    return fileStepHook ? fileStepHook(step, name) && ok : ok;
}

// A name made, renamed or removed lasts through a power cut only once its folder is on the
// disk too. A folder that cannot be opened or synced costs that guarantee, never the step.
void SyncFolder(const String& fileName)
{
    const String folder = peer::FolderOf(fileName);
    FileStep("sync", folder, peer::SyncFolder(folder));
}
} // namespace

namespace seams {
void SetFileStepHook(std::function<bool(const char* step, const String& name)> hook)
{
    fileStepHook = std::move(hook);
}
}

bool FileExists(const String& fileName)
{
    const bool exists = peer::IsRegularFile(fileName);
    FileStep("exists", fileName, true);
    return exists;
}

bool DeleteFile(const String& fileName)
{
    const bool deleted = peer::RemoveName(fileName);
    if (deleted) {
        FileStep("delete", fileName, true);
        SyncFolder(fileName);
    }
    return deleted;
}

TFileStream::TFileStream(const String& fileName, uint16_t mode) : fileName_(fileName)
{
    const bool create = (mode & fmCreate) == fmCreate;
    const bool createNew = create && (mode & fmExclusive);
    bool held = false;
    fd_ = peer::OpenFile(fileName, mode, lockFd_, held);
    // Another copy holding the file for the moment of its own work is waited for, a while.
    if (fd_ == native::NoFile && held && (mode & fmWaitForShare) && WaitForShare)
        WaitForShare(
            [&] {
                fd_ = peer::OpenFile(fileName, mode, lockFd_, held);
                return fd_ != native::NoFile || !held;
            },
            LockWait);
    if (createNew && fd_ != native::NoFile) {
        if (FileStep("create", fileName, true)) {
            SyncFolder(fileName);
        } else { // as if the name could not be made
            peer::RemoveName(fileName);
            peer::CloseFile(fd_, lockFd_);
            fd_ = lockFd_ = native::NoFile;
        }
    }
    bool ok = fd_ != native::NoFile;
    // Emptied only once open and locked: a file another copy holds is never touched.
    if (ok && create && !createNew)
        ok = FileStep("truncate", fileName, peer::SetFileSize(fd_, 0));
    if (!ok) {
        peer::CloseFile(fd_, lockFd_);
        fd_ = lockFd_ = native::NoFile;
        if (create)
            throw EFCreateError("Cannot create file " + fileName);
        throw EFOpenError("Cannot open file " + fileName);
    }
}

TFileStream::~TFileStream() { peer::CloseFile(fd_, lockFd_); }

int64_t TFileStream::Seek(int64_t offset, int origin) { return peer::SeekFile(fd_, offset, origin); }

int64_t TFileStream::Size() const { return peer::FileSize(fd_); }

void TFileStream::SetSize(int64_t size)
{
    if (!FileStep("truncate", fileName_, size >= 0 && peer::SetFileSize(fd_, size)))
        throw EWriteError("Stream write error");
}

int32_t TFileStream::Read(void* buffer, int32_t count) { return peer::ReadFile(fd_, buffer, count); }

int32_t TFileStream::Write(const void* buffer, int32_t count)
{
    const int32_t done = peer::WriteFile(fd_, buffer, count);
    return FileStep("write", fileName_, true) ? done : 0;
}

void TFileStream::ReadBuffer(void* buffer, int32_t count)
{
    if (Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TFileStream::WriteBuffer(const void* buffer, int32_t count)
{
    if (Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

void TFileStream::Flush()
{
    if (!FileStep("flush", fileName_, peer::FlushFile(fd_)))
        throw EWriteError("Stream write error");
}

bool TFileStream::Rename(const String& newName)
{
    const peer::Renamed renamed = peer::RenameFile(fd_, fileName_, newName);
    FileStep("rename", newName, true); // a rename happens whole or not at all: no failure to pretend
    if (renamed == peer::Renamed::Exists)
        return false;
    if (renamed == peer::Renamed::Failed)
        throw EWriteError("Stream write error");
    SyncFolder(newName);
    if (peer::FolderOf(newName) != peer::FolderOf(fileName_))
        SyncFolder(fileName_);
    fileName_ = newName;
    return true;
}

bool TFileStream::Linked() const { return peer::FileLinked(fd_, fileName_); }
