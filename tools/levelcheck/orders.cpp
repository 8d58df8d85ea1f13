/*
 * Enumerates orderings by backtracking and parses comma-separated number lists into sorted,
 * distinct values. The two enumerators run their recursive helper once per target length, so
 * shorter sequences come first and the empty one leads. One cur and one used buffer serve all
 * those runs, which works because each helper undoes its changes before returning. The list parser
 * reports failure through an error string and an empty result.
 */
#include "levelcheck/orders.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>

namespace levelcheck {

namespace {

void extend(int n, int length, std::vector<int>& cur, std::vector<bool>& used, std::vector<std::vector<int>>& out) {
    if (static_cast<int>(cur.size()) == length) {
        out.push_back(cur);
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (used[static_cast<size_t>(i)]) continue;
        // Mark and push must be undone in full after the recursion, or later siblings would see i
        // as taken.
        used[static_cast<size_t>(i)] = true;
        cur.push_back(i);
        extend(n, length, cur, used, out);
        cur.pop_back();
        used[static_cast<size_t>(i)] = false;
    }
}

void extendPulls(const std::vector<int>& uses, int length, std::vector<int>& cur, std::vector<int>& used,
                 std::vector<std::vector<int>>& out) {
    if (static_cast<int>(cur.size()) == length) {
        out.push_back(cur);
        return;
    }
    for (size_t i = 0; i < uses.size(); ++i) {
        // Here used holds counts, so an index may repeat up to uses[i] times; a zero or negative
        // limit excludes it.
        if (used[i] >= uses[i]) continue;
        ++used[i];
        cur.push_back(static_cast<int>(i));
        extendPulls(uses, length, cur, used, out);
        cur.pop_back();
        --used[i];
    }
}

bool parseInt(const std::string& s, int& out) {
    // Six digits at most keeps std::stoi within int range.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return true;
}

}  // namespace

std::vector<std::vector<int>> orderedSubsets(int n) {
    std::vector<std::vector<int>> out;
    if (n < 0) return out;
    std::vector<int> cur;
    std::vector<bool> used(static_cast<size_t>(n), false);
    for (int length = 0; length <= n; ++length) extend(n, length, cur, used, out);
    return out;
}

std::vector<std::vector<int>> orderedPulls(const std::vector<int>& uses) {
    std::vector<std::vector<int>> out;
    int total = 0;
    // Negative limits count as zero so they don't shorten the longest length. For uses {2,1} the
    // total is 3, ending with 0,0,1 then 0,1,0 then 1,0,0.
    for (int u : uses) total += u < 0 ? 0 : u;
    std::vector<int> cur, used(uses.size(), 0);
    for (int length = 0; length <= total; ++length) extendPulls(uses, length, cur, used, out);
    return out;
}

// Counts what orderedSubsets(n) would return without building it, saturating at SIZE_MAX. For n =
// 2 the terms are 1, 2, 2, giving 5.
std::size_t orderedSubsetCount(int n) {
    if (n < 0) return 0;
    std::size_t total = 0, term = 1;  // term = n!/(n-k)!
    for (int k = 0; k <= n; ++k) {
        if (total > SIZE_MAX - term) return SIZE_MAX;
        total += term;
        // Skipping the last round keeps f nonzero for the division below.
        if (k < n) {
            const auto f = static_cast<std::size_t>(n - k);
            if (term > SIZE_MAX / f) return SIZE_MAX;
            term *= f;
        }
    }
    return total;
}

std::vector<int> parseNumbers(const std::string& list, int lo, int hi, const std::string& what, std::string& error) {
    std::set<int> levels;
    std::stringstream ss(list);
    std::string part;
    auto bad = [&](const std::string& why) {
        error = what + " '" + list + "': " + why;
        return std::vector<int>{};
    };
    if (list.empty()) return bad("empty list");
    while (std::getline(ss, part, ',')) {
        int step = 1;
        if (auto slash = part.find('/'); slash != std::string::npos) {
            if (!parseInt(part.substr(slash + 1), step) || step < 1) return bad("bad step in '" + part + "'");
            part = part.substr(0, slash);
        }
        int a = 0, b = 0;
        // Since parseInt rejects signs, a dash can only separate bounds; "-3" fails on its empty
        // left side.
        if (auto dash = part.find('-'); dash != std::string::npos) {
            if (!parseInt(part.substr(0, dash), a) || !parseInt(part.substr(dash + 1), b))
                return bad("bad range '" + part + "'");
        } else {
            if (!parseInt(part, a)) return bad("bad number '" + part + "'");
            b = a;
        }
        if (a < lo || b > hi || a > b)
            return bad("'" + part + "' is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        // Starts at a, so "1-9/4" yields 1, 5, 9, and the set merges overlaps between parts.
        for (int l = a; l <= b; l += step) levels.insert(l);
    }
    return {levels.begin(), levels.end()};
}

std::vector<int> parseLevels(const std::string& list, int maxLevel, std::string& error) {
    return parseNumbers(list, 1, maxLevel, "levels", error);
}

}  // namespace levelcheck
