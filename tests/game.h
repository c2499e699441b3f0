// SPDX-License-Identifier: MIT
#pragma once
// What the behaviour tests share: the program's windows (program.h), and what they do as a
// player would, the same on every backend through forms/testing.h.

#include "forms/testing.h"
#include "program.h"

#include <doctest.h>

#include <sstream>
#include <string>
#include <vector>

namespace driver = forms::testing;

// Types into the name box as a keyboard would, one character at a time, Cyrillic included.
inline void TypeName(const String& text) { driver::Type(NameEdit, text); }

// Wins a game in the given seconds and enters the name in the prompt.
inline void WinAndEnter(int seconds, const String& name)
{
    OneMoveFromSolved(seconds);
    driver::Click(Form1->BitBtn3);
    TypeName(name);
    driver::Click(PanelButton);
}

// How a failed check shows a list or a place on the screen.
template <typename T>
struct doctest::StringMaker<std::vector<T>> {
    static doctest::String convert(const std::vector<T>& values)
    {
        std::ostringstream out;
        out << '{';
        for (size_t i = 0; i < values.size(); ++i)
            out << (i ? ", " : "") << doctest::toString(values[i]).c_str();
        out << '}';
        return out.str().c_str();
    }
};
template <>
struct doctest::StringMaker<forms::testing::FontLook> {
    static doctest::String convert(const forms::testing::FontLook& f)
    {
        return (std::to_string(f.pixels) + (f.bold ? " px bold" : " px")).c_str();
    }
};
template <>
struct doctest::StringMaker<forms::testing::Pixels> {
    static doctest::String convert(const forms::testing::Pixels& p)
    {
        return (std::to_string(p.width) + "x" + std::to_string(p.height) + " pixels").c_str();
    }
};
template <>
struct doctest::StringMaker<forms::testing::Bounds> {
    static doctest::String convert(const forms::testing::Bounds& b)
    {
        std::ostringstream out;
        out << '(' << b.left << ", " << b.top << ", " << b.width << 'x' << b.height << ')';
        return out.str().c_str();
    }
};
