/*
 * Turns Box2D's per-fixture contact changes into begin, stay, end and overlap calls on components.
 * contactChanged counts touching fixtures per pair of colliders and queues the pair as dirty;
 * makeNotices turns the queue into notices, and deliver calls the hooks on both sides. dispatch
 * runs this with stays, flushEnds without them for changes between steps. Pairs live in reused
 * slots and are referred to by index, since the vector may grow. Handlers may change the scene
 * meanwhile, so the dispatching flag keeps flushEnds from nesting, and collectGarbage runs only
 * after the notices, which hold raw record pointers, are cleared.
 */
#include <algorithm>

#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {

using namespace physics_detail;

// ---- contacts ------------------------------------------------------------------------------

int PhysicsWorld::Impl::pairIndex(ColliderRec* a, ColliderRec* b) {
    if (a->id > b->id) std::swap(a, b);
    // The smaller id goes in the high half, so ids 7 and 3 give (3 << 32) | 7 in either order and
    // one pair serves both.
    const std::uint64_t key = (static_cast<std::uint64_t>(a->id) << 32) | b->id;
    if (int found = pairOf.find(key); found >= 0) return found;
    int idx;
    if (!freePairs.empty()) {
        idx = freePairs.back();
        freePairs.pop_back();
    } else {
        idx = static_cast<int>(pairs.size());
        pairs.emplace_back();
    }
    // A slot from freePairs still holds its last pair's state, so the fields are set again here; a
    // leftover notified would swallow the new pair's begin.
    Pair& p = pairs[static_cast<size_t>(idx)];
    p.a = a;
    p.b = b;
    p.key = key;
    p.touching = 0;
    p.contacts.clear();
    p.notified = false;
    p.dirty = false;
    p.live = true;
    p.begunStep = -1;
    p.touchIndex = -1;
    p.approach = {};
    ++a->pairCount;
    ++b->pairCount;
    pairOf.insert(key, idx);
    return idx;
}

void PhysicsWorld::Impl::releasePair(int idx) {
    Pair& p = pairs[static_cast<size_t>(idx)];
    pairOf.erase(p.key);
    --p.a->pairCount;
    --p.b->pairCount;
    if (!p.a->collider || !p.b->collider) garbage = true;
    if (p.touchIndex >= 0) {
        // Swap and pop: the last entry moves into the freed place and its pair learns the new
        // index. With touching = {4, 9, 6}, releasing pair 4 leaves {6, 9} and pair 6 gets
        // touchIndex 0.
        int last = touching.back();
        touching[static_cast<size_t>(p.touchIndex)] = last;
        pairs[static_cast<size_t>(last)].touchIndex = p.touchIndex;
        touching.pop_back();
    }
    p.live = false;
    p.touchIndex = -1;
    p.contacts.clear();
    freePairs.push_back(idx);
}

void PhysicsWorld::Impl::contactChanged(b2Contact* c, int delta) {
    ColliderRec* a = recOf(c->GetFixtureA());
    ColliderRec* b = recOf(c->GetFixtureB());
    if (!a || !b || a == b) return;
    int idx;
    if (delta > 0) {
        idx = pairIndex(a, b);
    } else {
        idx = pairOf.find(a->id < b->id ? (static_cast<std::uint64_t>(a->id) << 32) | b->id
                                        : (static_cast<std::uint64_t>(b->id) << 32) | a->id);
        if (idx < 0) return;
    }
    Pair& p = pairs[static_cast<size_t>(idx)];
    if (delta > 0) {
        // Box2D reports new touches before it solves the step, so the bodies still move as they
        // did before they met.
        if (p.touching == 0 && !p.notified) {
            b2Body* ba = c->GetFixtureA()->GetBody();
            b2Body* bb = c->GetFixtureB()->GetBody();
            const b2Vec2 rel = bb->GetLinearVelocity() - ba->GetLinearVelocity();
            // Kept as the velocity of p.b relative to p.a, whichever fixture Box2D lists first,
            // because deliver flips the sign for the b side only.
            p.approach = recOf(c->GetFixtureA()) == p.a ? fromB2(rel) : fromB2(-rel);
        }
        // Counts fixture contacts, not colliders: two fixtures of one collider touching the same
        // floor give 2, and the pair ends only when both have let go.
        ++p.touching;
        p.contacts.push_back(c);
    } else {
        p.touching = std::max(0, p.touching - 1);
        auto ci = std::find(p.contacts.begin(), p.contacts.end(), c);
        if (ci != p.contacts.end()) {
            *ci = p.contacts.back();
            p.contacts.pop_back();
        }
    }
    // A pair is queued once however often it changes, so makeNotices sees the net result: a touch
    // that starts and stops in between gives no notices, and one that breaks and returns gives no
    // end.
    if (!p.dirty) {
        p.dirty = true;
        dirtyPairs.push_back(idx);
    }
}

