// chatsim --port N [--company C --operator O --password P]: the loopback chat server as a
// program, with one demo account; runs until SIGINT or SIGTERM.

#include "tools/chatsim/chatsim.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <pthread.h>

namespace {

constexpr const char* kUsage = "usage: chatsim --port N [--company C --operator O --password P]\n";

// A site with a few visitors for a local run: two browse, one asks for a chat.
void QueueDemoVisitors(Kelmaride::ChatSim::ChatSim& sim)
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const struct
    {
        int tp;
        const char* vid;
        const char* name;
        const char* city;
    } visitors[] = {{803, "V1001", "张先生", "深圳"}, {803, "V1002", "Anna", "上海"}, {801, "V1003", "李女士", "北京"}};
    std::int64_t tm = now;
    for (const auto& v : visitors) {
        const std::string etm = std::to_string(now - 60000);
        std::vector<Kelmaride::ChatSim::Field> fields = {
            {"vid", v.vid}, {"vtp", "3"}, {"vna", v.name}, {"ip", "10.0.0.8"}, {"cou", "中国"}, {"pvc", ""},
            {"ct", v.city}, {"lan", "zh-cn"}, {"ckid", v.vid}, {"tms", "1"}, {"etm", etm}};
        if (v.tp == 801)
            fields.push_back({"wtm", etm});
        sim.QueueMessage({v.tp, ++tm, fields, ""});
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options{
        {"--port", "0"}, {"--company", "1000"}, {"--operator", "demo"}, {"--password", "demo"}};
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
    QueueDemoVisitors(sim);
    if (!sim.Start(port)) {
        std::cerr << "chatsim: cannot listen on port " << port << "\n";
        return EXIT_FAILURE;
    }
    std::cout << sim.BaseUrl() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    sim.Stop();
    return EXIT_SUCCESS;
}
