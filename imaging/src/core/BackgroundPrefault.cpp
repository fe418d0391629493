#include "core/BackgroundPrefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "kivo/imaging/Parallel.h"

namespace kivo {

namespace {

constexpr size_t MinimumSize = size_t(8) << 20;
// One request per huge page: small enough to stop soon when asked, large enough that the
// requests themselves cost nothing.
constexpr size_t Step = size_t(2) << 20;

}  // namespace

void BackgroundPrefault::Start(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (Worker.joinable() || !data || size < MinimumSize || ParallelThreadCount() < 2) return;
    const uintptr_t page = 4096;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(data) + size;
    Worker = std::thread([this, begin, end] {
        for (uintptr_t at = begin; at < end && !Stop.load(std::memory_order_relaxed); at += Step) {
            const size_t length = std::min<uintptr_t>(Step, end - at);
            // An older kernel refuses the request (EINVAL): the pages then fault in as before.
            if (::madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) break;
        }
    });
#else
    (void)data;
    (void)size;
#endif
}

BackgroundPrefault::~BackgroundPrefault() {
    Stop.store(true, std::memory_order_relaxed);
    if (Worker.joinable()) Worker.join();
}

}  // namespace kivo