void PhysicsWorld::Impl::makeNotices(bool withStays) {
    notices.clear();
    dirtyScratch.clear();
    dirtyScratch.swap(dirtyPairs);
    for (int idx : dirtyScratch) {
        Pair& p = pairs[static_cast<size_t>(idx)];
        p.dirty = false;
        if (!p.live) continue;
        // Triggers get a single overlap notice and do not join touching, so they hear no stay and
        // no end.
        const bool trigger = p.a->sensor || p.b->sensor;
        if (p.touching > 0 && !p.notified) {
            p.notified = true;
            p.begunStep = stepCount;
            notices.push_back({trigger ? Notice::Overlap : Notice::Begin, idx, p.a, p.b});
            if (!trigger) {
                p.touchIndex = static_cast<int>(touching.size());
                touching.push_back(idx);
                p.hearsStay = (hooksOf(*p.a) | hooksOf(*p.b)) & kContactStay;
            }
        } else if (p.touching <= 0) {
            // The notice carries both records because the pair is released right after it and its
            // slot may be reused; deliver must not read the pair for an end.
            if (p.notified && !trigger) notices.push_back({Notice::End, idx, p.a, p.b});
            releasePair(idx);
        }
    }
    if (!withStays) return;
    staysLastStep = 0;
    // What the touching sides hear changes only when components are added somewhere.
    if (const std::uint64_t added = engine.componentsAdded(); added != staysLearntAt) {
        staysLearntAt = added;
        for (int idx : touching) {
            Pair& p = pairs[static_cast<size_t>(idx)];
            p.hearsStay = (hooksOf(*p.a) | hooksOf(*p.b)) & kContactStay;
        }
    }
    for (int idx : touching) {
        const Pair& p = pairs[static_cast<size_t>(idx)];
        if (p.begunStep == stepCount) continue;
        // Most particles carry nothing that hears a stay; their touches cost nothing.
        if (!p.hearsStay) continue;
        notices.push_back({Notice::Stay, idx, p.a, p.b});
        ++staysLastStep;
    }
}

namespace {
bool beingDestroyed(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->isDestroyPending()) return true;
    return false;
}

// The union of an object's components' hooks, learnt again when its component list changes.
std::uint8_t objectHooks(const GameObject& o, size_t& seen, std::uint8_t& hooks) {
    const auto& comps = o.components();
    if (seen != comps.size()) {
        seen = comps.size();
        hooks = 0;
        for (const auto& c : comps) hooks |= c->hooks();
    }
    return hooks;
}

std::uint8_t hookFor(int kind) {
    using N = PhysicsWorld::Impl::Notice;
    return kind == N::Begin  ? kContactBegin
           : kind == N::Stay ? kContactStay
           : kind == N::End  ? kContactEnd
                             : kOverlapBegin;
}
}  // namespace

std::uint8_t PhysicsWorld::Impl::hooksOf(ColliderRec& r) {
    if (!r.collider) return 0;
    std::uint8_t h = objectHooks(*r.obj, r.componentsSeen, r.hooks);
    // A collider riding a parent's body also tells the body's object.
    if (r.body && r.body->object != r.obj) h |= objectHooks(*r.body->object, r.body->componentsSeen, r.body->hooks);
    return h;
}

PhysicsWorld::Impl::Touch PhysicsWorld::Impl::touchOf(const Pair& p) {
    Touch t;
    b2Body* ba = p.a->body ? p.a->body->body : nullptr;
    b2Body* bb = p.b->body ? p.b->body->body : nullptr;
    if (!p.contacts.empty() && p.touching > 0) {
        // One contact stands for the whole pair. Two manifold points are averaged, so (0, 0) and
        // (2, 0) give (1, 0); with no points the middle between the two bodies' positions is used.
        b2Contact* c = p.contacts.back();
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        const int n = c->GetManifold()->pointCount;
        b2Vec2 pt =
            n > 1   ? 0.5f * (wm.points[0] + wm.points[1])
            : n > 0 ? wm.points[0]
                    : 0.5f * (c->GetFixtureA()->GetBody()->GetPosition() + c->GetFixtureB()->GetBody()->GetPosition());
        b2Vec2 normal = wm.normal;  // from fixture A to fixture B
        if (recOf(c->GetFixtureA()) != p.a) normal = -normal;
        t.point = fromB2(pt);
        t.normal = {normal.x, normal.y};
        if (ba && bb)
            t.relative = fromB2(bb->GetLinearVelocityFromWorldPoint(pt) - ba->GetLinearVelocityFromWorldPoint(pt));
    } else if (ba && bb) {
        // Without a contact there is no point to measure at, so spin is left out and only the
        // bodies' linear velocities count.
        t.relative = fromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
    }
    t.approach = p.approach;
    return t;
}

