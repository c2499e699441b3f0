// SPDX-License-Identifier: MIT
// Files on Windows: handles by their UTF-16 names; the sharing mode of the open itself
// keeps other opens out, so no lock is taken apart from it.

#include "forms/peer.h"
#include "forms/win32/win32.h"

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
} // namespace

// The system's own name for a full path: a drive's "C:\x" is "\??\C:\x", a share's
// "\\server\share\x" is "\??\UNC\server\share\x", and a path already in the long form
// ("\\?\C:\x", "\\?\UNC\server\share\x") or naming a device ("\\.\x") keeps what follows.
std::wstring forms::NtPath(const std::wstring& full)
{
    if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)"))
        return LR"(\??\)" + full.substr(4);
    if (full.starts_with(LR"(\\)"))
        return LR"(\??\UNC\)" + full.substr(2);
    return LR"(\??\)" + full;
}

namespace forms::peer {

// Created when missing, but emptied only once open: a file another open holds is never
// touched. A new name is never a link someone placed (a reparse point), nor a file there.
HANDLE OpenFile(const String& fileName, uint16_t mode, HANDLE& lock, bool& held)
{
    const bool create = (mode & fmCreate) == fmCreate;
    const bool createNew = create && (mode & fmExclusive);
    lock = INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(Wide(fileName).c_str(), AccessOf(mode), SharingOf(mode), nullptr,
                              createNew ? CREATE_NEW : create ? OPEN_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | (createNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    held = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) { // a device
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

void CloseFile(HANDLE file, HANDLE)
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

// A name another handle holds open goes when that handle closes.
bool RemoveName(const String& fileName) { return DeleteFileW(Wide(fileName).c_str()); }

bool IsRegularFile(const String& fileName)
{
    const DWORD attributes = GetFileAttributesW(Wide(fileName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t SeekFile(HANDLE file, int64_t offset, int origin)
{
    const DWORD method = origin == soFromCurrent ? FILE_CURRENT : origin == soFromEnd ? FILE_END : FILE_BEGIN;
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    return SetFilePointerEx(file, distance, &position, method) ? position.QuadPart : -1; // -1 if before the start
}

int64_t FileSize(HANDLE file)
{
    LARGE_INTEGER size;
    return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// The end is set at the file's position, which then goes back where it was.
bool SetFileSize(HANDLE file, int64_t size)
{
    const int64_t position = SeekFile(file, 0, soFromCurrent);
    const bool ok = position >= 0 && size >= 0 && SeekFile(file, size, soFromBeginning) == size && SetEndOfFile(file);
    if (position >= 0)
        SeekFile(file, position, soFromBeginning);
    return ok;
}

int32_t ReadFile(HANDLE file, void* buffer, int32_t count)
{
    auto* p = static_cast<char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!::ReadFile(file, p + done, DWORD(count - done), &n, nullptr) || n == 0)
            break; // end of file or an error: report what was read so far
        done += int32_t(n);
    }
    return done;
}

int32_t WriteFile(HANDLE file, const void* buffer, int32_t count)
{
    const auto* p = static_cast<const char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!::WriteFile(file, p + done, DWORD(count - done), &n, nullptr) || n == 0)
            break; // disk full, ...: report what was written
        done += int32_t(n);
    }
    return done;
}

bool FlushFile(HANDLE file) { return FlushFileBuffers(file); }

// Renamed through the open handle, so it is this very file that gets the name. The new name
// is given as the system's own full path (NtPath), the form it reads a name with a folder in.
Renamed RenameFile(HANDLE file, const String&, const String& newName)
{
    const std::wstring path = Wide(newName);
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring target(length, L'\0');
    bool ok = length > 0 && GetFullPathNameW(path.c_str(), length, target.data(), nullptr) == length - 1;
    if (ok) {
        target = NtPath(target.substr(0, length - 1));
        const size_t nameBytes = target.size() * sizeof(wchar_t);
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes); // zeros: no replacing
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        info->ReplaceIfExists = FALSE;
        info->FileNameLength = DWORD(nameBytes);
        target.copy(info->FileName, target.size());
        ok = SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(buffer.size()));
    }
    if (ok)
        return Renamed::Done;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Renamed::Exists : Renamed::Failed;
}

// NTFS keeps names in a log that a flush of the folder commits.
bool SyncFolder(const String& folder)
{
    const HANDLE dir = CreateFileW(Wide(folder).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool ok = dir != INVALID_HANDLE_VALUE && FlushFileBuffers(dir);
    if (dir != INVALID_HANDLE_VALUE)
        CloseHandle(dir);
    return ok;
}

bool FileLinked(HANDLE file, const String& fileName)
{
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD attributes = GetFileAttributesW(Wide(fileName).c_str());
    return (GetFileInformationByHandle(file, &info) && info.nNumberOfLinks > 1)
           || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT));
}

String FolderOf(const String& fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    return slash == String::npos ? "." : fileName.substr(0, slash + 1);
}

} // namespace forms::peer
