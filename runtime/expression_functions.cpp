/*
 * Evaluates calls to built-in functions and to functions bound by name. A FunctionNode answers
 * EvalLong, EvalReal and EvalText by switching on Kind() to one of LongResult, RealResult or
 * TextResult and converting that one result. Texts are cut to kMaxTextLength, and non-finite reals
 * become 0 on the real and text paths. FORMAT, DEFORMAT and MATCH keep a PictureCall or
 * RegexMatcher on the node, made by the first evaluation that needs it and reused afterwards. A
 * BoundFunctionNode passes every argument as text to the bound callable and parses numbers from
 * its reply.
 */
#include "runtime/expression_functions.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "runtime/bind_table.h"
#include "runtime/dates.h"
#include "runtime/expression_match.h"
#include "runtime/expression_pictures.h"
#include "runtime/profile.h"
#include "runtime/reals.h"
#include "runtime/strings.h"

namespace ordilan {
namespace {

// A call node is one level deeper than its deepest argument, so a call with no arguments has depth
// 1.
int DepthOf(const std::vector<ExprNodePtr>& args) {
  int depth = 0;
  for (const ExprNodePtr& arg : args) depth = std::max(depth, arg->Depth());
  return depth + 1;
}

std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::int32_t FromBits(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

// Shifts left for a positive count and right for a negative one. The shift works on unsigned bits,
// so a right shift fills with zeros: BSHIFT(-8, -1) is 0xFFFFFFF8 >> 1 = 2147483644. Counts of 32
// or more in either direction give 0 instead of an undefined shift.
std::int32_t ShiftBits(std::int32_t value, std::int32_t count) {
  if (count >= 32 || count <= -32) return 0;
  if (count >= 0) return FromBits(Bits(value) << count);
  return FromBits(Bits(value) >> -count);
}

// Rounds to a multiple of the step's magnitude, with halves going away from zero and the result
// keeping the value's sign: ROUND(-2.5, 1) gives -3. A zero or non-finite step returns the value
// unchanged.
double RoundToStep(double value, double step) {
  step = std::fabs(step);
  if (step == 0 || !std::isfinite(step)) return value;
  const double quotient = std::fabs(value) / step;
  if (!(quotient < 9007199254740992.0)) return value;  // already whole at this scale
  double whole = std::floor(quotient);
  // A half that arithmetic left a hair below .5 (2.345 / 0.01) still rounds away from zero.
  if (quotient > whole + 0.5 || RealsEqual(quotient, whole + 0.5)) whole += 1;
  return FiniteOrZero(std::copysign(whole * step, value));
}

// Both bounds are inclusive and their order does not matter: RANDOM(10, 1) draws from 1 to 10.
// Each thread seeds its own engine once, on its first call.
std::int32_t RandomBetween(std::int32_t low, std::int32_t high) {
  thread_local std::mt19937 engine{std::random_device{}()};
  if (low > high) std::swap(low, high);
  std::uniform_int_distribution<std::int32_t> pick(low, high);
  return pick(engine);
}

std::int32_t FreeMemory() {
  // Computes available physical memory in bytes as pages times page size, in long double so the
  // product cannot overflow. The result is capped at the largest int32, and it is 0 when either
  // sysconf value is not positive.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  const long double bytes = static_cast<long double>(pages) * page_size;
  return bytes >= std::numeric_limits<std::int32_t>::max()
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(bytes);
}

// DEFORMAT without a picture: the digits, the first decimal point and a minus sign of the text.
std::string PlainNumber(std::string_view text) {
  // Keeps every digit and only the first point, and a minus sign or opening parenthesis anywhere
  // marks the result negative. So (1,234.50) gives -1234.50 and 1.2.3 gives 1.23.
  std::string digits;
  bool negative = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else if (c == '.' && !point) {
      digits.push_back(c);
      point = true;
    } else if (c == '-' || c == '(') {
      negative = true;
    }
  }
  return negative ? "-" + digits : digits;
}

// NAME(arg, arg, ...)
void PrintCall(std::string_view name, const std::vector<ExprNodePtr>& args, std::string& out,
               PrintStyle style) {
  out += name;
  out += "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The separator comes from OperatorText, which the print tests show as a comma and a blank.
    if (i > 0) out += OperatorText(ExprOp::kArgumentSeparator);
    args[i]->Print(out, style);
  }
  out += ")";
}

// True for CHOOSE with one argument, or with three arguments whose first is a relation or logical
// operator. CHOOSE(A = 1, 'x', 'y') then picks by truth, while CHOOSE(2, 'x', 'y') picks by index.
bool ChoosesByCondition(const std::vector<ExprNodePtr>& args) {
  if (args.size() == 1) return true;
  const ExprOp op = args[0]->Operator();
  return args.size() == 3 && (IsRelation(op) || IsLogical(op));
}

}  // namespace

