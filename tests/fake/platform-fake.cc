/*
 * Carries out the platform calls on plain data in memory, so a test can set up the system and read
 * back what happened to it. One shared object holds the settings, the files and the open handles,
 * and is replaced before each test starts. Creating a file yields a handle, through which later
 * writes, length changes and the close find the file again by name. The clock, file and time
 * settings calls also log their names in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "tests/fake/fake_platform.h"
#include "tests/fake/system_facts.h"

namespace {

struct OpenFile {
  std::string name;
  size_t position;
};

struct FakeSystem {
  FakePlatform platform;
  std::vector<OpenFile> handles;  // a handle is an index into this list
};

// Empty until the first test starts, so Fake() must not be called earlier, such as from a static
// initialiser.
std::optional<FakeSystem> fake;

// Every test starts with a new fake system.
class NewFakeForEachTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& /*test*/) override {
    fake.emplace();
  }
};

// The listener list takes ownership.
const bool kListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(
      std::make_unique<NewFakeForEachTest>().release());
  return true;
}();

// Keeps the closing delimiter, so the result can be compared with the entries of `directories`. A
// bare name gives "", which the constructor lists as existing.
std::string DirectoryOf(const std::string& name) {
  const size_t end = name.find_last_of(platform::kPathDelimiters);
  return end == std::string::npos ? "" : name.substr(0, end + 1);
}

OpenFile& HandleOf(platform::FileHandle file) {
  return fake->handles.at(static_cast<size_t>(file.value));
}

}  // namespace

std::string FakeToolsDirectory() {
  const char delimiter = platform::kPathDelimiters.front();
  return std::string(1, delimiter) + "project" + delimiter + "tools" +
         delimiter;
}

FakePlatform::FakePlatform()
    : executable_path(FakeToolsDirectory() + "zundate"),
      directories({FakeToolsDirectory(), ""}) {}

FakePlatform& Fake() { return fake->platform; }

std::string FakeStampPath() { return FakeToolsDirectory() + "ZunDate.inc"; }

namespace platform {

bool LoadTimeSettings() {
  Fake().calls.emplace_back("LoadTimeSettings");
  return Fake().time_settings_fit;
}

std::optional<std::string_view> LocaleTimeSeparator() {
  const std::optional<std::string>& setting = Fake().time_separator;
  if (!setting || setting->size() > 1) return std::nullopt;
  return *setting;
}

LeadByteSet LocaleLeadBytes() { return Fake().lead_bytes; }

bool ReadExecutablePath(PathText& path) {
  const std::string& reported = Fake().executable_path;
  path.length = std::min(reported.size(), sizeof path.bytes - 1);
  std::memcpy(path.bytes, reported.data(), path.length);
  path.bytes[path.length] = '\0';
  return Fake().executable_path_complete;
}

void ReadModuleName(PathText& name) {
  const std::string& path = Fake().executable_path;
  const size_t end = path.find_last_of(kPathDelimiters);
  const std::string file =
      end == std::string::npos ? path : path.substr(end + 1);
  name.length = std::min(file.size(), sizeof name.bytes - 1);
  std::memcpy(name.bytes, file.data(), name.length);
  name.bytes[name.length] = '\0';
}

// A lead byte and the byte after it are one character.
size_t FileNameLength(const PathText& name) {
  size_t characters = 0;
  for (size_t i = 0; i < name.length; ++i, ++characters) {
    // With bytes lead, x, a the count is 2. A lead byte at the very end still counts as one, since
    // the skip only ends the loop.
    if (Fake().lead_bytes[static_cast<unsigned char>(name.bytes[i])]) ++i;
  }
  return characters;
}

ClockReading ReadLocalClock() {
  FakePlatform& system = Fake();
  system.calls.emplace_back("ReadLocalClock");
  ++system.clock_reads;
  const ClockReading reading = system.clock.front();
  if (system.clock.size() > 1) system.clock.pop_front();
  return reading;
}

int CreateForOutput(const PathText& name, FileHandle& file) {
  Fake().calls.emplace_back("CreateForOutput");
  const std::string path(name.view());
  EXPECT_EQ(std::strlen(name.c_str()), name.length) << "no NUL after " << path;
  const auto& dirs = Fake().directories;
  if (path.empty() || DirectoryOf(path) == path ||
      std::find(dirs.begin(), dirs.end(), DirectoryOf(path)) == dirs.end()) {
    return system_facts::kNotFoundError;
  }
  // Looking the path up adds an empty file if there is none, so this must follow the directory
  // check, or a refused path would leave an entry.
  FakeFile& existing = Fake().files[path];
  if (existing.read_only) return system_facts::kAccessDeniedError;
  if (existing.open) return system_facts::kHeldElsewhereError;
  if (platform::kOpenForOutputEmpties) existing.content.clear();
  existing.open = true;
  fake->handles.push_back({path, 0});
  file.value = static_cast<intptr_t>(fake->handles.size() - 1);
  return 0;
}

int WriteToFile(FileHandle file, const unsigned char* bytes, size_t count) {
  Fake().calls.emplace_back("WriteToFile");
  // Recorded whole before the failure is considered, so `writes` also shows attempts that failed.
  Fake().writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
  const int failure = Fake().write_failure;
  if (failure != 0 && !Fake().failed_write_writes_half) return failure;
  const size_t written = failure != 0 ? count / 2 : count;
  OpenFile& open = HandleOf(file);
  std::string& content = Fake().files[open.name].content;
  // After SetFileLength has cut the file below this handle's position, the gap is filled with
  // NULs; replace() would throw on a position past the end.
  if (content.size() < open.position) content.resize(open.position);
  // Overwrites in place and grows at the end: 5 bytes at position 8 of a 10-byte file replace the
  // last 2 and leave 13.
  content.replace(open.position, written, Fake().writes.back(), 0, written);
  open.position += written;
  return failure;
}

int SetFileLength(FileHandle file, size_t length) {
  Fake().calls.emplace_back("SetFileLength");
  Fake().files[HandleOf(file).name].content.resize(length);
  return 0;
}

int CloseFile(FileHandle file) {
  Fake().calls.emplace_back("CloseFile");
  // The handle's entry stays in the list, so the indexes of other handles remain valid.
  Fake().files[HandleOf(file).name].open = false;
  return 0;
}

void WriteStandardError(std::string_view text) {
  Fake().standard_error += text;
}

uintptr_t ModuleOffset(uintptr_t address) { return address & 0xFFFF; }

}  // namespace platform
