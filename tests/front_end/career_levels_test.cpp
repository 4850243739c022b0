// The 30 career levels as shipped in "LevelSelection-vx": ids in play order on
// three pages of ten, valid product lists, difficulty rising, and goals that a
// quick enough player reaches in the time (how quick, bench/difficulty.sh measures).
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "front_end/career_level_setup.h"
#include "front_end/career_map_manager.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Prices of the game's products by number (the customers' product table).
const std::map<int, int> kPrice = {{1, 80}, {2, 100}, {3, 90}, {4, 130}, {5, 110}, {6, 140}, {7, 160}, {8, 200}};

std::vector<const CareerLevelSetup*> levelsById(Engine& e) {
    std::vector<const CareerLevelSetup*> out;
    for (GameObject* o : e.findAllWithTag("levelSelectionItem"))
        if (auto* l = o->get<CareerLevelSetup>()) out.push_back(l);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->levelID < b->levelID; });
    return out;
}

TEST(CareerContent, ThirtyLevelsInPlayOrderOnThreePagesOfTen) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "LevelSelection-vx");
    const auto levels = levelsById(*e);
    ASSERT_EQ(levels.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        const CareerLevelSetup* l = levels[static_cast<size_t>(i)];
        EXPECT_EQ(l->levelID, i + 1);
        EXPECT_EQ(l->gameObject().name(), "Level" + std::to_string(i + 1));
        EXPECT_EQ(l->gameObject().parent()->name(), "Page" + std::to_string(i / 10 + 1)) << l->levelID;
        // Each page shows in the view once the holder has slid to it (pages are 25 units
        // apart, the width of a 20:9 view).
        const float x = l->gameObject().position().x - 25.0f * static_cast<float>(i / 10);
        EXPECT_LT(std::abs(x), 8.0f) << l->levelID;
        std::set<int> distinct(l->availableProducts.begin(), l->availableProducts.end());
        EXPECT_EQ(distinct.size(), l->availableProducts.size()) << l->levelID << " lists a product twice";
    }
}

TEST(CareerContent, DifficultyRisesFromAnEasyStartToDemandingLastLevels) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "LevelSelection-vx");
    const auto levels = levelsById(*e);
    ASSERT_EQ(levels.size(), 30u);
    const CareerLevelSetup* first = levels.front();
    EXPECT_LE(first->availableProducts.size(), 3u);
    EXPECT_GE(first->careerAvailableTime, 120);
    EXPECT_TRUE(first->canUseCandy);
    int noCandy = 0;
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i]->careerGoalBallance, levels[i - 1]->careerGoalBallance) << levels[i]->levelID;
        EXPECT_GE(levels[i]->levelPrize, levels[i - 1]->levelPrize) << levels[i]->levelID;
        noCandy += levels[i]->canUseCandy ? 0 : 1;
    }
    EXPECT_GE(noCandy, 2);
    EXPECT_EQ(levels.back()->availableProducts.size(), 8u);
    EXPECT_FALSE(levels.back()->canUseCandy);
}

TEST(CareerContent, EveryGoalIsWithinWhatADecentPlayerEarnsInTheTime) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "LevelSelection-vx");
    for (const CareerLevelSetup* l : levelsById(*e)) {
        double sum = 0;
        for (int p : l->availableProducts) sum += kPrice.at(p);
        // A customer pays the price plus 15 to 25 for its patience. Once the first arrives
        // (after some 15 s) a decent player serves one about every 14 s, and the first
        // levels are made for one; the later ones ask for an expert's pace, who serves one
        // about every 10 s (customers come every 11 s, several seats wait at once).
        const double perCustomer = sum / static_cast<double>(l->availableProducts.size()) + 15;
        const double servingSeconds = l->levelID <= 3 ? 14.0 : 10.0;
        const double earned = (l->careerAvailableTime - 15) / servingSeconds * perCustomer;
        EXPECT_LE(l->careerGoalBallance, 0.8 * earned) << "level " << l->levelID;
    }
}

}  // namespace
}  // namespace sh
