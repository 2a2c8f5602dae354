// The registry of the game's services: one of each type found by its type,
// ticked once a frame in the order added, taken down in the reverse order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_time.h"
#include "platform/core/services.h"

namespace korvalin::test {
namespace {

// Writes what happens to it into a shared journal.
template <int N>
class Probe : public GameService {
public:
    // Keeps a reference, so the journal must outlive the probe, whose destructor still writes to
    // it. The tests therefore declare the journal before the registry.
    explicit Probe(std::vector<std::string>& journal) : journal_(journal) {}
    ~Probe() override { journal_.push_back("gone " + std::to_string(N)); }
    void tick(const GameTime& time) override {
        journal_.push_back(std::to_string(N) + " at " + std::to_string(time.frame));
    }

private:
    std::vector<std::string>& journal_;
};

// Probe<1> and Probe<2> are separate types, so they can serve as two different keys.
TEST(ServiceRegistryTest, FindsEachServiceByItsTypeAndNothingForATypeNotAdded) {
    std::vector<std::string> journal;
    ServiceRegistry registry;
    auto& one = registry.add(std::make_unique<Probe<1>>(journal));
    EXPECT_EQ(registry.find<Probe<1>>(), &one);
    EXPECT_EQ(registry.find<Probe<2>>(), nullptr);
}

// The types are added as 2 then 1, so an order sorted by number would fail.
TEST(ServiceRegistryTest, TicksInTheOrderAddedAndTakesThemDownInReverse) {
    std::vector<std::string> journal;
    {
        // The inner block ends the registry's life early, so that the journal holds the teardown
        // entries before it is checked.
        ServiceRegistry registry;
        registry.add(std::make_unique<Probe<2>>(journal));
        registry.add(std::make_unique<Probe<1>>(journal));
        GameTime time;
        time.frame = 7;
        registry.tick(time);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"2 at 7", "1 at 7", "gone 1", "gone 2"}));
}

TEST(ServiceRegistryTest, AddingASecondOfOneTypeReplacesTheFirstAndKeepsOneEntry) {
    std::vector<std::string> journal;
    ServiceRegistry registry;
    registry.add(std::make_unique<Probe<1>>(journal));
    auto& second = registry.add(std::make_unique<Probe<1>>(journal));
    // The first probe is destroyed during the second add, not when the registry goes.
    EXPECT_EQ(journal, (std::vector<std::string>{"gone 1"}));
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry.find<Probe<1>>(), &second);
    registry.remove<Probe<1>>();
    EXPECT_EQ(registry.find<Probe<1>>(), nullptr);
}

TEST(ServiceRegistryTest, TheEnginesServicesTickTheGamesServices) {
    std::vector<std::string> journal;
    GameTime time;
    Services services(time);
    services.game.add(std::make_unique<Probe<3>>(journal));
    time.frame = 2;
    services.tick(time);
    // Only a tick that reaches services.game can write this entry; the probe's own "gone 3" comes
    // after the check, when services is destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"3 at 2"}));
}

}  // namespace
}  // namespace korvalin::test
