/*
 * Implements the platform functions over in-memory data, so that tests can set the system's state
 * and inspect what was done to it. A gtest listener replaces the whole FakeSystem at the start of
 * each test, and the functions reach it through one global pointer. Clock, file and LoadLocalTime
 * calls also append their names to calls, which keeps their order. An output file goes through
 * CreateForOutput, which hands out the handle that the write, length and close functions look up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/fake_platform.h"

#ifdef _WIN32
extern const int kFakeAccessDenied = 5;  // ERROR_ACCESS_DENIED
extern const int kFakeDiskFull = 112;    // ERROR_DISK_FULL
extern const int kFakeNotFound = 3;      // ERROR_PATH_NOT_FOUND
extern const bool kFakeOpenEmpties = true;
extern const char kFakeToolsDirectory[] = "C:\\project\\tools\\";
constexpr char kExecutableName[] = "zundate.exe";
#else
extern const int kFakeAccessDenied = EACCES;
extern const int kFakeDiskFull = ENOSPC;
extern const int kFakeNotFound = ENOENT;
extern const bool kFakeOpenEmpties = false;
extern const char kFakeToolsDirectory[] = "/opt/project/tools/";
constexpr char kExecutableName[] = "zundate";
#endif

namespace platform {

#ifdef _WIN32
extern const std::string_view kPathDelimiters = "\\:";
extern const char kModuleNameDelimiter = '\\';
extern const size_t kMaxFileNameLength = 259;  // MAX_PATH - 1
extern const int kNameTooLongError = 206;      // ERROR_FILENAME_EXCED_RANGE
#else
extern const std::string_view kPathDelimiters = "/";
extern const char kModuleNameDelimiter = '/';
extern const size_t kMaxFileNameLength = PATH_MAX - 1;
extern const int kNameTooLongError = ENAMETOOLONG;
#endif

}  // namespace platform

namespace {

struct OpenFile {
  std::string name;
  size_t position;
};

struct FakeSystem {
  FakePlatform platform;
  std::vector<OpenFile> handles;  // a handle is an index into this list
};

// Null until the first test starts, so Fake() must not be called from static initialisers.
FakeSystem* fake = nullptr;

// Every test starts with a new fake system.
class NewFakeForEachTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& /*test*/) override {
    delete fake;
    fake = new FakeSystem;
  }
};

// Its initialiser runs for the side effect: the listener is registered before the tests run, and
// gtest takes ownership of it.
const bool kListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new NewFakeForEachTest);
  return true;
}();

// Keeps the trailing delimiter: "/opt/project/tools/a" gives "/opt/project/tools/" where "/"
// delimits, and a bare name gives "", which the default directories also list.
std::string DirectoryOf(const std::string& name) {
  const size_t end = name.find_last_of(platform::kPathDelimiters);
  return end == std::string::npos ? "" : name.substr(0, end + 1);
}

// Handles are never removed from the list, so an index stays valid after CloseFile; at() throws
// for one never handed out.
OpenFile& HandleOf(platform::FileHandle file) {
  return fake->handles.at(static_cast<size_t>(file.value));
}

}  // namespace

FakePlatform::FakePlatform()
    : executable_path(std::string(kFakeToolsDirectory) + kExecutableName),
      directories({kFakeToolsDirectory, ""}) {}

FakePlatform& Fake() { return fake->platform; }

std::string FakeStampPath() {
  return std::string(kFakeToolsDirectory) + "ZunDate.inc";
}

namespace platform {

void StartConsole() {}

void LoadLocalTime() { Fake().calls.emplace_back("LoadLocalTime"); }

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

ClockReading ReadLocalClock() {
  FakePlatform& system = Fake();
  system.calls.emplace_back("ReadLocalClock");
  ++system.clock_reads;
  // Copied before the pop destroys it. The queue must hold at least one reading.
  const ClockReading reading = system.clock.front();
  if (system.clock.size() > 1) system.clock.pop_front();
  return reading;
}

int CreateForOutput(const PathText& name, FileHandle& file) {
  Fake().calls.emplace_back("CreateForOutput");
  const std::string path(name.view());
  EXPECT_EQ(std::strlen(name.c_str()), name.length) << "no NUL after " << path;
  const auto& dirs = Fake().directories;
  // A name equal to its own directory ends in a delimiter and names no file.
  if (path.empty() || DirectoryOf(path) == path ||
      std::find(dirs.begin(), dirs.end(), DirectoryOf(path)) == dirs.end()) {
    return kFakeNotFound;
  }
  // operator[] creates a missing file, and only after the directory check, so a refused name
  // leaves no entry behind.
  FakeFile& existing = Fake().files[path];
  if (existing.read_only || existing.open) return kFakeAccessDenied;
  if (kFakeOpenEmpties) existing.content.clear();
  existing.open = true;
  fake->handles.push_back({path, 0});
  file.value = static_cast<intptr_t>(fake->handles.size() - 1);
  return 0;
}

int WriteToFile(FileHandle file, const unsigned char* bytes, size_t count) {
  Fake().calls.emplace_back("WriteToFile");
  // Recorded before the failure check, so a test also sees the bytes of writes that failed.
  Fake().writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
  if (Fake().write_failure != 0) return Fake().write_failure;
  OpenFile& open = HandleOf(file);
  std::string& content = Fake().files[open.name].content;
  // replace() throws when the position lies past the end, as it can after SetFileLength has
  // shortened the file. Bytes beyond the written ones stay: "XY" at 2 in "abcdef" gives "abXYef".
  if (content.size() < open.position) content.resize(open.position);
  content.replace(open.position, count, Fake().writes.back());
  open.position += count;
  return 0;
}

int SetFileLength(FileHandle file, size_t length) {
  Fake().calls.emplace_back("SetFileLength");
  Fake().files[HandleOf(file).name].content.resize(length);
  return 0;
}

int CloseFile(FileHandle file) {
  Fake().calls.emplace_back("CloseFile");
  Fake().files[HandleOf(file).name].open = false;
  return 0;
}

void WriteStandardError(std::string_view text) {
  Fake().standard_error += text;
}

uintptr_t ModuleOffset(uintptr_t address) { return address & 0xFFFF; }

}  // namespace platform
