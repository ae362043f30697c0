#include <algorithm>
#include <cstring>

#include "platform/fake_platform.h"

namespace {

FakePlatform* fake = new FakePlatform;

std::string DirectoryOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// Handles are indexes into this list of open names.
std::vector<std::string> handles;

}  // namespace

FakePlatform& Fake() { return *fake; }

void ResetFake() {
  delete fake;
  fake = new FakePlatform;
  handles.clear();
}

namespace platform {

extern const std::string_view kPathDelimiters = "/";
extern const char kModuleNameDelimiter = '/';
extern const size_t kMaxFileNameLength = 259;
extern const int kNameTooLongError = 206;

void StartConsole() {}

std::optional<std::string_view> LocaleTimeSeparator() {
  if (!fake->time_separator || fake->time_separator->size() > 1) {
    return std::nullopt;
  }
  return *fake->time_separator;
}

LeadByteSet LocaleLeadBytes() { return fake->lead_bytes; }

bool ReadExecutablePath(PathText& path) {
  path.length = std::min(fake->executable_path.size(), sizeof path.bytes - 1);
  std::memcpy(path.bytes, fake->executable_path.data(), path.length);
  path.bytes[path.length] = '\0';
  return fake->executable_path_complete;
}

ClockReading ReadLocalClock() {
  ++fake->clock_reads;
  const ClockReading reading = fake->clock.front();
  if (fake->clock.size() > 1) fake->clock.pop_front();
  return reading;
}

int CreateForOutput(const char* name, FileHandle& file) {
  const std::string path = name;
  const auto& dirs = fake->directories;
  if (path.empty() || path.back() == '/' ||
      std::find(dirs.begin(), dirs.end(), DirectoryOf(path)) == dirs.end()) {
    return kFakeNotFound;
  }
  FakeFile& existing = fake->files[path];
  if (existing.read_only || existing.open) return kFakeAccessDenied;
  existing.content.clear();
  existing.open = true;
  handles.push_back(path);
  file.value = static_cast<intptr_t>(handles.size() - 1);
  return 0;
}

int WriteToFile(FileHandle file, const unsigned char* bytes, size_t count) {
  fake->writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
  if (fake->write_failure != 0) return fake->write_failure;
  fake->files[handles.at(file.value)].content += fake->writes.back();
  return 0;
}

int CloseFile(FileHandle file) {
  fake->files[handles.at(file.value)].open = false;
  return 0;
}

void WriteStandardError(std::string_view text) { fake->standard_error += text; }

uintptr_t ModuleOffset(uintptr_t address) { return address & 0xFFFF; }

}  // namespace platform
