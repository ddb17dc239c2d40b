#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/profile_settings.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Varokctl : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/varokctl-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    Result Run(const std::string& args) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string cmd = std::string(VAROKCTL_PATH) + " " + args + " >" + out.string() +
                                " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    }

    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    fs::path dir_;
};

std::vector<std::uint8_t> FactoryImage() {
    model::ProfileSettings p;
    p.ResetToFactory();
    const auto bytes = p.ToBytes();
    return {bytes.begin(), bytes.end()};
}

TEST_F(Varokctl, ReportsOfAFactoryProfileMatchTheGoldenFile) {
    const Result r = Run("reports " + Write("factory.pro", FactoryImage()).string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, ReadAll(fs::path(VAROK_TEST_DATA) / "reports" / "factory.txt"));
}

TEST_F(Varokctl, ReportsOfAProfileWithMacrosEndWithTheirBlocks) {
    model::ProfileSettings p;
    p.ResetToFactory();
    for (std::size_t k : {1u, 9u}) {
        p.buttons[k].function = model::kFunctionMacro;
        p.buttons[k].macroActionCount = 60;
        for (std::size_t i = 0; i < 60; ++i) {
            p.buttons[k].macroActions[i].code = 0x04;
            p.buttons[k].macroActions[i].kind = 1 + i % 2;
            p.buttons[k].macroActions[i].delay = 10;
        }
    }
    const auto bytes = p.ToBytes();
    const Result r = Run("reports " + Write("macros.pro", {bytes.begin(), bytes.end()}).string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, 8));
    EXPECT_EQ(lines, (std::vector<std::string>{"0c 0a 01", "04 38 01", "05 0f 01", "06 09 01",
                                               "08 3b 01", "09 83 05", "09 83 06", "09 83 00",
                                               "09 83 01"}));
}

TEST_F(Varokctl, RefusesWhatIsNotOneProfileRecord) {
    const std::vector<std::string> argsList = {
        "reports " + (dir_ / "missing.pro").string(),
        "reports " + Write("short.pro", std::vector<std::uint8_t>(model::kProfileSize - 1)).string(),
        "reports " + Write("long.pro", std::vector<std::uint8_t>(model::kProfileSize + 1)).string(),
        "reports " + Write("empty.pro", {}).string(),
        "reports " + dir_.string(),
        "reports",
        "nosuchcommand",
    };
    for (const std::string& args : argsList) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

TEST_F(Varokctl, HelpListsTheCommands) {
    const Result r = Run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("reports"), std::string::npos);
}

TEST_F(Varokctl, EachCommandHasItsHelpAndTheCompletionKnowsItsWords) {
    for (const char* command : {"status", "reports", "apply", "readback", "profiles", "export",
                                "import", "macros", "select", "set"}) {
        const Result r = Run(std::string(command) + " --help");
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_TRUE(r.out.starts_with("usage: varokctl " + std::string(command) + " ")) << r.out;
    }
    EXPECT_NE(Run("set --help").out.find("lights-off"), std::string::npos);

    // What bash offers after the words typed so far.
    auto offered = [this](const std::string& words, int current) {
        const fs::path script = dir_ / "complete.sh";
        std::ofstream(script) << "source '" VAROKCTL_COMPLETION "'\nCOMP_WORDS=(" << words
                              << ")\nCOMP_CWORD=" << current
                              << "\n_varokctl\necho \"${COMPREPLY[*]}\"\n";
        const fs::path out = dir_ / "offered";
        EXPECT_EQ(std::system(("bash '" + script.string() + "' >'" + out.string() + "'").c_str()),
                  0);
        return ReadAll(out);
    };
    EXPECT_EQ(offered("varokctl se", 1), "select set\n");
    EXPECT_EQ(offered("varokctl set li", 2), "lights-off lift-off\n");
    EXPECT_EQ(offered("varokctl set rate 1", 3), "125 1000\n");
    EXPECT_EQ(offered("varokctl status --", 2), "--json\n");
}

}  // namespace
