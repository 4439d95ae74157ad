// The key block's codec and the key derivation behind it.
#include "storage/fwf/key_block.h"

#include <gtest/gtest.h>

#include "storage/fwf/file_keys.h"

namespace ordilan::fwf {
namespace {

// Encoding does not check the parameters, so a set out of range still encodes; decoding then
// rejects it as Corrupt.
TEST(KeyBlockTest, EncodesAndDecodesEveryAcceptedParameterSet) {
  const struct {
    KdfParameters kdf;
    bool acceptable;
  } cases[] = {
      {{17, 8, 1}, true},  {{10, 1, 1}, true},   {{20, 8, 1}, true},  {{9, 8, 1}, false},
      {{21, 8, 1}, false},  // 2 GiB
      {{10, 0, 1}, false}, {{10, 33, 1}, false}, {{10, 1, 0}, false}, {{10, 1, 17}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int{c.kdf.log2_n} << "/" << int{c.kdf.r} << "/" << int{c.kdf.p});
    EXPECT_EQ(AcceptableKdf(c.kdf), c.acceptable);
    KeyBlock block;
    block.kdf = c.kdf;
    block.salt.fill(0x5A);
    block.verifier.fill(0xC3);
    std::uint8_t bytes[kKeyBlockSize];
    EncodeKeyBlock(block, bytes);
    EXPECT_TRUE(StartsWithKeyBlock(bytes, sizeof(bytes)));
    KeyBlock back;
    const Status status = DecodeKeyBlock(bytes, sizeof(bytes), &back);
    EXPECT_EQ(status.ok(), c.acceptable) << status.ToString();
    EXPECT_TRUE(c.acceptable ? back == block : status.Is(StatusKind::kCorrupt));
    // 111 bytes is one short of the checksum's end at 112.
    EXPECT_FALSE(DecodeKeyBlock(bytes, 111, &back).ok());  // cut before the checksum ends
  }
}

TEST(KeyBlockTest, OnlyTheRightPasswordGivesTheKey) {
  // Cheap parameters (2^10, 1, 1) keep the scrypt derivation fast in the test.
  constexpr KdfParameters kCheap{10, 1, 1};
  KeyBlock block;
  std::shared_ptr<const FileKey> key;
  ASSERT_TRUE(NewFileKey("correct horse", kCheap, &block, &key).ok());
  KeyBlock other;
  std::shared_ptr<const FileKey> other_key;
  ASSERT_TRUE(NewFileKey("correct horse", kCheap, &other, &other_key).ok());
  // The same password gives different salts and so different keys for two files.
  EXPECT_NE(block.salt, other.salt);  // a fresh salt for every file
  EXPECT_NE(key->cipher_key.view(), other_key->cipher_key.view());
  const struct {
    const char* password;
    bool right;
  } cases[] = {
      {"correct horse", true}, {"correct hors", false}, {"Correct horse", false}, {"", false}};
  for (const auto& c : cases) {
    std::shared_ptr<const FileKey> derived;
    const Status status = DeriveFileKey(c.password, block, &derived);
    EXPECT_EQ(status.Is(StatusKind::kWrongPassword), !c.right) << c.password;
    EXPECT_EQ(derived != nullptr && derived->cipher_key.view() == key->cipher_key.view(), c.right)
        << c.password;
  }
}

}  // namespace
}  // namespace ordilan::fwf
