// The cipher component as the settings file uses it: the stored form, sizes, round trips,
// errors, and the stream and file forms.
#include "cipher/blowfish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

namespace duetto::cipher {
namespace {

// Default passphrase for keyed() and the one the pinned stored texts in the StoredForm tests
// depend on.
constexpr const char* kSettingsPassphrase = "amberWillowsTrumpet";

// Returns a cipher whose key GenerateKey derived from the passphrase; returning by value needs
// TLbBlowfish to be copyable or movable.
TLbBlowfish keyed(std::string_view passphrase = kSettingsPassphrase) {
  TLbBlowfish cipher;
  cipher.GenerateKey(passphrase);
  return cipher;
}

// Bytes 0..255 in a scrambled order, zero bytes and bytes above 127 included.
std::string sampleBytes(std::size_t length, unsigned salt = 0) {
  std::string s;
  // Byte i is (i * 151 + salt) & 0xFF; 151 is odd, so any 256 consecutive i hit every byte value
  // once. For example, i = 0, 1, 2 give 0, 151, 46, and salt 200 shifts them to 200, 95, 246.
  for (std::size_t i = 0; i < length; ++i) s += static_cast<char>((i * 151 + salt) & 0xFF);
  return s;
}

// Catches only Exception and compares its what() exactly. An exception of another type escapes the
// try and fails the test through gtest.
template <class Exception>
void expectThrowsWithText(const std::function<void()>& action, const char* text) {
  try {
    action();
    ADD_FAILURE() << "no exception, expected \"" << text << '"';
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), text);
  }
}

TEST(StoredForm, KnownCipherTextsUnderTheSettingsPassphrase) {
  // Pinned stored form: what the settings file holds for these details. Any change here makes
  // existing settings files unreadable.
  struct Case {
    std::string plain;
    std::string stored;
  };
  const Case cases[] = {
      {"Demo User", "c/wWKc2YFUNFmXtG7c1mJw=="},
      {"Your Job Title Here", "bvYONM2HCUQXzRIygahGblLrHkbtzWYl"},
      {"Your Company Name Here", "bvYONM2OCUtH+BU/zYMHS1K5MyOfqGYg"},
      {"Your Line Manager Here", "bvYONM2BD0hSuTYng6wBQ0W5MyOfqGYg"},
      {"", "N5l7Ru3NZiY="},
      {"Ren\xE9 M\xFCller", "ZfwVr82Amkpb/AlG7c1mJQ=="},  // Windows-1252 bytes
  };
  TLbBlowfish cipher = keyed();
  for (const auto& c : cases) {
    EXPECT_EQ(cipher.EncryptString(c.plain), c.stored) << c.plain;
    EXPECT_EQ(cipher.DecryptString(c.stored), c.plain) << c.stored;
  }
  // Under the empty passphrase the same plain text gives a different stored form, so the stored
  // form depends on the key.
  EXPECT_EQ(keyed("").EncryptString("Demo User"), "kykJDahqiGilTGRiiD/7DA==");
}

// Upper-case hex, high nibble first, two digits per key byte, e.g. 0x2F gives "2F", to match the
// key strings in the cases below.
std::string hexOf(const TLbBlowfish::KeyBytes& key) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const std::uint8_t b : key) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

