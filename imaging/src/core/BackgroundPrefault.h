#pragma once

// Faulting a fresh buffer in on a second core while the first fills it. A decoder that runs on
// one core (libjpeg, for one) writes a 24-megapixel picture into memory nobody has touched yet,
// and each first touch makes the kernel clear the page before the decoder may write it: on a
// virtual machine that clearing runs at one or two GB/s, a third of the whole load. Asked ahead
// of the decoder on an idle core, the kernel clears the pages there, and the decoder finds them
// ready. Nothing in the buffer is written by the helper thread (MADV_POPULATE_WRITE maps pages
// without storing to them), so it never races the decoder's data.

#include <atomic>
#include <cstddef>
#include <thread>

namespace kivo {

class BackgroundPrefault {
public:
    BackgroundPrefault() = default;
    // Starts on buffers of several megabytes when a second core is allowed; otherwise does
    // nothing. Once per object; the buffer must outlive this object.
    void Start(void* data, size_t size);
    // Stops the helper where it is and waits for it; what it has not reached is faulted in by
    // whoever writes it, as without it.
    ~BackgroundPrefault();

    BackgroundPrefault(const BackgroundPrefault&) = delete;
    BackgroundPrefault& operator=(const BackgroundPrefault&) = delete;

private:
    std::atomic<bool> Stop{false};
    std::thread Worker;
};

}  // namespace kivo