void PhysicsWorld::Impl::deliver(const Notice& n) {
    if (n.kind != Notice::End) {
        // A collider taken out earlier in this dispatch makes no new or lasting touch.
        const bool present = n.a->body && n.b->body && n.a->collider && n.b->collider;
        Pair& p = pairs[static_cast<size_t>(n.pair)];
        if (!present || !p.live) {
            // This begin was never heard, so clearing notified keeps makeNotices from sending an
            // end for it.
            if (n.kind != Notice::Stay && p.live) p.notified = false;
            return;
        }
        if (n.kind == Notice::Stay && p.touching <= 0) return;
    }
    // One touch for both sides, seen from a to b; computed only when someone listens.
    const std::uint8_t hook = hookFor(n.kind);
    bool computed = false;
    Touch touch;
    for (int side = 0; side < 2; ++side) {
        ColliderRec* self = side == 0 ? n.a : n.b;
        ColliderRec* other = side == 0 ? n.b : n.a;
        GameObject* so = self->object();
        if (!so) continue;
        GameObject* targets[2] = {so, nullptr};
        // A collider on a child of the body's object reports to both objects; when they are the
        // same, the second target stays null so nothing is told twice.
        if (self->body && self->body->object != so) targets[1] = self->body->object;
        for (GameObject* t : targets) {
            if (!t || !t->activeInHierarchy() || beingDestroyed(*t)) continue;
            const std::uint8_t heard = t == so ? objectHooks(*t, self->componentsSeen, self->hooks)
                                               : objectHooks(*t, self->body->componentsSeen, self->body->hooks);
            if (!(heard & hook)) continue;
            Contact ct;
            if (n.kind != Notice::Overlap) {
                if (!computed && n.kind != Notice::End) {
                    touch = touchOf(pairs[static_cast<size_t>(n.pair)]);
                    computed = true;
                } else if (!computed) {
                    // The pair may be gone by now, so an end gets only the bodies' velocities;
                    // point and normal keep their defaults.
                    b2Body* ba = n.a->body ? n.a->body->body : nullptr;
                    b2Body* bb = n.b->body ? n.b->body->body : nullptr;
                    if (ba && bb) touch.relative = fromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
                    computed = true;
                }
                ct.collider = self->collider;
                ct.otherCollider = other->collider;
                ct.other = other->object();
                ct.point = touch.point;
                ct.normal = side == 0 ? touch.normal : -touch.normal;
                // Both sides read the other's velocity minus their own: with a at rest and b
                // moving at (0, -5), a gets (0, -5) and b gets (0, 5).
                ct.relativeVelocity = side == 0 ? touch.relative : -touch.relative;
                ct.approachVelocity = side == 0 ? touch.approach : -touch.approach;
            }
            // Objects are freed only through their colliders' records (forget), so these
            // tell whether a handler's scene change took `t` away.
            auto alive = [&] { return self->collider && (t == so || (self->body && self->body->object == t)); };
            const auto& comps = t->components();
            // Indexed and sized afresh each turn, because a handler may add components and move
            // the list's storage.
            for (size_t i = 0; i < comps.size(); ++i) {
                Component* c = comps[i].get();
                if (!c->enabled() || !(c->hooks() & hook)) continue;
                switch (n.kind) {
                    case Notice::Begin:
                        c->onContactBegin(ct);
                        break;
                    case Notice::Stay:
                        c->onContactStay(ct);
                        break;
                    case Notice::End:
                        c->onContactEnd(ct);
                        break;
                    case Notice::Overlap:
                        if (other->collider) c->onOverlapBegin(*other->collider);
                        break;
                }
                // alive() has to come first: t may already be freed, and then asking it anything
                // would read dead memory.
                if (!alive() || !t->activeInHierarchy()) break;
            }
            if (!alive()) break;
        }
    }
}

void PhysicsWorld::Impl::flushEnds() {
    if (dispatching || dirtyPairs.empty() || world.IsLocked()) return;
    // Taken out between steps: the survivors hear of it now, while the other object still exists.
    dispatching = true;
    // The cap stops handlers that keep causing new ends from looping forever; pairs still dirty
    // after eight rounds wait for the next call.
    for (int round = 0; round < 8 && !dirtyPairs.empty(); ++round) {
        makeNotices(false);
        for (size_t i = 0; i < notices.size(); ++i) {
            Notice n = notices[i];
            deliver(n);
        }
    }
    notices.clear();
    dispatching = false;
    collectGarbage();
}

void PhysicsWorld::Impl::dispatch() {
    dispatching = true;
    // Stays are made only here, before the first round, so that later rounds do not send them
    // twice.
    makeNotices(true);
    // Handlers may take colliders out; their end notices follow in further rounds.
    for (int round = 0; round < 8; ++round) {
        for (size_t i = 0; i < notices.size(); ++i) {
            Notice n = notices[i];
            deliver(n);
        }
        if (dirtyPairs.empty()) break;
        makeNotices(false);
    }
    notices.clear();
    dispatching = false;
    collectGarbage();
}

}  // namespace eng
