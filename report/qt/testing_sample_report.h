#pragma once
// A small report of the program's shape (header, detail band, footer with the page number) with
// its bound variable, for the renderer's tests.
#include <cstring>
#include <memory>

#include "runtime/value_ref.h"
#include "ui/definitions.h"

namespace ordilan::qt::testing {

class SampleReport {
 public:
  SampleReport();
  const ReportDefinition& definition() const { return definition_; }
  void SetCompany(const char* text) {
    std::memset(company_, ' ', sizeof company_);
    std::memcpy(company_, text, std::strlen(text));
  }

 private:
  char company_[20] = {};
  std::unique_ptr<ValueRef> company_ref_;
  ReportDefinition definition_;
};

}  // namespace ordilan::qt::testing
