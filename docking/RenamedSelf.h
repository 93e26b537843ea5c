#pragma once

// Test support for the docking tests beside it: the process renames itself, as a program does
// that executes another one under the same id.

#include <sys/prctl.h>

namespace melvora::testing {

// Renames this process's main thread for the lifetime of the object, which /proc shows as its
// comm.
class RenamedSelf {
public:
    RenamedSelf() { prctl(PR_GET_NAME, m_original); }
    ~RenamedSelf() { prctl(PR_SET_NAME, m_original); }
    RenamedSelf(const RenamedSelf&) = delete;
    RenamedSelf& operator=(const RenamedSelf&) = delete;
    void Rename(const char* comm) { prctl(PR_SET_NAME, comm); }

private:
    char m_original[17] = {};
};

}  // namespace melvora::testing
