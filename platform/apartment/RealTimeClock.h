/*
 * Measures elapsed milliseconds from a start point fixed at construction and turns such a count
 * back into a steady_clock time point.
 */
#pragma once
// Milliseconds of the steady system clock since construction.
#include <chrono>

#include "ApartmentClock.h"

class RealTimeClock : public ApartmentClock {
public:
    RealTimeClock() : m_start(std::chrono::steady_clock::now()) {}
    ULONGLONG Now() const override
    {
        return static_cast<ULONGLONG>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
    }
    bool IsVirtual() const override { return false; }
    // The inverse of Now: a count of 250 gives the point 250 ms after m_start.
    std::chrono::steady_clock::time_point TimeOf(ULONGLONG milliseconds) const
    {
        return m_start + std::chrono::milliseconds(milliseconds);
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
