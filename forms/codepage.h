// SPDX-License-Identifier: MIT
#pragma once
// The program's ANSI code page, Windows-1251, and UTF-8: the same on every platform. The
// conversions themselves are declared in system.h.

#include <string>

namespace forms {
std::u32string FromUtf8(const std::string& text); // a malformed sequence becomes U+FFFD
std::string ToUtf8(const std::u32string& text);
// The characters a text in the code page shows in the Symbol font, which has its own
// encoding: line breaks kept, bytes it has no character for left out.
std::string SymbolText(const std::string& text);
}
