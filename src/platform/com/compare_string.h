// Locale comparison of UTF-16 strings, with the one normalisation the launcher asks for.
#pragma once

#include "platform/contract/win_types.h"

inline constexpr DWORD NORM_IGNOREWIDTH = 0x00020000;

inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

// Compares count1 characters of string1 with count2 of string2 (a negative count: up to the terminating NUL).
// NORM_IGNOREWIDTH folds full-width forms (U+FF01..U+FF5E, U+3000) to their ASCII counterparts; otherwise
// characters compare exactly by code unit, whatever the locale. Returns a CSTR_ value, or 0 for a null string
// or an unsupported flag.
int CompareStringW(LCID locale, DWORD flags, const WCHAR* string1, int count1, const WCHAR* string2,
                   int count2);
