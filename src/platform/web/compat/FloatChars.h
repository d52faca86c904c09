#pragma once
// Floating-point to_chars and from_chars for toolchains whose C++ library has only the integer
// ones (the browser build's, through the charconv shim beside this file). ToChars gives the
// shortest text that reads back to the same value, in fixed or scientific notation, whichever is
// shorter (fixed on a tie; a whole number in fixed notation with its exact digits), as the
// standard's to_chars does; FromChars reads what the standard's general format accepts and
// nothing more (no leading space, no '+', no hexadecimal prefix). Plain C++: the desktop tests
// hold both against the standard library's.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace td::compat {

// Shortest round-trip digits of a finite, positive value: "d.ddde±x" split into digits and exponent.
template <class T>
inline int ShortestDigits(T value, char* digits, int& exponent) {
  constexpr int kMax = std::is_same_v<T, float> ? 9 : 17;
  char text[40];
  for (int precision = 1; precision <= kMax; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
    T back;
    if constexpr (std::is_same_v<T, float>)
      back = std::strtof(text, nullptr);
    else
      back = std::strtod(text, nullptr);
    if (back == value || precision == kMax) {
      int n = 0;
      const char* p = text;
      for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
      exponent = std::atoi(p + 1);
      while (n > 1 && digits[n - 1] == '0') --n;
      return n;
    }
  }
  return 0;
}

template <class T>
inline std::to_chars_result ToChars(char* first, char* last, T value) {
  char out[64];
  int len = 0;
  if (std::isnan(value)) {
    len = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    len = std::snprintf(out, sizeof out, "%s", value < 0 ? "-inf" : "inf");
  } else if (value == 0) {
    len = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-0" : "0");
  } else {
    const bool negative = value < 0;
    char digits[24] = {};
    int exponent = 0;
    const int n = ShortestDigits(negative ? -value : value, digits, exponent);
    // Scientific: d[.ddd]e±XX.
    char sci[40];
    int s = 0;
    sci[s++] = digits[0];
    if (n > 1) {
      sci[s++] = '.';
      for (int i = 1; i < n; ++i) sci[s++] = digits[i];
    }
    s += std::snprintf(sci + s, sizeof sci - s, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    // Fixed: the digits with the point moved by the exponent.
    char fix[400];
    int f = 0;
    if (exponent < 0) {
      fix[f++] = '0';
      fix[f++] = '.';
      for (int i = 0; i < -exponent - 1; ++i) fix[f++] = '0';
      for (int i = 0; i < n; ++i) fix[f++] = digits[i];
    } else if (exponent + 1 >= n) {
      // A whole number: its exact digits, as printf's %f writes them, rather than the shortest
      // digits padded with zeros (the length is the same).
      f = std::snprintf(fix, sizeof fix, "%.0f", static_cast<double>(negative ? -value : value));
    } else {
      for (int i = 0; i < n; ++i) {
        if (i == exponent + 1) fix[f++] = '.';
        fix[f++] = digits[i];
      }
    }
    const char* best = f <= s ? fix : sci;
    const int bestLen = f <= s ? f : s;
    if (negative) out[len++] = '-';
    std::memcpy(out + len, best, static_cast<size_t>(bestLen));
    len += bestLen;
  }
  if (last - first < len) return {last, std::errc::value_too_large};
  std::memcpy(first, out, static_cast<size_t>(len));
  return {first + len, std::errc()};
}

template <class T>
inline std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  // The longest prefix of the general format: -?(digits[.digits]|.digits)([eE][+-]?digits)?, or inf/nan.
  const char* p = first;
  if (p < last && *p == '-') ++p;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto word = [&](const char* w) {
    const size_t n = std::strlen(w);
    if (static_cast<size_t>(last - p) < n) return false;
    for (size_t i = 0; i < n; ++i)
      if ((p[i] | 0x20) != w[i]) return false;
    p += n;
    return true;
  };
  if (word("nan")) {
    // nan(n-char-sequence)
    if (p < last && *p == '(') {
      const char* q = p + 1;
      while (q < last && (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q < last && *q == ')') p = q + 1;
    }
  } else if (!(word("infinity") || word("inf"))) {
    const char* digitsStart = p;
    while (p < last && isDigit(*p)) ++p;
    bool any = p > digitsStart;
    if (p < last && *p == '.') {
      const char* q = p + 1;
      while (q < last && isDigit(*q)) ++q;
      if (any || q > p + 1) {
        any = true;
        p = q;
      }
    }
    if (!any) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q < last && (*q == '+' || *q == '-')) ++q;
      const char* e = q;
      while (q < last && isDigit(*q)) ++q;
      if (q > e) p = q;
    }
  }
  char buffer[512];
  const size_t n = static_cast<size_t>(p - first);
  if (n >= sizeof buffer) return {first, std::errc::invalid_argument};
  std::memcpy(buffer, first, n);
  buffer[n] = '\0';
  errno = 0;
  char* end = nullptr;
  T parsed;
  if constexpr (std::is_same_v<T, float>)
    parsed = std::strtof(buffer, &end);
  else
    parsed = std::strtod(buffer, &end);
  if (end != buffer + n) return {first, std::errc::invalid_argument};
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc()};
}

}  // namespace td::compat
