#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction the time of day, local time.
// Days before the epoch keep the time as a positive fraction subtracted from the day
// (-1.25 is 1899-12-29 06:00), so the whole part is always the date.

#include <cstdint>
#include <ctime>

using TDateTime = double;

struct DateTimeFields {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

[[nodiscard]] TDateTime EncodeDateTime(const DateTimeFields& f);
[[nodiscard]] DateTimeFields DecodeDateTime(TDateTime t);

[[nodiscard]] TDateTime EncodeDate(int year, int month, int day);
// Time of day as a fraction of a day.
[[nodiscard]] double EncodeTime(int hour, int minute, int second, int millisecond);

[[nodiscard]] std::int64_t DateOf(TDateTime t); // the day number, the time dropped
[[nodiscard]] int DayOfWeek(TDateTime t);       // 1 = Sunday .. 7 = Saturday
[[nodiscard]] int DayOfYear(TDateTime t);       // 1-based
[[nodiscard]] bool IsLeapYear(int year);
[[nodiscard]] int DaysInMonth(int year, int month);
[[nodiscard]] int DaysInYear(int year);

// A day number plus a time-of-day fraction, in the encoding above.
[[nodiscard]] TDateTime DayAndTime(std::int64_t day, double timeFraction);

// Seconds and nanoseconds since the Unix epoch (UTC) to local time, with the time-zone rules
// in force at that instant (summer files stay in summer time when read in winter).
[[nodiscard]] TDateTime UnixToLocalDateTime(std::int64_t seconds, std::uint32_t nanoseconds);

// The current local date and time, to the millisecond.
[[nodiscard]] TDateTime NowLocal();
