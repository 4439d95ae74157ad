// fwf build and pack.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "runtime/error_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/table.h"
#include "storage/fwf/text_csv.h"
#include "storage/names.h"
#include "storage/statements.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/declaration.h"
#include "tools/fwf/read_session.h"

namespace ordilan::fwf_tool {

int Build(const std::string& file, bool pack, std::ostream& err) {
  fwf::FwfFileName name;
  if (!fwf::SplitFileName(file, os::DefaultFileSystem(), &name)) return 1;
  fwf::TableInfo table;
  {
    ReadSession session;
    fwf::Status status = session.Open(file);
    if (status.ok()) status = fwf::LoadTable(session.store(), name.table, &table);
    if (!status.ok()) {
      err << "fwf: " << name.path << ": "
          << (status.Is(fwf::StatusKind::kNotFound) ? "no table " + name.table : Explain(status))
          << "\n";
      // A table that cannot be found may be lost in damage: say what the file looks like.
      std::ostringstream findings;
      if (status.Is(fwf::StatusKind::kNotFound) && Check(file, findings) != 0) {
        err << "fwf: the file is damaged beyond what a build repairs:\n" << findings.str();
      }
      return 1;
    }
  }
  auto desc = DeclarationOf(table.definition, file);
  if (!OpenOrReport(*desc, kReadWrite | kDenyAll, err)) return 1;
  if (pack) {
    Pack(*desc);
  } else {
    ordilan::Build(*desc);
  }
  const int result = ErrorCode();
  if (result != 0) err << "fwf: " << DriverError() << "\n";
  Close(*desc);
  if (result != 0) return 1;
  // What a build cannot repair (a damaged tree, records of the wrong length) must not pass for
  // repaired.
  std::ostringstream findings;
  if (Check(file, findings) != 0) {
    err << "fwf: " << name.path << ": the build could not repair everything:\n" << findings.str();
    return 1;
  }
  return 0;
}

}  // namespace ordilan::fwf_tool
