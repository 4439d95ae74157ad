#pragma once
// The report procedure ("PrintDAT:KeyCompany"): prints every record of `data`, one detail band
// each, in the order of DAT:KeyCompany, while the progress window "Progress..." shows how far the
// run has got and offers Cancel. The records are read in timer-paced batches by the report
// manager; the string step manager measures progress by the company name. The pages go where the
// program's report output sends them (app/report_output.h); without a device (no printer and no
// file chosen) the user is told and nothing runs.
//
// Runs on the calling (UI) thread and returns when the run is over; sets CallResponse to
// ResponseCompleted when every record was printed, else ResponseCancelled, and returns it.
#include <cstdint>

namespace ordilan {

std::uint8_t PrintDatKeyCompany();

}  // namespace ordilan
