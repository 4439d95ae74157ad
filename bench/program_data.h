#pragma once
// The program's own `data` file filled with made-up rows, for the benches that run the program's
// procedures: company names of 6 to 17 letters, rates, logins, passwords and referral URLs,
// written in committed batches of 10000 as an import would. The same seed gives the same rows.
#include <random>
#include <span>
#include <string>

#include "app/data_dictionary.h"
#include "bench/bench_support.h"
#include "runtime/error_state.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"

namespace ordilan::bench {

// `file` is the program's `data`, open for writing.
inline void FillProgramData(FileDesc& file, int records) {
  std::mt19937 random(11);
  constexpr int kBatch = 10000;
  FileDesc* files[] = {&file};
  for (int i = 0; i < records; ++i) {
    if (i % kBatch == 0) Logout(1, files);
    if (ErrorCode() != 0) Fail("logout");
    ClearRecord(file.layout, file.record);
    file.FieldValue(kDatCompany)->SetText(RandomWord(random, 6 + random() % 12));
    file.FieldValue(kDatRates)->SetText(std::to_string(random() % 100) + "c a click");
    file.FieldValue(kDatUserId)->SetText(RandomWord(random, 8));
    file.FieldValue(kDatPassword)->SetText(RandomWord(random, 10));
    file.FieldValue(kDatRefUrl)->SetText("https://example.invalid/ref/" + RandomWord(random, 12));
    file.FieldValue(kDatReceivedCheck)->SetText(random() % 2 ? "yes" : "no");
    Add(file);
    if (ErrorCode() != 0) Fail("add");
    if (i % kBatch == kBatch - 1 || i == records - 1) Commit();
    if (ErrorCode() != 0) Fail("commit");
  }
}

}  // namespace ordilan::bench