TEST(StoredForm, AgreesWithTheIndependentImplementation) {
  // Computed by tools/cipher-check/cipher_check.py, a separate implementation that shares no
  // code with this one: passphrases at the eight-byte mixing boundary, above 127 and past the
  // 256-byte digest wrap; texts of bytes above 127 and of zero bytes.
  struct Case {
    std::string passphrase;
    std::string key;
    std::string plain;
    std::string stored;
  };
  std::string highBytes;
  for (int b = 128; b < 168; ++b) highBytes += static_cast<char>(b);
  const Case cases[] = {
      {"12345678", "B71BCCFC7A8C64AAE7E3B7C6716AD7D6", "", ""},
      {std::string(257, 'x'), "8EE0609DB3181A73A89030A38A826995", "Demo User", "pHs4iHcmjFiSHlXnV3P/PA=="},
      {kSettingsPassphrase, "2F9C327A0D7FDF31983BDAF52695A4E9", highBytes,
       "txj5xWlI4KG/EPHNYUDoqacI6dV5WPCxrwDh3XFQ+LmXONnlSWjAgTeZe0btzWYm"},
      {kSettingsPassphrase, "2F9C327A0D7FDF31983BDAF52695A4E9", std::string(16, '\0'),
       "N5l7Ru3NZiY3mXtG7c1mJjeZe0btzWYm"},
      // Windows-1252 passphrase and text: "Zoë", "Café – “quoted” €5".
      {"Zo\xEB", "",
       "Caf\xE9 \x96 \x93quoted\x94 \x80"
       "5",
       "nFH5DoZyhYuuRfCTw4AxOF8Fn+em5KUa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passphrase.substr(0, 12));
    TLbBlowfish cipher = keyed(c.passphrase);
    // An empty expected key means the key is not checked for that case.
    if (!c.key.empty()) {
      EXPECT_EQ(hexOf(cipher.Key()), c.key);
    }
    // An empty stored text skips the round trip, so the first case checks only its key.
    if (!c.stored.empty()) {
      EXPECT_EQ(cipher.EncryptString(c.plain), c.stored);
      EXPECT_EQ(cipher.DecryptString(c.stored), c.plain);
    }
  }
}

TEST(StoredForm, TextLengthsAndPadding) {
  struct Case {
    std::size_t plainBytes;
    std::size_t characters;
    std::size_t padding;
  };
  // Plain text grows to the next multiple of 8 with at least one extra byte, and Base64 takes 4
  // characters per 3 bytes. For example, 0 bytes give 8, which is 3 groups (12 characters) with
  // one '='; 8 give 16 (24 characters, two '='); 16 give 24 (32, none); 24 give 32 (44, one '=').
  const Case cases[] = {{0, 12, 1},  {1, 12, 1},  {7, 12, 1},  {8, 24, 2},
                        {15, 24, 2}, {16, 32, 0}, {23, 32, 0}, {24, 44, 1}};
  TLbBlowfish cipher = keyed();
  for (const auto& c : cases) {
    const std::string text = cipher.EncryptString(sampleBytes(c.plainBytes));
    EXPECT_EQ(text.size(), c.characters) << c.plainBytes;
    // Size minus the index of the last non-'=' character is padding + 1: with no '=' the last
    // index is size - 1, giving 1.
    EXPECT_EQ(text.size() - text.find_last_not_of('='), c.padding + 1) << c.plainBytes;
  }
}

TEST(StoredForm, RoundTripsEveryLengthUpTo40) {
  for (const char* passphrase : {kSettingsPassphrase, ""}) {
    TLbBlowfish cipher = keyed(passphrase);
    for (std::size_t length = 0; length <= 40; ++length) {
      for (unsigned salt : {0u, 200u}) {
        const std::string plain = sampleBytes(length, salt);
        const std::string text = cipher.EncryptString(plain);
        // The decoded byte count must equal OutBufSizeNeeded for the plain length.
        EXPECT_EQ(Base64Decode(text).size(), cipher.OutBufSizeNeeded(length));
        EXPECT_EQ(cipher.DecryptString(text), plain) << "length " << length;
      }
    }
  }
}

TEST(StoredForm, EqualAlignedBlocksGiveEqualCipherBlocks) {
  // Three 8-byte blocks (two equal ones, then "x" plus the first 7 bytes) plus the extra count
  // block make the 32 bytes asserted below. Equal aligned plain blocks give equal cipher blocks,
  // as each block is enciphered on its own.
  const std::string block = "Same8byt";
  const std::string cipherBytes =
      Base64Decode(keyed().EncryptString(block + block + "x" + block.substr(0, 7)));
  ASSERT_EQ(cipherBytes.size(), 32u);
  EXPECT_EQ(cipherBytes.substr(0, 8), cipherBytes.substr(8, 8));
  EXPECT_NE(cipherBytes.substr(0, 8), cipherBytes.substr(16, 8));
}

TEST(StoredForm, OutBufSizeNeeded) {
  // Pairs of plain length and cipher length, following (n / 8 + 1) * 8, so 1000 gives 1008. An
  // unkeyed, default-built cipher gives these too.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 8},   {1, 8},   {7, 8},      {8, 16},
                                                           {15, 16}, {16, 24}, {1000, 1008}};
  TLbBlowfish cipher;
  for (const auto& [in, out] : cases) EXPECT_EQ(cipher.OutBufSizeNeeded(in), out) << in;
}

TEST(DecryptString, RejectsTextItCannotDecipher) {
  TLbBlowfish cipher = keyed();
  // "" decodes to no bytes and the short texts to less than one block, so the cipher rejects them.
  // In the bad-character cases the Base64Error from decoding comes out unchanged, before any
  // length check.
  const std::pair<std::string, bool> cases[] = {
      // {text, bad character (else too short)}
      {"", false},
      {"N5l7Ru3N", false},  // 6 bytes
      {"N5l7Ru3", false},   // 3 bytes, one character ignored
      {"N5l7Ru3N\r\nZiY=", true},
      {"N5l7Ru3NZiY=\n", true},
      {" N5l7Ru3NZiY=", true},
  };
  for (const auto& [text, badCharacter] : cases) {
    SCOPED_TRACE(text);
    if (badCharacter) {
      expectThrowsWithText<Base64Error>([&] { cipher.DecryptString(text); }, "Invalid Base64 Character");
    } else {
      expectThrowsWithText<ECipherException>([&] { cipher.DecryptString(text); }, "Invalid file format");
    }
  }
}

