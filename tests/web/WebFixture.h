// The service over either storage engine, with a clock the test sets and a cheap password cost.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "PostgresCluster.h"
#include "web/Crypto.h"
#include "web/Readers.h"
#include "web/Service.h"
#include "web/Storage.h"

namespace varnok::test {

using web::Engine;
using FormFields = std::vector<std::pair<std::string, std::string>>;

inline std::string EncodeForm(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += web::FormEncode(name) + "=" + web::FormEncode(value);
    }
    return body;
}

inline std::filesystem::path UniqueTempDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("varnok-" + stem + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

// 2027-01-15 12:00:00 UTC
inline constexpr std::int64_t JANUARY_2027 = 1800014400;

inline std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

class WebTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(web::InitCrypto());
        folder = UniqueTempDir("web");
        if (GetParam() == Engine::Postgres) {
            cluster = std::make_unique<PostgresCluster>();
            if (!cluster->problem.empty()) GTEST_SKIP() << "PostgreSQL tests skipped: " << cluster->problem;
            address = {Engine::Postgres, cluster->Uri()};
        } else {
            address = {Engine::Sqlite, (folder / "web.sqlite").string()};
        }
        storage = std::make_unique<web::Storage>(address, 2);
        storage->Migrate();
        options.dataDir = folder;
        options.passwordCost = web::PasswordCost::Minimal();
        options.now = [this] { return clock; };
        options.serviceKey = std::string(40, 's');
        options.tokenKey = std::string(32, 'k');
        options.addressRate = 0;
        options.accountWriteRate = 0;
        options.signInRate = 0;
        options.uploadRate = 0;
        service = std::make_unique<web::Service>(*storage, options);
    }
    void TearDown() override {
        service.reset();
        storage.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Rebuilds the service after a test changed `options`.
    void Reopen() { service = std::make_unique<web::Service>(*storage, options); }

    web::Response Post(const std::string& path, const FormFields& fields, const std::string& token = "") {
        web::Request r{"POST", path, EncodeForm(fields), "application/x-www-form-urlencoded",
                       token.empty() ? "" : "Bearer " + token, "127.0.0.1"};
        return service->Handle(r);
    }
    web::Response PostRaw(const std::string& path, std::string body, const std::string& authorization = "") {
        return service->Handle({"POST", path, std::move(body), "", authorization, "127.0.0.1"});
    }
    web::Response Get(const std::string& target, const std::string& token = "") {
        return service->Handle({"GET", target, "", "", token.empty() ? "" : "Bearer " + token, "127.0.0.1"});
    }

    struct Player {
        std::int64_t pid;
        std::string token;
        std::string name;
    };
    Player Register(const std::string& name) {
        const auto r = Post("/api/register", {{"name", name}, {"email", name + "@example.org"}, {"password", "pass-" + name}});
        EXPECT_EQ(r.status, 201) << r.body;
        const auto j = nlohmann::json::parse(r.body);
        return {j["pid"].get<std::int64_t>(), j["token"].get<std::string>(), name};
    }

    static nlohmann::json Parse(const web::Response& r) { return nlohmann::json::parse(r.body); }

    std::filesystem::path folder;
    std::unique_ptr<PostgresCluster> cluster;
    web::DatabaseAddress address;
    std::unique_ptr<web::Storage> storage;
    web::ServiceOptions options;
    std::unique_ptr<web::Service> service;
    std::int64_t clock = JANUARY_2027;
};

#define VARNOK_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::Values(web::Engine::Sqlite, web::Engine::Postgres), EngineName)

}  // namespace varnok::test
