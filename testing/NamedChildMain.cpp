// melvora-named-child COMM: renames its main thread to COMM, which /proc then shows as the
// process's comm, writes one byte to descriptor 3 to say so, and waits to be killed. Started by
// NamedChildProcess, which cannot rename a forked child itself without running code other than
// exec between fork and exec.
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kReadyDescriptor = 3;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    if (prctl(PR_SET_NAME, argv[1]) != 0) {
        return 1;
    }
    if (write(kReadyDescriptor, "x", 1) != 1) {
        return 1;
    }
    for (;;) {
        pause();
    }
}
