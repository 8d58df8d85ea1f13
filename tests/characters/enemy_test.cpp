// Enemies in the real frame loop: spawning, patrol with the pause at walls, sight along the
// line half a unit above the feet, the chase and the strike through the attack box, death by
// lava, falling stones and gas, and the win by elimination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

#include "characters/Enemy1.h"
#include "characters/PrincessControl.h"
#include "characters/SpawnEnemy.h"
#include "engine/anim/animator.h"
#include "engine/core/worker.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "materials/GasControl.h"
#include "materials/scenario.h"

namespace {

using scenario::Level;
using State = GameController::StateGame;

// Every test here loads this map and then lays its own floor with ground().
constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

// Centred at y -0.25 and half a unit high, so its top is at y 0 and it reaches from x -8 to 8. The
// heights used below count from that top.
void ground(Level& lv) { lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {16, 0.5f}); }

// Facing is the sign of the x scale: 1 looks left, -1 looks right. Type 0 is the kind that yields
// an Enemy1; OtherKindsSpawnNothing passes 1. The fields are set before the next frame runs, well
// ahead of the delayed spawn that uses them.
SpawnEnemy* spawner(Level& lv, float x, bool facingLeft, bool patrol, int type = 0) {
    eng::GameObject* o = lv.engine().createObject("Spawn", &lv.mapRoot());
    o->transform().setPosition({x, 0.02f, 0});
    o->transform().setLocalScale({facingLeft ? 1.0f : -1.0f, 1, 1});
    auto* s = o->addComponent<SpawnEnemy>();
    s->typeEnemy = type;
    s->isMoveIdle = patrol;
    return s;
}

// An enemy from a spawn point, once it has been placed.
Enemy1* enemyAt(Level& lv, float x, bool facingLeft, bool patrol) {
    // Counted before the spawn point is made, so this also works when the map already has enemies,
    // as for the second one in the elimination test.
    const size_t before = lv.map().allEnemy.size();
    spawner(lv, x, facingLeft, patrol);
    lv.runUntil([&] { return lv.map().allEnemy.size() > before; }, 1.0f);
    // The ASSERT macros need a void function, so the failure is recorded by hand and null
    // returned; callers must check the pointer before using it.
    if (lv.map().allEnemy.size() <= before) {
        ADD_FAILURE() << "no enemy was spawned";
        return nullptr;
    }
    // Relies on new enemies being appended to the list: the last one is the one just spawned.
    return lv.map().allEnemy.back()->getComponent<Enemy1>();
}

// The velocity is cleared too, so that speed gathered at the old place does not carry the hero
// away from the new one.
void moveHero(Level& lv, eng::Vec2 at) {
    lv.hero()->transform().setPosition({at, 0});
    lv.hero()->ri2d->setVelocity({0, 0});
}

float x(const Enemy1* e) { return e->transform().position().x; }
// 1 is left and -1 is right, the same signs that spawner() sets.
float facing(const Enemy1* e) { return e->transform().localScale().x; }
bool walking(const Enemy1* e) { return e->allAnim->getBool("isMove"); }
// The strike test waits for the value 1, which marks the strike.
int status(const Enemy1* e) { return e->allAnim->getInteger("TypeStatus"); }

TEST(EnemySpawn, AppearsHalfASecondAfterTheSpawnPointIsActive) {
    Level lv(kFloorMap);
    ground(lv);
    // Taken before the spawn point exists, so the measured time holds the whole delay.
    const double activated = lv.engine().time().time;
    SpawnEnemy* s = spawner(lv, 1.5f, false, true);
    ASSERT_TRUE(lv.runUntil([&] { return !lv.map().allEnemy.empty(); }, 1.0f));
    EXPECT_NEAR(lv.engine().time().time - activated, SpawnEnemy::kSpawnDelay, 0.02);
    ASSERT_EQ(lv.map().allEnemy.size(), 1u);
    eng::GameObject* e = lv.map().allEnemy[0].get();
    EXPECT_EQ(e->tag, "Enemy1");
    EXPECT_TRUE(e->activeInHierarchy());
    EXPECT_NEAR(e->transform().position().x, 1.5f, 1e-4f);
    EXPECT_EQ(e->transform().localScale().x, -1.0f);
    EXPECT_TRUE(e->getComponent<Enemy1>()->checkMoveIdle);

    // Activated again, it spawns another.
    s->gameObject().setActive(false);
    // Switching the point off and on starts the delay anew; 0.6 s is just past the half second.
    // The first enemy stays in the list, which makes two.
    s->gameObject().setActive(true);
    lv.run(0.6f);
    EXPECT_EQ(lv.map().allEnemy.size(), 2u);
}

