// Names for the demo town: streets, districts, communes. Deterministic for
// a given random source.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace towngen {

// Small portable random source (splitmix64): the same seed gives the same
// town on every platform and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next();
    // Integer in [lo, hi].
    int between(int lo, int hi);
    // Real in [0, 1).
    double unit();

private:
    std::uint64_t state_;
};

enum class StreetRole { Ordinary, Short, Main, Ring, Outskirts };

// Unique street names ("Rue de la Paix", "Avenue Victor Hugo", ...).
class StreetNamer {
public:
    explicit StreetNamer(Random& random) : random_(random) {}
    std::string next(StreetRole role);

private:
    Random& random_;
    std::unordered_set<std::string> used_;
};

// District names, unique, in a stable order.
std::vector<std::string> districtNames(Random& random, std::size_t count);

}  // namespace towngen