FunctionNode::FunctionNode(const BuiltinName& function, std::vector<ExprNodePtr> args)
    : ExprNode(DepthOf(args)), function_(function), args_(std::move(args)) {
  // The choice is fixed once from the tree's shape and not decided again at each evaluation.
  choose_by_condition_ = function_.id == FunctionId::kChoose && ChoosesByCondition(args_);
}

FunctionNode::~FunctionNode() = default;

std::int32_t FunctionNode::EvalLong() const {
  switch (Kind()) {
    case ExprKind::kInteger:
      return LongResult();
    case ExprKind::kReal:
      return RealToLong(RealResult());
    case ExprKind::kString:
      break;
  }
  // A text result is parsed as a real and then narrowed, the same path a real result takes.
  return RealToLong(TextToReal(TextResult()));
}

double FunctionNode::EvalReal() const {
  switch (Kind()) {
    case ExprKind::kInteger:
      return LongResult();
    case ExprKind::kReal:
      return FiniteOrZero(RealResult());
    case ExprKind::kString:
      break;
  }
  return TextToReal(TextResult());
}

// Integer results print in decimal, and real results print through RealToText after non-finite
// values become 0.
std::string FunctionNode::EvalText() const {
  switch (Kind()) {
    case ExprKind::kInteger:
      return std::to_string(LongResult());
    case ExprKind::kReal:
      return RealToText(FiniteOrZero(RealResult()));
    case ExprKind::kString:
      break;
  }
  std::string text = TextResult();
  if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  return text;
}

// Returns absent when the argument is not given; otherwise returns its long value capped at
// kMaxTextLength. Negative sizes pass through to the caller.
int FunctionNode::SizeArgument(std::size_t index, int absent) const {
  if (index >= args_.size()) return absent;
  const std::int32_t size = args_[index]->EvalLong();
  return static_cast<int>(std::min<std::int64_t>(size, static_cast<std::int64_t>(kMaxTextLength)));
}

std::int32_t FunctionNode::LongResult() const {
  auto arg_long = [this](std::size_t i) { return args_[i]->EvalLong(); };
  switch (function_.id) {
    case FunctionId::kInt:
      // The argument is read as a real so that RealToLong can saturate it: INT(-3E10) gives
      // -2147483648.
      return RealToLong(args_[0]->EvalReal());
    case FunctionId::kBAnd:
      return FromBits(Bits(arg_long(0)) & Bits(arg_long(1)));
    case FunctionId::kBOr:
      return FromBits(Bits(arg_long(0)) | Bits(arg_long(1)));
    case FunctionId::kBXor:
      return FromBits(Bits(arg_long(0)) ^ Bits(arg_long(1)));
    case FunctionId::kBShift:
      return ShiftBits(arg_long(0), arg_long(1));
    case FunctionId::kDay:
      return DayOfDate(arg_long(0));
    case FunctionId::kMonth:
      return MonthOfDate(arg_long(0));
    case FunctionId::kYear:
      return YearOfDate(arg_long(0));
    case FunctionId::kToday:
      return Today();
    case FunctionId::kClock:
      return TimeNow();
    case FunctionId::kDate:
      return MakeDate(arg_long(0), arg_long(1), arg_long(2));
    case FunctionId::kInRange:
      return CompareNodes(*args_[0], *args_[1]) >= 0 && CompareNodes(*args_[0], *args_[2]) <= 0;
    case FunctionId::kInString: {
      // A missing step or start defaults to 1.
      const std::int32_t step = args_.size() > 2 ? arg_long(2) : 1;
      const std::int32_t start = args_.size() > 3 ? arg_long(3) : 1;
      return InString(args_[0]->EvalText(), args_[1]->EvalText(), step, start);
    }
    case FunctionId::kRandom:
      return RandomBetween(arg_long(0), arg_long(1));
    case FunctionId::kLen:
      return static_cast<std::int32_t>(std::min(args_[0]->EvalText().size(), kMaxTextLength));
    case FunctionId::kMatch:
      return Match();
    case FunctionId::kMemory:
      return FreeMemory();
    case FunctionId::kNumeric:
      return Numeric(args_[0]->EvalText());
    case FunctionId::kVal: {
      const std::string text = args_[0]->EvalText();
      // Gives the first byte's code, from 0 to 255, or 0 for an empty text.
      return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    }
    case FunctionId::kNull:
      // NULL always evaluates to 0; Print gives it its SQL form.
      return 0;
    case FunctionId::kInList:
      // Returns the 1-based list position of the first value equal to the first argument, so
      // INLIST(3, 5, 3, 3) is 2. Returns 0 when none matches.
      for (std::size_t i = 1; i < args_.size(); ++i) {
        if (CompareNodes(*args_[0], *args_[i]) == 0) return static_cast<std::int32_t>(i);
      }
      return 0;
    default:
      break;
  }
  return 0;
}