// The enemy is built off the main thread while the half second passes. It is asked for after the
// frames that bring the map in, and the one built ahead is the one handed out at the spawn.
TEST(EnemySpawn, IsBuiltAheadAfterTheMapsFirstFramesAndHandedOutAtTheSpawn) {
    Level lv(kFloorMap);
    ground(lv);
    eng::Worker& worker = eng::installBackgroundJobs(lv.engine()).worker();
    ObjectPooler* pool = ObjectPooler::sharedInstance;
    ASSERT_NE(pool, nullptr);
    spawner(lv, 1.5f, false, true);
    lv.frames(2);
    // Two frames are too early for the request; once kBuildAheadDelay has also passed, one enemy
    // is counted as built ahead.
    EXPECT_EQ(pool->builtAheadCount("Enemy1"), 0) << "not in the frames that bring the map in";
    lv.run(SpawnEnemy::kBuildAheadDelay);
    EXPECT_EQ(pool->builtAheadCount("Enemy1"), 1);
    // Flushed before the spawn is awaited, so that the result does not hang on how fast the
    // worker's thread runs.
    worker.flush();
    ASSERT_TRUE(lv.runUntil([&] { return !lv.map().allEnemy.empty(); }, 1.0f));
    EXPECT_EQ(pool->builtAheadCount("Enemy1"), 0) << "the one built ahead was handed out";
    // A single pooled object shows that the spawn used the prepared enemy and did not make a
    // second one.
    EXPECT_EQ(pool->pooledObjects.size(), 1u);
}

TEST(EnemySpawn, OtherKindsSpawnNothing) {
    Level lv(kFloorMap);
    ground(lv);
    spawner(lv, 0, true, false, 1);
    // Twice the spawn delay, so an enemy that was merely late would have shown up by now.
    lv.run(1.0f);
    EXPECT_TRUE(lv.map().allEnemy.empty());
    EXPECT_EQ(lv.countActive("Enemy1"), 0);
}

TEST(EnemyPatrol, WalksToTheWallTurnsAndWaitsThreeSeconds) {
    Level lv(kFloorMap);
    ground(lv);
    // The wall's near face is at -3.1 + 0.1 = -3.0. With a probe one unit long, the enemy should
    // turn at about x -2.
    lv.box("Wall", lv.layer("WallBorder"), {-3.1f, 1}, {0.2f, 2});
    Enemy1* e = enemyAt(lv, 0, true, true);
    ASSERT_NE(e, nullptr);
    lv.frames(2);

    // Walks left at 0.8 units per second.
    const float x0 = x(e);
    lv.run(1.0f);
    EXPECT_NEAR(x0 - x(e), Enemy1::kPatrolSpeed, 0.03f);
    EXPECT_TRUE(walking(e));

    // Turns once the wall is a unit ahead of it.
    ASSERT_TRUE(lv.runUntil([&] { return facing(e) == -1.0f; }, 3.0f));
    const float turnedAt = x(e);
    EXPECT_NEAR(turnedAt, -3.0f + Enemy1::kProbeRange, 0.03f);

    // Stands for 3 s of game time, then walks back.
    lv.run(2.9f);
    EXPECT_NEAR(x(e), turnedAt, 0.01f);
    EXPECT_FALSE(walking(e));
    // This makes 4 s since the turn: 3 s standing and about 1 s walking at 0.8 units per second,
    // which clears the 0.5 asked for below.
    lv.run(1.1f);
    EXPECT_GT(x(e), turnedAt + 0.5f);
    EXPECT_TRUE(walking(e));
    EXPECT_EQ(facing(e), -1.0f);
}

