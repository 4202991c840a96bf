// The string cipher component that obfuscates the user details in the settings file: a key
// digested from a passphrase, a Blowfish-based block function in ECB form with a count byte in
// the last block, and Base64 text. Everything works on byte strings; callers holding Unicode
// text convert it to its stored form first (codec/stored_text.h: Windows-1252 where the code
// page holds it), or stored values differ.
//
// This is obfuscation, not protection: the passphrase is built into the program. The stored
// form is fixed bit for bit so that settings files written by earlier versions still read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cipher/base64.h"

namespace duetto::cipher {

// Raised for cipher text that cannot be deciphered: "Invalid file format".
class ECipherException : public std::runtime_error {
 public:
  ECipherException();
};

enum TLbCipherMode : std::uint8_t { cmECB = 0, cmCBC = 1 };

class TLBBase {
 public:
  virtual ~TLBBase() = default;
};

class TLBBaseComponent : public TLBBase {
 public:
  // Always "2.07"; assigning it does nothing.
  std::string Version() const { return "2.07"; }
  void SetVersion(std::string_view) {}
};

// The cipher operations, in their slot order.
class TLbCipher : public TLBBaseComponent {
 public:
  virtual void DecryptFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) = 0;
  virtual void DecryptStream(std::istream& in, std::ostream& out) = 0;
  virtual std::string DecryptString(std::string_view cipherText) = 0;
  virtual void EncryptFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) = 0;
  virtual void EncryptStream(std::istream& in, std::ostream& out) = 0;
  virtual std::string EncryptString(std::string_view plainBytes) = 0;
  virtual std::uint64_t OutBufSizeNeeded(std::uint64_t inSize) const = 0;
};

class TLbSymmetricCipher : public TLbCipher {
 public:
  TLbCipherMode CipherMode() const noexcept { return cipherMode_; }
  // Only cmECB is built; any other mode raises std::invalid_argument rather than being
  // accepted and then silently ignored.
  void SetCipherMode(TLbCipherMode mode);

  virtual void GenerateKey(std::string_view passphrase) = 0;
  virtual void GenerateRandomKey() = 0;

 private:
  TLbCipherMode cipherMode_ = cmECB;
};

class TLbBlowfish : public TLbSymmetricCipher {
 public:
  using KeyBytes = std::array<std::uint8_t, 16>;

  // 16 bytes, all zero until a key operation runs.
  const KeyBytes& Key() const noexcept { return key_; }
  void SetKey(const KeyBytes& key) noexcept { key_ = key; }

  // Key := the first 16 bytes of the key digest over the passphrase's bytes.
  void GenerateKey(std::string_view passphrase) override;
  // Key := 16 bytes from the system's random source.
  void GenerateRandomKey() override;

  // Bytes -> blocks -> Base64 text (12 characters for 0 to 7 bytes, then 8 more bytes per
  // block).
  std::string EncryptString(std::string_view plainBytes) override;
  // Base64 text -> blocks -> bytes. Raises Base64Error for a character outside "+".."z",
  // ECipherException when the text decodes to fewer than 8 bytes or the count byte of the
  // last block is above 8. A wrong key or altered text is not detected: it gives other bytes.
  std::string DecryptString(std::string_view cipherText) override;

  // Enciphers/deciphers the input, appending to the output. The block count comes from the
  // input's whole size, so the input must stand at its start; a short read raises
  // ECipherException, a failed write std::runtime_error "Stream write error".
  void EncryptStream(std::istream& in, std::ostream& out) override;
  void DecryptStream(std::istream& in, std::ostream& out) override;

  // As the streams, from one file to another. The output replaces `outFile` only once it is
  // complete (written beside it, then renamed), so a failure leaves any old file whole and
  // `inFile` may be the same file as `outFile`.
  void EncryptFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) override;
  void DecryptFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) override;

  // (n div 8 + 1) x 8: the enciphered size of n bytes.
  std::uint64_t OutBufSizeNeeded(std::uint64_t inSize) const override;

 private:
  KeyBytes key_{};
};

}  // namespace duetto::cipher