double FunctionNode::RealResult() const {
  // Results may be NaN or infinite, as for SQRT(-1); EvalReal and EvalText turn those into 0.
  auto arg = [this](std::size_t i) { return args_[i]->EvalReal(); };
  switch (function_.id) {
    case FunctionId::kAbs:
      return std::fabs(arg(0));
    case FunctionId::kSqrt:
      return std::sqrt(arg(0));
    case FunctionId::kLogE:
      return std::log(arg(0));
    case FunctionId::kLog10:
      return std::log10(arg(0));
    case FunctionId::kSin:
      return std::sin(arg(0));
    case FunctionId::kCos:
      return std::cos(arg(0));
    case FunctionId::kTan:
      return std::tan(arg(0));
    case FunctionId::kASin:
      return std::asin(arg(0));
    case FunctionId::kACos:
      return std::acos(arg(0));
    case FunctionId::kATan:
      return std::atan(arg(0));
    case FunctionId::kRound:
      return RoundToStep(arg(0), arg(1));
    default:
      break;
  }
  return 0;
}

const ExprNode& FunctionNode::Chosen() const {
  // In index form, a pick outside 1 to the number of values falls back to the last argument:
  // CHOOSE(5, 'a', 'b') gives b.
  if (choose_by_condition_) return *args_[args_[0]->EvalTruth() ? 1 : 2];
  const std::int32_t pick = args_[0]->EvalLong();
  const auto values = static_cast<std::int32_t>(args_.size() - 1);
  return pick >= 1 && pick <= values ? *args_[static_cast<std::size_t>(pick)] : *args_.back();
}

std::string FunctionNode::TextResult() const {
  auto text = [this](std::size_t i) { return args_[i]->EvalText(); };
  switch (function_.id) {
    case FunctionId::kCenter:
      return Center(text(0), SizeArgument(1, -1));
    case FunctionId::kLeft:
      return Left(text(0), SizeArgument(1, -1));
    case FunctionId::kRight:
      return Right(text(0), SizeArgument(1, -1));
    case FunctionId::kAll:
      return All(text(0), std::max(0, SizeArgument(1, 255)));
    case FunctionId::kClip:
      return Clip(text(0));
    case FunctionId::kUpper:
      return Upper(text(0));
    case FunctionId::kLower:
      return Lower(text(0));
    case FunctionId::kSub: {
      const std::string value = text(0);
      const std::int32_t start = args_[1]->EvalLong();
      const std::int32_t length =
          args_.size() > 2 ? args_[2]->EvalLong() : static_cast<std::int32_t>(value.size());
      return Sub(value, start, length);
    }
    case FunctionId::kChr:
      // Only the low 8 bits count, so CHR(321) is 321 & 0xFF = 65.
      return std::string(1, static_cast<char>(Bits(args_[0]->EvalLong()) & 0xFF));
    case FunctionId::kAge:
      return args_.size() > 1 ? Age(args_[0]->EvalLong(), args_[1]->EvalLong())
                              : Age(args_[0]->EvalLong());
    case FunctionId::kChoose:
      // With one argument, CHOOSE reads it as a truth and gives 1 or 0.
      if (args_.size() == 1) return args_[0]->EvalTruth() ? "1" : "0";
      return Chosen().EvalText();
    case FunctionId::kFormat:
      // FORMAT hands the value node itself, not its text, to the PictureCall kept on this node.
      if (!picture_) picture_ = std::make_unique<PictureCall>();
      return picture_->Format(*args_[0], args_[1]->EvalText());
    case FunctionId::kDeformat:
      return Deformat();
    case FunctionId::kGetIni: {
      // Section, key and file are clipped of trailing blanks. The fallback is passed as given, and
      // is empty when absent.
      const std::string section = Clip(text(0));
      const std::string key = Clip(text(1));
      const std::string fallback = args_.size() > 2 ? text(2) : std::string();
      const std::string file = args_.size() > 3 ? Clip(text(3)) : std::string();
      return GetProfileString(file, section, key, fallback);
    }
    default:
      break;
  }
  return {};
}

