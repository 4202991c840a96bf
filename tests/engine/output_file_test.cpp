// The output file replaces an existing file only when the document ends well: failures at any
// step, and engines dropped in the middle of a document, leave the old file byte for byte and
// no temporary in its folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "codec/cp1252.h"
#include "engine/errors.h"
#include "tests/engine/support/recording_engine.h"

namespace duetto::engine {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLauncher;
using testing::TgtRecordingEngine;

const std::string kOldBytes("old agenda\r\n\0\xff\x80 kept", 20);
constexpr const char* kCreateErrorText =
    "File could not be created!\r\n\r\nPossible cause: It could be in use by some other application";

enum class FailAt { Nowhere, BeginDocument, Render, EndDocument };

// A writer that writes a header at BeginDocument, each text item when rendered and a trailer
// at EndDocument, and drops its stream there without flushing it.
class ByteWriter : public TgtRecordingEngine {
 public:
  FailAt failAt = FailAt::Nowhere;
  std::string trailer = "tail";

  void BeginDocument() override {
    stream_ = CreateOutputFile(FileName() + "." + FileExtension());
    *stream_ << "head;";
    if (failAt == FailAt::BeginDocument) throw std::runtime_error("begin failed");
  }
  void RenderTextItem(TgtTextItem& item) override {
    *stream_ << codec::utf16ToUtf8(item.Text()) << ';';
    if (failAt == FailAt::Render) throw std::runtime_error("render failed");
  }
  void EndDocument() override {
    *stream_ << trailer;
    if (failAt == FailAt::EndDocument) throw std::runtime_error("end failed");
    stream_.reset();
  }

 private:
  std::unique_ptr<std::ostream> stream_;
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

class AtomicOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("duetto-atomic-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteBytes(dir / "agenda.rec", kOldBytes);
  }
  void TearDown() override { fs::remove_all(dir); }

  void Start(ByteWriter& engine) {
    engine.SetFileName((dir / "agenda.pdf").string());
    engine.BeginDoc();
    engine.TextOut(0, 0, u"one");
  }

  // Runs in a child process: exits 0 when EndDoc under a file size limit fails as it should.
  void EndWithAFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ByteWriter engine;
    engine.trailer = std::string(200 * 1024, 'x');
    Start(engine);
    try {
      engine.EndDoc();
    } catch (const EFileCreateError& e) {
      // The stream only knew that a write failed; the error says why and where.
      const std::string details = "\"" + (dir / "agenda.rec").string() + "\": File too large";
      std::exit(engine.EngineStatus() == esFailed && std::string(e.what()) == kCreateErrorText &&
                        e.details() == details
                    ? 0
                    : 2);
    }
    std::exit(1);
  }

  fs::path dir;
};