// Two enemies walking into each other stay two figures: their bodies push apart, never overlap.
TEST(EnemyPatrol, TwoEnemiesMeetingStayApart) {
    Level lv(kFloorMap);
    ground(lv);
    // Both points are made before any frame runs, so the two enemies appear together. enemyAt()
    // would wait for the first, which would then be walking while the second was still due. They
    // start 1.2 apart and close at 1.6 units per second, so they meet after about 0.75 s.
    spawner(lv, 0.6f, true, true);
    spawner(lv, -0.6f, false, true);
    ASSERT_TRUE(lv.runUntil([&] { return lv.map().allEnemy.size() == 2u; }, 1.0f));
    const Enemy1* a = lv.map().allEnemy[0]->getComponent<Enemy1>();
    const Enemy1* b = lv.map().allEnemy[1]->getComponent<Enemy1>();
    float closest = std::abs(x(a) - x(b));
    // The smallest gap is kept frame by frame, since an overlap could come and go before the end.
    for (int i = 0; i < 120; ++i) {
        lv.frames(1);
        closest = std::min(closest, std::abs(x(a) - x(b)));
    }
    EXPECT_GT(closest, 0.35f) << "the two bodies overlapped";
}

TEST(EnemyPatrol, StandsBeforeAMovableBoxUntilItIsGone) {
    Level lv(kFloorMap);
    ground(lv);
    // The crate's right face is at -1.5 + 0.3 = -1.2, so the enemy should stop one probe length
    // short of it, at about x -0.2.
    eng::GameObject* box = lv.box("Crate", lv.layer("AllBoxMove"), {-1.5f, 0.4f}, {0.6f, 0.8f});
    Enemy1* e = enemyAt(lv, 0, true, true);
    ASSERT_NE(e, nullptr);
    lv.run(2.0f);
    const float blockedAt = x(e);
    // isMove stays true while the enemy stands: the patrol is held up, not ended. Unlike at a
    // wall, it does not turn, so it can go on in the same direction once the crate is gone.
    EXPECT_TRUE(e->isMove);
    EXPECT_NEAR(blockedAt, -1.2f + Enemy1::kProbeRange, 0.03f);
    lv.run(1.0f);
    EXPECT_NEAR(x(e), blockedAt, 0.01f);
    EXPECT_FALSE(walking(e));
    EXPECT_EQ(facing(e), 1.0f);

    // One second at 0.8 units per second is more than the 0.5 asked for, so there is no three
    // second pause here.
    box->setActive(false);
    lv.run(1.0f);
    EXPECT_LT(x(e), blockedAt - 0.5f);
}

struct SightCase {
    const char* name;
    eng::Vec2 heroOffset;  // from the enemy's feet
    bool seen;
};
void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }

// Each case puts the hero at an offset from an enemy that does not patrol, so any step it takes is
// the chase.
class EnemySight : public ::testing::TestWithParam<SightCase> {};

TEST_P(EnemySight, ChasesTheHeroOnlyOnItsLineWithinFourUnits) {
    Level lv(kFloorMap);
    ground(lv);
    Enemy1* e = enemyAt(lv, -2, true, false);
    ASSERT_NE(e, nullptr);
    // A shelf for the above_the_line case: its top is at 1.4, under a hero placed at 1.42, and it
    // spans 1.75 to 3.25 units to the enemy's right. Its underside at 1.2 leaves the sight line,
    // half a unit above the feet, free in the other cases.
    lv.box("Ledge", lv.layer("Ground"), {x(e) + 2.5f, 1.3f}, {1.5f, 0.2f});
    const eng::Vec2 heroAt{x(e) + GetParam().heroOffset.x, 0.02f + GetParam().heroOffset.y};
    moveHero(lv, heroAt);
    const float x0 = x(e);
    lv.run(1.5f);
    if (GetParam().seen) {
        const float toward = GetParam().heroOffset.x > 0 ? 1.0f : -1.0f;
        // A hero to the right gives toward 1 and facing -1. The enemy starts facing left, so the
        // right_3_5 case also shows that it notices a hero behind it.
        EXPECT_EQ(facing(e), -toward);
        // A unit per second toward him (a frame or two goes to turning).
        EXPECT_NEAR((x(e) - x0) * toward, 1.5f * Enemy1::kChaseSpeed, 0.05f);
        EXPECT_TRUE(walking(e));
    } else {
        EXPECT_NEAR(x(e), x0, 1e-3f);
        EXPECT_FALSE(walking(e));
        EXPECT_EQ(facing(e), 1.0f);
    }
    // Even in the chasing cases the hero lives: from 3.5 units, 1.5 s of chase leaves about 2,
    // well outside the strike range of 0.8.
    EXPECT_FALSE(lv.hero()->isDie);
}

