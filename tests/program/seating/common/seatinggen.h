#pragma once
// Generated seating instances: households (couples with escort links,
// families in a guest group, singles), friendships, enmities and neutral
// links between households, a few VIP guests, round tables of 8 to 10 seats
// laid out in a grid, a few seats reserved for VIPs. Deterministic by seed.

#include "seatingenv.h"

#include <QList>

#include <cstdint>

struct TSeatingInstanceSpec {
    int guests = 50;
    int rooms = 1;
    int minTableSeats = 8;
    int maxTableSeats = 10;
    int spareSeatsPercent = 10;
    int roleSeats = 4;       // seats of the first table reserved for VIPs
    int vipGuests = 3;       // guests of the VIP guest role
    int preseated = 0;       // guests already sitting in the first room
    int seatedElsewhere = 0; // guests sitting in a room outside the seat set
    std::uint32_t seed = 1;
};

struct TSeatingInstance {
    QList<TOV_Guest*> guests; // every generated guest, in list order
    QList<TOV_Group*> rooms;  // the rooms to seat in
    TOV_Group* elsewhere = nullptr;
    int seatCount = 0;
    int tableCount = 0;
    int linkCount = 0;
};

TSeatingInstance GenerateSeatingInstance(TSeatingEnv& env, const TSeatingInstanceSpec& spec);

// A small repeatable random source.
class TSeatingRandom {
public:
    explicit TSeatingRandom(std::uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t Next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // 0 .. n-1
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::uint32_t s_;
};
