// The network's event loop: Asio handlers run on the frame loop's thread when it polls.
#include "wire/NetworkLoop.h"

namespace varnok {

std::size_t NetworkLoop::Poll() {
    if (io.stopped()) io.restart();
    return io.poll();
}

std::size_t NetworkLoop::Wait(std::chrono::milliseconds timeout) {
    if (io.stopped()) io.restart();
    std::size_t ran = io.run_one_for(timeout);
    if (io.stopped()) io.restart();
    return ran + io.poll();
}

}  // namespace varnok
