#pragma once
// The evaluator's built-in names: the functions with their ids, argument counts and result kinds,
// and the operator keywords, in the order in which every name table enters them.
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/expression_node.h"

namespace ordilan {

enum class FunctionId : std::uint8_t {
  kMemory = 1,
  kSub = 2,
  kInString = 3,
  kClip = 4,
  kAll = 5,
  kCenter = 6,
  kChr = 7,
  kDeformat = 8,
  kFormat = 9,
  kLeft = 10,
  kLen = 11,
  kLower = 12,
  kNumeric = 13,
  kRight = 14,
  kUpper = 15,
  kVal = 16,
  kAbs = 17,
  kInRange = 18,
  kInt = 19,
  kLogE = 20,
  kLog10 = 21,
  kRandom = 22,
  kRound = 23,
  kSqrt = 24,
  kSin = 25,
  kCos = 26,
  kTan = 27,
  kASin = 28,
  kACos = 29,
  kATan = 30,
  kBAnd = 31,
  kBOr = 32,
  kBXor = 33,
  kBShift = 34,
  kToday = 35,
  kClock = 36,
  kDate = 37,
  kDay = 38,
  kMonth = 39,
  kYear = 40,
  kAge = 41,
  kChoose = 42,
  kInList = 43,
  kGetIni = 44,
  kMatch = 45,
  kNull = 46,
};

// Kind of a name-table entry.
enum class BindKind : std::uint8_t { kVariable = 1, kFunction = 2, kOperator = 3 };

struct BuiltinName {
  std::string_view name;
  BindKind kind;
  FunctionId id;    // functions
  ExprOp op;        // operator keywords
  int max_args;     // functions: a call with more arguments does not parse
  int min_args;     // functions: a call with fewer arguments does not parse
  ExprKind result;  // functions
  int flag;         // always 0 for the built-in functions
};

// The 46 functions and the keywords AND, NOT, OR, XOR, in entry order.
std::span<const BuiltinName> BuiltinNames();

// The built-in entry of a function id (never null for a valid id).
const BuiltinName* BuiltinFunction(FunctionId id);

}  // namespace ordilan
