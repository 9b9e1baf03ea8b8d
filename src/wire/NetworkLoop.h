// The network's event loop: Asio handlers run on the frame loop's thread when it polls.
#pragma once

#include <chrono>
#include <cstddef>

#include <boost/asio/io_context.hpp>

namespace varnok {

// Nothing runs by itself: connections, timers and broadcasts make progress only inside Poll or
// Wait, so every network event reaches the game on the thread that polls.
class NetworkLoop {
public:
    boost::asio::io_context& Context() { return io; }
    // Runs the handlers that are ready; never blocks.
    std::size_t Poll();
    // Waits up to `timeout` for a handler, then runs whatever else is ready.
    std::size_t Wait(std::chrono::milliseconds timeout);

private:
    boost::asio::io_context io{1};
};

}  // namespace varnok
