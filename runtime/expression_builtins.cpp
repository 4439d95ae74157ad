/*
 * Holds the built-in name table as a compile-time array. Function entries carry an id, maximum and
 * minimum argument counts and a result kind; operator entries cover the keywords AND, NOT, OR and
 * XOR. BuiltinNames hands out the whole array in its written order, which is not alphabetical.
 * BuiltinFunction finds a function's entry by id with a linear scan.
 */
#include "runtime/expression_builtins.h"

#include <array>

namespace ordilan {
namespace {

// Takes the maximum count before the minimum: CHOOSE's 25, 1 allows one to 25 arguments and
// CENTER's 2, 1 allows one or two. The flag is 0 for every function entry.
constexpr BuiltinName Function(std::string_view name, FunctionId id, int max_args, int min_args,
                               ExprKind result) {
  return {name, BindKind::kFunction, id, ExprOp::kNone, max_args, min_args, result, 0};
}
// Keyword entries carry no function id, zero argument counts and the integer kind. Only their kind
// tells them apart from functions.
constexpr BuiltinName Keyword(std::string_view name, ExprOp op) {
  return {name, BindKind::kOperator, FunctionId{}, op, 0, 0, ExprKind::kInteger, 0};
}

constexpr ExprKind kLong = ExprKind::kInteger;
constexpr ExprKind kReal = ExprKind::kReal;
constexpr ExprKind kText = ExprKind::kString;

// Minimum counts are ours: a call that leaves out an argument without a sensible default does not
// parse, while optional arguments default as the functions describe (expression_functions.cpp).
constexpr std::array kBuiltins = {
    Function("INT", FunctionId::kInt, 1, 1, kLong),
    Function("CENTER", FunctionId::kCenter, 2, 1, kText),
    Function("ASIN", FunctionId::kASin, 1, 1, kReal),
    Function("AGE", FunctionId::kAge, 2, 1, kText),
    Function("ABS", FunctionId::kAbs, 1, 1, kReal),
    Function("ACOS", FunctionId::kACos, 1, 1, kReal),
    Function("ALL", FunctionId::kAll, 2, 1, kText),
    Keyword("AND", ExprOp::kAnd),
    Function("BOR", FunctionId::kBOr, 2, 2, kLong),
    Function("ATAN", FunctionId::kATan, 1, 1, kReal),
    Function("BAND", FunctionId::kBAnd, 2, 2, kLong),
    Function("BSHIFT", FunctionId::kBShift, 2, 2, kLong),
    Function("BXOR", FunctionId::kBXor, 2, 2, kLong),
    Function("DAY", FunctionId::kDay, 1, 1, kLong),
    Function("CLOCK", FunctionId::kClock, 0, 0, kLong),
    Function("CHOOSE", FunctionId::kChoose, 25, 1, kText),
    Function("CHR", FunctionId::kChr, 1, 1, kText),
    Function("CLIP", FunctionId::kClip, 1, 1, kText),
    Function("COS", FunctionId::kCos, 1, 1, kReal),
    Function("DATE", FunctionId::kDate, 3, 3, kLong),
    Function("INRANGE", FunctionId::kInRange, 3, 3, kLong),
    Function("DEFORMAT", FunctionId::kDeformat, 2, 1, kText),
    Function("FORMAT", FunctionId::kFormat, 2, 2, kText),
    Function("GETINI", FunctionId::kGetIni, 4, 2, kText),
    Function("INSTRING", FunctionId::kInString, 4, 2, kLong),
    Function("RANDOM", FunctionId::kRandom, 2, 2, kLong),
    Function("LOWER", FunctionId::kLower, 1, 1, kText),
    Function("LOG10", FunctionId::kLog10, 1, 1, kReal),
    Function("LEFT", FunctionId::kLeft, 2, 1, kText),
    Function("LEN", FunctionId::kLen, 1, 1, kLong),
    Function("LOGE", FunctionId::kLogE, 1, 1, kReal),
    Keyword("NOT", ExprOp::kNot),
    Function("MATCH", FunctionId::kMatch, 3, 2, kLong),
    Function("MEMORY", FunctionId::kMemory, 1, 0, kLong),
    Function("MONTH", FunctionId::kMonth, 1, 1, kLong),
    Function("NUMERIC", FunctionId::kNumeric, 1, 1, kLong),
    Keyword("OR", ExprOp::kOr),
    Function("TAN", FunctionId::kTan, 1, 1, kReal),
    Function("SIN", FunctionId::kSin, 1, 1, kReal),
    Function("RIGHT", FunctionId::kRight, 2, 1, kText),
    Function("ROUND", FunctionId::kRound, 2, 2, kReal),
    Function("SQRT", FunctionId::kSqrt, 1, 1, kReal),
    Function("SUB", FunctionId::kSub, 3, 2, kText),
    Function("VAL", FunctionId::kVal, 1, 1, kLong),
    Function("TODAY", FunctionId::kToday, 0, 0, kLong),
    Function("UPPER", FunctionId::kUpper, 1, 1, kText),
    Keyword("XOR", ExprOp::kXor),
    Function("YEAR", FunctionId::kYear, 1, 1, kLong),
    Function("NULL", FunctionId::kNull, 1, 1, kLong),
    Function("INLIST", FunctionId::kInList, 25, 2, kLong),
};

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const BuiltinName> BuiltinNames() { return kBuiltins; }

// Scans function entries only and returns the first with the id, or nullptr when none has it.
// Keyword entries hold FunctionId{}, but the kind check skips them either way.
const BuiltinName* BuiltinFunction(FunctionId id) {
  for (const BuiltinName& entry : kBuiltins) {
    if (entry.kind == BindKind::kFunction && entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace ordilan
