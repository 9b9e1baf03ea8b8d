// The menu's look at varnok-server: a guest login, the three room groups in turn, the rooms with
// people counted by variant into games under way and rooms that wait, then the connection ends.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "menu/OpenRoomProbe.h"
#include "online/Connection.h"
#include "onlinegame/SFSController.h"

namespace varnok {

class OnlineRoomProbe : public OpenRoomProbe {
public:
    // The groups in the order they are asked for; the last one's list completes the look.
    static constexpr std::array<const char*, 3> GROUPS = {"Varnok", "Differenzler", "Coiffeur"};

    explicit OnlineRoomProbe(OnlineOptions server);
    ~OnlineRoomProbe() override;

    void Start(std::function<void(const OpenRoomCounts&)> done) override;
    void Poll() override;
    bool Running() const override { return connection != nullptr; }
    void Stop() override;

    // The variant button (0 Schieber, 1 Coiffeur, 2 Differenzler) of a room group; -1 for none.
    static int VariantOfGroup(const std::string& group);

private:
    struct Listed {
        int variant = -1;
        int users = 0;
        bool hidden = false;
    };
    void OnEvent(const online::Event& event);
    void Remember(const wire::Value& room);
    void Finish();

    OnlineOptions server;
    std::unique_ptr<online::Connection> connection;
    std::function<void(const OpenRoomCounts&)> done;
    std::map<std::int64_t, Listed> rooms;
    OpenRoomCounts counts;
    bool finished = false;
};

}  // namespace varnok
