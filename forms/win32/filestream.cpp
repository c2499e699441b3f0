// SPDX-License-Identifier: MIT
// Files on Windows: handles by their UTF-16 names; the sharing mode of the open itself
// keeps other opens out, so no lock is taken apart from it.

#include "forms/win32/win32.h"

#include "forms/services.h"

#include <vector>

namespace {
// A stream that may write may also be renamed while open (DELETE); one that may only read
// asks for no more, so that it opens wherever the file can be read.
DWORD AccessOf(uint16_t mode)
{
    if ((mode & fmCreate) == fmCreate)
        return GENERIC_READ | GENERIC_WRITE | DELETE;
    switch (mode & 0x0003) { // the access bits
    case fmOpenWrite: return GENERIC_WRITE | DELETE;
    case fmOpenReadWrite: return GENERIC_READ | GENERIC_WRITE | DELETE;
    default: return GENERIC_READ;
    }
}

// An exclusive open shares nothing but the name: another open for reading or writing, from
// this process or another, is refused, while the holder can still remove the name (as the
// records file does with a file it has not finished) or give the file a new one.
DWORD SharingOf(uint16_t mode)
{
    if ((mode & 0x00F0) == fmShareExclusive) // the sharing bits
        return FILE_SHARE_DELETE;
    return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}
String Folder(const String& fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    return slash == String::npos ? "." : fileName.substr(0, slash + 1);
}

// A name made, renamed or removed is on the disk once its folder is: NTFS keeps names in a
// log that a flush of the folder commits. A folder that cannot be opened or flushed costs
// that guarantee, never the step.
void SyncFolder(const String& fileName)
{
    const String folder = Folder(fileName);
    const HANDLE dir = CreateFileW(forms::Wide(folder).c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool ok = dir != INVALID_HANDLE_VALUE && FlushFileBuffers(dir);
    if (dir != INVALID_HANDLE_VALUE)
        CloseHandle(dir);
    forms::FileStep("sync", folder, ok);
}
} // namespace

bool FileExists(const String& fileName)
{
    const DWORD attributes = GetFileAttributesW(forms::Wide(fileName).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    forms::FileStep("exists", fileName, true);
    return exists;
}

bool DeleteFile(const String& fileName)
{
    const bool deleted = DeleteFileW(forms::Wide(fileName).c_str());
    if (deleted) {
        forms::FileStep("delete", fileName, true);
        SyncFolder(fileName);
    }
    return deleted;
}

TFileStream::TFileStream(const String& fileName, uint16_t mode) : fileName_(fileName)
{
    const bool create = (mode & fmCreate) == fmCreate;
    const bool createNew = create && (mode & fmExclusive);
    // Created when missing, but emptied only once open: a file another open holds is never
    // touched. A new name is never a link someone placed (a reparse point), nor a file there.
    fd_ = CreateFileW(forms::Wide(fileName).c_str(), AccessOf(mode), SharingOf(mode), nullptr,
                      createNew ? CREATE_NEW : create ? OPEN_ALWAYS : OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | (createNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (createNew && fd_ != INVALID_HANDLE_VALUE) {
        if (forms::FileStep("create", fileName, true)) {
            SyncFolder(fileName);
        } else { // as if the name could not be made
            FILE_DISPOSITION_INFO remove = {TRUE};
            SetFileInformationByHandle(fd_, FileDispositionInfo, &remove, sizeof remove);
            CloseHandle(fd_);
            fd_ = INVALID_HANDLE_VALUE;
        }
    }
    bool ok = fd_ != INVALID_HANDLE_VALUE && GetFileType(fd_) == FILE_TYPE_DISK; // not a device
    if (ok && create && !createNew)
        ok = forms::FileStep("truncate", fileName, SetEndOfFile(fd_));
    if (!ok) {
        if (fd_ != INVALID_HANDLE_VALUE)
            CloseHandle(fd_);
        fd_ = forms::native::NoFile;
        if (create)
            throw EFCreateError("Cannot create file " + fileName);
        throw EFOpenError("Cannot open file " + fileName);
    }
}

TFileStream::~TFileStream()
{
    CloseHandle(fd_);
}

int64_t TFileStream::Seek(int64_t offset, int origin)
{
    const DWORD method = origin == soFromCurrent ? FILE_CURRENT : origin == soFromEnd ? FILE_END : FILE_BEGIN;
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    return SetFilePointerEx(fd_, distance, &position, method) ? position.QuadPart : -1; // -1 if before the start
}

int64_t TFileStream::Size() const
{
    LARGE_INTEGER size;
    return GetFileSizeEx(fd_, &size) ? size.QuadPart : -1;
}

void TFileStream::SetSize(int64_t size)
{
    // The end is set at the file's position, which then goes back where it was.
    const int64_t position = Seek(0, soFromCurrent);
    const bool ok = position >= 0 && size >= 0 && Seek(size, soFromBeginning) == size && SetEndOfFile(fd_);
    if (position >= 0)
        Seek(position, soFromBeginning);
    if (!forms::FileStep("truncate", fileName_, ok))
        throw EWriteError("Stream write error");
}

int32_t TFileStream::Read(void* buffer, int32_t count)
{
    auto* p = static_cast<char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!ReadFile(fd_, p + done, DWORD(count - done), &n, nullptr) || n == 0)
            break; // end of file or an error: report what was read so far
        done += int32_t(n);
    }
    return done;
}

int32_t TFileStream::Write(const void* buffer, int32_t count)
{
    const auto* p = static_cast<const char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!WriteFile(fd_, p + done, DWORD(count - done), &n, nullptr) || n == 0)
            break; // disk full, ...: report what was written
        done += int32_t(n);
    }
    return forms::FileStep("write", fileName_, true) ? done : 0;
}

void TFileStream::Flush()
{
    if (!forms::FileStep("flush", fileName_, FlushFileBuffers(fd_)))
        throw EWriteError("Stream write error");
}

bool TFileStream::Rename(const String& newName)
{
    // Renamed through the open handle, so it is this very file that gets the name. The new
    // name is given as a full path ("\??\C:\..."), the form the system reads a name with a
    // folder in.
    const std::wstring path = forms::Wide(newName);
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring target(length, L'\0');
    bool ok = length > 0 && GetFullPathNameW(path.c_str(), length, target.data(), nullptr) == length - 1;
    if (ok) {
        target = L"\\??\\" + target.substr(0, length - 1);
        const size_t nameBytes = target.size() * sizeof(wchar_t);
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes); // zeros: no replacing
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        info->ReplaceIfExists = FALSE;
        info->FileNameLength = DWORD(nameBytes);
        target.copy(info->FileName, target.size());
        ok = SetFileInformationByHandle(fd_, FileRenameInfo, info, DWORD(buffer.size()));
    }
    const DWORD error = GetLastError();
    forms::FileStep("rename", newName, true); // a rename happens whole or not at all: no failure to pretend
    if (!ok) {
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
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
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD attributes = GetFileAttributesW(forms::Wide(fileName_).c_str());
    return (GetFileInformationByHandle(fd_, &info) && info.nNumberOfLinks > 1)
           || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT));
}
