#pragma once
// Two-digit clock texts ("05:09") for countdowns.
#include <chrono>
#include <cstdint>
#include <string>

// A length of time split into day, hour, minute, second and millisecond parts,
// the way countdown texts need it. Parts carry the sign of the whole span.
struct TimeSpan {
    int64_t totalMilliseconds = 0;

    constexpr TimeSpan() = default;
    template <class Rep, class Period>
    constexpr TimeSpan(std::chrono::duration<Rep, Period> d)  // NOLINT: implicit on purpose
        : totalMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) {}
    constexpr TimeSpan(int64_t days, int64_t hours, int64_t minutes, int64_t seconds,
                       int64_t milliseconds = 0)
        : totalMilliseconds((((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds) {}

    static constexpr TimeSpan FromMilliseconds(int64_t ms) { return TimeSpan(std::chrono::milliseconds(ms)); }
    static TimeSpan FromSeconds(double seconds);

    constexpr int Days() const { return static_cast<int>(totalMilliseconds / 86400000); }
    constexpr int Hours() const { return static_cast<int>(totalMilliseconds / 3600000 % 24); }
    constexpr int Minutes() const { return static_cast<int>(totalMilliseconds / 60000 % 60); }
    constexpr int Seconds() const { return static_cast<int>(totalMilliseconds / 1000 % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(totalMilliseconds % 1000); }
    constexpr double TotalSeconds() const { return static_cast<double>(totalMilliseconds) / 1000.0; }

    constexpr bool operator==(const TimeSpan&) const = default;
};

// Every call builds its text in one shared buffer and clears it afterwards, so
// calls must not interleave (main thread only).
struct TimeTool {
    // hours:minutes:seconds; whole days are dropped.
    static std::string GetHourTimeFormat(const TimeSpan& span);
    // minutes:seconds; hours are dropped.
    static std::string GetMinuteTimeFormat(const TimeSpan& span);
    // seconds:hundredths (the last two digits of the millisecond part).
    static std::string GetMillisecondsTimeFormat(const TimeSpan& span);

    // Appends exactly two digits: 0..9 with a leading "0", larger values by their
    // last two digits. Negative parts are written as "00".
    static void AppendNumber(int value);

    static const std::string numberArray[10];
    static std::string stringBuilder;

  private:
    static std::string TakeText();
};
