/*
 * Lists a view's files: the primary first when set, then each joined file, followed at once by its
 * nested joins, in declaration order.
 */
#include "storage/view_desc.h"

namespace ordilan {
namespace {

void AppendJoinedFiles(const std::vector<JoinDesc>& joins, std::vector<FileDesc*>& files) {
  for (const JoinDesc& join : joins) {
    files.push_back(join.file);
    AppendJoinedFiles(join.joins, files);
  }
}

}  // namespace

std::vector<FileDesc*> ViewDesc::Files() const {
  std::vector<FileDesc*> files;
  if (primary != nullptr) files.push_back(primary);
  AppendJoinedFiles(joins, files);
  return files;
}

}  // namespace ordilan
