// The operations of the online game between the client library and varnok-server. Every frame
// is one object whose "op" names the operation; docs/server-protocol.md lists the fields.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnok::online {

constexpr int DEFAULT_PORT = 9933;
constexpr std::string_view ZONE = "Varnok";

enum class Op : int {
    // Client -> server.
    Login = 1,
    Subscribe = 2,
    Unsubscribe = 3,
    CreateRoom = 4,
    JoinRoom = 5,
    LeaveRoom = 6,
    SetUserVariables = 7,
    Extension = 8,
    PublicMessage = 9,
    Resume = 10,
    Logout = 11,
    Ack = 12,

    // Server -> client.
    LoginOk = 101,
    LoginError = 102,
    GroupSubscribed = 103,
    RoomAdded = 104,
    RoomUpdated = 105,
    RoomRemoved = 106,
    RoomJoined = 107,
    RoomCreateError = 108,
    RoomJoinError = 109,
    UserEntered = 110,
    UserLeft = 111,
    UserVariablesUpdated = 112,
    ExtensionResponse = 113,
    PublicMessageEvent = 114,
    AdminMessage = 115,
    ModeratorMessage = 116,
    ObjectMessage = 117,
    Resumed = 118,
    ResumeError = 119,
    Warning = 120,
    GroupUnsubscribed = 121,
    LoggedOut = 122,
    // The room is on another node: the client goes there and resumes its session.
    Redirect = 123,
};

// Login error codes.
constexpr int ERROR_BAD_ZONE = 1;
constexpr int ERROR_BAD_NAME = 2;
constexpr int ERROR_BAD_TOKEN = 3;
constexpr int ERROR_TOO_MANY_LOGINS = 4;
constexpr int ERROR_SERVER_FULL = 5;
constexpr int ERROR_NAME_TAKEN = 6;

// Why a room was not created or joined ("code" of RoomCreateError and RoomJoinError; the "text"
// stays for clients that know no codes).
constexpr int ROOM_EXISTS = 1;
constexpr int ROOM_WRONG_PASSWORD = 2;
constexpr int ROOM_FULL = 3;
constexpr int ROOM_GAME_RUNNING = 4;
constexpr int ROOM_NOT_FOUND = 5;
constexpr int ROOM_CLOSED = 6;
constexpr int ROOM_LEAVE_FIRST = 7;
constexpr int ROOM_LIMIT = 8;
constexpr int ROOM_BAD_SETTINGS = 9;
constexpr int ROOM_ELSEWHERE = 10;  // on another node, and the client does not follow a Redirect

// Whether a refused resume may succeed later ("code" of ResumeError). A cluster that just lost a
// node or its store refuses for a few seconds while the session or its room moves.
constexpr int RESUME_FINAL = 1;      // the session is gone: log in again
constexpr int RESUME_TRY_AGAIN = 2;  // the session is kept: resume again shortly, on any node

}  // namespace varnok::online