TEST(DecryptString, CountByteOfTheLastBlockDecidesWhatIsReturned) {
  // The block function is an XOR pad per key, so flipping bits of the stored count byte sets
  // the deciphered count to any value.
  TLbBlowfish cipher = keyed();
  // The 15 plain bytes give two cipher blocks. The last block holds "ABCDEFG" and, at byte 15, the
  // count 7.
  const std::string plain = "12345678ABCDEFG";  // second block: 7 real bytes, count 7
  const std::string blocks = Base64Decode(cipher.EncryptString(plain));
  const std::pair<int, std::string> cases[] = {
      {0, "12345678"},
      {3, "12345678ABC"},
      {7, plain},
      {8, plain + '\x08'},  // the whole block, count byte included
  };
  for (const auto& [count, expected] : cases) {
    std::string damaged = blocks;
    // XOR with 7 cancels the stored count and XOR with count sets the new one. This works because
    // the deciphered byte is the stored byte XOR a fixed pad byte for this key.
    damaged[15] = static_cast<char>(damaged[15] ^ 7 ^ count);
    EXPECT_EQ(cipher.DecryptString(Base64Encode(damaged)), expected) << count;
  }
  // Counts above 8 cannot fit in one block and are rejected.
  for (const int count : {9, 16, 255}) {
    std::string damaged = blocks;
    damaged[15] = static_cast<char>(damaged[15] ^ 7 ^ count);
    expectThrowsWithText<ECipherException>([&] { cipher.DecryptString(Base64Encode(damaged)); },
                                           "Invalid file format");
  }
}

TEST(DecryptString, BytesAfterTheLastWholeBlockAreIgnored) {
  TLbBlowfish cipher = keyed();
  const std::string blocks = Base64Decode(cipher.EncryptString("Demo User"));
  // "Demo User" takes two blocks (16 bytes); the three extra bytes make no whole block and are
  // dropped.
  EXPECT_EQ(cipher.DecryptString(Base64Encode(blocks + "xyz")), "Demo User");
}

TEST(Component, Properties) {
  TLbBlowfish cipher;
  // Version is fixed: SetVersion does not change it.
  EXPECT_EQ(cipher.Version(), "2.07");
  cipher.SetVersion("9.99");
  EXPECT_EQ(cipher.Version(), "2.07");
  EXPECT_EQ(cipher.CipherMode(), cmECB);
  cipher.SetCipherMode(cmECB);
  // Only ECB is accepted; a rejected mode leaves the mode as it was.
  EXPECT_THROW(cipher.SetCipherMode(cmCBC), std::invalid_argument);
  EXPECT_EQ(cipher.CipherMode(), cmECB);
  // Before any key is generated, Key() is all zero bytes.
  EXPECT_EQ(cipher.Key(), TLbBlowfish::KeyBytes{});

  // Works through the abstract interfaces too.
  TLbSymmetricCipher& symmetric = cipher;
  symmetric.GenerateKey(kSettingsPassphrase);
  TLbCipher& base = cipher;
  // Through the base references the same pinned stored text comes out as in the table above.
  EXPECT_EQ(base.EncryptString("Demo User"), "c/wWKc2YFUNFmXtG7c1mJw==");
}

TEST(Component, RandomKeysDifferAndWork) {
  TLbBlowfish first, second;
  first.GenerateRandomKey();
  second.GenerateRandomKey();
  EXPECT_NE(first.Key(), second.Key());
  EXPECT_NE(first.Key(), TLbBlowfish::KeyBytes{});
  const std::string plain = sampleBytes(21);
  EXPECT_EQ(first.DecryptString(first.EncryptString(plain)), plain);
  // The same plain text under different random keys must give different stored texts.
  EXPECT_NE(first.EncryptString(plain), second.EncryptString(plain));
}

// A stream that cannot seek, like a pipe.
class PipeBuffer : public std::streambuf {
 public:
  explicit PipeBuffer(std::string data) : data_(std::move(data)) {
    // The get area holds the whole string, but seekoff is not overridden, so std::streambuf's
    // default makes every seek and tellg fail.
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }

 private:
  std::string data_;
};

