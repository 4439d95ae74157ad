/*
 * Turns driver calls on a FILE into text appended to a trace file: a one-time declaration of the
 * FILE, one call line per call and, when details are on, field dumps. UpdateTraceSwitches loads
 * the profile switches into the FILE's trace state. WriteCallTrace builds the whole text for one
 * call from the Format functions and hands it to AppendToTraceFile, which serialises writers with
 * one process-wide mutex. Field values are rendered by FieldValueText from the record's raw bytes,
 * and elapsed times come from TraceTimeNow, whose clock tests may replace.
 */
#include "storage/driver_trace.h"

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "runtime/dates.h"
#include "runtime/error_codes.h"
#include "runtime/intl_settings.h"
#include "runtime/profile.h"

namespace ordilan {
namespace {

// ---- formatting helpers ----

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  // Sizes the output first: with a null buffer snprintf returns the length needed, not counting
  // the terminator. A negative result (an encoding error) or zero gives an empty string.
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  // One extra byte holds the terminator snprintf writes; it is popped off below so the string
  // holds just the text, e.g. "0A " for 0x0A is 3 characters in a 4-byte buffer.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.pop_back();
  return text;
}

// Pads on the right up to width; longer text is left whole, so a long call head just pushes the
// rest of the line along.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Reads a T from the start of bytes in host byte order; a span shorter than T yields a zero value
// instead of reading past its end.
template <typename T>
T Load(std::span<const std::uint8_t> bytes) {
  T value{};
  if (bytes.size() >= sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

// Each byte becomes two hex digits and a space, so the result keeps a trailing space; no bytes
// give an empty string.
std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t b : bytes) out += Printf("%02X ", b);
  return out;
}

// Month names are the runtime's abbreviations in force (VELMON may change them).
std::string DateText(std::uint32_t stored) {
  // The stored value is unpacked to a date number first; on success that number is shown in
  // brackets, while the invalid case shows the stored value instead.
  const std::int32_t date = DateFromPacked(stored);
  CalendarDate fields;
  if (!SplitDate(date, fields)) return Printf("Invalid date (%ld)", static_cast<long>(stored));
  // Reached only after SplitDate succeeded; month 1 picks element 0 of the abbreviation list.
  const std::string& month =
      CurrentIntlSettings().month_abbreviations[static_cast<std::size_t>(fields.month - 1)];
  return Printf("%02d %s %d (%ld)", fields.day, month.c_str(), static_cast<int>(fields.year),
                static_cast<long>(date));
}

std::string TimeText(std::uint32_t stored) {
  // As for dates: the time number in brackets on success, the raw stored value when SplitTime
  // rejects it.
  const std::int32_t time = TimeFromPacked(stored);
  TimeOfDay fields;
  if (!SplitTime(time, fields)) return Printf("Invalid time (%ld)", static_cast<long>(stored));
  return Printf("%02d:%02d:%02d.%02d (%ld)", fields.hours, fields.minutes, fields.seconds,
                fields.hundredths, static_cast<long>(time));
}

std::string FieldValueText(const FieldDesc& field, std::span<const std::uint8_t> bytes) {
  // Copies bytes up to the first zero byte, so a fixed STRING with an embedded zero is cut there
  // too; the CSTRING bytes x, y, 0, z show as 'xy'.
  auto quoted = [](std::span<const std::uint8_t> chars) {
    std::string text = "'";
    for (std::uint8_t c : chars) {
      if (c == 0) break;
      text += static_cast<char>(c);
    }
    return text + "'";
  };
  switch (field.type) {
    case TypeCode::kString:
    case TypeCode::kCString:
      return quoted(bytes);
    case TypeCode::kPString: {
      if (bytes.empty()) return "''";
      // The first byte is the length, capped at the bytes that follow: length 3 over 5 bytes gives
      // 3 characters, length 9 over 5 bytes gives 4.
      const std::size_t length = std::min<std::size_t>(bytes[0], bytes.size() - 1);
      return quoted(bytes.subspan(1, length));
    }
    case TypeCode::kByte:
      // An empty span gives an empty value rather than reading a byte.
      return bytes.empty() ? std::string() : Printf("%02XH", bytes[0]);
    case TypeCode::kShort:
      return Printf("%d", int{Load<std::int16_t>(bytes)});
    case TypeCode::kUShort:
      return Printf("%u", unsigned{Load<std::uint16_t>(bytes)});
    case TypeCode::kLong:
      return Printf("%" PRId32, Load<std::int32_t>(bytes));
    case TypeCode::kULong:
      return Printf("%" PRIu32, Load<std::uint32_t>(bytes));
    case TypeCode::kSReal:
      // Widened to double so one format prints SREAL and REAL alike.
      return Printf("%.14g", double{Load<float>(bytes)});
    case TypeCode::kReal:
      return Printf("%.14g", Load<double>(bytes));
    case TypeCode::kDate:
      return DateText(Load<std::uint32_t>(bytes));
    case TypeCode::kTime:
      return TimeText(Load<std::uint32_t>(bytes));
    // DECIMAL, PDECIMAL and every other kind without a case here are shown as raw hex.
    default:
      return HexBytes(bytes);
  }
}

std::string DumpLine(const FieldDesc& field, std::span<const std::uint8_t> bytes) {
  // %-18s pads the name but never truncates it, so names over 18 characters run straight into the
  // colon.
  return Printf("  %-18s: ", field.name.c_str()) + FieldValueText(field, bytes) + "\r\n";
}

// Only the string kinds get a size and only the decimal kinds get digits and places; every other
// kind prints its bare type name.
std::string FieldSize(const FieldDesc& field) {
  switch (field.type) {
    case TypeCode::kString:
    case TypeCode::kCString:
    case TypeCode::kPString:
      return Printf("(%u)", static_cast<unsigned>(field.size));
    case TypeCode::kDecimal:
    case TypeCode::kPDecimal:
      return Printf("(%u,%u)", static_cast<unsigned>(field.digits),
                    static_cast<unsigned>(field.places));
    default:
      return {};
  }
}

// ---- trace files ----

std::atomic<TraceTimer> trace_timer{nullptr};

// A function-local static, so the mutex exists before the first append whatever the order of
// static initialisation.
std::mutex& TraceFileMutex() {
  static std::mutex mutex;
  return mutex;
}

// The file is opened in append mode and closed again for every text, so each text is handed to the
// file before the lock is released; a file that cannot be opened drops the text without any error.
void AppendToTraceFile(const std::string& path, std::string_view text) {
  std::lock_guard lock(TraceFileMutex());
  if (std::FILE* out = std::fopen(path.c_str(), "ab")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
}

// The first key argument of a call, if any, is the key named on the call line.
const KeyDesc* KeyOfCall(DriverArgs args) { return args.Key(0); }

}  // namespace

// A flag counts as on for any non-zero integer; an absent or empty TraceFile falls back to the
// driver name plus ".LOG".
TraceSwitches ReadTraceSwitches(std::string_view driver_name) {
  const std::string section = "VW" + std::string(driver_name);
  TraceSwitches switches;
  const std::string user_profile;  // an empty file name addresses the user profile
  switches.enabled = GetProfileInt(user_profile, section, "Profile", 0) != 0;
  switches.details = GetProfileInt(user_profile, section, "Details", 0) != 0;
  switches.trace_file = GetProfileString(user_profile, section, "TraceFile", "");
  if (switches.trace_file.empty()) switches.trace_file = std::string(driver_name) + ".LOG";
  return switches;
}

// Skips the profile once switches are loaded unless the call opens the FILE, so OPEN, SHARE and
// CREATE pick up profile changes made since. Details need both the profile switch and the FILE's
// permission, by attribute or driver option.
void UpdateTraceSwitches(OpCode op, FileDesc& file, const DriverRegistration& registration) {
  FileTraceState& trace = file.statements.trace;
  const bool opening = op == OpCode::kOpen || op == OpCode::kShare || op == OpCode::kCreate;
  if (trace.switches_read && !opening) return;
  const TraceSwitches switches = ReadTraceSwitches(registration.name.view());
  trace.switches_read = true;
  trace.enabled = switches.enabled;
  trace.details = switches.details &&
                  (file.HasAttribute(kFileAllowDetails) || file.HasDriverOption("ALLOWDETAILS"));
  trace.trace_file = switches.trace_file;
}

void SetTraceTimer(TraceTimer timer) { trace_timer.store(timer); }

// A timer set by SetTraceTimer takes precedence; otherwise steady-clock milliseconds are divided
// by 10, so 1234 ms reads as 123 hundredths. Only differences between readings are meaningful.
std::int64_t TraceTimeNow() {
  if (TraceTimer timer = trace_timer.load()) return timer();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

std::string TraceTypeName(int type_code) {
  // Codes below zero or past kStdNum never reach TypeName.
  if (type_code < 0 || type_code > static_cast<int>(TypeCode::kStdNum)) return "UNKNOWN";
  return TypeName(static_cast<TypeCode>(type_code));
}

std::string FormatCallLine(OpCode op, const FileDesc& file, const KeyDesc* key, int thread,
                           const ErrorState& error, std::int64_t elapsed_hundredths) {
  // An op without a name still gets its brackets, e.g. "(PEOPLE 1)".
  std::string head = std::string(OpName(op)) + "(" + file.label;
  if (key != nullptr) head += "," + key->label + "[" + std::to_string(key->number) + "]";
  head += " " + std::to_string(thread) + ") ";
  // The head is padded to 18 characters: "NEXT(PEOPLE 1) " is 15, so 3 spaces follow.
  std::string line = Padded(std::move(head), 18);
  // For the file-system error the driver's own text is preferred; only when it is empty and a host
  // error was recorded is the host code turned into a runtime message.
  if (error.code == kErrorFileSystem) {
    std::string message = error.driver_text;
    if (message.empty() && error.os_error != 0)
      message = ErrorMessage(HostErrorCode(error.os_error));
    line += "File Error: " + message + " ";
  } else if (error.code != kErrorNone) {
    line += "Error: " + error.text + " ";
  }
  // A negative elapsed time prints as zero. 1234 hundredths split into 12 and 34, giving "12.34
  // secs"; %02ld makes 5 hundredths "0.05".
  const std::int64_t elapsed = elapsed_hundredths < 0 ? 0 : elapsed_hundredths;
  line += Printf("Time Taken: %ld.%02ld secs\r\n", static_cast<long>(elapsed / 100),
                 static_cast<long>(elapsed % 100));
  return line;
}

std::string FormatDeclaration(const FileDesc& file) {
  std::string text = "FILE,DRIVER('" + file.driver_name + "'";
  if (!file.driver_options.empty()) text += ",'" + file.driver_options + "'";
  text += ")";
  // The owner is only marked, never printed.
  if (!file.owner.empty()) text += ",OWNER(******)";
  if (!file.name.empty()) text += ",NAME('" + file.name + "')";
  if (file.HasAttribute(kFileCreate)) text += ",CREATE";
  if (file.HasAttribute(kFileEncrypt)) text += ",ENCRYPT";
  if (file.HasAttribute(kFileReclaim)) text += ",RECLAIM";
  if (file.HasAttribute(kFileThread)) text += ",THREAD";
  text += "\r\n";
  for (const KeyDesc& key : file.keys) {
    text += key.IsIndex() ? "INDEX(" : "KEY(";
    for (std::size_t i = 0; i < key.components.size(); ++i) {
      const int component = key.components[i];
      // A component's sign gives its direction and its absolute value the 1-based field number; a
      // number with no field prints as "?".
      const FieldDesc* field = file.Field(component < 0 ? -component : component);
      if (i > 0) text += ",";
      text += Printf("%c%s", component < 0 ? '-' : '+', field ? field->name.c_str() : "?");
    }
    text += ")";
    if (key.AllowsDuplicates()) text += ",DUP";
    if (key.IsOptional()) text += ",OPT";
    if (key.IgnoresCase()) text += ",NOCASE";
    if (key.IsPrimary()) text += ",PRIMARY";
    if (!key.external_name.empty()) text += ",NAME('" + key.external_name + "')";
    text += "\r\n";
  }
  for (const MemoDesc& memo : file.memos) {
    // A blob prints no size; a memo shows its declared size.
    text += memo.IsBlob() ? std::string("BLOB") : Printf("MEMO(%u)", unsigned{memo.size});
    if ((memo.attributes & kMemoBinary) != 0) text += ",BINARY";
    if (!memo.external_name.empty()) text += ",NAME('" + memo.external_name + "')";
    text += "\r\n";
  }
  text += "RECORD\r\n";
  for (const FieldDesc& field : file.layout.fields) {
    text += TraceTypeName(static_cast<int>(field.type)) + FieldSize(field) + ",NAME('" +
            field.name + "')\r\n";
  }
  text += "END\r\nEND\r\n\r\n";
  return text;
}

std::string FormatRecordDump(const FileDesc& file) {
  std::string text;
  for (std::size_t i = 0; i < file.layout.fields.size(); ++i) {
    // Field numbers are 1-based, so the i-th field of the layout is number i + 1.
    text += DumpLine(file.layout.fields[i], file.FieldBytes(static_cast<int>(i) + 1));
  }
  return text;
}

std::string FormatKeyDump(const KeyDesc& key) {
  std::string text;
  // A key not attached to a file has nothing to dump.
  if (key.file == nullptr) return text;
  const FileDesc& file = *key.file;
  for (const int component : key.components) {
    const int number = component < 0 ? -component : component;
    // Components naming no field are skipped.
    if (const FieldDesc* field = file.Field(number)) {
      text += DumpLine(*field, file.FieldBytes(number));
    }
  }
  return text;
}

// Does not test trace.enabled itself. Everything for one call is built into one string and
// appended once, so the declaration, call line and dump land together under the file mutex.
void WriteCallTrace(OpCode op, FileDesc& file, DriverArgs args, std::int64_t elapsed_hundredths) {
  FileTraceState& trace = file.statements.trace;
  std::string text;
  // The flag lives in the FILE's trace state, so the declaration is written once per FileDesc,
  // even across reopens.
  if (!trace.declaration_written) {
    text += FormatDeclaration(file);
    trace.declaration_written = true;
  }
  text += FormatCallLine(op, file, KeyOfCall(args), CurrentThreadNumber(), CurrentErrorState(),
                         elapsed_hundredths);
  if (trace.details) {
    // A record-transferring op dumps the whole record buffer as it stands after the call;
    // otherwise a key-value op dumps the fields of its second key argument.
    if (OpHas(op, kOpTransfersRecord)) {
      text += FormatRecordDump(file);
    } else if (OpHas(op, kOpTracesKeyValues)) {
      if (const KeyDesc* values = args.Key(1)) text += FormatKeyDump(*values);
    }
  }
  AppendToTraceFile(trace.trace_file, text);
}

// Unlike WriteCallTrace this checks enabled itself and never writes the declaration.
void WriteTraceNote(FileDesc& file, std::string_view line) {
  const FileTraceState& trace = file.statements.trace;
  if (!trace.enabled) return;
  AppendToTraceFile(trace.trace_file, std::string(line) + "\r\n");
}

}  // namespace ordilan
