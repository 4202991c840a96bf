// Line-oriented driver over the C++ cipher for cipher_check.py (see its header for the
// requests and answers). Build from the project root:
//   g++ -std=c++20 -O2 -I. tools/cipher-check/cipher_driver.cpp cipher/*.cpp -o /tmp/cipher_driver
#include <iostream>
#include <sstream>
#include <string>

#include "cipher/blowfish.h"
#include "cipher/pi_tables.h"

namespace {

// Turns each pair of hex digits into a byte. A lone dash stands for the empty string, and a
// trailing odd digit is dropped.
std::string FromHex(const std::string& hex) {
  std::string out;
  if (hex == "-") return out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// The reverse of FromHex, in upper case, with a dash for no bytes so every answer word is
// non-empty.
std::string ToHex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string op, phrase, arg;
    // Each request is an operation, a key phrase in hex and, for enc and dec, an argument; missing
    // words stay empty.
    words >> op >> phrase >> arg;
    if (op == "tables") {  // P-array, S-boxes and digest table as one hex line
      using namespace duetto::cipher::detail;
      std::string bytes;
      // Appends each 32-bit word most significant byte first.
      const auto addWord = [&](std::uint32_t w) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(w >> shift));
      };
      for (const auto w : kInitialP) addWord(w);
      for (const auto& box : kInitialS) {
        for (const auto w : box) addWord(w);
      }
      bytes.append(kInitialDigest.begin(), kInitialDigest.end());
      std::cout << ToHex(bytes) << '\n';
      continue;
    }
    try {
      duetto::cipher::TLbBlowfish cipher;
      // A fresh cipher generates its key from the phrase for every request, so requests do not
      // depend on one another.
      cipher.GenerateKey(FromHex(phrase));
      if (op == "key") {
        const auto& key = cipher.Key();
        std::cout << ToHex(std::string(key.begin(), key.end())) << '\n';
      } else if (op == "enc") {
        // enc takes hex plaintext and prints the cipher's text as returned; dec takes that text
        // and prints the bytes in hex.
        std::cout << cipher.EncryptString(FromHex(arg)) << '\n';
      } else if (op == "dec") {
        std::cout << ToHex(cipher.DecryptString(arg)) << '\n';
      } else {
        std::cout << "error: unknown request\n";
      }
    } catch (const std::exception& e) {
      // Failures, such as a bad hex digit from stoi or a cipher error, become an error line, and
      // the loop goes on with the next request.
      std::cout << "error: " << e.what() << '\n';
    }
  }
}
