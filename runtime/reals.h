#pragma once
// Reals of the runtime: the tolerant equality the language uses before ordering reals, conversion
// to integers that forgives the last bit, the 14-significant-digit text form, and the alternate
// 4- and 8-byte real formats (BFLOAT4, BFLOAT8).
#include <cstdint>
#include <string>

namespace ordilan {

// Equal when the difference is 0 or its binary exponent lies more than 50 below the binary exponent
// of at least one of the two values (0 counts with the exponent of 1.0). NaN equals nothing.
bool RealsEqual(double a, double b);

// Truncated toward zero, except that a real equal (by RealsEqual) to the next integer away from
// zero gives that integer: 2.9999999999999996 gives 3, 2.5 gives 2. Saturates to the int64 range;
// NaN gives 0.
std::int64_t RealToInt(double value);
// The same, saturated to the 32-bit range of LONG.
std::int32_t RealToLong(double value);

// At most 14 significant digits, no trailing zeros after a point and no trailing point; exponent
// form ("1.5e+20") outside 1e-10 <= |value| < 1e15. Independent of the C locale.
std::string RealToText(double value);

// The alternate real formats: a biased exponent byte (0 means zero, value = 1.m * 2^(e - 129)) in
// the last byte, the sign in the top bit of the byte before it, then the mantissa without its
// leading 1 (23 bits for BFLOAT4, 55 bits for BFLOAT8), little-endian. Values too large saturate to
// the largest magnitude, too small become 0; infinity saturates, NaN becomes 0.
double ReadBFloat4(const std::uint8_t* bytes);
double ReadBFloat8(const std::uint8_t* bytes);
void WriteBFloat4(double value, std::uint8_t* bytes);
void WriteBFloat8(double value, std::uint8_t* bytes);

}  // namespace ordilan
