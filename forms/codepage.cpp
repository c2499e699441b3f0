// SPDX-License-Identifier: MIT
#include "forms/codepage.h"
#include "forms/peer.h"

#include <array>

namespace {
// The code points of Windows-1251's bytes 0x80 to 0xBF, 0 where the code page defines none.
// Below 0x80 it is ASCII; from 0xC0 on, А to я in order.
constexpr std::array<char32_t, 64> Upper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The Symbol font's encoding, bytes 0x20..0xFF, as Unicode; 0 where it has no character.
constexpr char32_t SymbolEncoding[224] = {
    U' ', U'!', U'∀', U'#', U'∃', U'%', U'&', U'∋', U'(', U')', U'∗', U'+', U',', U'−', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'≅', U'Α', U'Β', U'Χ', U'Δ', U'Ε', U'Φ', U'Γ', U'Η', U'Ι', U'ϑ', U'Κ', U'Λ', U'Μ', U'Ν', U'Ο',
    U'Π', U'Θ', U'Ρ', U'Σ', U'Τ', U'Υ', U'ς', U'Ω', U'Ξ', U'Ψ', U'Ζ', U'[', U'∴', U']', U'⊥', U'_',
    U'‾', U'α', U'β', U'χ', U'δ', U'ε', U'φ', U'γ', U'η', U'ι', U'ϕ', U'κ', U'λ', U'μ', U'ν', U'ο',
    U'π', U'θ', U'ρ', U'σ', U'τ', U'υ', U'ϖ', U'ω', U'ξ', U'ψ', U'ζ', U'{', U'|', U'}', U'∼', 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    U'€', U'ϒ', U'′', U'≤', U'⁄', U'∞', U'ƒ', U'♣', U'♦', U'♥', U'♠', U'↔', U'←', U'↑', U'→', U'↓',
    U'°', U'±', U'″', U'≥', U'×', U'∝', U'∂', U'•', U'÷', U'≠', U'≡', U'≈', U'…', U'⏐', U'⎯', U'↵',
    U'ℵ', U'ℑ', U'ℜ', U'℘', U'⊗', U'⊕', U'∅', U'∩', U'∪', U'⊃', U'⊇', U'⊄', U'⊂', U'⊆', U'∈', U'∉',
    U'∠', U'∇', U'®', U'©', U'™', U'∏', U'√', U'⋅', U'¬', U'∧', U'∨', U'⇔', U'⇐', U'⇑', U'⇒', U'⇓',
    U'◊', U'〈', U'®', U'©', U'™', U'∑', U'⎛', U'⎜', U'⎝', U'⎡', U'⎢', U'⎣', U'⎧', U'⎨', U'⎩', U'⎪',
    0, U'〉', U'∫', U'⌠', U'⎮', U'⌡', U'⎞', U'⎟', U'⎠', U'⎤', U'⎥', U'⎦', U'⎫', U'⎬', U'⎭', 0,
};

// The code point of a byte, 0 where the code page defines none (and for the byte 0).
char32_t Unicode(unsigned char b)
{
    if (b < 0x80)
        return b;
    if (b < 0xC0)
        return Upper[b - 0x80];
    // The last 64 bytes run in step with the alphabet: 0xFF gives 0x0410 + 0x3F = 0x044F, я.
    return 0x0410 + (b - 0xC0);
}

// The byte of a character in the code page, -1 where it has none.
int AnsiByte(char32_t c)
{
    if (c < 0x80)
        return int(c);
    if (c >= 0x0410 && c <= 0x044F)
        return int(c - 0x0410 + 0xC0);
    // The table's 0 entry cannot match here, since a zero character has already returned above.
    // The euro sign, 0x20AC, is found at index 8 and gives 0x88.
    for (size_t i = 0; i < Upper.size(); ++i)
        if (Upper[i] == c)
            return int(0x80 + i);
    return -1;
}
} // namespace

namespace forms {
std::u32string FromUtf8(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a character: a stray continuation byte, 0xC0 or
        // 0xC1, which could only begin overlong forms, or anything from 0xF5 up.
        const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                                         : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Counts the bytes taken, at least one, so the outer loop always advances. Taking stops at
        // the first byte that is no continuation, which keeps the next character whole: E2 82 41
        // gives one replacement and then the letter A.
        int n = 1;
        while (n < length && i + size_t(n) < text.size() && (static_cast<unsigned char>(text[i + size_t(n)]) & 0xC0) == 0x80)
            c = c << 6 | (static_cast<unsigned char>(text[i + size_t(n++)]) & 0x3F);
        // Too short, overlong, a surrogate or past U+10FFFF: one replacement for what was taken.
        const bool valid = length > 0 && n == length && !(length == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000)))
                           && !(length == 4 && (c < 0x10000 || c > 0x10FFFF));
        out += valid ? c : U'\uFFFD';
        i += size_t(n);
    }
    return out;
}

std::string ToUtf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        // Surrogates and values past the Unicode range have no valid UTF-8 form, so they are
        // written as the replacement character.
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The lead byte carries the top bits and each following byte six more: Ж, 0x0416,
            // becomes D0 96.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace forms

std::string AnsiFromUtf8(const String& text)
{
    std::string bytes;
    // Each code point gives exactly one byte, so a combining mark still standing apart from its
    // letter would come out as a question mark of its own.
    for (char32_t c : forms::peer::Composed(forms::FromUtf8(text))) {
        const int byte = AnsiByte(c);
        bytes += byte < 0 ? '?' : char(byte);
    }
    return bytes;
}

bool AnsiPrintable(char32_t c)
{
    const int byte = AnsiByte(c);
    // A character outside the code page gives -1 and fails the first test along with the control
    // codes. 0x7F is the delete code and 0xAD the soft hyphen.
    return byte >= 0x20 && byte != 0x7F && byte != 0xAD;
}

String Utf8FromAnsi(const std::string& bytes)
{
    std::u32string unicode;
    for (unsigned char b : bytes) {
        const char32_t c = Unicode(b);
        // Unicode returns 0 both for a real zero byte and for an undefined one; only the undefined
        // one, 0x98, becomes a replacement character.
        unicode += c == 0 && b != 0 ? U'\uFFFD' : c;
    }
    return forms::ToUtf8(unicode);
}

std::string forms::SymbolText(const std::string& text)
{
    std::u32string shown;
    // The code page byte, not the character, selects the symbol: the Latin a is 0x61, index 0x41
    // in the table, and shows as α. A character outside the code page arrives as a question mark
    // and stays one.
    for (unsigned char b : AnsiFromUtf8(text)) {
        const char32_t c = b >= 0x20 ? SymbolEncoding[b - 0x20] : 0;
        // Bytes without a symbol are dropped, so the result can have fewer characters than the
        // text; of the control codes only the line feed is kept.
        if (c || b == '\n')
            shown += c ? c : U'\n';
    }
    return ToUtf8(shown);
}
