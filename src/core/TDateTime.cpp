/*
 * Converts between calendar fields and the TDateTime day count. Dates become days from 1970-01-01
 * by 400-year era arithmetic and are shifted by kUnixEpochDay; times become fractions of
 * 86,400,000 ms. DecodeDateTime reverses both, and the weekday and day-of-year helpers build on
 * DateOf. UnixToLocalDateTime and NowLocal go through localtime_r, so they follow the process's
 * time-zone setting.
 */
#include "TDateTime.h"

#include <chrono>
#include <cmath>

namespace {
// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Moves January and February into the previous year, so each shifted year starts in March and
    // ends on the leap day, if it has one.
    y -= m <= 2;
    // Floor division: for a negative year a plain quotient would round toward zero and pick the
    // wrong 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    // The same floor division; 146097 is the day count of one era, 400 × 365 plus 97 leap days.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

constexpr std::int64_t kUnixEpochDay = 25569; // 1970-01-01 as a TDateTime day
constexpr double kMsPerDay = 86400000.0;
} // namespace

// Example: day -1 with fraction 0.25 gives -1.25, whose whole part stays -1; adding instead would
// give -0.75, which truncates to day 0.
TDateTime DayAndTime(std::int64_t day, double timeFraction) {
    return day >= 0 ? static_cast<double>(day) + timeFraction
                    : static_cast<double>(day) - timeFraction;
}

TDateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kUnixEpochDay);
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMsPerDay;
}

TDateTime EncodeDateTime(const DateTimeFields& f) {
    return DayAndTime(static_cast<std::int64_t>(EncodeDate(f.year, f.month, f.day)),
                      EncodeTime(f.hour, f.minute, f.second, f.millisecond));
}

std::int64_t DateOf(TDateTime t) {
    return static_cast<std::int64_t>(std::trunc(t));
}

DateTimeFields DecodeDateTime(TDateTime t) {
    DateTimeFields f;
    const std::int64_t day = DateOf(t);
    CivilFromDays(day - kUnixEpochDay, f.year, f.month, f.day);
    // The distance from the whole day, made positive, so days before 1899-12-30 decode their time
    // like any other day.
    auto ms = static_cast<std::int64_t>(
        std::llround(std::fabs(t - static_cast<double>(day)) * kMsPerDay));
    // Rounding a fraction just below 1 can reach 86,400,000 ms; clamping keeps it at 23:59:59.999
    // and never yields hour 24.
    if (ms >= 86400000) {
        ms = 86399999;
    }
    f.hour = static_cast<int>(ms / 3600000);
    f.minute = static_cast<int>(ms / 60000 % 60);
    f.second = static_cast<int>(ms / 1000 % 60);
    f.millisecond = static_cast<int>(ms % 1000);
    return f;
}

int DayOfWeek(TDateTime t) {
    // Day 0 (1899-12-30) was a Saturday.
    const std::int64_t d = DateOf(t);
    // C++ % keeps the sign, so +7 lifts the remainder to 0..13 and +6 puts Saturday at 6: day 0
    // gives 7, day 1 gives 1 (Sunday), day -1 gives 6 (Friday).
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12, because it indexes kDays directly.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DaysInYear(int year) {
    return IsLeapYear(year) ? 366 : 365;
}

int DayOfYear(TDateTime t) {
    const DateTimeFields f = DecodeDateTime(static_cast<double>(DateOf(t)));
    // Example: 1 February lies 31 days after 1 January, plus 1, so 32.
    return static_cast<int>(DateOf(t) - static_cast<std::int64_t>(EncodeDate(f.year, 1, 1))) + 1;
}

TDateTime UnixToLocalDateTime(std::int64_t seconds, std::uint32_t nanoseconds) {
    const std::time_t tt = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // On failure the result is 0.0, which decodes as 1899-12-30 00:00.
    if (localtime_r(&tt, &tm) == nullptr) {
        return 0.0;
    }
    DateTimeFields f{tm.tm_year + 1900,
                     tm.tm_mon + 1,
                     tm.tm_mday,
                     tm.tm_hour,
                     tm.tm_min,
                     tm.tm_sec,
                     static_cast<int>(nanoseconds / 1000000)};
    if (f.second > 59) {
        f.second = 59; // a leap second folds into the last second of the minute
    }
    return EncodeDateTime(f);
}

TDateTime NowLocal() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Floors toward minus infinity for instants before 1970: -1 ms gives second -1 plus 999 ms, so
    // the nanosecond part is never negative.
    const std::int64_t sec = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    return UnixToLocalDateTime(sec, static_cast<std::uint32_t>((ms - sec * 1000) * 1000000));
}
