// SPDX-License-Identifier: MIT
// What the file streams do alike on every backend: the test's hook on each step, and the
// calls that raise when not all was read or written.

#include "forms/services.h"

namespace {
std::function<bool(const char*, const String&)> fileStepHook;
} // namespace

namespace seams {
void SetFileStepHook(std::function<bool(const char* step, const String& name)> hook)
{
    fileStepHook = std::move(hook);
}
}

bool forms::FileStep(const char* step, const String& name, bool ok)
{
    return fileStepHook ? fileStepHook(step, name) && ok : ok;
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
