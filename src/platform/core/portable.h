#pragma once
// The few C++20 library pieces that the browser toolchain's standard library
// (libc++ 13, with Debian's emscripten) lacks, in one place: coroutine
// types, floating-point from_chars and bit_cast. With a library that has
// them (the desktop's libstdc++) these are the standard ones.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
#endif

namespace korvalin::portable {

#if __has_include(<coroutine>)
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
#else
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
#endif

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

// std::from_chars for float and double on strtod: the plain decimal or
// exponent form, no leading blank or '+', no hexadecimal, "C" locale. Kept
// on every build, so that tests compare it with the standard one.
template <class Real>
requires std::is_floating_point_v<Real> std::from_chars_result strtod_from_chars(const char* first, const char* last,
                                                                                 Real& value) {
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, std::errc::invalid_argument};
    const std::string copy(first, last);
    // strtod reads "0x..." as hexadecimal where from_chars stops after the 0.
    const auto x = copy.find_first_of("xX");
    const std::string text = x != std::string::npos && x > 0 && copy[x - 1] == '0' ? copy.substr(0, x) : copy;
    char* end = nullptr;
    errno = 0;
    const Real parsed = std::is_same_v<Real, float> ? static_cast<Real>(std::strtof(text.c_str(), &end))
                                                    : static_cast<Real>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc{}};
}

// std::from_chars for float and double where the library has it, else the above.
template <class Real>
requires std::is_floating_point_v<Real> std::from_chars_result from_chars(const char* first, const char* last,
                                                                          Real& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return strtod_from_chars(first, last, value);
#endif
}

}  // namespace korvalin::portable
