// The string cipher component (see blowfish.h): the ECB block stream with its count byte, and
// the string, stream and file forms built on it.
#include "cipher/blowfish.h"

#include <cerrno>
#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <system_error>

#include "cipher/block_function.h"
#include "cipher/key_digest.h"
#include "fileio/atomic_file.h"
#include "fileio/file_error.h"

namespace duetto::cipher {
namespace {

using detail::BlowfishBlock;
using detail::BlowfishContext;

constexpr std::size_t kBlockSize = 8;

std::runtime_error writeError() { return std::runtime_error("Stream write error"); }

// The ECB stream over `size` input bytes. `read(buffer, count)` returns how many bytes it
// delivered; `write(buffer, count)` takes them all or throws. Enciphering always ends with a
// block whose byte 7 holds the number of real bytes in it (0 to 7); deciphering writes that
// many bytes of the last whole block and ignores input bytes after it.
template <class Read, class Write>
void blowfishStream(const TLbBlowfish::KeyBytes& key, std::uint64_t size, Read&& read, Write&& write,
                    bool encrypt) {
  // A fresh schedule on every call; about 4 KiB, so off the stack.
  const auto context = std::make_unique<BlowfishContext>();
  detail::InitBlowfish(*context, key);

  std::array<std::uint8_t, kBlockSize> block{};
  const auto readExactly = [&](std::size_t count) {
    if (read(block.data(), count) != count) throw ECipherException();
  };
  const std::uint64_t blocks = size / kBlockSize + (encrypt ? 1 : 0);
  if (blocks == 0) throw ECipherException();  // not even one block to decipher

  for (std::uint64_t i = 0; i + 1 < blocks; ++i) {
    readExactly(kBlockSize);
    BlowfishBlock(*context, block, encrypt);
    write(block.data(), kBlockSize);
  }

  if (encrypt) {
    const auto count = static_cast<std::size_t>(size % kBlockSize);
    block.fill(0);
    readExactly(count);
    block[kBlockSize - 1] = static_cast<std::uint8_t>(count);
    BlowfishBlock(*context, block, true);
    write(block.data(), kBlockSize);
  } else {
    readExactly(kBlockSize);
    BlowfishBlock(*context, block, false);
    // Only damaged or foreign text has a count above 8; it is refused rather than trusted.
    const std::size_t count = block[kBlockSize - 1];
    if (count > kBlockSize) throw ECipherException();
    write(block.data(), count);
  }
}

void bytesStream(const TLbBlowfish::KeyBytes& key, std::string_view in, std::string& out, bool encrypt) {
  std::size_t position = 0;
  blowfishStream(
      key, in.size(),
      [&](std::uint8_t* buffer, std::size_t count) {
        const std::size_t n = in.copy(reinterpret_cast<char*>(buffer), count, position);
        position += n;
        return n;
      },
      [&](const std::uint8_t* buffer, std::size_t count) {
        out.append(reinterpret_cast<const char*>(buffer), count);
      },
      encrypt);
}

// The whole size of a stream, standing wherever it stands; empty when it cannot seek.
std::optional<std::uint64_t> wholeSize(std::istream& in) {
  const std::istream::pos_type here = in.tellg();
  if (here == std::istream::pos_type(-1)) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::istream::pos_type end = in.tellg();
  in.seekg(here);
  if (end == std::istream::pos_type(-1) || !in) {
    in.clear();
    in.seekg(here);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(end);
}

void streamStream(const TLbBlowfish::KeyBytes& key, std::istream& in, std::ostream& out, bool encrypt) {
  const auto write = [&](const std::uint8_t* buffer, std::size_t count) {
    out.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(count));
    if (!out) throw writeError();
  };
  if (const auto size = wholeSize(in)) {
    blowfishStream(
        key, *size,
        [&](std::uint8_t* buffer, std::size_t count) -> std::size_t {
          if (count == 0) return 0;
          in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
          return static_cast<std::size_t>(in.gcount());
        },
        write, encrypt);
    return;
  }
  // A pipe or other stream without a size: what it still holds is taken as the whole input.
  std::ostringstream rest;
  rest << in.rdbuf();
  std::string result;
  bytesStream(key, rest.view(), result, encrypt);
  write(reinterpret_cast<const std::uint8_t*>(result.data()), result.size());
}

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string systemMessage(int error) { return std::generic_category().message(error); }

void fileStream(const TLbBlowfish::KeyBytes& key, const std::filesystem::path& inFile,
                const std::filesystem::path& outFile, bool encrypt) {
  FileHandle in(std::fopen(inFile.c_str(), "rb"));
  if (!in) {
    throw std::runtime_error("Cannot open file \"" + inFile.string() + "\". " + systemMessage(errno));
  }
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(inFile, ec);
  if (ec) {
    throw std::runtime_error("Cannot open file \"" + inFile.string() + "\". " + ec.message());
  }

  // Written beside the target and renamed over it once complete (fileio).
  std::optional<fileio::AtomicFile> out;
  try {
    out.emplace(outFile);
  } catch (const fileio::EFileCreateError& error) {
    throw fileio::cannotCreateError(outFile, error.cause());
  }
  blowfishStream(
      key, size,
      [&](std::uint8_t* buffer, std::size_t count) { return std::fread(buffer, 1, count, in.get()); },
      [&](const std::uint8_t* buffer, std::size_t count) {
        out->write(std::string_view(reinterpret_cast<const char*>(buffer), count));
        if (out->writeError() != 0) throw writeError();
      },
      encrypt);
  try {
    out->commit();
  } catch (const fileio::EFileCreateError&) {
    throw writeError();
  }
}

}  // namespace

ECipherException::ECipherException() : std::runtime_error("Invalid file format") {}

void TLbSymmetricCipher::SetCipherMode(TLbCipherMode mode) {
  if (mode != cmECB) throw std::invalid_argument("Only the cmECB cipher mode is available");
  cipherMode_ = mode;
}

void TLbBlowfish::GenerateKey(std::string_view passphrase) { key_ = detail::DigestPassphrase(passphrase); }

void TLbBlowfish::GenerateRandomKey() {
  std::random_device random;
  for (auto& b : key_) b = static_cast<std::uint8_t>(random() & 0xFFu);
}

std::string TLbBlowfish::EncryptString(std::string_view plainBytes) {
  std::string blocks;
  blocks.reserve(static_cast<std::size_t>(OutBufSizeNeeded(plainBytes.size())));
  bytesStream(key_, plainBytes, blocks, true);
  return Base64Encode(blocks);
}

std::string TLbBlowfish::DecryptString(std::string_view cipherText) {
  const std::string blocks = Base64Decode(cipherText);
  std::string plain;
  plain.reserve(blocks.size());
  bytesStream(key_, blocks, plain, false);
  return plain;
}

void TLbBlowfish::EncryptStream(std::istream& in, std::ostream& out) { streamStream(key_, in, out, true); }

void TLbBlowfish::DecryptStream(std::istream& in, std::ostream& out) { streamStream(key_, in, out, false); }

void TLbBlowfish::EncryptFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) {
  fileStream(key_, inFile, outFile, true);
}

void TLbBlowfish::DecryptFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) {
  fileStream(key_, inFile, outFile, false);
}

std::uint64_t TLbBlowfish::OutBufSizeNeeded(std::uint64_t inSize) const {
  return (inSize / kBlockSize + 1) * kBlockSize;
}

}  // namespace duetto::cipher
