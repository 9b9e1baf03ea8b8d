// Counters and best scores the tables leave in the stored preferences, delivered to the web
// service when the menu starts. A value is cleared only after its delivery was answered; each
// post carries an idempotency key kept with it until then, so a repeat after a lost answer
// counts nothing twice.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "menu/WebService.h"

namespace varnok {

class Preferences;
struct IntKey;

class AccomplishmentsOutbox {
public:
    static constexpr const char* BUILD = "800083";
    static constexpr int CHAINS = 6;
    static constexpr int CHAIN_LENGTH = 3;

    // Both must outlive the outbox; `now` gives the year and month of the posts (UTC).
    AccomplishmentsOutbox(Preferences& preferences, WebService& service);

    // Takes the stored "LoginUserId"; with one, reads the values and pushes what there is.
    void Init();
    void LoadLocal();
    void SaveLocal();
    bool IsEmpty() const;
    void Push();
    void WriteRating(int gametype, int won, int lost);

    bool IsWriteData() const { return isWriteData; }
    // Told once every post this push started has been answered.
    std::function<void()> onSettled;

    // The chains' counters: Schieber, Coiffeur, Differenzler, then the same online.
    static const std::array<const IntKey*, CHAINS>& ChainKeys();

    // The local statistics show these values too. A reset there hides what they show without
    // touching what is still to be delivered: a counter shows what it gained since, a best
    // score shows only when it is another than the one hidden ("-1": none).
    static int Shown(const Preferences& preferences, const IntKey& key);
    static void HideShown(Preferences& preferences);
    static std::string NewKey();

private:
    nlohmann::json Pending() const;
    void SetPending(const nlohmann::json& pending);
    void PostRating(const nlohmann::json& post);
    void PostChain(int chain, int index);
    void Started();
    void Finished();
    // A delivered amount leaves the hidden part first, so later gains show.
    void Delivered(const IntKey& key, int amount);

    Preferences& preferences;
    WebService& service;
    std::string pid;
    bool isWriteData = false;
    int running = 0;
    Life life = NewLife();
};

}  // namespace varnok
