// Facts of the system the tests are built for that the run itself never
// reads: the error codes the fake gives where the real system would
// fail, and what the tests expect of the channel then. One definition for
// each system (system_facts-posix.cc, system_facts-win32.cc), chosen by
// the build, so that the same tests check the Windows rules under wine
// and the POSIX rules natively.
#ifndef ZUNDATE_TESTS_FAKE_SYSTEM_FACTS_H_
#define ZUNDATE_TESTS_FAKE_SYSTEM_FACTS_H_

namespace system_facts {

/// The system's error codes: access denied, a missing directory, a full
/// disk, and a stamp that another run holds.
extern const int kAccessDeniedError;
extern const int kNotFoundError;
extern const int kDiskFullError;
extern const int kHeldElsewhereError;

}  // namespace system_facts

#endif  // ZUNDATE_TESTS_FAKE_SYSTEM_FACTS_H_
