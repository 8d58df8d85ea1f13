#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace levelcheck {

// Every ordered subset of n pins (the empty one included), as index lists: by growing length,
// and within a length in lexicographic order. n pins give sum over k of n!/(n-k)! orders.
std::vector<std::vector<int>> orderedSubsets(int n);
// The same over pins that may be pulled more than once (a sliding pin goes out and back):
// pin i appears at most uses[i] times in an order. Orders are distinct sequences.
std::vector<std::vector<int>> orderedPulls(const std::vector<int>& uses);
// How many orderedSubsets(n) holds, without making them; saturates at SIZE_MAX.
std::size_t orderedSubsetCount(int n);

// A list of whole numbers such as "0-15", "3,7,9-12" or "1-125/5" (every fifth), sorted, each
// once; numbers outside lo..hi or a malformed list give an empty result and a message that
// starts with `what` and the list.
std::vector<int> parseNumbers(const std::string& list, int lo, int hi, const std::string& what, std::string& error);
// The same for levels 1..maxLevel.
std::vector<int> parseLevels(const std::string& list, int maxLevel, std::string& error);

}  // namespace levelcheck
