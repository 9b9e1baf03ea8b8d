// The app-wide holder of the remote properties: read from the shipped file, optionally fetched.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "menu/Properties.h"

namespace varnok {

// Lives for the whole run, across scene changes. No advertising service is linked: it only
// holds the properties the table scenes read. A fetch runs on a thread of its own and never
// blocks the frame loop; its result is taken over on the loop's thread by Poll().
class AdController {
public:
    // The file shipped with the game.
    static constexpr const char* SHIPPED_FILE = "properties.json";
    // A fetch gives up after this long; the defaults stay.
    static constexpr std::chrono::milliseconds FETCH_TIMEOUT{3000};
    // A longer answer is no properties document.
    static constexpr std::size_t MAX_DOCUMENT_BYTES = 64 * 1024;

    AdController();
    ~AdController();
    AdController(const AdController&) = delete;
    AdController& operator=(const AdController&) = delete;

    const Properties& GetProperties() const { return properties; }

    // Reads the shipped document over the defaults; any fault keeps the defaults and logs one
    // line. Returns whether the file was used.
    bool LoadFile(const std::filesystem::path& file);
    // Starts fetching the document at an http(s) URL in the background. A fetch already running
    // is left to finish and its result dropped.
    void Fetch(const std::string& url, std::chrono::milliseconds timeout = FETCH_TIMEOUT);
    // Takes over a finished fetch: its properties, or on any failure the defaults (with one log
    // line). True when a fetch finished in this call.
    bool Poll();
    bool Fetching() const;
    // The address of the last fetch started; empty when the properties come from the file only.
    const std::string& FetchUrl() const { return fetchUrl; }
    // What went wrong with the last file or fetch; empty when it was used.
    const std::string& LastProblem() const { return lastProblem; }

private:
    struct PendingFetch;
    void Use(std::optional<Properties> read, const std::string& problem, const std::string& source);

    Properties properties;
    std::string lastProblem;
    std::shared_ptr<PendingFetch> fetch;
    std::string fetchUrl;
};

}  // namespace varnok