INSTANTIATE_TEST_SUITE_P(HeroPlaces, EnemySight,
                         ::testing::Values(SightCase{"right_3_5", {3.5f, 0}, true},
                                           SightCase{"left_3_5", {-3.5f, 0}, true},
                                           SightCase{"right_5", {5.0f, 0}, false},
                                           SightCase{"above_the_line", {2.5f, 1.4f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnemyStrike, WalksUpAndKillsThroughItsAttackBox) {
    Level lv(kFloorMap);
    ground(lv);
    Enemy1* e = enemyAt(lv, -2, true, false);
    ASSERT_NE(e, nullptr);
    moveHero(lv, {x(e) + 3.5f, 0.02f});

    // The strike starts at 0.8 units, not before.
    ASSERT_TRUE(lv.runUntil([&] { return status(e) == 1; }, 5.0f));
    EXPECT_LE(e->distanceAtk, Enemy1::kStrikeRange);
    // The lower bound shows that the strike starts soon after the range is reached, not deep
    // inside it.
    EXPECT_GT(e->distanceAtk, Enemy1::kStrikeRange - 0.05f);
    EXPECT_FALSE(walking(e));
    EXPECT_FALSE(lv.hero()->isDie);
    EXPECT_FALSE(e->boxAtk->enabled());

    // The swing switches the attack box on; that is what kills.
    const double struck = lv.engine().time().time;
    ASSERT_TRUE(lv.runUntil([&] { return lv.hero()->isDie; }, 1.0f));
    // The gap between the start of the strike and the death shows that coming close does not kill
    // by itself; the box has to be switched on by the swing.
    EXPECT_GT(lv.engine().time().time - struck, 0.2);
    EXPECT_EQ(lv.state(), State::Lose);
    EXPECT_EQ(lv.sounds("heroDie"), 1);

    // Off again after the swing, and the strike ends.
    lv.run(0.5f);
    EXPECT_FALSE(e->boxAtk->enabled());
}

TEST(EnemyStrike, GoesForThePrincessToo) {
    Level lv(kFloorMap);
    ground(lv);
    // The princess's spawn point is moved and switched on first, then InssPrince makes her there,
    // three units to the right of the enemy.
    lv.map().spawnPrince->transform().setPosition({1.0f, 0.02f, 0});
    lv.map().spawnPrince->setActive(true);
    lv.map().InssPrince();
    ASSERT_NE(PrincessControl::Instance, nullptr);
    Enemy1* e = enemyAt(lv, -2, false, false);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(lv.runUntil([&] { return PrincessControl::Instance->isDie; }, 6.0f));
    // Her death alone loses the level, with the hero still alive.
    EXPECT_EQ(lv.state(), State::Lose);
    EXPECT_FALSE(lv.hero()->isDie);
}

struct DeathCase {
    const char* name;
    std::function<void(Level&, float)> drop;  // something falls on the enemy at x
    bool dies;
};
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

// Each case drops one hazard on a standing enemy, then the same checks run for those that kill and
// the one that does not.
class EnemyDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(EnemyDeath, DiesWhereItStands) {
    Level lv(kFloorMap);
    ground(lv);
    Enemy1* e = enemyAt(lv, 0, true, false);
    ASSERT_NE(e, nullptr);
    GetParam().drop(lv, x(e));
    lv.run(4.0f);
    EXPECT_EQ(e->isDie, GetParam().dies);
    EXPECT_EQ(e->allAnim->getBool("isDie"), GetParam().dies);
    // Exactly one sound is expected, even for lava, where eight particles can touch the same
    // enemy.
    EXPECT_EQ(lv.sounds("enemydie"), GetParam().dies ? 1 : 0);
    if (GetParam().dies) {
        // A dead enemy has both boxes switched off, and its gravity is off as well, so nothing
        // pulls the body down once it no longer collides.
        EXPECT_EQ(e->getComponent<eng::RigidBody>()->gravityScale(), 0.0f);
        EXPECT_FALSE(e->boxEne->enabled());
        EXPECT_FALSE(e->boxAtk->enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hazards, EnemyDeath,
    ::testing::Values(DeathCase{"lava",
                                [](Level& lv, float x) {
                                    // Two rows of four: i % 4 picks the column and the
                                    // whole-number i / 4 the row. For i = 5 that is column 1, row
                                    // 1, so the particle starts at x - 0.09 and y 1.53.
                                    for (int i = 0; i < 8; ++i)
                                        lv.place("Prefab/LavaParticle", {x - 0.21f + 0.12f * static_cast<float>(i % 4),
                                                                         1.4f + 0.13f * static_cast<float>(i / 4)});
                                },
                                true},
                      DeathCase{"falling_stone",
                                [](Level& lv, float x) {
                                    // The tag is what makes the boulder deadly; resting_stone
                                    // places the same prefab at the same point without it.
                                    lv.place("Prefab/StoneBoulder", {x, 1.6f})->tag = "StoneDrop";
                                },
                                true},
                      DeathCase{"gas",
                                [](Level& lv, float x) {
                                    auto* g = lv.place("Prefab/Gas", {x, 1.5f})->getComponent<GasControl>();
                                    g->timeFly = 8;
                                },
                                true},
                      DeathCase{"resting_stone",
                                [](Level& lv, float x) {
                                    // This boulder also falls on the enemy from 1.6, but it keeps
                                    // the tag it came with, so the hit must not kill.
                                    lv.place("Prefab/StoneBoulder", {x, 1.6f});
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

struct EliminationCase {
    const char* name;
    std::function<void(Level&)> leave;  // what is left to reach, besides the enemies
    bool wins;
};
void PrintTo(const EliminationCase& c, std::ostream* os) { *os << c.name; }

// Each case leaves at most one other goal on the map, then two enemies die one after the other.
class EnemyElimination : public ::testing::TestWithParam<EliminationCase> {};

TEST_P(EnemyElimination, TheLastToDieWinsOnlyWhenNothingElseIsLeft) {
    Level lv(kFloorMap);
    ground(lv);
    // The pin becomes the map's one winning pin and is switched off at once, so it counts as
    // nothing left unless a case switches it on again.
    eng::GameObject* pin = lv.box("Pin", lv.layer("Pin"), {6, 1}, {0.16f, 2}, "KeyTop", true);
    lv.map().lstKeyWin = {pin};
    pin->setActive(false);
    GetParam().leave(lv);
    // The two stand six units apart, beyond the four units of sight, and do not patrol, so each is
    // still in place when its stone comes.
    Enemy1* a = enemyAt(lv, -3, true, false);
    Enemy1* b = enemyAt(lv, 3, false, false);
    ASSERT_TRUE(a && b);

    lv.place("Prefab/StoneBoulder", {x(a), 1.6f})->tag = "StoneDrop";
    ASSERT_TRUE(lv.runUntil([&] { return a->isDie; }, 2.0f));
    // A short wait, so that a win wrongly given for the first death would have time to show.
    lv.run(0.2f);
    EXPECT_EQ(lv.state(), State::Begin) << "one enemy is still alive";

    lv.place("Prefab/StoneBoulder", {x(b), 1.6f})->tag = "StoneDrop";
    ASSERT_TRUE(lv.runUntil([&] { return b->isDie; }, 2.0f));
    // Read with no further wait: the win has to be there by the time the second death is seen.
    EXPECT_EQ(lv.state(), GetParam().wins ? State::Win : State::Begin);
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, EnemyElimination,
    ::testing::Values(EliminationCase{"nothing", [](Level&) {}, true},
                      EliminationCase{"a_winning_pin", [](Level& lv) { lv.map().lstKeyWin[0]->setActive(true); },
                                      false},
                      EliminationCase{"gold",
                                      [](Level& lv) {
                                          // The gold has to be stored in the map's own field as
                                          // well as placed, and the chest below is handled the
                                          // same way.
                                          lv.map().gold = lv.place("Prefab/Gold", {6, 0.3f});
                                      },
                                      false},
                      EliminationCase{"chest",
                                      [](Level& lv) {
                                          lv.map().chest = lv.place("Prefab/Chest", {6, 0.05f});
                                      },
                                      false},
                      EliminationCase{"a_princess", [](Level& lv) { lv.map().spawnPrince->setActive(true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
