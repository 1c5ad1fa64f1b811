// chatsim --port N [--company C --operator O --password P]
//         [--demo 1 [--demo-visitors N [--demo-chats M]] [--demo-rush R]]:
// the loopback chat server as a program, with one demo account and, with --demo 1, a living demo site, or
// with --demo-visitors a still crowd of N visitors, M of them chatting with the operator (DemoSite::Crowd);
// with --demo-rush, R visitors of the living site ask for a chat in one poll soon after the first login,
// beside a colleague's offer (DemoSite::SetRush); runs until SIGINT or SIGTERM.

#include "tools/chatsim/chatsim.h"
#include "tools/chatsim/demosite.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>

namespace {

constexpr const char* kUsage = "usage: chatsim --port N [--company C --operator O --password P] "
                               "[--demo 1 [--demo-visitors N [--demo-chats M]] [--demo-rush R]]\n";

// A count from the command line; none for anything but a plain non-negative decimal number.
std::optional<std::size_t> Count(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return std::stoul(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options{
        {"--port", "0"}, {"--company", "1000"}, {"--operator", "demo"}, {"--password", "demo"}, {"--demo", "0"},
        {"--demo-visitors", "0"}, {"--demo-chats", "0"}, {"--demo-rush", "0"}};
    for (int i = 1; i < argc; i += 2) {
        if (!options.contains(argv[i]) || i + 1 >= argc) {
            std::cerr << kUsage;
            return EXIT_FAILURE;
        }
        options[argv[i]] = argv[i + 1];
    }
    int port = 0;
    try {
        port = std::stoi(options["--port"]);
    } catch (const std::exception&) {
        std::cerr << kUsage;
        return EXIT_FAILURE;
    }
    const std::optional<std::size_t> crowdVisitors = Count(options["--demo-visitors"]);
    const std::optional<std::size_t> crowdChats = Count(options["--demo-chats"]);
    const std::optional<std::size_t> rush = Count(options["--demo-rush"]);
    // A crowd needs the demo, and its chatters are among its visitors.
    // A still crowd never rushes.
    if (!crowdVisitors || !crowdChats || !rush || *crowdChats > *crowdVisitors ||
        ((*crowdVisitors > 0 || *rush > 0) && options["--demo"] != "1") || (*crowdVisitors > 0 && *rush > 0)) {
        std::cerr << kUsage;
        return EXIT_FAILURE;
    }

    // Blocked before any thread starts, so that every thread leaves the signals to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Kelmaride::ChatSim::ChatSim sim;
    sim.AddAccount({.company = options["--company"],
                    .operatorId = options["--operator"],
                    .password = options["--password"],
                    .serverId = "op-" + options["--operator"],
                    .type = 5,
                    .status = 1,
                    .rights = {"1_1", "1_2", "1_3", "1_4", "2_2", "3_1", "4_2", "5_1", "6_2", "7_2", "8_2", "9_2",
                               "9_3", "10_1", "11_1", "1_7", "1_8"}});
    sim.Crm().SeedDemo();
    if (!sim.Start(port)) {
        std::cerr << "chatsim: cannot listen on port " << port << "\n";
        return EXIT_FAILURE;
    }
    std::cout << sim.BaseUrl() << std::endl;
    // The demo's canned data: replies and URLs answer 320 and 349; the favourites, the files and
    // the address they download from are there at the first poll.
    if (options["--demo"] == "1") {
        sim.Canned().SeedDemo();
        const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        sim.QueueMessage({829, now - 3, {{"maxSendMsgLength", "0"}, {"operatorSessionTime", "0"},
                                         {"furl", sim.FileServerUrl()}, {"dfurl", sim.FileServerUrl()}}});
        sim.QueueMessage(sim.Canned().Favorites(now - 2));
        sim.QueueMessage(sim.Canned().Files(now - 1));
    }
    // A living site for a local run: visitors come, browse, ask for chats and go.
    std::optional<Kelmaride::ChatSim::DemoSite> site;
    if (options["--demo"] == "1") {
        std::optional<Kelmaride::ChatSim::DemoSite::Crowd> crowd;
        if (*crowdVisitors > 0)
            crowd = Kelmaride::ChatSim::DemoSite::Crowd{.visitors = *crowdVisitors, .chats = *crowdChats};
        site.emplace(sim, "op-" + options["--operator"], Kelmaride::ChatSim::DemoSite::kStepMs, crowd);
        site->SetRush(*rush);
        site->Start();
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    site.reset();
    sim.Stop();
    return EXIT_SUCCESS;
}
