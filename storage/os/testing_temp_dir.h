#pragma once
// Storage tests use the runtime's temporary test directory under the storage namespace.
#include "runtime/testing_temp_dir.h"

namespace ordilan::os {

using ordilan::testing::TempDir;

}  // namespace ordilan::os