TEST_F(AtomicOutput, FinishedDocumentReplacesTheFileOnlyAtTheEnd) {
  ByteWriter engine;
  auto launcher = std::make_shared<RecordingLauncher>();
  engine.SetLauncher(launcher);
  engine.Preferences().SetOpenAfterCreate(true);
  fs::permissions(dir / "agenda.rec", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Start(engine);
  engine.NewPage();
  engine.TextOut(0, 0, u"two");

  // While the document is open the old file is whole and the output sits beside it.
  EXPECT_EQ(ReadBytes(dir / "agenda.rec"), kOldBytes);
  EXPECT_EQ(Listing(dir).size(), 2u);
  EXPECT_EQ(engine.OutputFiles(), std::vector<std::string>{(dir / "agenda.rec").string()});

  engine.EndDoc();
  EXPECT_EQ(engine.EngineStatus(), esEnded);
  EXPECT_EQ(ReadBytes(dir / "agenda.rec"), "head;one;two;tail");
  EXPECT_EQ(Listing(dir), std::set<std::string>{"agenda.rec"});
  EXPECT_EQ(fs::status(dir / "agenda.rec").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(launcher->Opened, std::vector<std::string>{(dir / "agenda.rec").string()});
  EXPECT_EQ(engine.OutputFiles(), std::vector<std::string>{(dir / "agenda.rec").string()});
}

TEST_F(AtomicOutput, FailedOrAbandonedDocumentLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    FailAt failAt;  // Nowhere: the engine is dropped before EndDoc
  };
  const Case cases[] = {
      {"writer fails after creating its output", FailAt::BeginDocument},
      {"render hook throws", FailAt::Render},
      {"trailer fails", FailAt::EndDocument},
      {"engine dropped with the document open", FailAt::Nowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto launcher = std::make_shared<RecordingLauncher>();
    {
      ByteWriter engine;
      engine.SetLauncher(launcher);
      engine.Preferences().SetOpenAfterCreate(true);
      engine.failAt = c.failAt;
      if (c.failAt == FailAt::BeginDocument) {
        EXPECT_THROW(Start(engine), std::runtime_error);
      } else {
        Start(engine);
        if (c.failAt != FailAt::Nowhere) {
          EXPECT_THROW(engine.EndDoc(), std::runtime_error);
        }
      }
      if (c.failAt != FailAt::Nowhere) {
        EXPECT_EQ(engine.EngineStatus(), esFailed);
        EXPECT_FALSE(engine.DocumentActive());
        EXPECT_EQ(ReadBytes(dir / "agenda.rec"), kOldBytes);
        EXPECT_EQ(Listing(dir), std::set<std::string>{"agenda.rec"});
        // The same engine can still write the document.
        engine.failAt = FailAt::Nowhere;
        engine.trailer = "again";
        Start(engine);
        engine.EndDoc();
        EXPECT_EQ(ReadBytes(dir / "agenda.rec"), "head;one;again");
        WriteBytes(dir / "agenda.rec", kOldBytes);
        EXPECT_EQ(launcher->Opened.size(), 1u);
      }
    }
    EXPECT_EQ(ReadBytes(dir / "agenda.rec"), kOldBytes);
    EXPECT_EQ(Listing(dir), std::set<std::string>{"agenda.rec"});
  }
}

TEST_F(AtomicOutput, FullDiskAtTheEndIsAFailureAndKeepsTheOldFile) {
  // A file size limit makes the writes beyond it fail as on a full disk; the writer leaves its
  // data unflushed, so the engine's own flush is where the failure shows.
  EXPECT_EXIT(EndWithAFileSizeLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadBytes(dir / "agenda.rec"), kOldBytes);
  EXPECT_EQ(Listing(dir), std::set<std::string>{"agenda.rec"});
}

TEST_F(AtomicOutput, OutputThatCannotBeCreatedRaisesTheCreateError) {
  fs::create_directory(dir / "folder.rec");
  const std::set<std::string> before = Listing(dir);
  const std::pair<const char*, const char*> cases[] = {
      {"missing/agenda", "No such file or directory"},
      {"folder", "Is a directory"},
  };
  for (const auto& [name, cause] : cases) {
    SCOPED_TRACE(name);
    ByteWriter engine;
    engine.SetFileName((dir / name).string());
    try {
      engine.BeginDoc();
      ADD_FAILURE() << "no error";
    } catch (const EFileCreateError& e) {
      EXPECT_STREQ(e.what(), kCreateErrorText);  // the fixed text, and the cause after it
      EXPECT_EQ(e.details(), "\"" + (dir / name).string() + ".rec\": " + cause);
    }
    EXPECT_EQ(engine.EngineStatus(), esFailed);
    EXPECT_FALSE(engine.DocumentActive());
    EXPECT_EQ(Listing(dir), before);
    EXPECT_TRUE(fs::is_directory(dir / "folder.rec"));
  }
}

TEST_F(AtomicOutput, SymbolicLinkStaysALinkToTheReplacedFile) {
  fs::create_symlink("agenda.rec", dir / "link.rec");
  ByteWriter engine;
  engine.SetFileName((dir / "link").string());
  engine.BeginDoc();
  engine.EndDoc();
  EXPECT_TRUE(fs::is_symlink(dir / "link.rec"));
  EXPECT_EQ(ReadBytes(dir / "agenda.rec"), "head;tail");
  EXPECT_EQ(Listing(dir), (std::set<std::string>{"agenda.rec", "link.rec"}));
  EXPECT_EQ(engine.OutputFiles(), std::vector<std::string>{(dir / "link.rec").string()});
}

}  // namespace
}  // namespace duetto::engine