std::int32_t FunctionNode::Match() const {
  // Bit 16 of the mode asks for no case, and the remaining bits pick the method: 0 wildcard, 1
  // regular expression, 2 soundex, 3 plain comparison; any other mode gives 0. So mode 17 is a
  // case-blind regular expression. Text and pattern are both clipped first.
  constexpr std::int32_t kNoCase = 16;
  const std::int32_t mode = args_.size() > 2 ? args_[2]->EvalLong() : 0;
  const bool no_case = (mode & kNoCase) != 0;
  std::string text = Clip(args_[0]->EvalText());
  std::string pattern = Clip(args_[1]->EvalText());
  switch (mode & ~kNoCase) {
    case 0:
      if (no_case) {
        text = Upper(text);
        pattern = Upper(pattern);
      }
      return WildcardMatch(text, pattern);
    case 1:
      if (!regex_) regex_ = std::make_unique<RegexMatcher>();
      return regex_->Matches(text, pattern, no_case);
    case 2: {
      const std::string code = Soundex(text);
      // An empty soundex code never matches, not even another empty code.
      return !code.empty() && code == Soundex(pattern);
    }
    case 3:
      return (no_case ? CompareStringsNoCase(text, pattern) : CompareStrings(text, pattern)) == 0;
    default:
      return 0;
  }
}

std::string FunctionNode::Deformat() const {
  const std::string text = args_[0]->EvalText();
  // Without a picture argument the text is reduced by PlainNumber.
  if (args_.size() < 2) return PlainNumber(text);
  if (!picture_) picture_ = std::make_unique<PictureCall>();
  return picture_->Deformat(text, args_[1]->EvalText());
}

void FunctionNode::Print(std::string& out, PrintStyle style) const {
  // In SQL style the operand prints followed by IS NULL with a trailing blank, which the SQL tests
  // expect.
  if (style == PrintStyle::kSql && function_.id == FunctionId::kNull) {
    PrintOperand(*args_[0], PrintLevel::kConcatenation, out, style);
    out += " IS ";
    out += "NULL ";
    return;
  }
  PrintCall(function_.name, args_, out, style);
}

BoundFunctionNode::BoundFunctionNode(std::string name,
                                     std::shared_ptr<const BoundFunction> function,
                                     std::vector<ExprNodePtr> args)
    : ExprNode(DepthOf(args)),
      name_(std::move(name)),
      function_(std::move(function)),
      args_(std::move(args)) {}

BoundFunctionNode::~BoundFunctionNode() = default;

std::int32_t BoundFunctionNode::EvalLong() const { return RealToLong(TextToReal(EvalText())); }

double BoundFunctionNode::EvalReal() const { return TextToReal(EvalText()); }

// Each evaluation evaluates every argument as text, in order, and calls the bound function again.
// The reply is cut to kMaxTextLength, and EvalLong and EvalReal parse that text.
std::string BoundFunctionNode::EvalText() const {
  std::vector<std::string> texts;
  texts.reserve(args_.size());
  for (const ExprNodePtr& arg : args_) texts.push_back(arg->EvalText());
  std::string text = function_->call(texts);
  if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  return text;
}

void BoundFunctionNode::Print(std::string& out, PrintStyle style) const {
  PrintCall(name_, args_, out, style);
}

}  // namespace ordilan
