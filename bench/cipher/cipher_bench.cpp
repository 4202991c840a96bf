// What the string cipher costs the settings file: one save (key + four details enciphered),
// one load (key + four details deciphered), and the parts on their own.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "cipher/blowfish.h"
#include "config/build_config.h"

namespace {

using duetto::cipher::TLbBlowfish;

const std::array<std::string, 4> kDetails = {"Demo User", "Your Job Title Here", "Your Company Name Here",
                                             "Your Line Manager Here"};

void SettingsSave(benchmark::State& state) {
  for (auto _ : state) {
    TLbBlowfish cipher;
    cipher.GenerateKey(duetto::config::kSettingsPassphrase);
    for (const auto& detail : kDetails) benchmark::DoNotOptimize(cipher.EncryptString(detail));
  }
}
BENCHMARK(SettingsSave);

void SettingsLoad(benchmark::State& state) {
  TLbBlowfish writer;
  writer.GenerateKey(duetto::config::kSettingsPassphrase);
  std::array<std::string, 4> stored;
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = writer.EncryptString(kDetails[i]);
  for (auto _ : state) {
    TLbBlowfish cipher;
    cipher.GenerateKey(duetto::config::kSettingsPassphrase);
    for (const auto& text : stored) benchmark::DoNotOptimize(cipher.DecryptString(text));
  }
}
BENCHMARK(SettingsLoad);

void GenerateKey(benchmark::State& state) {
  TLbBlowfish cipher;
  for (auto _ : state) {
    cipher.GenerateKey(duetto::config::kSettingsPassphrase);
    benchmark::DoNotOptimize(cipher.Key());
  }
}
BENCHMARK(GenerateKey);

// Every call runs the block function's key schedule, so short texts cost about the same.
void EncryptString(benchmark::State& state) {
  TLbBlowfish cipher;
  cipher.GenerateKey(duetto::config::kSettingsPassphrase);
  const std::string plain(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(cipher.EncryptString(plain));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EncryptString)->Arg(22)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