TEST(Streams, MatchTheStringFormAndAppend) {
  TLbBlowfish cipher = keyed();
  const std::string plain = sampleBytes(29);
  const std::string blocks = Base64Decode(cipher.EncryptString(plain));

  std::istringstream in(plain);
  std::ostringstream out;
  out << "head";
  // EncryptStream writes raw cipher blocks, not Base64, after what the stream already holds.
  cipher.EncryptStream(in, out);
  EXPECT_EQ(out.str(), "head" + blocks);

  // The five trailing bytes make no whole block and are ignored, as in the string form.
  std::istringstream cipherIn(blocks + "tail!");  // bytes after the last whole block
  std::ostringstream plainOut;
  cipher.DecryptStream(cipherIn, plainOut);
  EXPECT_EQ(plainOut.str(), plain);

  PipeBuffer pipe(blocks);
  std::istream pipeIn(&pipe);
  std::ostringstream pipeOut;
  // Decrypting must work without seeking on the input.
  cipher.DecryptStream(pipeIn, pipeOut);
  EXPECT_EQ(pipeOut.str(), plain);
}

TEST(Streams, InputNotAtItsStartOrTooShortIsRejected) {
  // The block count comes from the whole size, so reads from a later start come up short.
  TLbBlowfish cipher = keyed();
  const std::string blocks = Base64Decode(cipher.EncryptString(sampleBytes(12)));
  struct Case {
    std::string input;
    int start;
    bool encrypt;
  };
  // Cases: 16 bytes read from offset 1; 12 plain bytes read from offset 3; 7 bytes, less than one
  // block.
  const Case cases[] = {
      {blocks, 1, false},
      {sampleBytes(12), 3, true},
      {blocks.substr(0, 7), 0, false},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    in.seekg(c.start);
    std::ostringstream out;
    expectThrowsWithText<ECipherException>(
        [&] { c.encrypt ? cipher.EncryptStream(in, out) : cipher.DecryptStream(in, out); },
        "Invalid file format");
  }
}

TEST(Streams, FailedWriteIsReported) {
  TLbBlowfish cipher = keyed();
  std::istringstream in("Demo User");
  std::ostringstream out;
  // With badbit set beforehand, the first write fails and must come back as a runtime_error.
  out.setstate(std::ios::badbit);
  expectThrowsWithText<std::runtime_error>([&] { cipher.EncryptStream(in, out); }, "Stream write error");
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // A random suffix gives each test its own directory under the system temp path;
    // create_directories also makes any missing parents.
    dir_ = std::filesystem::temp_directory_path() / ("duetto-cipher-test-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }
  // remove_all deletes the directory and anything left in it, even after a failed test.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path path(const char* name) const { return dir_ / name; }
  static void write(const std::filesystem::path& p, const std::string& bytes) {
    // The temporary ofstream is destroyed at the end of the statement, so the bytes are written
    // out before any later read.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::size_t fileCount() const {
    // Counts directory entries, to show that no extra or temporary files remain.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  std::filesystem::path dir_;
};

TEST_F(Files, RoundTripIncludingInPlace) {
  TLbBlowfish cipher = keyed();
  const std::string plain = sampleBytes(1000);
  write(path("plain"), plain);
  // The existing output must be replaced whole, not appended to.
  write(path("cipher"), "old content that gets replaced");
  cipher.EncryptFile(path("plain"), path("cipher"));
  // The file form holds the same raw blocks as the decoded string form.
  EXPECT_EQ(read(path("cipher")), Base64Decode(cipher.EncryptString(plain)));

  // Input and output are the same path. The result must be the plain text, with still only two
  // files in the directory.
  cipher.DecryptFile(path("cipher"), path("cipher"));  // in place
  EXPECT_EQ(read(path("cipher")), plain);
  EXPECT_EQ(fileCount(), 2u);
}

TEST_F(Files, FailureLeavesTheOldOutputWhole) {
  TLbBlowfish cipher = keyed();
  // Seven bytes is less than one cipher block.
  write(path("short"), "1234567");
  write(path("out"), "keep me");
  expectThrowsWithText<ECipherException>([&] { cipher.DecryptFile(path("short"), path("out")); },
                                         "Invalid file format");
  EXPECT_EQ(read(path("out")), "keep me");
  EXPECT_EQ(fileCount(), 2u);  // no temporary file left behind

  try {
    cipher.EncryptFile(path("missing"), path("out"));
    ADD_FAILURE() << "missing input accepted";
  } catch (const std::runtime_error& e) {
    // rfind with position 0 returning 0 checks only that the message starts with the quoted path;
    // the rest may vary.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + path("missing").string() + "\"", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(read(path("out")), "keep me");
  // A failed open of the input must not create it.
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

}  // namespace
}  // namespace duetto::cipher
