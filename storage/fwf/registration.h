#pragma once
// The registration record of the FWF driver ("FERNWOOD"): its names, its limits, and the
// operations and field types it supports. The driver registers it with its entry filled in:
//   RegisterDriver(FwfRegistration(&the_driver));
#include "storage/driver.h"

namespace ordilan {

DriverRegistration FwfRegistration(FileDriver* entry);

}  // namespace ordilan
