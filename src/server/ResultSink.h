// Where a room's finished games go.
#pragma once

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace varnok::server {

class ResultSink {
public:
    virtual ~ResultSink() = default;
    // One finished game; false when it could not be kept (the reason is logged by the sink).
    virtual bool Record(const nlohmann::json& outcome) = 0;
};

// One JSON line per game in `results.jsonl` of the data folder, flushed to disk per game.
class JsonLinesResultSink : public ResultSink {
public:
    explicit JsonLinesResultSink(std::string path);
    ~JsonLinesResultSink() override;
    bool Record(const nlohmann::json& outcome) override;
    const std::string& Path() const { return path; }

private:
    std::string path;
    std::mutex mutex;
    int fd = -1;
};

}  // namespace varnok::server
