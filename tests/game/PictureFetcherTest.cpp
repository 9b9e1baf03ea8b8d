// Avatar pictures from a server and from files: a picture beyond the size limit is refused
// whichever way it comes, one inside it is shown.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../http/LoopbackHttpServer.h"
#include "../web/WebProcess.h"
#include "../platform/OddFiles.h"
#include "app/game/PictureFetcher.h"
#include "render/ImageFiles.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::LoopbackHttpServer;

std::optional<std::optional<RgbaImage>> FetchOne(const std::string& uri, const std::string& trustFile = {}) {
    PictureFetcher fetcher;
    fetcher.SetTrustFile(trustFile);
    std::optional<std::optional<RgbaImage>> got;
    fetcher.Fetch(uri, [&](std::optional<RgbaImage> image) { got = std::move(image); });
    for (auto end = std::chrono::steady_clock::now() + 10s; !got && std::chrono::steady_clock::now() < end;) {
        fetcher.Poll();
        if (!got) std::this_thread::sleep_for(5ms);
    }
    return got;
}

class PictureFetcherTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir);
        RgbaImage picture(12, 7);
        // Bytes 3, 7, 11 and so on are alpha and get 255, the rest 40, which gives an opaque dark
        // grey.
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = i % 4 == 3 ? 255 : 40;
        ASSERT_TRUE(SavePng(picture, dir / "small.png"));
        std::ifstream in(dir / "small.png", std::ios::binary);
        // The encoded bytes are kept so that the servers send exactly what small.png holds.
        png.assign(std::istreambuf_iterator<char>(in), {});
        // A real picture with trailing bytes past the limit: only its size is wrong.
        std::ofstream(dir / "large.png", std::ios::binary) << png << std::string(PictureFetcher::MAX_BYTES, '\0');
    }
    void TearDown() override { fs::remove_all(dir); }

    // The process id keeps test processes running at the same time from deleting each other's
    // files in TearDown.
    const fs::path dir = fs::path(testing::TempDir()) / ("varnok-pictures-" + std::to_string(::getpid()));
    std::string png;
};

TEST_F(PictureFetcherTest, APictureInsideTheLimitIsShownFromAServerAndFromAFile) {
    LoopbackHttpServer server(LoopbackHttpServer::Answer("200 OK", png, true, "image/png"));
    for (const std::string uri : {server.Url("/a.png"), "file://" + (dir / "small.png").string(),
                                  (dir / "small.png").string()}) {
        const auto got = FetchOne(uri);
        ASSERT_TRUE(got.has_value()) << uri << ": no answer";
        // This must be fatal, since the size checks below dereference the inner optional.
        ASSERT_TRUE(got->has_value()) << uri;
        EXPECT_EQ((*got)->width, 12) << uri;
        EXPECT_EQ((*got)->height, 7) << uri;
    }
}

TEST_F(PictureFetcherTest, APictureBeyondTheLimitIsRefusedWhicheverWayItComes) {
    // The padding alone equals MAX_BYTES, so with the PNG in front the total exceeds the limit
    // however small the picture encodes.
    const std::string large = png + std::string(PictureFetcher::MAX_BYTES, '\0');
    LoopbackHttpServer declared(LoopbackHttpServer::Answer("200 OK", large, true, "image/png"));
    LoopbackHttpServer undeclared(LoopbackHttpServer::Answer("200 OK", large, false, "image/png"));
    // The body here is the small valid picture, so only the 404 status gives a reason to refuse
    // it.
    LoopbackHttpServer missing(LoopbackHttpServer::Answer("404 Not Found", png, true, "image/png"));
    for (const std::string uri : {declared.Url("/a.png"), undeclared.Url("/a.png"), missing.Url("/a.png"),
                                  (dir / "large.png").string()}) {
        const auto got = FetchOne(uri);
        ASSERT_TRUE(got.has_value()) << uri << ": no answer";
        EXPECT_FALSE(got->has_value()) << uri;
    }
}

// A picture named by a file path that is a FIFO would hold the window's frame in open().
TEST_F(PictureFetcherTest, AFifoIsRefusedWithoutBlocking) {
    const fs::path fifo = dir / "userphoto.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::optional<std::optional<RgbaImage>> got;
    ASSERT_TRUE(test::FinishesWithoutBlocking([&] { got = FetchOne(fifo.string()); }, fifo)) << "the fetch blocked";
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
}

// https pictures are checked against the trusted certificates: those of the setting when it
// names some, else the system's, which do not know a self-signed test server. A page that is
// no picture shows nothing either.
TEST_F(PictureFetcherTest, AnHttpsPictureComesOnlyFromATrustedServerAndOnlyWhenItIsOne) {
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null")
                              .c_str()),
              0);
    fs::create_directories(dir / "data" / "photos");
    fs::copy_file(dir / "small.png", dir / "data" / "photos" / "3.png");
    test::WebProcess pictures(dir, "pictures", {"--cert", cert, "--key", key});
    ASSERT_GT(pictures.port, 0) << pictures.Err();
    const std::string base = "https://127.0.0.1:" + std::to_string(pictures.port);
    const struct {
        std::string uri, trust;
        bool shown;
    } cases[] = {
        {base + "/photos/3.png", cert, true},
        {base + "/photos/3.png", "", false},
        {base + "/photos/3.png", (dir / "small.png").string(), false},  // a trust file that holds no certificate
        {base + "/health", cert, false},
        {base + "/photos/4.png", cert, false},
    };
    for (const auto& c : cases) {
        const auto got = FetchOne(c.uri, c.trust);
        ASSERT_TRUE(got.has_value()) << c.uri << ": no answer";
        EXPECT_EQ(got->has_value(), c.shown) << c.uri << " trusting " << (c.trust.empty() ? "the system" : c.trust);
        if (c.shown && *got) EXPECT_EQ((*got)->width, 12);
    }
}

}  // namespace
}  // namespace varnok
