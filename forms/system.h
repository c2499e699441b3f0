// SPDX-License-Identifier: MIT
#pragma once
// System services the game relies on: exceptions, message boxes, the tick count,
// calendar time and files. Time, ticks and message-box answers can be replaced
// by tests, so nothing there depends on the real clock or a person at the screen.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "native.h" // the backend's: forms/qt/ or forms/win32/

using String = std::string; // UTF-8 throughout

class Exception : public std::runtime_error {
public:
    explicit Exception(const String& message) : std::runtime_error(message) {}
    String Message() const { return what(); }
};
class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EReadError : public Exception { using Exception::Exception; };
class EWriteError : public Exception { using Exception::Exception; };

// Message boxes.
using HWND = forms::native::Control; // a window of the backend; the game passes none
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_ICONSTOP = 0x0010;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box with no owner that disables every window of the program while it is open;
// timers and repaints go on. Returns the ID of the button pressed.
int MessageBoxA(HWND owner, const String& text, const String& caption, unsigned flags);

// Writes text as a line where the program was started from: its standard output, or on
// Windows the console of the program that started it. Where there is none (a program started
// from the desktop), shows it in a message box with that caption.
void PrintText(const String& text, const String& caption);

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetTickCount();

// Whole seconds since 1970-01-01 00:00:00 UTC.
uint32_t CalendarTime();

// Replacements for tests; an empty function restores the real service.
namespace seams {
using MessageBoxHandler = std::function<int(const String& text, const String& caption, unsigned flags)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetTickSource(std::function<uint32_t()> source);
void SetCalendarTimeSource(std::function<uint32_t()> source);
bool TickCountReplaced(); // by SetTickSource: the program's waits take no real time
// Called after every step that touches a file on disk ("create" of a new name, "write",
// "flush", "truncate", "rename", "delete" of a name that was there, and "sync" of a folder
// after a name in it changed) and after every test for a file ("exists"), with the name of the file or
// folder, so a test can record them, or end or hold the process between any two of them.
// Returning false makes a create, a write, a flush, a truncation or a sync report
// failure, whatever it did.
void SetFileStepHook(std::function<bool(const char* step, const String& name)> hook);
}

// The program's ANSI code page, Windows-1251: one byte per character.
// The text is composed first (NFC), so "Е" with a combining diaeresis is the one byte of "Ё".
std::string AnsiFromUtf8(const String& text); // a character the code page lacks becomes '?'
String Utf8FromAnsi(const std::string& bytes);  // an undefined byte becomes U+FFFD
// A character that a name can hold as it is shown: one of the code page, and neither a
// control character nor an invisible one (the code page's only such is the soft hyphen).
bool AnsiPrintable(char32_t c);

// Files.
bool FileExists(const String& fileName); // a regular file, not a folder
bool DeleteFile(const String& fileName); // the removal is put on the disk, as far as the folder lets it

constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmExclusive = 0x0004; // with fmCreate: a new file only, never one there nor a link
// With fmShareExclusive: an open that meets another's lock waits for it to go, for at most
// LockWait milliseconds, the windows drawn and the timers running meanwhile, but taking no input.
constexpr uint16_t fmWaitForShare = 0x0008;
constexpr uint32_t LockWait = 3000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmCreate = 0xFF00;

namespace forms {
// How a file stream waits for another open's lock (fmWaitForShare): the application object
// sets it to its WaitUntil, as system services come before windows; without one, it does not
// wait. Waits until done holds or ms pass; whether it held.
extern std::function<bool(const std::function<bool()>& done, uint32_t ms)> WaitForShare;
}

constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

class TFileStream {
public:
    // Raises EFOpenError "Cannot open file <name>" or, with fmCreate, EFCreateError
    // "Cannot create file <name>". fmShareExclusive takes an advisory lock that another
    // exclusive open of the same file, from this or another process, cannot get; a file
    // this process may only read gets one that keeps out every open for writing.
    // fmCreate | fmExclusive makes a new name, and puts it on the disk in its folder.
    TFileStream(const String& fileName, uint16_t mode);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Seek(int64_t offset, int origin);
    int64_t Size() const;
    void SetSize(int64_t size); // raises EWriteError when the file cannot take that size
    int32_t Read(void* buffer, int32_t count);        // bytes read
    int32_t Write(const void* buffer, int32_t count); // bytes written
    void ReadBuffer(void* buffer, int32_t count); // raises EReadError unless all is read
    void WriteBuffer(const void* buffer, int32_t count); // raises EWriteError unless all is written
    // Puts what was written on the disk itself; raises EWriteError when it cannot.
    void Flush();
    // Gives the open file the new name in one step, unless a file of that name exists:
    // then it returns false and changes nothing. Raises EWriteError when it cannot. The
    // new name is put on the disk in its folder, as far as the folder lets it.
    bool Rename(const String& newName);
    // Whether the file may be reached by another name too: it has more than one, or was
    // opened through a symbolic link.
    bool Linked() const;

private:
    String fileName_;
    forms::native::File fd_ = forms::native::NoFile;
    forms::native::File lockFd_ = forms::native::NoFile; // the one that holds the lock, when it is not fd_
};
