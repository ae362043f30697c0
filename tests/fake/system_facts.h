// Facts of the system the tests are built for that the run itself never
// reads: what the fake does where the real system would fail or empty a
// file, and what the tests expect of the channel then. One definition for
// each system (system_facts-posix.cc, system_facts-win32.cc), chosen by
// the build, so that the same tests check the Windows rules under wine
// and the POSIX rules natively.
#ifndef ZUNDATE_TESTS_FAKE_SYSTEM_FACTS_H_
#define ZUNDATE_TESTS_FAKE_SYSTEM_FACTS_H_

namespace system_facts {

/// Whether opening a file for output empties it (Windows) or keeps its
/// bytes until the length is set (POSIX).
extern const bool kOpenForOutputEmpties;
/// The system's error codes: access denied, a missing directory, a full
/// disk, and a stamp that another run holds.
extern const int kAccessDeniedError;
extern const int kNotFoundError;
extern const int kDiskFullError;
extern const int kHeldElsewhereError;

}  // namespace system_facts

#endif  // ZUNDATE_TESTS_FAKE_SYSTEM_FACTS_H_
